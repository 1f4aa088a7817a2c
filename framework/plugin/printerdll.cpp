/*
 * Loads the optional printer DLL on demand and keeps its handle and entry in the shared module
 * context, so that later calls return at once. The context's module handle and folder must be
 * filled first.
 */
#include "framework/plugin/printerdll.h"

#include "platform/win32.h"
#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"

namespace Qvps {

WString BuildPrinterDllPath(const WString& name) {
  return GetPsModuleContext().folder + name + WSTR(".mbw");
}

bool LoadPrinterPluginDll() {
  PsModuleContext& context = GetPsModuleContext();
  if (context.printerDll != nullptr && context.printerDllEntry != nullptr) return true;

  WCHAR name[256] = {};
  if (LoadStringW(context.module, 2, name, 256) <= 0) return false;
  const WString path = BuildPrinterDllPath(name);
  if (path.size() > MAX_PATH) return false;

  // A handle without an entry is left from a call that did not find the export; freeing it first
  // keeps the load references from piling up.
  if (context.printerDll != nullptr) {
    FreeLibrary(context.printerDll);
    context.printerDll = nullptr;
  }
  context.printerDll = LoadLibraryW(path.c_str());
  if (context.printerDll == nullptr) {
    const DWORD error = GetLastError();
    DebugTrace(kTraceError, "ps\\common\\coremain", __LINE__, __func__,
               "Cannot load the Printer DLL [name = %S, err = %d].", path.c_str(),
               static_cast<int>(error));
    return false;
  }
  context.printerDllEntry = reinterpret_cast<VelqFunctionProc>(GetProcAddress(context.printerDll, "VelqFunction"));
  return context.printerDllEntry != nullptr;
}

}  // namespace Qvps
