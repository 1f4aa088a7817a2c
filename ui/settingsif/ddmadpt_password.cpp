#include "ui/settingsif/ddmadpt_password.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/util/passcode.h"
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

}  // namespace

// ---------------------------------------------------------------------------
// Both forms

CDdmAdpt_PasswordFeatures::CDdmAdpt_PasswordFeatures(CDeviceModelMgrDdm* manager, DdmDataType dataType,
                                                     int32_t byteSize, bool stored)
    : CDdmAdapter(manager, dataType, byteSize), m_stored(stored) {}

const char* CDdmAdpt_PasswordFeatures::FeatureOf(WORD id, bool stored) {
  for (const PasswordRow& row : kPasswords)
    if (id == (stored ? row.storedId : row.plainId)) return row.feature;
  return "";
}

void CDdmAdpt_PasswordFeatures::GetFeatureIds(std::vector<uint16_t>& ids) {
  for (const PasswordRow& row : kPasswords) ids.push_back(m_stored ? row.storedId : row.plainId);
}

int32_t CDdmAdpt_PasswordFeatures::TextCount(WORD id) {
  uint32_t n = 0;
  if (!MaxLength(*Manager(), Feature(id), &n)) return 0;
  return static_cast<int32_t>(m_stored ? (n + 2) / 3 * 4 + 1 : n + 1);
}

int32_t CDdmAdpt_PasswordFeatures::GetValueSize(WORD id, DdmValueKind* kind) {
  if (kind != nullptr) *kind = kDdmValueText;
  return TextCount(id);
}

bool CDdmAdpt_PasswordFeatures::GetDataInfo(WORD id, const char** feature, DdmDataType* dataType,
                                            int32_t* byteSize) {
  if (feature != nullptr) *feature = "";
  if (dataType != nullptr) *dataType = kDdmText;
  if (byteSize != nullptr) *byteSize = 2 * TextCount(id);
  return true;
}

// ---------------------------------------------------------------------------
// The stored form

CDdmAdpt_Password::CDdmAdpt_Password(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize)
    : CDdmAdpt_PasswordFeatures(manager, dataType, byteSize, true) {}

HRESULT CDdmAdpt_Password::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) {
  const char* feature = Feature(id);
  if (*feature == '\0') return E_FAIL;
  std::string password;
  const HRESULT hr = ReadDevmodeOption(*Manager(), devmode, devmodeSize, feature, password);
  if (FAILED(hr)) return hr;
  text = Utf8ToWide(EncodeStoredPassword(password));
  return S_OK;
}

HRESULT CDdmAdpt_Password::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) {
  const char* feature = Feature(id);
  if (*feature == '\0') return E_FAIL;
  // The rule of every stored secret: a text that is not Base64 or does not
  // decode is refused, and the password stays as it was.
  std::string password;
  const StoredSecret read = ReadStoredSecret(WideToUtf8(text), 0, password);
  if (read != StoredSecret::kTaken) {
    NoteDroppedSecret(feature, read, "the settings interface");
    return E_INVALIDARG;
  }
  if (!FitsMaxLength(*Manager(), feature, password)) return E_FAIL;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, feature, password.c_str());
}

// ---------------------------------------------------------------------------
// The plain form, written only

CDdmAdpt_PasswordWithEncrypting::CDdmAdpt_PasswordWithEncrypting(CDeviceModelMgrDdm* manager,
                                                                 DdmDataType dataType, int32_t byteSize)
    : CDdmAdpt_PasswordFeatures(manager, dataType, byteSize, false) {}

HRESULT CDdmAdpt_PasswordWithEncrypting::GetTextW(DEVMODEW*, DWORD, WORD, WString& text) {
  text.clear();
  return S_OK;
}

HRESULT CDdmAdpt_PasswordWithEncrypting::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id,
                                                  const WString& text) {
  if (text.empty()) return S_OK;
  const char* feature = Feature(id);
  if (*feature == '\0') return E_FAIL;
  const std::string password = WideToUtf8(text);
  if (!FitsMaxLength(*Manager(), feature, password)) return E_FAIL;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, feature, password.c_str());
}

}  // namespace Qvpf
