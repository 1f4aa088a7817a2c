// The address of the printer's own web page. The network address comes
// from the device (or the user's entry), so only a host name, a numeric
// IPv4 address or a bracketed IPv6 address is put into the page address:
// anything else could change what the shell opens.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

// Letters, digits, '.' and '-' (a host name or an IPv4 address), or '['
// hexadecimal digits, ':' and '.' ']' (an IPv6 address); 1 to 255
// characters.
bool IsOpenablePrinterAddress(const std::string& address);

// "http://" + address + "/"; empty when the address may not be opened.
WString PrinterPageAddress(const std::string& address);

}  // namespace Qvpf
