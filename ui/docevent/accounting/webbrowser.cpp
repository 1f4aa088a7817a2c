/*
 * Opens the account's web page for the user of the job that is starting. The settings decide
 * whether there is a page at all, the address is tested before use, and the user's name is
 * appended as a query value. The name comes from the job's account record or, failing that, from
 * the job information, so both must be filled before the launch. A false result covers settings
 * that rule the page out as well as a shell failure.
 */
#include "ui/docevent/accounting/webbrowser.h"

#include <cstring>
#include <string>

#include "framework/util/strutil.h"
#include "framework/util/urlencode.h"
#include "platform/winshell.h"
#include "platform/winsys.h"
#include "ui/docevent/core/doceventobject.h"

namespace Qvpf {
namespace {

// Only `text` is folded to lower case, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Stops at `capacity`, so a record field that is full and has no terminator is still read within
// its bounds.
WString TextOf(const WCHAR* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return WString(text, n);
}

}  // namespace

bool IsOpenableWebAddress(std::string_view url) {
  size_t scheme = 0;
  if (StartsWithNoCase(url, "http://"))
    scheme = 7;
  else if (StartsWithNoCase(url, "https://"))
    scheme = 8;
  else
    return false;
  // Refuses a scheme with nothing after it, and one followed by a third slash, which would leave
  // the host name empty.
  if (url.size() <= scheme || url[scheme] == '/') return false;
  for (char c : url) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast keeps non-ASCII addresses acceptable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

bool CDocEvent::LaunchWebBrowser() {
  // OnStartDocPost sets this flag after its call to this method, and OnStartDocPre clears it again
  // for the next document.
  if (documentStarted_) return false;
  std::string system, selection, address;
  if (FAILED(model_.GetOptionString("AccountingSystem", system)) || system == "None") return false;
  if (FAILED(model_.GetOptionString("AccountIDSelection", selection)) || selection == "BillingID") return false;
  if (FAILED(model_.GetOptionString("SpecifyURL", address))) return false;
  // The address comes from a setting: anything but a plain web address is
  // not handed to the shell, and the job goes on.
  if (!IsOpenableWebAddress(address)) {
    OutputDebugStringA("LaunchWebBrowser: the address of SpecifyURL is not an http or https address; not opened");
    return false;
  }
  std::string url = address + "?qvid=";
  WString user;
  JobAccountRecord record{};
  // Bit 0x2 takes precedence: flags of 0x3 use the pop-up's name although bit 0x1 is set too.
  // Without a record or a matching bit the job's own user name is used.
  if (jobInfo_.GetAccountRecord(record) && (record.flags & 0x2) != 0)
    user = TextOf(record.popupOwnerName, 33);
  else if (jobInfo_.GetAccountRecord(record) && (record.flags & 0x80000001u) != 0)
    user = TextOf(record.ownerName, 33);
  else
    user = Utf8ToWide(jobInfo_.GetStringA(kUserName));
  if (user.empty() || user == WSTR("UnknownUser")) return false;
  url += UrlEncode(WideToUtf8(user));
  const WString wide = Utf8ToWide(url);
  const HINSTANCE result = ShellExecuteW(nullptr, reinterpret_cast<LPCWSTR>(WSTR("open")),
                                         reinterpret_cast<LPCWSTR>(wide.c_str()), reinterpret_cast<LPCWSTR>(WSTR("")),
                                         reinterpret_cast<LPCWSTR>(WSTR("")), SW_SHOW);
  // ShellExecuteW reports success with a value above 32; smaller values are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace Qvpf
