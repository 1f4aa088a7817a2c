#include "framework/plugin/modulelocale.h"

#include <clocale>
#include <string>

namespace Qvps {
namespace {

// Attach and detach run one at a time (the loader's lock).
std::string g_ctypeBefore;
int g_ctypeUsers = 0;

}  // namespace

void UseUserCtypeLocale() {
  if (g_ctypeUsers++ == 0) {
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    g_ctypeBefore = before != nullptr ? before : "C";
  }
  std::setlocale(LC_CTYPE, "");
}

void RestoreCtypeLocale() {
  if (g_ctypeUsers == 0) return;
  if (--g_ctypeUsers == 0) std::setlocale(LC_CTYPE, g_ctypeBefore.c_str());
}

}  // namespace Qvps
