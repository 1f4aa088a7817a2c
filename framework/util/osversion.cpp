#include "framework/util/osversion.h"

#include <atomic>

namespace Qvpf {
namespace {

// -1: not checked yet; 0 or 1: the kept answer.
std::atomic<int> g_vistaOrLater{-1};

}  // namespace

bool IsWindowsVersionAtLeast(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.wServicePackMajor = 0;
  ULONGLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

bool IsVistaOrLater() {
  int known = g_vistaOrLater.load();
  if (known < 0) {
    known = IsWindowsVersionAtLeast(6, 0) ? 1 : 0;
    g_vistaOrLater.store(known);
  }
  return known == 1;
}

void ForgetVistaOrLater() { g_vistaOrLater.store(-1); }

}  // namespace Qvpf
