#include "ui/docevent/headerfooter/headerfooteruser.h"

#include <vector>

#include "platform/winsys.h"

namespace Qvpf {

namespace {

bool IsBlankUserName(const std::u16string& name) {
  for (char16_t c : name) {
    if (c != u' ' && c != u'\u3000') return false;
  }
  return true;
}

}  // namespace

bool GetHeaderFooterLoginName(const std::u16string* jobUserName, std::u16string& out) {
  out.clear();
  std::vector<WCHAR> buffer(1024, 0);
  DWORD size = static_cast<DWORD>(buffer.size());
  bool found = GetUserNameW(buffer.data(), &size) != FALSE;
  if (found) {
    buffer.back() = 0;
    out = buffer.data();
  }
  if (!found || out == u"SYSTEM") {
    // The process runs for another person: name the job's own user.
    out.clear();
    found = jobUserName != nullptr;
    if (found) out = jobUserName->substr(0, 1023);
  }
  if (IsBlankUserName(out)) out = u"UnknownUser";
  return found;
}

std::u16string HeaderFooterUserIdWithHost(const std::u16string& loginName) {
  WCHAR computer[256] = {};
  DWORD size = 256;
  std::u16string id = loginName;
  id += u'\\';
  if (GetComputerNameW(computer, &size)) {
    computer[255] = 0;
    id += computer;
  } else {
    id += u"UnknownHost";
  }
  return id;
}

}  // namespace Qvpf
