// Module entry of the language monitor and its one exported entry point.
#include "langmon/lmport.h"
#include "platform/win32.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (!qvlm::PrivateHeap()) return FALSE;
    qvlm::Monitor();
    DisableThreadLibraryCalls(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    qvlm::DestroyMonitorState();
    qvlm::DestroyPrivateHeap();
  }
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) LPMONITOR2 InitializePrintMonitor2(PMONITORINIT pMonitorInit,
                                                                                     PHANDLE phMonitor) {
  return qvlm::LmInitializePrintMonitor2(pMonitorInit, phMonitor);
}
