// The module context of the PostScript side: one per plug-in module, filled
// when the process attaches and read by the trace, the printer-DLL loader
// and the job-owner helper binding (which look for their files in the
// module's folder).
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvps {

// Trace levels: 0 writes nothing; 1 to 5 name the lowest level written.
inline constexpr int kTraceNone = 0;
inline constexpr int kTraceInfo = 1;
inline constexpr int kTraceNotice = 2;
inline constexpr int kTraceWarn = 3;
inline constexpr int kTraceError = 4;
inline constexpr int kTraceAssert = 5;

// Level index to the name written in a trace line ("NONE" ... "ASSERT").
extern const char* const TraceLevelNames[6];

// Signature of the printer DLL's entry "VelqFunction" (never called here).
using VelqFunctionProc = void (*)();

struct PsModuleContext {
  HINSTANCE module = nullptr;
  int traceLevel = kTraceNone;
  // Drive and directory of the module file, with the trailing backslash
  // (at most 260 characters), and its name with the extension.
  WString folder;
  WString fileName;
  HMODULE printerDll = nullptr;
  VelqFunctionProc printerDllEntry = nullptr;
};

// The module's context (process-wide, all empty at load).
PsModuleContext& GetPsModuleContext();

// Called by each plug-in when the process attaches: keeps the handle and
// splits the module's full path into folder and file name. False when the
// path cannot be had; folder and file name then stay empty. The trace level
// is the plug-in's own business (the user-interface plug-in leaves it 0).
bool InitPsModuleContext(HINSTANCE module);

// Empties the context, as at load (for the host tool and tests that fill it
// over another module).
void ResetPsModuleContext();

}  // namespace Qvps
