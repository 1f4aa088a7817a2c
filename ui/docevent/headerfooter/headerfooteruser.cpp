/*
 * Works out who a header or footer names. A first call settles the login name, falling back to the
 * job's user and then to a fixed word, and its result is joined with a computer name to form the
 * user ID. Nothing is kept between calls.
 */
#include "ui/docevent/headerfooter/headerfooteruser.h"

#include <vector>

#include "platform/winsys.h"

namespace Qvpf {

namespace {

bool IsBlankUserName(const WString& name) {
  for (WCHAR c : name) {
    if (c != WCH(' ') && c != WCH('\u3000')) return false;
  }
  return true;
}

}  // namespace

bool GetHeaderFooterLoginName(const WString* jobUserName, WString& out) {
  out.clear();
  std::vector<WCHAR> buffer(1024, 0);
  DWORD size = static_cast<DWORD>(buffer.size());
  bool found = GetUserNameW(buffer.data(), &size) != FALSE;
  if (found) {
    // Ends the text even if the name filled the whole buffer, so the pointer assignment below
    // stops inside it.
    buffer.back() = 0;
    out = buffer.data();
  }
  if (!found || out == WSTR("SYSTEM")) {
    // The process runs for another person: name the job's own user.
    out.clear();
    found = jobUserName != nullptr;
    if (found) out = jobUserName->substr(0, 1023);
  }
  // Also reached when nothing was found, so the caller gets a printable name along with false.
  if (IsBlankUserName(out)) out = WSTR("UnknownUser");
  return found;
}

WString HeaderFooterUserId(const WString& loginName, const WCHAR* computer) {
  WString id = loginName;
  id += WCH('\\');
  id += computer != nullptr ? WString(computer) : WString(WSTR("UnkownHost"));
  return id;
}

WString HeaderFooterUserIdWithHost(const WString& loginName) {
  WCHAR computer[256] = {};
  DWORD size = 256;
  const bool read = GetComputerNameW(computer, &size) != FALSE;
  computer[255] = 0;
  return HeaderFooterUserId(loginName, read ? computer : nullptr);
}

}  // namespace Qvpf
