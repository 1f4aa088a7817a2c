// The platform layer on the host platform: the toolchain's own headers of the
// operating system, then what the plug-ins use and the toolchain lacks (the
// printer-driver plug-in interfaces, a few declarations) and the helpers the
// platform layer adds (qvplat::), implemented over the real API.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif

// winsock2.h before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <compstui.h>
#include <htmlhelp.h>
#include <objbase.h>
#include <prsht.h>
#include <rpc.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <userenv.h>
#include <winspool.h>
#include <winsplp.h>

#include <winddiui.h>

// Generic-text macros whose names the plug-ins' own members take; the
// plug-ins call the platform's functions by their wide names.
#undef AddForm
#undef CreateDialog
#undef DeleteForm
#undef EnumForms
#undef GetFirstChild
#undef GetForm
#undef LoadImage
#undef SetForm

#include "platform/wstring.h"
#include "platform/qvplat.h"
#include "platform/winddi.h"
#include "platform/win/missing.h"
