// The identity of one printer: the driver name, ":" and a UUID in its
// 36-character lower-case string form, created once and kept as the text
// value "PRNID" directly under "PrinterDriverData". It names the printer's
// per-user registry key.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

// The printer-data value that holds the identity.
inline constexpr WCHAR kPrinterIdValue[] = WSTR("PRNID");

// Stores `id` as "PRNID" (SetPrinterDataString under the top key).
bool SetPrinterId(HANDLE printer, const WString& id);

// The printer's identity. When "PRNID" holds no text yet (missing, or of
// another type), a new identity is created and stored; it is kept and given
// only when it could be stored (a handle without the right to change printer
// data gets false, and the next call creates a new UUID). `id` may be null;
// it is written only on success.
bool GetPrinterId(HANDLE printer, WString* id);

}  // namespace Qvpf
