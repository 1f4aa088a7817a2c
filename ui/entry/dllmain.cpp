// The module's three exports: the entry callback and the two COM entry
// points. Everything else of the plug-in stays inside the module.
#include "platform/win32.h"
#include "platform/wincom.h"
#include "ui/entry/module.h"

#define PRNUI_EXPORT extern "C" __attribute__((visibility("default")))

PRNUI_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) { return prnui::ProcessEntry(module, reason); }

PRNUI_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return prnui::GetClassObject(clsid, iid, object);
}

PRNUI_EXPORT HRESULT DllCanUnloadNow() { return prnui::CanUnloadNow(); }
