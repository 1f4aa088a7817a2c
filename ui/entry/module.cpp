#include "ui/entry/module.h"

#include <new>

#include "framework/constraint/cstmacro.h"
#include "framework/feature/optionmacro.h"
#include "framework/plugin/modulelocale.h"
#include "framework/plugin/psmodulecontext.h"
#include "platform/prcomoem.h"
#include "platform/winsync.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/entry/classfactory.h"

namespace prnui {

namespace {

HINSTANCE g_module = nullptr;
LONG volatile g_objects = 0;
LONG volatile g_locks = 0;
// The option filters' evaluator in place before the module installed its
// own. Detaching puts it back: in an image that links the plug-in's code
// and keeps running (a host, a test program), the module's filters would
// otherwise go on changing every later printer's option lists.
Qvpf::OptionMacroEvaluator g_evaluatorBefore = nullptr;

}  // namespace

HINSTANCE ModuleHandle() { return g_module; }
void SetModuleHandle(HINSTANCE module) { g_module = module; }

void ObjectCreated() { InterlockedIncrement(&g_objects); }
void ObjectDestroyed() { InterlockedDecrement(&g_objects); }
LONG ObjectCount() { return g_objects; }
void ServerLocked() { InterlockedIncrement(&g_locks); }
void ServerUnlocked() { InterlockedDecrement(&g_locks); }
LONG LockCount() { return g_locks; }

BOOL ProcessEntry(HINSTANCE module, DWORD reason) {
  switch (reason & 0xFFFF) {
    case DLL_PROCESS_ATTACH:
      OutputDebugStringW(WSTR("UI Process attach.\n"));
      g_module = module;
      // The PostScript-side services find helper libraries beside the
      // module; the user-interface plug-in writes no trace (level 0).
      Qvps::InitPsModuleContext(module);
      // The "@CM_" option filters of the features evaluate the
      // description's constraint macros from the moment the module is
      // loaded.
      g_evaluatorBefore = Qvpf::GetOptionMacroEvaluator();
      Qvpf::InstallConstraintMacroEvaluator();
      // The tabs and dialogs with classes of their own, before any sheet
      // asks the display factory for them.
      RegisterDisplayClasses();
      Qvps::UseUserCtypeLocale();
      break;
    case DLL_PROCESS_DETACH:
      OutputDebugStringW(WSTR("UI Process detach.\n"));
      Qvpf::SetOptionMacroEvaluator(g_evaluatorBefore);
      Qvps::RestoreCtypeLocale();
      break;
    default:
      break;
  }
  return TRUE;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_OEMUI) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) COemUIClassFactory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

HRESULT CanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

}  // namespace prnui
