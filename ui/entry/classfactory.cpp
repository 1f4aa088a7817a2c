/*
 * CreateInstance builds an IOemUI, asks it for the wanted interface and drops its own reference,
 * while the constructor, the destructor and LockServer move the module counts that decide whether
 * the library may unload.
 */
#include "ui/entry/classfactory.h"

#include <new>

#include "framework/util/edgeguard.h"
#include "platform/winsync.h"
#include "ui/entry/module.h"
#include "ui/entry/oemui.h"

COemUIClassFactory::COemUIClassFactory() { prnui::ObjectCreated(); }

COemUIClassFactory::~COemUIClassFactory() { prnui::ObjectDestroyed(); }

HRESULT COemUIClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG COemUIClassFactory::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG COemUIClassFactory::Release() {
  // The decremented value is kept in a local because m_refs is gone once the object has deleted
  // itself.
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

HRESULT COemUIClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // The object's members are built with it and may run out of memory.
  IOemUI* created = Qvpf::GuardEdge("CreateInstance", static_cast<IOemUI*>(nullptr),
                                    [] { return new (std::nothrow) IOemUI(); });
  if (created == nullptr) return E_OUTOFMEMORY;
  // QueryInterface adds the caller's reference and Release gives up the one held here, so after a
  // refused iid no reference to the object is left over.
  const HRESULT hr = created->QueryInterface(iid, object);
  created->Release();
  return hr;
}

HRESULT COemUIClassFactory::LockServer(BOOL lock) {
  if (lock)
    prnui::ServerLocked();
  else
    prnui::ServerUnlocked();
  return S_OK;
}
