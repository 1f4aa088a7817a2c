// The module's three exports: the entry callback and the two COM entry
// points. Everything else of the plug-in stays inside the module.
#include "platform/win32.h"
#include "platform/wincom.h"
#include "ps/main/classfactory.h"

#define PRNRENDER_EXPORT extern "C" __attribute__((visibility("default")))

PRNRENDER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  return Qvps::RenderProcessEntry(module, reason);
}

PRNRENDER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return Qvps::RenderGetClassObject(clsid, iid, object);
}

PRNRENDER_EXPORT HRESULT DllCanUnloadNow() { return Qvps::RenderCanUnloadNow(); }
