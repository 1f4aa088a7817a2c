// The printer maker's bidirectional status program: its launcher, the
// per-user values through which it learns the printer's address and help
// file (the "Printer Bidi" sub-key of the printer's per-user key), and the
// counter of open document property sheets that it watches.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

// A sub-key of the printer's per-user key.
struct PrinterUserSubKey {
  HANDLE printer = nullptr;
  WString subKey;
};

inline constexpr const WCHAR* kPrinterBidiKey = WSTR("Printer Bidi");

class CBidiExe {
 public:
  CBidiExe() = default;
  virtual ~CBidiExe() = default;

  // The printer, its name and the program path: the description's folder,
  // one backslash and "*BidiEXE:". False when one of them is missing, or
  // when "*BidiEXE:" names a drive, a ".." or starts with a separator.
  bool Prepare(IDataMgr* facade);
  // Starts the program with the printer name as one quoted argument (an
  // embedded double quote escaped), " -u" added with `update`. False when
  // the start failed; true when started or when no program is known.
  virtual bool Launch(bool update);

  const WString& ProgramPath() const { return m_programPath; }
  const WString& PrinterName() const { return m_printerName; }

  // The parameters Launch passes.
  static WString BuildParameters(const WString& printerName, bool update);

 private:
  HANDLE m_printer = nullptr;
  WString m_printerName;
  WString m_programPath;
};

// Writes "DeviceAddress", "SNMPCNString", "DataFileName", "SilvaneFileName",
// "HelpFileID" and "PollingInterval" in this order; the first value whose
// source cannot be read or whose write fails ends with false.
bool WritePrinterBidiSettings(const PrinterUserSubKey& key, IDataMgr* facade);

// The 32-bit "ReferenceCounter": a value of another type or size reads as
// unreadable. Increment counts an unreadable value as 0; Decrement writes
// nothing for 0 or an unreadable value (false).
bool ReadBidiReferenceCounter(const PrinterUserSubKey& key, DWORD& value);
bool IncrementBidiReferenceCounter(const PrinterUserSubKey& key);
bool DecrementBidiReferenceCounter(const PrinterUserSubKey& key);

}  // namespace Qvpf
