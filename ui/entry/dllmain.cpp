// Module entry of the plug-in. The plug-in's objects and entry points are
// added beside it as they are built.
#include "framework/constraint/cstmacro.h"
#include "platform/win32.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // The "@CM_" option filters of the features evaluate the description's
  // constraint macros from the moment the module is loaded.
  if (reason == DLL_PROCESS_ATTACH) Qvpf::InstallConstraintMacroEvaluator();
  return TRUE;
}
