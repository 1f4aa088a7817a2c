// Typed reads and writes of a printer's data values under "PrinterDriverData"
// (or "PrinterDriverData\<sub-key>" when a sub-key is given), through the
// spooler's printer handle the caller holds. Each returns true on success;
// a value of another type reads like a missing one, and a failing write
// leaves the data as it was. The sub-key is empty for the top key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

// The key of the values: "PrinterDriverData", with "\" and `subKey` when the
// sub-key is not empty.
WString PrinterDataKey(const WString& subKey);

// A text (REG_SZ) value, up to its first NUL. `text` is written only on
// success.
bool GetPrinterDataString(HANDLE printer, const WString& subKey, const WString& valueName,
                          WString& text);
// A non-empty text-list (REG_MULTI_SZ) value: every non-empty string in
// order, up to the first empty one or the end of the data. `list` is
// cleared first, also when the read fails.
bool GetPrinterDataMultiString(HANDLE printer, const WString& subKey, const WString& valueName,
                               std::vector<WString>& list);
// A value of at most 4 bytes, of any type (shorter values fill the low
// bytes). `number` is written only on success.
bool GetPrinterDataDword(HANDLE printer, const WString& subKey, const WString& valueName,
                         DWORD& number);
// A non-empty bytes (REG_BINARY) value. `bytes` is cleared first.
bool GetPrinterDataBinary(HANDLE printer, const WString& subKey, const WString& valueName,
                          std::vector<BYTE>& bytes);
// A value of any type directly under "PrinterDriverData", in a new buffer of
// its size (set in `size`); null (and a size of 0) when the value is
// missing, empty or cannot be read.
std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE printer, const WString& valueName, DWORD& size);

// REG_SZ of (length + 1) * 2 bytes, the terminator included.
bool SetPrinterDataString(HANDLE printer, const WString& subKey, const WString& valueName,
                          const WString& text);
// REG_MULTI_SZ of every string with its terminator, then one more NUL; an
// empty list writes a single NUL (2 bytes).
bool SetPrinterDataMultiString(HANDLE printer, const WString& subKey, const WString& valueName,
                               const std::vector<WString>& list);
// REG_DWORD, 4 bytes.
bool SetPrinterDataDword(HANDLE printer, const WString& subKey, const WString& valueName,
                         DWORD number);
// REG_BINARY of exactly the bytes (0 bytes for an empty list).
bool SetPrinterDataBinary(HANDLE printer, const WString& subKey, const WString& valueName,
                          const std::vector<BYTE>& bytes);

}  // namespace Qvpf
