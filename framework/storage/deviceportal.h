// The administrator's job-account settings of the PRINTERDATA store, and
// their two printer-data values "OEMJobAccountMode" and "OEMJobAccountInfo"
// that the rendering plug-in reads when it writes the job header.
#pragma once

#include <map>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

// True for "AccountMode", the five flag settings and the five key settings
// (exact, case-sensitive).
bool IsAccountSettingName(const WString& name);

// Values are held as the PRINTERDATA store writes them: passwords (features
// marked "Encrypt") only in their stored, encoded form, never decoded here.
//
// "OEMJobAccountMode": REG_DWORD, 1 when "AccountMode" is "User", else 0.
// "OEMJobAccountInfo": REG_MULTI_SZ, "Flags=<bits>" and then "<key>=<value>"
// for every key setting held, in table order.
class CDevicePortal {
 public:
  CDevicePortal() = default;
  virtual ~CDevicePortal() = default;

  // True and the value when the name is accepted and held.
  virtual bool GetValue(const WString& name, WString& value);
  // For an accepted name, replaces any held value; false otherwise.
  virtual bool SetValue(const WString& name, const WString& value);
  // Writes both values; false when either write fails (a failed mode write
  // stops before the list is written).
  virtual bool Save(HANDLE printer);
  // Reads both values into the map; missing values leave it as it was.
  // Always true.
  virtual bool Load(HANDLE printer);

  const std::map<WString, WString>& Values() const { return m_values; }

 private:
  std::map<WString, WString> m_values;
};

}  // namespace Qvpf
