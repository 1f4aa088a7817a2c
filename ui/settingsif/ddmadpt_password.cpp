#include "ui/settingsif/ddmadpt_password.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"
#include "ui/settingsif/ddmadpt_options.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

struct PasswordRow {
  const char* feature;
  WORD storedId;  // CDdmAdpt_Password
  WORD plainId;   // CDdmAdpt_PasswordWithEncrypting
};

constexpr PasswordRow kPasswords[] = {
    {"MailboxPassword", 1858, 29185},
    {"SecurePrintPasscode", 5159, 29186},
    {"JobOwnerNamePassword_Admin", 5160, 29187},
    {"JobOwnerNamePassword_User", 5161, 29188},
    {"JobOwnerNamePassword_Popup", 5175, 29189},
    {"BillingIDPassword_Admin", 5181, 29190},
    {"BillingIDPassword_User", 5182, 29191},
    {"BillingIDPassword_Popup", 5185, 29192},
};

// A "*MaxLength:" beyond any password's is taken as this, so that a
// description cannot make a session reserve an unbounded text per entry.
constexpr uint32_t kMaxPasswordLength = 0xFFFF;

// The feature's "*MaxLength:": the digits at the start of its first value
// (0 without digits or values); false when it cannot be read.
bool MaxLength(CDeviceModelMgrDdm& manager, const char* feature, uint32_t* length) {
  std::vector<std::string> values;
  if (*feature == '\0' || manager.GetFeatureAttributeList(feature, "*MaxLength:", values) != S_OK) return false;
  uint32_t n = 0;
  if (!values.empty())
    for (const char* c = values.front().c_str(); *c >= '0' && *c <= '9'; ++c)
      n = std::min<uint32_t>(n * 10 + static_cast<uint32_t>(*c - '0'), kMaxPasswordLength);
  *length = n;
  return true;
}

// Whether `password` fits the feature's "*MaxLength:" (in bytes of its
// UTF-8 form, as the device model keeps it); a feature without one takes
// any length.
bool FitsMaxLength(CDeviceModelMgrDdm& manager, const char* feature, const std::string& password) {
  uint32_t n = 0;
  return !MaxLength(manager, feature, &n) || password.size() <= n;
}

// The character count of the text, terminator included: for the stored
// form the Base64 length of n bytes, for the plain form n.
int32_t TextCount(CDeviceModelMgrDdm& manager, const char* feature, bool stored) {
  uint32_t n = 0;
  if (!MaxLength(manager, feature, &n)) return 0;
  return static_cast<int32_t>(stored ? (n + 2) / 3 * 4 + 1 : n + 1);
}

const char* FeatureOf(WORD id, bool stored) {
  for (const PasswordRow& row : kPasswords)
    if (id == (stored ? row.storedId : row.plainId)) return row.feature;
  return "";
}

void AppendIds(std::vector<uint16_t>& ids, bool stored) {
  for (const PasswordRow& row : kPasswords) ids.push_back(stored ? row.storedId : row.plainId);
}

}  // namespace

// ---------------------------------------------------------------------------
// The stored form

const char* CDdmAdpt_Password::GetFeatureName(WORD id) { return FeatureOf(id, true); }

void CDdmAdpt_Password::GetFeatureIds(std::vector<uint16_t>& ids) { AppendIds(ids, true); }

int32_t CDdmAdpt_Password::GetValueSize(WORD id, DdmValueKind* kind) {
  if (kind != nullptr) *kind = kDdmValueText;
  return TextCount(*Manager(), GetFeatureName(id), true);
}

bool CDdmAdpt_Password::GetDataInfo(WORD id, const char** feature, DdmDataType* dataType, int32_t* byteSize) {
  if (feature != nullptr) *feature = "";
  if (dataType != nullptr) *dataType = kDdmText;
  if (byteSize != nullptr) *byteSize = 2 * TextCount(*Manager(), GetFeatureName(id), true);
  return true;
}

HRESULT CDdmAdpt_Password::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, std::u16string& text) {
  const char* feature = GetFeatureName(id);
  if (*feature == '\0') return E_FAIL;
  std::string password;
  const HRESULT hr = ReadDevmodeOption(*Manager(), devmode, devmodeSize, feature, password);
  if (FAILED(hr)) return hr;
  text = Utf8ToWide(EncodeStoredPassword(password));
  return S_OK;
}

HRESULT CDdmAdpt_Password::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const std::u16string& text) {
  const char* feature = GetFeatureName(id);
  if (*feature == '\0') return E_FAIL;
  const std::string password = DecodeStoredPassword(WideToUtf8(text));
  if (!FitsMaxLength(*Manager(), feature, password)) return E_FAIL;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, feature, password.c_str());
}

// ---------------------------------------------------------------------------
// The plain form, written only

const char* CDdmAdpt_PasswordWithEncrypting::GetFeatureName(WORD id) { return FeatureOf(id, false); }

void CDdmAdpt_PasswordWithEncrypting::GetFeatureIds(std::vector<uint16_t>& ids) { AppendIds(ids, false); }

int32_t CDdmAdpt_PasswordWithEncrypting::GetValueSize(WORD id, DdmValueKind* kind) {
  if (kind != nullptr) *kind = kDdmValueText;
  return TextCount(*Manager(), GetFeatureName(id), false);
}

bool CDdmAdpt_PasswordWithEncrypting::GetDataInfo(WORD id, const char** feature, DdmDataType* dataType,
                                                  int32_t* byteSize) {
  if (feature != nullptr) *feature = "";
  if (dataType != nullptr) *dataType = kDdmText;
  if (byteSize != nullptr) *byteSize = 2 * TextCount(*Manager(), GetFeatureName(id), false);
  return true;
}

HRESULT CDdmAdpt_PasswordWithEncrypting::GetTextW(DEVMODEW*, DWORD, WORD, std::u16string& text) {
  text.clear();
  return S_OK;
}

HRESULT CDdmAdpt_PasswordWithEncrypting::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id,
                                                  const std::u16string& text) {
  if (text.empty()) return S_OK;
  const char* feature = GetFeatureName(id);
  if (*feature == '\0') return E_FAIL;
  const std::string password = WideToUtf8(text);
  if (!FitsMaxLength(*Manager(), feature, password)) return E_FAIL;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, feature, password.c_str());
}

}  // namespace Qvpf
