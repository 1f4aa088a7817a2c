// The stores a sheet's save writes, as they stood before it: the printer's
// data (every key below "PrinterDriverData") and the person's own key of
// the printer. The stores are written one value at a time, so a save that
// the spooler or the registry refuses halfway would leave some values new
// and others old (a memory size stored, the option beside it not); taking
// the snapshot back makes a refused save change nothing.
#pragma once

#include <map>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class CSettingsSnapshot {
 public:
  explicit CSettingsSnapshot(HANDLE printer);

  // Puts back every value that changed, deletes the values and keys that
  // are new; true when all of it could be done.
  bool Restore();

  struct Value {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const Value&) const = default;
  };
  // Values by name, keys by their path below the store's root.
  using Key = std::map<WString, Value>;
  using Tree = std::map<WString, Key>;

 private:
  bool RestorePrinterData();
  bool RestoreUserKey();

  HANDLE m_printer;
  Tree m_printerData;
  WString m_userPath;
  bool m_userKeyExisted = false;
  Tree m_user;
};

}  // namespace Qvpf
