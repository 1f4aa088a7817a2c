// The user and machine names that the identity queries report.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winstring.h"
#include "platform/winsys.h"

namespace qvplat {
namespace {
struct Identity {
  std::mutex lock;
  std::u16string user;
  std::u16string computer;
  // The name GetUserNameW answers, read without `lock`: made under it after
  // a change of `user` (which clears it). The names made earlier stay in
  // `answers`, as a reader may still be copying one; only the test hooks
  // change the user, so they are few (a name equal to the last is reused).
  std::atomic<const std::u16string*> answer{nullptr};
  std::vector<std::unique_ptr<std::u16string>> answers;
};
Identity& Ident() {
  static Identity identity;
  return identity;
}
std::u16string DefaultUser() {
  if (const char* env = std::getenv("QV_USER"); env && *env) return FromUtf8(env);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return FromUtf8(pw->pw_name);
  return u"User";
}
std::u16string DefaultComputer() {
  if (const char* env = std::getenv("QV_COMPUTERNAME"); env && *env) return FromUtf8(env);
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) == 0 && name[0]) {
    std::u16string upper = FromUtf8(name);
    for (auto& c : upper)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
  }
  return u"PRNHOST";
}
const bool kIdentityResetRegistered = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(Ident().lock);
    Ident().user.clear();
    Ident().computer.clear();
    Ident().answer.store(nullptr, std::memory_order_release);
  });
  return true;
}();
}  // namespace

std::u16string UserName() {
  std::lock_guard<std::mutex> guard(Ident().lock);
  if (Ident().user.empty()) Ident().user = DefaultUser();
  return Ident().user;
}

std::u16string ComputerName() {
  std::lock_guard<std::mutex> guard(Ident().lock);
  if (Ident().computer.empty()) Ident().computer = DefaultComputer();
  return Ident().computer;
}

}  // namespace qvplat

void qvplat::test::SetUserName(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(Ident().lock);
  Ident().user = name;
  Ident().answer.store(nullptr, std::memory_order_release);
}

void qvplat::test::SetComputerName(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(Ident().lock);
  Ident().computer = name;
}

namespace {

// The NetBIOS form of the machine name: at most MAX_COMPUTERNAME_LENGTH
// characters of the configured name.
std::u16string NetBiosName() {
  std::u16string name = qvplat::ComputerName();
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  return name;
}

// Copies `text` and its NUL into a caller's buffer of *size characters.
// `withNul` says whether the count reported on success includes the NUL;
// `shortError` is the error of a buffer that is too small, which reports the
// size needed (always with the NUL).
template <class Char>
BOOL CopyOut(std::type_identity_t<std::basic_string_view<Char>> text, Char* buffer, LPDWORD size, bool withNul,
             DWORD shortError) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(shortError);
    return FALSE;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Char{};
  *size = withNul ? needed : needed - 1;
  return TRUE;
}

}  // namespace

BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  // Callers ask for the name often (a key kept open is checked against it
  // at each use): it is answered without the lock until the user changes.
  qvplat::Identity& identity = qvplat::Ident();
  const std::u16string* name = identity.answer.load(std::memory_order_acquire);
  if (name == nullptr) {
    std::lock_guard<std::mutex> guard(identity.lock);
    name = identity.answer.load(std::memory_order_relaxed);
    if (name == nullptr) {
      if (identity.user.empty()) identity.user = qvplat::DefaultUser();
      if (identity.answers.empty() || *identity.answers.back() != identity.user)
        identity.answers.push_back(std::make_unique<std::u16string>(identity.user));
      name = identity.answers.back().get();
      identity.answer.store(name, std::memory_order_release);
    }
  }
  return CopyOut(std::u16string_view(*name), lpBuffer, pcbBuffer, true, ERROR_INSUFFICIENT_BUFFER);
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  return CopyOut(qvplat::WideToAnsi(qvplat::UserName(), CP_ACP), lpBuffer, pcbBuffer, true,
                 ERROR_INSUFFICIENT_BUFFER);
}

BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  return CopyOut(NetBiosName(), lpBuffer, nSize, false, ERROR_BUFFER_OVERFLOW);
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  return CopyOut(qvplat::WideToAnsi(NetBiosName(), CP_ACP), lpBuffer, nSize, false, ERROR_BUFFER_OVERFLOW);
}

BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT NameType, LPWSTR lpBuffer, LPDWORD nSize) {
  std::u16string name;
  switch (NameType) {
    case ComputerNameNetBIOS:
    case ComputerNamePhysicalNetBIOS:
      name = NetBiosName();
      break;
    case ComputerNameDnsHostname:
    case ComputerNamePhysicalDnsHostname:
    case ComputerNameDnsFullyQualified:
    case ComputerNamePhysicalDnsFullyQualified:
      // The machine belongs to no domain: the fully qualified name is the host name.
      name = qvplat::ComputerName();
      break;
    case ComputerNameDnsDomain:
    case ComputerNamePhysicalDnsDomain:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  return CopyOut(name, lpBuffer, nSize, false, ERROR_MORE_DATA);
}
