/*
 * Passes each rendering event to a fixed list of functions that the container creates and owns.
 * Initialize has to succeed before Notify accepts events, and it hands the same rendering system
 * to each function. The order of the list is the order of the calls, and a function that does not
 * answer S_OK keeps the event from those after it.
 */
#include "platform/wstring.h"
#include "ps/main/functions/functioncontainer.h"

#include <new>

#include "ps/main/functions/faxcoversheet.h"
#include "ps/main/functions/finalpagereplacer.h"
#include "ps/main/functions/jclhandler.h"
#include "ps/main/functions/kwlinvocation.h"
#include "ps/main/functions/psprocserver.h"

namespace Qvps {

// Add refuses a null pointer, so a function that could not be allocated is simply absent from the
// list.
CFunctionContainer::CFunctionContainer() {
  Add(new (std::nothrow) CFinalPageReplacer());
  Add(new (std::nothrow) JclHandler());
  Add(new (std::nothrow) KWLInvocation());
  Add(new (std::nothrow) RFPSProcServer());
  Add(new (std::nothrow) CDFaxCoverSheet());
}

CFunctionContainer::~CFunctionContainer() {
  for (RenderingFunction* function : m_functions) delete function;
}

// The reference is counted before the pointer is handed out, so the caller owes a Release.
HRESULT CFunctionContainer::QueryInterface(REFIID iid, void** object) {
  if (object != nullptr && iid == IID_IQvpsRenderingFunction) {
    AddRef();
    *object = static_cast<IQvpsRenderingFunction*>(this);
    return S_OK;
  }
  return RenderingUnknown::QueryInterface(iid, object);
}

// On success the container owns the function and deletes it in its destructor.
HRESULT CFunctionContainer::Add(RenderingFunction* function) {
  if (function == nullptr) return E_INVALIDARG;
  m_functions.push_back(function);
  return S_OK;
}

HRESULT CFunctionContainer::Initialize(IQvpsRenderingSystem* system) {
  if (system == nullptr) return E_INVALIDARG;
  m_system = system;
  for (RenderingFunction* function : m_functions) {
    const HRESULT hr = m_initialized ? function->Attach(system) : function->Initialize(system);
    // Stops at the first failure and leaves m_initialized as it was, so after a failed first
    // attempt the next one calls Initialize again, even on functions that had succeeded.
    if (hr != S_OK) return E_FAIL;
  }
  m_initialized = 1;
  return S_OK;
}

HRESULT CFunctionContainer::Notify(DWORD event, void* argument) {
  if (!m_initialized) return E_FAIL;
  // One pass calls one slot of every function in list order; the first
  // answer other than S_OK ends the whole notification.
  auto pass = [this](auto&& slot) -> bool {
    for (RenderingFunction* function : m_functions)
      if (slot(function) != S_OK) return false;
    return true;
  };
  switch (event) {
    case kRfStartDoc: {
      const auto* args = static_cast<const StartDocEventArgs*>(argument);
      const WCHAR* name = args != nullptr ? args->documentName : nullptr;
      const DWORD jobId = args != nullptr ? args->jobId : 0;
      return pass([&](RenderingFunction* f) { return f->OnStartDoc(name, jobId); }) ? S_OK : E_FAIL;
    }
    case kRfEndDoc:
      return pass([](RenderingFunction* f) { return f->OnEndDoc(); }) ? S_OK : E_FAIL;
    // Two full passes: each function finishes OnBeginStream before the first OnBeginStreamSecond
    // runs, and a failure in the first pass skips the second.
    case kRfBeginStream:
      return pass([](RenderingFunction* f) { return f->OnBeginStream(); }) &&
                     pass([](RenderingFunction* f) { return f->OnBeginStreamSecond(); })
                 ? S_OK
                 : E_FAIL;
    // Same scheme at the end of the stream, with OnEndStreamFirst completed across the list before
    // OnEndStream.
    case kRfEndStream:
      return pass([](RenderingFunction* f) { return f->OnEndStreamFirst(); }) &&
                     pass([](RenderingFunction* f) { return f->OnEndStream(); })
                 ? S_OK
                 : E_FAIL;
    case kRfBeginStreamLate:
      return pass([](RenderingFunction* f) { return f->OnBeginStreamLate(); }) ? S_OK : E_FAIL;
    case kRfEndStreamLate:
      return pass([](RenderingFunction* f) { return f->OnEndStreamLate(); }) ? S_OK : E_FAIL;
    case kRfPsInject: {
      // Without an argument the functions are told index 0.
      const DWORD index = argument != nullptr ? *static_cast<const DWORD*>(argument) : 0;
      return pass([&](RenderingFunction* f) { return f->OnInjection(index); }) ? S_OK : E_FAIL;
    }
    case kRfReserved:
      return E_NOTIMPL;
    // An unknown event is no error, so the caller carries on.
    default:
      return S_OK;
  }
}

}  // namespace Qvps
