/*
 * Answers the PostScript core's plug-in calls and serves the rendering functions, all from one
 * object. The core publishes an interface here, EnablePDEV creates the state of one device object,
 * and Command turns injection points into events for that PDEV's function container. m_current
 * names the device object being worked on. The getters and both output paths use it, so it must be
 * set before a function is notified. The document, the container and the hand-over flag live in
 * the PDEV, not here.
 */
#include "ps/main/renderingsystem.h"

#include <cstring>
#include <new>

#include "framework/devmode/privatedevmode.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"
#include "framework/util/edgeguard.h"
#include "ps/main/qvpspdvalue.h"
#include "ps/main/rendermodule.h"
#include "ps/main/functions/functioncontainer.h"

namespace Qvps {
namespace {

// The four hooked functions, in the table's order.
DRVFN g_renderHooks[] = {
    {INDEX_DrvSendPage, ToPfn(&HookDrvSendPage)},
    {INDEX_DrvEscape, ToPfn(&HookDrvEscape)},
    {INDEX_DrvStartDoc, ToPfn(&HookDrvStartDoc)},
    {INDEX_DrvEndDoc, ToPfn(&HookDrvEndDoc)},
};

// A devmode handed to DevMode must not claim more bytes for the plug-in's
// section than the buffer the core gives for it: where the section lies
// inside the devmode, the devmode's end (dmSize + dmDriverExtra) must stay
// within the section's buffer.
bool DevmodeFitsBuffer(const DEVMODEW* devmode, const void* section, DWORD bufferSize) {
  if (devmode == nullptr || section == nullptr) return true;
  const auto* start = reinterpret_cast<const BYTE*>(devmode);
  const auto* at = static_cast<const BYTE*>(section);
  const BYTE* end = start + devmode->dmSize + devmode->dmDriverExtra;
  // A section kept in a buffer outside the devmode cannot be checked against the devmode's end, so
  // it passes.
  if (at < start || at >= end) return true;
  // With dmSize 220, dmDriverExtra 1000 and the section at offset 720, 500 bytes remain: a
  // bufferSize of 500 passes and 400 is refused.
  return static_cast<DWORD>(end - at) <= bufferSize;
}

}  // namespace

PluginRenderingSystem::~PluginRenderingSystem() = default;

HRESULT PluginRenderingSystem::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IPrintOemPS || iid == IID_IPrintOemPS2) {
    // Command sends no events until the core has asked for this second version.
    if (iid == IID_IPrintOemPS2) m_ps2 = 1;
    AddRef();
    *object = static_cast<IPrintOemPS2*>(this);
    return S_OK;
  }
  // The class has two interface bases, so the cast decides which table of methods the caller gets.
  // IID_IUnknown is answered with the same base each time, because COM compares that pointer to
  // tell objects apart.
  if (iid == IID_IQvpsRenderingSystem || iid == IID_IUnknown) {
    AddRef();
    *object = static_cast<IQvpsRenderingSystem*>(this);
    return S_OK;
  }
  return RenderingUnknown::QueryInterface(iid, object);
}

// ---------------------------------------------------------------------------
// Information and devmodes

HRESULT PluginRenderingSystem::GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
  if (needed == nullptr) return E_INVALIDARG;
  *needed = sizeof(DWORD);
  // The needed size is already set here, so a caller that probes with a null buffer learns it
  // although the result is E_FAIL.
  if (buffer == nullptr || size < sizeof(DWORD)) return E_FAIL;
  DWORD value = 0;
  switch (mode) {
    case OEMGI_GETSIGNATURE:
      value = Qvpf::kOemPrivateSignature;
      break;
    case OEMGI_GETINTERFACEVERSION:
      value = kRenderInterfaceVersion;
      break;
    case OEMGI_GETVERSION:
      value = Qvpf::GetDriverVersionCode();
      break;
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
      // Asks the core for its helper interface, the one PublishDriverInterface looks for first.
      value = OEMPUBLISH_IPRINTCOREHELPER;
      break;
    default:
      return E_NOTIMPL;
  }
  std::memcpy(buffer, &value, sizeof(value));
  return S_OK;
}

HRESULT PluginRenderingSystem::DevMode(DWORD mode, POEMDMPARAM parameters) {
  // C++ exceptions must not cross the COM boundary, so they become HRESULTs here. bad_alloc is
  // caught first because it derives from std::exception.
  try {
    return ServeDevMode(mode, parameters);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

HRESULT PluginRenderingSystem::ServeDevMode(DWORD mode, POEMDMPARAM parameters) {
  if (parameters == nullptr) return E_INVALIDARG;
  if (m_devmodeHandler == nullptr) {
    // Made on the first request with that request's printer handle, then reused for later ones.
    m_devmodeHandler.reset(new (std::nothrow) Qvpf::CDevmodeHandler(parameters->hPrinter));
    if (m_devmodeHandler == nullptr) return E_OUTOFMEMORY;
  }
  // The first printer handle that is not null is kept, and GetDeviceModel prefers it to the PDEV's
  // own.
  if (m_printer == nullptr && parameters->hPrinter != nullptr) m_printer = parameters->hPrinter;
  // For OEMDM_SIZE cbBufSize is a result, not an input, so there is nothing to check yet.
  if (mode != OEMDM_SIZE &&
      (!DevmodeFitsBuffer(parameters->pPublicDMOut, parameters->pOEMDMOut, parameters->cbBufSize)))
    return E_INVALIDARG;
  Qvpf::CDevmodeHandler& handler = *m_devmodeHandler;
  switch (mode) {
    case OEMDM_SIZE:
      parameters->cbBufSize = handler.GetSize();
      return S_OK;
    case OEMDM_DEFAULT: {
      // The device model is only needed when the handler has no ready default to give.
      if (handler.GetDefault(parameters, false) == S_OK) return S_OK;
      Qvpf::CDeviceModelMgrPS* model = nullptr;
      DocumentInfoPS* document = nullptr;
      if (COemPDEVPS* pdev = PluginPdevOf(m_current)) document = pdev->GetDocumentInfo();
      if (document != nullptr && GetDeviceModel(&model) == S_OK) return handler.BuildDefault(parameters, model);
      // No document yet: a model of its own for this call's printer.
      std::unique_ptr<Qvpf::CDeviceModelMgrPS> own(
          new (std::nothrow) Qvpf::CDeviceModelMgrPS(parameters->hPrinter, m_helper, nullptr, nullptr));
      if (own == nullptr) return E_OUTOFMEMORY;
      // The temporary model is deleted on return, so it serves this one call only.
      return handler.BuildDefault(parameters, own.get());
    }
    case OEMDM_CONVERT:
      return handler.Convert(parameters);
    case OEMDM_MERGE: {
      const HRESULT hr = handler.Merge(parameters);
      const Qvpf::SectionBounds out =
          Qvpf::CDevmodeHandler::BoundSection(parameters->pPublicDMOut, parameters->pOEMDMOut, parameters->cbBufSize);
      // The customized defaults go in after the merge and only within the bytes BoundSection found
      // available. The caller still gets the merge's own result.
      if (out.section != nullptr)
        handler.ApplyCustomizedDefaults(parameters->pPublicDMOut, out.section, m_helper, out.available);
      return hr;
    }
    default:
      return E_FAIL;
  }
}

// ---------------------------------------------------------------------------
// Driver and PDEVs

HRESULT PluginRenderingSystem::EnableDriver(DWORD, DWORD, PDRVENABLEDATA ded) {
  if (ded == nullptr) return E_INVALIDARG;
  ded->iDriverVersion = kRenderDriverVersion;
  ded->c = sizeof(g_renderHooks) / sizeof(g_renderHooks[0]);
  // The core receives a pointer to the table, so the table must be static.
  ded->pdrvfn = g_renderHooks;
  return S_OK;
}

// Gives back the references PublishDriverInterface took. Clearing the pointers keeps a second call
// from releasing them again.
HRESULT PluginRenderingSystem::DisableDriver() {
  if (m_helper != nullptr) m_helper->Release();
  if (m_core != nullptr) m_core->Release();
  m_helper = nullptr;
  m_core = nullptr;
  return S_OK;
}

HRESULT PluginRenderingSystem::EnablePDEV(PDEVOBJ devobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                                          DRVENABLEDATA* ded, PDEVOEM* pdev) {
  if (devobj == nullptr || pdev == nullptr) return E_INVALIDARG;
  m_current = devobj;
  COemPDEVPS* created = Qvpf::GuardEdge("EnablePDEV", static_cast<COemPDEVPS*>(nullptr),
                                        [&] { return COemPDEVPS::Create(devobj, ded); });
  if (created == nullptr) {
    *pdev = nullptr;
    return E_FAIL;
  }
  created->m_system = this;
  // These are the margins GetPDEVAdjustment stored last, or zeros if it stored none.
  created->m_margins = m_margins;
  *pdev = created;
  return S_OK;
}

HRESULT PluginRenderingSystem::DisablePDEV(PDEVOBJ devobj) {
  if (devobj == nullptr) return E_INVALIDARG;
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  if (RenderHeap() == nullptr || pdev == nullptr) return S_OK;
  // The functions go first, while the document and m_current are still there for them to reach
  // through this object.
  if (pdev->m_functions != nullptr) pdev->m_functions->Release();
  pdev->m_functions = nullptr;
  pdev->m_document.reset();
  delete pdev;
  // Only cleared when it names this device object, so closing one PDEV leaves another one current.
  if (m_current == devobj) m_current = nullptr;
  return S_OK;
}

HRESULT PluginRenderingSystem::ResetPDEV(PDEVOBJ oldDevobj, PDEVOBJ newDevobj) {
  if (oldDevobj == nullptr || newDevobj == nullptr) return E_INVALIDARG;
  // The new device object must already have been through EnablePDEV.
  COemPDEVPS* fresh = PluginPdevOf(newDevobj);
  if (fresh == nullptr) return E_FAIL;
  // Switched before the take-over, so that calls back into this object work on the new PDEV.
  m_current = newDevobj;
  try {
    return fresh->TakeOverPDEV(PluginPdevOf(oldDevobj), this) ? S_OK : E_FAIL;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

// The core may offer several interfaces in turn. The helper is tried first, then the core
// interface, and the result tells the core whether this offer was taken. A successful
// QueryInterface leaves a reference that DisableDriver releases.
HRESULT PluginRenderingSystem::PublishDriverInterface(IUnknown* driver) {
  if (driver == nullptr) return E_INVALIDARG;
  if (m_helper == nullptr) {
    void* helper = nullptr;
    if (driver->QueryInterface(IID_IPrintCoreHelperPS, &helper) == S_OK && helper != nullptr) {
      m_helper = static_cast<IPrintCoreHelperPS*>(helper);
      Qvpf::SetCoreIsPostScript(1);
      return S_OK;
    }
  }
  if (m_core == nullptr) {
    void* core = nullptr;
    const HRESULT hr = driver->QueryInterface(IID_IPrintCorePS2, &core);
    if (hr == S_OK && core != nullptr) m_core = static_cast<IPrintCorePS2*>(core);
    return hr;
  }
  return E_FAIL;
}

HRESULT PluginRenderingSystem::GetPDEVAdjustment(PDEVOBJ, DWORD type, PVOID buffer, DWORD size, BOOL*) {
  // Other types, and buffers shorter than a RECTL's 16 bytes, are accepted and ignored.
  if (type == PDEV_ADJUST_PAPER_MARGIN_TYPE && buffer != nullptr && size >= sizeof(RECTL))
    std::memcpy(&m_margins, buffer, sizeof(RECTL));
  return S_OK;
}

// ---------------------------------------------------------------------------
// Injection points

HRESULT PluginRenderingSystem::Command(PDEVOBJ devobj, DWORD index, PVOID, DWORD, DWORD* result) {
  if (devobj == nullptr || result == nullptr) return E_INVALIDARG;
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  if (pdev == nullptr || pdev->GetDocumentInfo() == nullptr) return E_FAIL;
  m_current = devobj;
  if (!m_ps2) return S_OK;
  IQvpsRenderingFunction* functions = pdev->m_functions;
  if (functions == nullptr) return E_FAIL;
  try {
    HRESULT hr = S_OK;
    if (index == PSINJECT_BEGINSTREAM) {
      // The stream's begin events are sent here only when PostScript features are disabled.
      // Otherwise FlushHeldStream sends them once the held output opens, so they are not sent
      // twice.
      if (CQvpsPDValue(devobj->hPrinter).ReadDisablePSFeatures()) {
        // A result other than S_OK ends the sequence, and the later events are not sent.
        if ((hr = functions->Notify(kRfBeginStream, nullptr)) != S_OK) return hr;
        if ((hr = functions->Notify(kRfBeginStreamLate, nullptr)) != S_OK) return hr;
      }
      return functions->Notify(kRfPsInject, &index);
    }
    if (index == PSINJECT_ENDSTREAM) {
      // The end runs in reverse of the beginning: the injection first, while the stream is still
      // open for the functions, then the late end, then the plain end.
      if ((hr = functions->Notify(kRfPsInject, &index)) != S_OK) return hr;
      if ((hr = functions->Notify(kRfEndStreamLate, nullptr)) != S_OK) return hr;
      return functions->Notify(kRfEndStream, nullptr);
    }
    return functions->Notify(kRfPsInject, &index);
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

// ---------------------------------------------------------------------------
// The rendering functions' view

HRESULT PluginRenderingSystem::GetDevObj(PDEVOBJ* devobj) {
  if (devobj == nullptr) return E_INVALIDARG;
  *devobj = m_current;
  return m_current != nullptr ? S_OK : E_FAIL;
}

// The document owns the model and the caller only borrows the pointer. The first call creates the
// model, and later calls refresh it.
HRESULT PluginRenderingSystem::GetDeviceModel(Qvpf::CDeviceModelMgrPS** model) {
  if (model == nullptr) return E_INVALIDARG;
  *model = nullptr;
  COemPDEVPS* pdev = PluginPdevOf(m_current);
  DocumentInfoPS* document = pdev != nullptr ? pdev->GetDocumentInfo() : nullptr;
  if (document == nullptr) return E_FAIL;
  auto* privateDevmode = static_cast<Qvpf::PrivateDevmode*>(m_current->pOEMDM);
  try {
    if (Qvpf::CDeviceModelMgrPS* existing = document->DeviceModel()) {
      // The devmode pointers belong to the current device object and can differ from those of the
      // last call, so they are set again before Initialize.
      existing->SetCoreHelperPS(m_helper);
      existing->SetPublicDevmode(m_current->pPublicDM);
      existing->SetPrivateDevmode(privateDevmode);
      existing->Initialize(false);
      *model = existing;
      return S_OK;
    }
    // The model is made for the printer of the devmode requests; a core
    // that never asked one is served with the PDEV's printer.
    HANDLE printer = m_printer != nullptr ? m_printer : m_current->hPrinter;
    document->SetDeviceModel(
        std::make_unique<Qvpf::CDeviceModelMgrPS>(printer, m_helper, m_current->pPublicDM, privateDevmode));
  } catch (const std::exception&) {
    return E_FAIL;
  }
  *model = document->DeviceModel();
  return *model != nullptr ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetPrinterHandle(HANDLE* printer) {
  if (printer == nullptr) return E_INVALIDARG;
  *printer = m_current != nullptr ? m_current->hPrinter : nullptr;
  return *printer != nullptr ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetPublicDevmode(DEVMODEW** devmode) {
  if (devmode == nullptr) return E_INVALIDARG;
  *devmode = m_current != nullptr ? m_current->pPublicDM : nullptr;
  return *devmode != nullptr ? S_OK : E_FAIL;
}

// The pointer leads into the document, so it is valid no longer than the document itself.
HRESULT PluginRenderingSystem::GetJobAttributes(Qvpf::CJobInfo** jobInfo) {
  if (jobInfo == nullptr) return E_INVALIDARG;
  *jobInfo = nullptr;
  COemPDEVPS* pdev = PluginPdevOf(m_current);
  DocumentInfoPS* document = pdev != nullptr ? pdev->GetDocumentInfo() : nullptr;
  if (document == nullptr) return E_FAIL;
  *jobInfo = &document->JobInfo();
  return S_OK;
}

HRESULT PluginRenderingSystem::Write(const void* buffer, DWORD size) { return WriteThroughCore(buffer, size); }

HRESULT PluginRenderingSystem::WriteToSpooler(const void* buffer, DWORD size) {
  if (buffer == nullptr) return E_INVALIDARG;
  if (m_current == nullptr) return E_FAIL;
  COemPDEVPS* pdev = PluginPdevOf(m_current);
  // A handed-over job's bytes are dropped but reported as written, as in WritePrinter.
  if (pdev != nullptr && pdev->m_handOver == 1) return S_OK;
  return WriteWholeToSpooler(m_current->hPrinter, buffer, size) ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::WriteThroughCore(const void* buffer, DWORD size) {
  if (buffer == nullptr) return E_INVALIDARG;
  // Needs the core interface from PublishDriverInterface; with the helper alone this is E_FAIL.
  if (m_core == nullptr || m_current == nullptr) return E_FAIL;
  DWORD written = 0;
  return m_core->DrvWriteSpoolBuf(m_current, const_cast<void*>(buffer), size, &written);
}

}  // namespace Qvps
