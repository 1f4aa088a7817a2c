// The user and machine names that the identity queries report.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/internal.h"
#include "platform/testhooks.h"

namespace qvplat {
namespace {
struct Identity {
  std::mutex lock;
  std::u16string user;
  std::u16string computer;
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
const bool kRegistered = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(Ident().lock);
    Ident().user.clear();
    Ident().computer.clear();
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
}

void qvplat::test::SetComputerName(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(Ident().lock);
  Ident().computer = name;
}
