// The operating-system version checks of the user interface.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

// True when the operating system is version major.minor or later (the
// platform's version check on major, minor and service-pack major, the
// last asked as 0). A failed check counts as false.
bool IsWindowsVersionAtLeast(DWORD major, DWORD minor);

// IsWindowsVersionAtLeast(6, 0), checked on the first call and kept for
// the life of the process.
bool IsVistaOrLater();

// Forgets the kept answer of IsVistaOrLater so that the next call checks
// again. Only for tests that change the reported version.
void ForgetVistaOrLater();

}  // namespace Qvpf
