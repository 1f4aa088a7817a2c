/*
 * Holds job-account settings as texts by name and carries them to and from two printer-data
 * values. Two tables drive both directions: one pairs a setting with a flag bit and its two texts,
 * the other pairs a setting with its key in the stored list. IsAccountSettingName checks names
 * against the same tables, so a row added to one of them is accepted, saved and loaded without
 * further code. Save and Load go through GetValue and SetValue, which a derived class may
 * override.
 */
#include "framework/storage/deviceportal.h"

#include <vector>

#include "framework/util/printerdata.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr const WCHAR* kAccountMode = WSTR("AccountMode");
constexpr const WCHAR* kModeValueName = WSTR("OEMJobAccountMode");
constexpr const WCHAR* kInfoValueName = WSTR("OEMJobAccountInfo");

struct AccountFlag {
  const WCHAR* setting;
  DWORD bit;
  const WCHAR* whenSet;
  const WCHAR* whenClear;
};

constexpr AccountFlag kAccountFlags[] = {
    {WSTR("SpecifyJobOwnerName_Admin"), 1, WSTR("EnterName"), WSTR("LoginName")},
    {WSTR("AccountPopup_Admin"), 2, WSTR("On"), WSTR("Off")},
    {WSTR("DisplayPreviousAccountSettings_Admin"), 4, WSTR("True"), WSTR("False")},
    {WSTR("HideJobOwnerName_Admin"), 8, WSTR("True"), WSTR("False")},
    {WSTR("HideAccountID_Admin"), 16, WSTR("True"), WSTR("False")},
};

struct AccountKey {
  const WCHAR* setting;
  const WCHAR* key;
};

constexpr AccountKey kAccountKeys[] = {
    {WSTR("JobOwnerName_Admin"), WSTR("UserId")},
    {WSTR("AccountID_Admin"), WSTR("AccountId")},
    {WSTR("JobOwnerNamePassword_Admin"), WSTR("Password")},
    {WSTR("BillingID_Admin"), WSTR("ChargeUserId")},
    {WSTR("BillingIDPassword_Admin"), WSTR("ChargePassword")},
};

// The leading decimal number of a text as atoi reads it (blanks, a sign,
// digits), clamped to 32 bits.
DWORD FlagNumber(const WString& text) {
  const std::string narrow = WideToUtf8(text);
  const char* p = narrow.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Held just above the 32-bit maximum, so further digits cannot overflow and a minus sign can
    // still give -2147483648. A text of "-1" ends as 0xFFFFFFFF, which has all five flag bits set.
    if (value > 0x7FFFFFFF) value = 0x80000000;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<DWORD>(static_cast<int32_t>(value));
}

}  // namespace

bool IsAccountSettingName(const WString& name) {
  if (name == kAccountMode) return true;
  for (const AccountFlag& row : kAccountFlags)
    if (name == row.setting) return true;
  for (const AccountKey& row : kAccountKeys)
    if (name == row.setting) return true;
  return false;
}

bool CDevicePortal::GetValue(const WString& name, WString& value) {
  if (!IsAccountSettingName(name)) return false;
  auto it = m_values.find(name);
  if (it == m_values.end()) return false;
  value = it->second;
  return true;
}

bool CDevicePortal::SetValue(const WString& name, const WString& value) {
  if (!IsAccountSettingName(name)) return false;
  m_values[name] = value;
  return true;
}

bool CDevicePortal::Save(HANDLE printer) {
  WString mode;
  const bool user = GetValue(kAccountMode, mode) && mode == WSTR("User");
  if (!SetPrinterDataDword(printer, WSTR(""), kModeValueName, user ? 1 : 0)) return false;

  DWORD flags = 0;
  for (const AccountFlag& row : kAccountFlags) {
    WString value;
    // A setting that is not held leaves its bit clear, so a later Load gives it the whenClear
    // text. With "EnterName" and "On" held for the first two rows, the bits 1 and 2 make
    // "Flags=3".
    if (GetValue(row.setting, value) && value == row.whenSet) flags |= row.bit;
  }
  std::vector<WString> list;
  list.push_back(WSTR("Flags=") + Utf8ToWide(std::to_string(flags)));
  for (const AccountKey& row : kAccountKeys) {
    WString value;
    if (GetValue(row.setting, value)) list.push_back(WString(row.key) + WSTR("=") + value);
  }
  return SetPrinterDataMultiString(printer, WSTR(""), kInfoValueName, list);
}

bool CDevicePortal::Load(HANDLE printer) {
  DWORD mode = 0;
  if (GetPrinterDataDword(printer, WSTR(""), kModeValueName, mode)) SetValue(kAccountMode, mode == 1 ? WSTR("User") : WSTR("Administrator"));

  std::vector<WString> list;
  if (!GetPrinterDataMultiString(printer, WSTR(""), kInfoValueName, list)) return true;
  bool flagsSeen = false;
  DWORD flags = 0;
  for (const WString& entry : list) {
    // The split is at the first '=', so a value may contain more of them: "UserId=a=b" gives the
    // key "UserId" and the value "a=b".
    const size_t equals = entry.find(WCH('='));
    if (equals == WString::npos) continue;
    const WString key = entry.substr(0, equals);
    const WString value = entry.substr(equals + 1);
    if (key == WSTR("Flags")) {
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
  // Without a "Flags" entry the flag settings stay as they were; applying the initial 0 would
  // overwrite all five with their whenClear texts.
  if (flagsSeen) {
    for (const AccountFlag& row : kAccountFlags) SetValue(row.setting, (flags & row.bit) ? row.whenSet : row.whenClear);
  }
  return true;
}

}  // namespace Qvpf
