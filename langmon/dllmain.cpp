// Module entry of the language monitor and its one exported entry point.
#include "framework/util/edgeguard.h"
#include "langmon/lmport.h"
#include "platform/win32.h"

QV_ENTRY_POINT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  return Qvpf::GuardEdge("DllMain", FALSE, [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      // Returning FALSE here makes the load fail, and Windows then calls this function again with
      // DLL_PROCESS_DETACH, so the teardown below also runs when there is no heap.
      if (!qvlm::PrivateHeap()) return FALSE;
      qvlm::Monitor();
      // Neither branch handles thread notifications, so they are turned off.
      DisableThreadLibraryCalls(module);
    } else if (reason == DLL_PROCESS_DETACH) {
      // Reverse of the attach order: monitor state first, heap last.
      qvlm::DestroyMonitorState();
      qvlm::DestroyPrivateHeap();
    }
    return TRUE;
  });
}

QV_ENTRY_POINT LPMONITOR2 InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  return Qvpf::GuardEdge("InitializePrintMonitor2", static_cast<LPMONITOR2>(nullptr),
                         [&] { return qvlm::LmInitializePrintMonitor2(pMonitorInit, phMonitor); });
}
