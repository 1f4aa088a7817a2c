// The module's three exports: the entry callback and the two COM entry
// points. Everything else of the plug-in stays inside the module.
#include "platform/win32.h"
#include "platform/wincom.h"
#include "framework/util/edgeguard.h"
#include "ui/entry/module.h"

#define PRNUI_EXPORT QV_ENTRY_POINT

PRNUI_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  return Qvpf::GuardEdge("DllMain", FALSE, [&] { return prnui::ProcessEntry(module, reason); });
}

PRNUI_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return Qvpf::GuardEdge("DllGetClassObject", static_cast<HRESULT>(E_OUTOFMEMORY),
                         [&] { return prnui::GetClassObject(clsid, iid, object); });
}

PRNUI_EXPORT HRESULT DllCanUnloadNow() {
  return Qvpf::GuardEdge("DllCanUnloadNow", static_cast<HRESULT>(S_FALSE), [] { return prnui::CanUnloadNow(); });
}
