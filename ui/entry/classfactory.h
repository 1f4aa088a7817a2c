// The class factory of the plug-in object: it serves CLSID_OEMUI and makes
// IOemUI objects. Its reference count starts at 1; the last Release deletes
// it. Factories count among the module's live objects.
#pragma once

#include "platform/wincom.h"

class COemUIClassFactory : public IClassFactory {
 public:
  COemUIClassFactory();
  virtual ~COemUIClassFactory();
  COemUIClassFactory(const COemUIClassFactory&) = delete;
  COemUIClassFactory& operator=(const COemUIClassFactory&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  LONG volatile m_refs = 1;
};
