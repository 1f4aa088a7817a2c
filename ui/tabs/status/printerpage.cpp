#include "ui/tabs/status/printerpage.h"

#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

bool IsAsciiLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool IsOpenablePrinterAddress(const std::string& address) {
  if (address.empty() || address.size() > 255) return false;
  if (address.front() == '[') {
    // An IPv6 address: hexadecimal groups and colons (an IPv4 tail keeps
    // its dots) between brackets, with at least one colon.
    if (address.size() < 4 || address.back() != ']') return false;
    bool colon = false;
    for (size_t i = 1; i + 1 < address.size(); ++i) {
      const char c = address[i];
      if (c == ':') colon = true;
      else if (!IsHexDigit(c) && c != '.') return false;
    }
    return colon;
  }
  // A host name or an IPv4 address; a leading '-' or '.' is neither.
  if (address.front() == '-' || address.front() == '.') return false;
  for (char c : address)
    if (!IsAsciiLetterOrDigit(c) && c != '.' && c != '-') return false;
  return true;
}

WString PrinterPageAddress(const std::string& address) {
  if (!IsOpenablePrinterAddress(address)) return {};
  return WSTR("http://") + Utf8ToWide(address) + WSTR("/");
}

}  // namespace Qvpf
