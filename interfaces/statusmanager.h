// The status-monitor manager's entry points (QVSTMGR.DLL), as the language
// monitor binds them by name and the manager's stand-in exports them. Only
// platform types: the manager's side includes it without the monitor's code.
#pragma once

#include "platform/win32.h"

namespace qvlm {

using OpenManagerExWFn = LONG (*)(LPCWSTR printer, LPCWSTR client, DWORD mode, HANDLE* handle);
using CloseManagerFn = LONG (*)(HANDLE handle);
using GetPrinterStatusAFn = LONG (*)(HANDLE handle, LPCSTR name, BYTE* buffer, DWORD size, DWORD* needed);
using GetPrinterStatusWFn = LONG (*)(HANDLE handle, LPCWSTR name, BYTE* buffer, DWORD size, DWORD* needed);
using SetReqPrinterStatusEventAFn = LONG (*)(HANDLE handle, LPCSTR name, HANDLE event);
using ResSetPrinterStatusFn = LONG (*)(HANDLE handle, LPCSTR name);
using UpdatePrinterStatusAFn = LONG (*)(HANDLE handle, LPCSTR name, const BYTE* data, DWORD size);
using SetNotificationEventAFn = LONG (*)(HANDLE handle, LPCSTR name, HANDLE event, ULONGLONG* registration);
using SetNotificationEventExAFn = LONG (*)(HANDLE handle, DWORD count, LPCSTR names, HANDLE* events,
                                           ULONGLONG* registration);
using KillNotificationEventFn = LONG (*)(HANDLE handle, ULONGLONG registration);
using SetNotificationCallbackExAFn = LONG (*)(HANDLE handle, DWORD count, LPCSTR names, void* callback,
                                              ULONGLONG* registration);
using KillNotificationCallbackFn = LONG (*)(HANDLE handle, ULONGLONG registration);

}  // namespace qvlm
