// The IUnknown base of every COM object of the rendering plug-in: one
// reference count that starts at 1, and the module's object count, which
// every object raises while it lives.
#pragma once

#include "platform/wincom.h"

namespace Qvps {

class RenderingUnknown {
 public:
  RenderingUnknown();
  RenderingUnknown(const RenderingUnknown&) = delete;
  RenderingUnknown& operator=(const RenderingUnknown&) = delete;

  // IID_IUnknown answers the object; anything else is E_NOINTERFACE with
  // the out pointer cleared.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object);
  virtual ULONG STDMETHODCALLTYPE AddRef();
  // The last release deletes the object.
  virtual ULONG STDMETHODCALLTYPE Release();
  virtual ~RenderingUnknown();

 protected:
  LONG volatile m_refs = 1;
};

}  // namespace Qvps
