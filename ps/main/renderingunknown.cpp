/*
 * Counts references for the plug-in's COM objects and keeps the module's object count in step with
 * their lifetimes.
 */
#include "ps/main/renderingunknown.h"

#include "platform/winsync.h"
#include "framework/plugin/pstrace.h"
#include "framework/plugin/psmodulecontext.h"
#include "ps/main/rendermodule.h"

namespace Qvps {

RenderingUnknown::RenderingUnknown() { RenderObjectCreated(); }

RenderingUnknown::~RenderingUnknown() = default;

HRESULT RenderingUnknown::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown) {
    AddRef();
    *object = this;
    return S_OK;
  }
  *object = nullptr;
  DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "unsupported interface id.\n");
  return E_NOINTERFACE;
}

ULONG RenderingUnknown::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG RenderingUnknown::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs != 0) return static_cast<ULONG>(refs);
  delete this;
  // Lowered after the delete, so the module still counts the object while its destructor runs.
  // Deleting an object without Release would leave the count raised.
  RenderObjectDestroyed();
  return 0;
}

}  // namespace Qvps
