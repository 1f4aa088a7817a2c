#include "framework/storage/deviceportal.h"

#include <vector>

#include "framework/util/printerdata.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr const char16_t* kAccountMode = u"AccountMode";
constexpr const char16_t* kModeValueName = u"OEMJobAccountMode";
constexpr const char16_t* kInfoValueName = u"OEMJobAccountInfo";

struct AccountFlag {
  const char16_t* setting;
  DWORD bit;
  const char16_t* whenSet;
  const char16_t* whenClear;
};

constexpr AccountFlag kAccountFlags[] = {
    {u"SpecifyJobOwnerName_Admin", 1, u"EnterName", u"LoginName"},
    {u"AccountPopup_Admin", 2, u"On", u"Off"},
    {u"DisplayPreviousAccountSettings_Admin", 4, u"True", u"False"},
    {u"HideJobOwnerName_Admin", 8, u"True", u"False"},
    {u"HideAccountID_Admin", 16, u"True", u"False"},
};

struct AccountKey {
  const char16_t* setting;
  const char16_t* key;
};

constexpr AccountKey kAccountKeys[] = {
    {u"JobOwnerName_Admin", u"UserId"},
    {u"AccountID_Admin", u"AccountId"},
    {u"JobOwnerNamePassword_Admin", u"Password"},
    {u"BillingID_Admin", u"ChargeUserId"},
    {u"BillingIDPassword_Admin", u"ChargePassword"},
};

// The leading decimal number of a text as atoi reads it (blanks, a sign,
// digits), clamped to 32 bits.
DWORD FlagNumber(const std::u16string& text) {
  const std::string narrow = WideToUtf8(text);
  const char* p = narrow.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 0x7FFFFFFF) value = 0x80000000;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<DWORD>(static_cast<int32_t>(value));
}

}  // namespace

bool IsAccountSettingName(const std::u16string& name) {
  if (name == kAccountMode) return true;
  for (const AccountFlag& row : kAccountFlags)
    if (name == row.setting) return true;
  for (const AccountKey& row : kAccountKeys)
    if (name == row.setting) return true;
  return false;
}

bool CDevicePortal::GetValue(const std::u16string& name, std::u16string& value) {
  if (!IsAccountSettingName(name)) return false;
  auto it = m_values.find(name);
  if (it == m_values.end()) return false;
  value = it->second;
  return true;
}

bool CDevicePortal::SetValue(const std::u16string& name, const std::u16string& value) {
  if (!IsAccountSettingName(name)) return false;
  m_values[name] = value;
  return true;
}

bool CDevicePortal::Save(HANDLE printer) {
  std::u16string mode;
  const bool user = GetValue(kAccountMode, mode) && mode == u"User";
  if (!SetPrinterDataDword(printer, u"", kModeValueName, user ? 1 : 0)) return false;

  DWORD flags = 0;
  for (const AccountFlag& row : kAccountFlags) {
    std::u16string value;
    if (GetValue(row.setting, value) && value == row.whenSet) flags |= row.bit;
  }
  std::vector<std::u16string> list;
  list.push_back(u"Flags=" + Utf8ToWide(std::to_string(flags)));
  for (const AccountKey& row : kAccountKeys) {
    std::u16string value;
    if (GetValue(row.setting, value)) list.push_back(std::u16string(row.key) + u"=" + value);
  }
  return SetPrinterDataMultiString(printer, u"", kInfoValueName, list);
}

bool CDevicePortal::Load(HANDLE printer) {
  DWORD mode = 0;
  if (GetPrinterDataDword(printer, u"", kModeValueName, mode)) SetValue(kAccountMode, mode == 1 ? u"User" : u"Administrator");

  std::vector<std::u16string> list;
  if (!GetPrinterDataMultiString(printer, u"", kInfoValueName, list)) return true;
  bool flagsSeen = false;
  DWORD flags = 0;
  for (const std::u16string& entry : list) {
    const size_t equals = entry.find(u'=');
    if (equals == std::u16string::npos) continue;
    const std::u16string key = entry.substr(0, equals);
    const std::u16string value = entry.substr(equals + 1);
    if (key == u"Flags") {
      flags = FlagNumber(value);
      flagsSeen = true;
      continue;
    }
    for (const AccountKey& row : kAccountKeys) {
      if (key == row.key) {
        SetValue(row.setting, value);
        break;
      }
    }
  }
  if (flagsSeen) {
    for (const AccountFlag& row : kAccountFlags) SetValue(row.setting, (flags & row.bit) ? row.whenSet : row.whenClear);
  }
  return true;
}

}  // namespace Qvpf
