// The class factory of the rendering plug-in's object.
#pragma once

#include "ps/main/renderingunknown.h"

namespace Qvps {

class PluginClassFactory : public IClassFactory, public RenderingUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return RenderingUnknown::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return RenderingUnknown::Release(); }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  // TRUE counts one more live object, FALSE one fewer.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;
};

// The bodies of the module's COM entry points.
HRESULT RenderGetClassObject(REFCLSID clsid, REFIID iid, void** object);
HRESULT RenderCanUnloadNow();
BOOL RenderProcessEntry(HINSTANCE module, DWORD reason);

}  // namespace Qvps
