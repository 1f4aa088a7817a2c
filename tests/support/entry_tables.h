// The answers of the plug-ins' entry points that the Linux tests and the
// cross-built core-driver harness both check: one table, so that a change
// of an answer shows on both platforms.
#pragma once

#include <cstddef>

#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace prntest::entry {

// DllGetClassObject of a plug-in module: the class and interface asked for,
// and the answer (on success the object is a class factory).
struct ClassObjectRow {
  const char* name;
  const CLSID* clsid;
  const IID* iid;
  HRESULT expect;
};
inline const ClassObjectRow kUiClassObjectRows[] = {
    {"factory", &CLSID_OEMUI, &IID_IClassFactory, S_OK},
    {"unknown", &CLSID_OEMUI, &IID_IUnknown, S_OK},
    {"other interface", &CLSID_OEMUI, &IID_IPrintOemUI2, E_NOINTERFACE},
    {"foreign class", &CLSID_OEMRENDER, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
};
inline const ClassObjectRow kRenderClassObjectRows[] = {
    {"factory", &CLSID_OEMRENDER, &IID_IClassFactory, S_OK},
    {"other interface", &CLSID_OEMRENDER, &IID_IPrintOemPS, E_NOINTERFACE},
    {"foreign class", &CLSID_OEMUI, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
};

// The user-interface plug-in's IPrintOemUI::GetInfo: the request, the
// buffer's size, and what comes back (the value when it succeeds, the last
// error when it fails, and the size written to pcbNeeded; 0xAAAA is the
// caller's own value, left alone).
struct UiGetInfoRow {
  DWORD mode, size;
  HRESULT expect;
  DWORD value, error, needed;
};
inline constexpr DWORD kNeededUntouched = 0xAAAA;
inline constexpr UiGetInfoRow kUiGetInfoRows[] = {
    {OEMGI_GETSIGNATURE, 4, S_OK, 0x51565046, 0, 4},
    {OEMGI_GETVERSION, 4, S_OK, 0x64030000, 0, 4},
    {OEMGI_GETREQUESTEDHELPERINTERFACES, 4, S_OK, OEMPUBLISH_IPRINTCOREHELPER, 0, 4},
    {OEMGI_GETPUBLISHERINFO, 8, E_FAIL, 0, ERROR_NOT_SUPPORTED, 0},
    {OEMGI_GETINTERFACEVERSION, 4, E_FAIL, 0, ERROR_INVALID_PARAMETER, kNeededUntouched},
    {OEMGI_GETSIGNATURE, 3, E_FAIL, 0, ERROR_INSUFFICIENT_BUFFER, 4},
};

// The rendering plug-in's IPrintOemPS::GetInfo with a four-byte buffer: the
// request, the result and the value (pcbNeeded is always 4).
struct RenderGetInfoRow {
  DWORD mode;
  HRESULT result;
  DWORD value;
};
inline constexpr RenderGetInfoRow kRenderGetInfoRows[] = {
    {OEMGI_GETSIGNATURE, S_OK, 0x51565046u},
    {OEMGI_GETINTERFACEVERSION, S_OK, 0x00010000u},
    {OEMGI_GETVERSION, S_OK, 0x64030000u},
    {OEMGI_GETREQUESTEDHELPERINTERFACES, S_OK, 1u},
    {OEMGI_GETPUBLISHERINFO, E_NOTIMPL, 0u},
};
inline constexpr DWORD kRenderGetInfoNeeded = 4;

// The language monitor's data path: the universal exit a job starts with,
// the monitor's own header before a managed job on a USB port, and its
// trailer's end.
inline constexpr char kUel[] = "\x1B%-12345X";
inline constexpr char kUsbHeader[] =
    "\x1B%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n";
// A PostScript job's body as the rendering plug-in starts it after the
// universal exit.
inline constexpr char kPostScriptBody[] = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n";

// The monitor's answer to the status tools' "IsWakeup", which tells them
// that the language monitor is the one beneath.
inline constexpr DWORD kIsWakeupAnswer = 0x514C4D31;  // "1MLQ"

}  // namespace prntest::entry
