// The module's three exports: the entry callback and the two COM entry
// points. Everything else of the plug-in stays inside the module.
#include "framework/util/edgeguard.h"
#include "platform/win32.h"
#include "platform/wincom.h"
#include "ps/main/classfactory.h"

#define PRNRENDER_EXPORT QV_ENTRY_POINT

PRNRENDER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  return Qvpf::GuardEdge("DllMain", FALSE, [&] { return Qvps::RenderProcessEntry(module, reason); });
}

PRNRENDER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return Qvpf::GuardEdge("DllGetClassObject", static_cast<HRESULT>(E_OUTOFMEMORY),
                         [&] { return Qvps::RenderGetClassObject(clsid, iid, object); });
}

PRNRENDER_EXPORT HRESULT DllCanUnloadNow() {
  return Qvpf::GuardEdge("DllCanUnloadNow", static_cast<HRESULT>(S_FALSE), [] { return Qvps::RenderCanUnloadNow(); });
}
