#include "ps/main/classfactory.h"

#include <new>

#include "framework/constraint/cstmacro.h"
#include "framework/feature/optionmacro.h"
#include "platform/prcomoem.h"
#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"
#include "framework/util/edgeguard.h"
#include "ps/main/rendermodule.h"
#include "ps/main/renderingsystem.h"

namespace Qvps {

namespace {

// The option filters' evaluator in place before the attach installed the
// module's own. The detach puts it back: in an image that links the
// plug-in's code and goes on running (a host, a test program), the
// module's filters would otherwise keep changing the option lists of
// every printer set up afterwards.
Qvpf::OptionMacroEvaluator g_evaluatorBefore = nullptr;

}  // namespace

HRESULT PluginClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object != nullptr && iid == IID_IClassFactory) {
    AddRef();
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  return RenderingUnknown::QueryInterface(iid, object);
}

HRESULT PluginClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "non-Null pUnknownOuter.\n");
    return CLASS_E_NOAGGREGATION;
  }
  // Its members are built with it and may run out of memory.
  auto* system = Qvpf::GuardEdge("CreateInstance", static_cast<PluginRenderingSystem*>(nullptr),
                                 [] { return new (std::nothrow) PluginRenderingSystem(); });
  if (system == nullptr) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "cannot create the PluginRenderingSystem.\n");
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = system->QueryInterface(iid, object);
  system->Release();
  return hr;
}

HRESULT PluginClassFactory::LockServer(BOOL lock) {
  if (lock)
    RenderObjectCreated();
  else
    RenderObjectDestroyed();
  return S_OK;
}

HRESULT RenderGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_OEMRENDER) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "unsupported class id.\n");
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  auto* factory = new (std::nothrow) PluginClassFactory();
  if (factory == nullptr) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "cannot create the PluginClassFactory.\n");
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

HRESULT RenderCanUnloadNow() { return RenderObjectCount() == 0 ? S_OK : S_FALSE; }

BOOL RenderProcessEntry(HINSTANCE module, DWORD reason) {
  switch (reason & 0xFFFF) {
    case DLL_PROCESS_ATTACH:
      // The "@CM_" option filters of the features evaluate the
      // description's constraint macros from the moment the module is
      // loaded.
      g_evaluatorBefore = Qvpf::GetOptionMacroEvaluator();
      Qvpf::InstallConstraintMacroEvaluator();
      return AttachRenderingModule(module);
    case DLL_PROCESS_DETACH:
      // Also after a refused attach, which the loader follows with the
      // detach.
      DetachRenderingModule();
      Qvpf::SetOptionMacroEvaluator(g_evaluatorBefore);
      g_evaluatorBefore = nullptr;
      return TRUE;
    default:
      return TRUE;
  }
}

}  // namespace Qvps
