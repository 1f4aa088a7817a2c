// What the plug-ins use of the platform and the toolchain's headers lack:
// declared here from the platform's documentation, each guarded where a newer
// toolchain may have it.
#pragma once

#include <windows.h>

// Coordinates of a mouse message's lParam, signed (windowsx.h has them among
// macros whose names the plug-ins' own members take).
#ifndef GET_X_LPARAM
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
#endif

// Control codes of the parallel-port class driver, which USB printer ports
// answer too (device type 0x16, buffered, any access).
#ifndef IOCTL_PAR_QUERY_DEVICE_ID
#define IOCTL_PAR_SET_INFORMATION 0x00160008
#define IOCTL_PAR_QUERY_DEVICE_ID 0x0016000C
#endif

#include "platform/jobproperties.h"
