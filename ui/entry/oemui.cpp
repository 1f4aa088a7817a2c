/*
 * Implements the plug-in's user-interface object, which answers the print core's requests for
 * devmodes, property sheets, capabilities, job attributes, and printer and document events.
 * PublishDriverInterface takes the core's helper, and the kind of helper decides whether the
 * object acts for the PostScript or the Unidrv core. Sheets, capabilities and job attributes share
 * one model: the description is looked up, SetUpModel loads it into m_manager, and EnsureHelpers
 * connects the handlers behind m_dataMgr where they are needed. Devmode requests run under
 * g_devModeLock, which also orders changes to the kept section size.
 */
#include "ui/entry/oemui.h"

#include <cstring>
#include <exception>
#include <new>

#include "framework/constraint/csthandler.h"
#include "framework/description/kwlsingleton.h"
#include "framework/description/resourcehandler.h"
#include "framework/devmode/devmodehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/rules/settingsqueries.h"
#include "framework/storage/storagetypes.h"
#include "framework/storage/userregistry.h"
#include "framework/util/critsec.h"
#include "framework/util/edgeguard.h"
#include "framework/util/log.h"
#include "platform/winsync.h"
#include "ui/devcaps/devcapshandler.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/docevent/core/docevent.h"
#include "ui/entry/module.h"
#include "ui/tabs/propsheet.h"

namespace {

// The process-wide DevMode lock: the devmode handler's caches, the
// description and the printer-data writes are shared by every object.
Qvpf::CCriticalSection2 g_devModeLock;

// Every GetInfo answer is one 32-bit value.
constexpr DWORD kOemUiInfoSize = sizeof(DWORD);

}  // namespace

IOemUI::IOemUI() { prnui::ObjectCreated(); }

// Tears down in order of use. The sheet and the capability handler were given pointers to
// m_dataMgr and m_manager and go first; then the facade's pointers are cleared before the handlers
// behind them are deleted. ObjectDestroyed comes last, because after it the module may report that
// it can be unloaded.
IOemUI::~IOemUI() {
  if (m_helperPS != nullptr) m_helperPS->Release();
  if (m_helperUni != nullptr) m_helperUni->Release();
  if (m_coreUI != nullptr) m_coreUI->Release();
  m_propSheet.reset();
  m_devCaps.reset();
  m_devmodeHandler.reset();
  m_dataMgr.SetDeviceModelMgr(nullptr);
  m_dataMgr.SetLayoutHandler(nullptr);
  m_dataMgr.SetCstHandler(nullptr);
  m_dataMgr.SetResourceHandler(nullptr);
  m_dataMgr.SetCoreUI(nullptr, nullptr);
  m_layout.reset();
  m_constraints.reset();
  m_resources.reset();
  prnui::ObjectDestroyed();
}

HRESULT IOemUI::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // The three identifiers share one pointer, since IPrintOemUI2 extends the other two; this also
  // keeps the IUnknown identity the same whichever interface is asked.
  if (iid == IID_IUnknown || iid == IID_IPrintOemUI || iid == IID_IPrintOemUI2) {
    *object = static_cast<IPrintOemUI2*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG IOemUI::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG IOemUI::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

// Returns a borrowed pointer without adding a reference. At most one of the two helpers is ever
// held, and before the core has published one the result is null.
IPrintCoreHelper* IOemUI::CoreHelper() const {
  if (m_helperPS != nullptr) return m_helperPS;
  return m_helperUni;
}

// ---------------------------------------------------------------------------
// Signature, version and the core's helpers

HRESULT IOemUI::GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
  return Qvpf::GuardEdge("GetInfo", static_cast<HRESULT>(E_FAIL), [&] { return AnswerInfo(mode, buffer, size, needed); });
}

// Checks run in a fixed order: unknown mode or null needed, then buffer size, then the mode
// itself. The publisher mode passes the first check but has no answer, so with a large enough
// buffer it ends as not supported with needed at 0.
HRESULT IOemUI::AnswerInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
  if (needed == nullptr || (mode != OEMGI_GETSIGNATURE && mode != OEMGI_GETVERSION &&
                            mode != OEMGI_GETPUBLISHERINFO && mode != OEMGI_GETREQUESTEDHELPERINTERFACES)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  *needed = kOemUiInfoSize;
  // needed is already set here, so a caller may pass a null buffer to learn the size, 4 bytes, and
  // then call again.
  if (buffer == nullptr || size < kOemUiInfoSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  DWORD value = 0;
  switch (mode) {
    case OEMGI_GETSIGNATURE:
      value = Qvpf::kOemPrivateSignature;
      break;
    case OEMGI_GETVERSION:
      value = Qvpf::GetDriverVersionCode();
      break;
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
      value = OEMPUBLISH_IPRINTCOREHELPER;
      break;
    default:
      *needed = 0;
      SetLastError(ERROR_NOT_SUPPORTED);
      return E_FAIL;
  }
  // A byte copy works for any alignment of the caller's buffer.
  std::memcpy(buffer, &value, sizeof(value));
  return S_OK;
}

HRESULT IOemUI::PublishDriverInterface(IUnknown* driver) {
  return Qvpf::GuardEdge("PublishDriverInterface", static_cast<HRESULT>(E_FAIL),
                         [&] { return TakeDriverInterface(driver); });
}

// Keeps one interface for each call. While no helper is held, the PostScript helper is tried
// before the Unidrv one, and the first found settles the core for the object's life. Otherwise the
// driver is asked for IPrintCoreUI2, so a later call can still supply that; once it is held too,
// further calls fail. The references gained here are released in the destructor.
HRESULT IOemUI::TakeDriverInterface(IUnknown* driver) {
  if (driver == nullptr) return E_FAIL;
  if (m_helperPS == nullptr && m_helperUni == nullptr) {
    void* helper = nullptr;
    if (driver->QueryInterface(IID_IPrintCoreHelperPS, &helper) == S_OK && helper != nullptr) {
      m_helperPS = static_cast<IPrintCoreHelperPS*>(helper);
      Qvpf::SetCoreDriverKind(Qvpf::kCorePostScript);
      m_manager.SetCoreHelperPS(m_helperPS);
      // Read later to choose which capabilities are answered, whether job attributes are answered
      // at all, and the driver kind passed to document events.
      m_postScriptCore = true;
      return S_OK;
    }
    helper = nullptr;
    if (driver->QueryInterface(IID_IPrintCoreHelperUni, &helper) == S_OK && helper != nullptr) {
      m_helperUni = static_cast<IPrintCoreHelperUni*>(helper);
      Qvpf::SetCoreDriverKind(Qvpf::kCoreUnidrv);
      m_manager.SetCoreHelperUni(m_helperUni);
      m_postScriptCore = false;
      return S_OK;
    }
  }
  if (m_coreUI != nullptr) return E_FAIL;
  void* coreUI = nullptr;
  if (driver->QueryInterface(IID_IPrintCoreUI2, &coreUI) != S_OK || coreUI == nullptr) return E_FAIL;
  m_coreUI = static_cast<IPrintCoreUI2*>(coreUI);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Set-up of the model

void IOemUI::EnsureDescription(HANDLE printer) {
  // The first successful lookup serves the object from then on, whatever printer is passed later.
  // A failed one leaves null, so the next call tries again and SetUpModel meanwhile returns
  // E_FAIL.
  if (m_description != nullptr) return;
  try {
    m_description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer);
  } catch (...) {
    m_description = nullptr;
  }
}

// Needs EnsureDescription first. A null section is allowed: the default-devmode request passes
// none, and so do job attributes when no section is accepted. Section and description are set
// before Initialize, which works on them.
HRESULT IOemUI::SetUpModel(Qvpf::PrivateDevmode* section) {
  if (m_description == nullptr) return E_FAIL;
  m_manager.SetPrivateDevmode(section);
  m_manager.SetDeviceDescription(m_description);
  try {
    return m_manager.Initialize(true);
  } catch (...) {
    return E_FAIL;
  }
}

// Expects m_description and m_manager to be set up. Only missing helpers are made, so repeated
// calls are cheap, and one that failed is tried again the next time.
void IOemUI::EnsureHelpers() {
  try {
    if (m_layout == nullptr) {
      // Held in a local until Initialize has succeeded, so a layout handler that throws halfway is
      // not kept in m_layout.
      auto layout = std::make_unique<Qvpf::CLayoutHandler>();
      layout->Initialize(m_description, &m_manager);
      m_layout = std::move(layout);
    }
    if (m_constraints == nullptr) m_constraints.reset(Qvpf::CreateConstraintHandler(m_description, &m_manager));
    if (m_resources == nullptr && m_description != nullptr)
      m_resources = std::make_unique<Qvpf::CResourceHandler>(m_description->GetBaseDirectory());
  } catch (...) {
    // A helper that cannot be made stays empty; the facade answers without it.
  }
  // The pointers are passed on in every case, null ones included. The facade only borrows them,
  // which is why the destructor clears them before the handlers go.
  m_dataMgr.SetDeviceModelMgr(&m_manager);
  m_dataMgr.SetLayoutHandler(m_layout.get());
  m_dataMgr.SetCstHandler(m_constraints.get());
  m_dataMgr.SetResourceHandler(m_resources.get());
}

// Zero stands for "no size kept" and sends the next capability query to the handler. The lock
// keeps this store from falling between that query's GetSize and its own store, which run under
// the same lock.
void IOemUI::ForgetHandlerSectionSize() {
  Qvpf::CCriticalSection2Guard guard(g_devModeLock);
  m_handlerSectionSize.store(0, std::memory_order_release);
}

// Call with g_devModeLock held. The handler stays with the first printer it was made for, and true
// is returned for another printer as well, so a caller that depends on the printer must compare
// m_devmodeHandlerPrinter.
bool IOemUI::EnsureDevmodeHandler(HANDLE printer) {
  if (m_devmodeHandler != nullptr) return true;
  try {
    m_devmodeHandler = std::make_unique<Qvpf::CDevmodeHandler>(printer);
    m_devmodeHandlerPrinter = printer;
  } catch (...) {
    m_devmodeHandler.reset();
  }
  return m_devmodeHandler != nullptr;
}

// ---------------------------------------------------------------------------
// The private-devmode requests

HRESULT IOemUI::DevMode(DWORD mode, POEMDMPARAM parameters) {
  Qvpf::CCriticalSection2Guard guard(g_devModeLock);
  // Stored directly, as the lock that ForgetHandlerSectionSize takes is already held. It comes
  // before the request because the request may change the default on which the kept size rests.
  m_handlerSectionSize.store(0, std::memory_order_release);
  try {
    return ServeDevMode(mode, parameters);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT IOemUI::ServeDevMode(DWORD mode, POEMDMPARAM parameters) {
  if (parameters == nullptr) return E_INVALIDARG;
  // Without a handler no request can be answered.
  if (!EnsureDevmodeHandler(parameters->hPrinter)) return E_OUTOFMEMORY;
  Qvpf::CDevmodeHandler& handler = *m_devmodeHandler;
  switch (mode) {
    case OEMDM_SIZE:
      parameters->cbBufSize = handler.GetSize();
      return S_OK;
    case OEMDM_DEFAULT: {
      // The handler's ready default is tried first. Only when that fails is the model set up
      // without a section, loaded with the printer's settings and used to build one; BuildDefault
      // runs even if the set-up failed.
      if (handler.GetDefault(parameters, true) == S_OK) return S_OK;
      EnsureDescription(parameters->hPrinter);
      m_manager.SetPrinterHandle(parameters->hPrinter);
      if (SetUpModel(nullptr) == S_OK) m_manager.LoadSettings(parameters->hPrinter, 0, false);
      return handler.BuildDefault(parameters, &m_manager);
    }
    case OEMDM_CONVERT: {
      // The block to log is the public part plus the driver data behind it: dmSize 220 and
      // dmDriverExtra 1000 make 1220 bytes. A missing input counts as 0.
      const DWORD inputBytes = parameters->pPublicDMIn == nullptr
                                   ? 0
                                   : static_cast<DWORD>(parameters->pPublicDMIn->dmSize) +
                                         parameters->pPublicDMIn->dmDriverExtra;
      Qvpf::LogMarkerBlockWithModel(Qvpf::kLogDevmodeConvert, Qvpf::kLogMarkerDevmodeConvert,
                                    parameters->pPublicDMIn, inputBytes, nullptr);
      return handler.Convert(parameters);
    }
    case OEMDM_MERGE: {
      // The merge's result is held until the model has been given the merged paper size, with 1 or
      // 0 telling whether the devmode marks that field as set.
      const HRESULT hr = handler.MergeAndSync(parameters, CoreHelper());
      if (DEVMODEW* out = parameters->pPublicDMOut) {
        m_manager.SetPublicPaperSize(out->dmPaperSize, (out->dmFields & DM_PAPERSIZE) != 0 ? 1 : 0);
        Qvpf::LogMarkerBlockWithModel(Qvpf::kLogDevmodeMerge, Qvpf::kLogMarkerDevmodeMerge, out,
                                      static_cast<DWORD>(out->dmSize) + out->dmDriverExtra, nullptr);
      }
      return hr;
    }
    default:
      // A request of another kind succeeds and leaves the parameters as they were.
      return S_OK;
  }
}

// ---------------------------------------------------------------------------
// Common UI, sheets and capabilities

HRESULT IOemUI::CommonUIProp(DWORD mode, POEMCUIPPARAM parameters) {
  if (mode != OEMCUIP_DOCPROP && mode != OEMCUIP_PRNPROP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  // A null item array is the core asking how many option items to make room for; 0 says that the
  // plug-in adds none.
  if (parameters != nullptr && parameters->pOEMOptItems == nullptr) parameters->cOEMOptItems = 0;
  return S_OK;
}

// Builds the sheet once; later calls return at the first line without looking at info or document,
// so the first call fixes the kind of sheet. If a step fails no sheet is kept, and the next call
// goes through the whole set-up again.
bool IOemUI::EnsurePropSheet(PPROPSHEETUI_INFO info, bool document) {
  if (m_propSheet != nullptr) return true;
  if (info == nullptr) return false;
  // The initial parameter must be the core's OEMUIPSPARAM.
  auto* parameters = reinterpret_cast<POEMUIPSPARAM>(info->lParamInit);
  // The size is compared before any other field is read, so a structure of another layout is
  // turned away.
  if (parameters == nullptr || parameters->cbSize != sizeof(OEMUIPSPARAM)) return false;
  EnsureDescription(parameters->hPrinter);
  // A document sheet edits the job's public devmode. A printer sheet has none to set and instead
  // gets the core's interface, if published, with the object that its calls need.
  if (document) {
    m_manager.SetPublicDevmode(parameters->pPublicDM);
  } else if (m_coreUI != nullptr) {
    m_dataMgr.SetCoreUI(m_coreUI, parameters->poemuiobj);
  }
  m_manager.SetPrinterHandle(parameters->hPrinter);
  // Must follow the devmode and printer settings above and precede EnsureHelpers, whose handlers
  // are created from this model.
  if (SetUpModel(static_cast<Qvpf::PrivateDevmode*>(parameters->pOEMDM)) != S_OK) return false;
  EnsureHelpers();
  if (document)
    m_propSheet = std::make_unique<Qvpf::CDocumentPropSheet>(info->hComPropSheet, parameters, info->pfnComPropSheet,
                                                             &m_dataMgr);
  else
    m_propSheet = std::make_unique<Qvpf::CDevicePropSheet>(info->hComPropSheet, parameters, info->pfnComPropSheet,
                                                           &m_dataMgr);
  return true;
}

// Passes on the sheet's own result instead of an HRESULT code, so 0 here is the answer for a
// failed set-up or an exception, not a success code.
HRESULT IOemUI::DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  try {
    if (!EnsurePropSheet(info, true)) return 0;
    // Pointer and size are taken once, so the blocks logged before and after Dispatch cover the
    // same range and can be compared.
    const DEVMODEW* devmode = m_manager.GetPublicDevmode();
    const DWORD devmodeSize =
        devmode != nullptr ? static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra : 0;
    Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDocumentPropertySheets, Qvpf::kLogMarkerDocumentPropertySheetsIn,
                                    devmode, devmodeSize, &m_manager);
    const LONG result = m_propSheet->Dispatch(info, lParam);
    Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDocumentPropertySheets, Qvpf::kLogMarkerDocumentPropertySheetsOut,
                                    devmode, devmodeSize, &m_manager);
    return result;
  } catch (...) {
    return 0;
  }
}

HRESULT IOemUI::DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  try {
    if (!EnsurePropSheet(info, false)) return 0;
    return m_propSheet->Dispatch(info, lParam);
  } catch (...) {
    return 0;
  }
}

HRESULT IOemUI::DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID) { return E_NOTIMPL; }

// Sorts the capabilities before any work is done: the first group is answered for both cores, the
// second only for Unidrv. E_NOTIMPL, also given after an exception, leaves the question to the
// core.
HRESULT IOemUI::DeviceCapabilities(POEMUIOBJ, HANDLE printer, PWSTR, WORD capability, PVOID output,
                                   PDEVMODEW publicDevmode, PVOID section, DWORD coreAnswer, DWORD* result) {
  switch (capability) {
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_DUPLEX:
    case DC_PAPERNAMES:
    case DC_COLLATE:
    case DC_STAPLE:
      break;
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
    case DC_BINS:
    case DC_BINNAMES:
    case DC_ENUMRESOLUTIONS:
    case DC_TRUETYPE:
    case DC_ORIENTATION:
    case DC_COLORDEVICE:
    case DC_NUP:
      if (m_postScriptCore) return E_NOTIMPL;
      break;
    default:
      return E_NOTIMPL;
  }
  try {
    return AnswerDeviceCapability(printer, capability, output, publicDevmode, section, coreAnswer, result);
  } catch (...) {
    return E_NOTIMPL;
  }
}

// Answers in two passes. After the section has been checked, pass 0 tries to answer without
// setting up the model; only if that fails is the model loaded from the section for pass 1. Each
// mismatch on the way returns E_NOTIMPL.
HRESULT IOemUI::AnswerDeviceCapability(HANDLE printer, WORD capability, PVOID output, PDEVMODEW publicDevmode,
                                       PVOID section, DWORD coreAnswer, DWORD* result) {
  // The section must be the current one: inside its devmode, with the
  // signature, the version and the size the handler lays out now. The
  // object's own handler gives the size from its memory once it has read
  // the cached default; a handler for another printer is not asked.
  const Qvpf::SectionBounds bounds = Qvpf::CDevmodeHandler::BoundSection(publicDevmode, section, 0);
  if (bounds.section == nullptr || bounds.available < Qvpf::kOemPrivateHeaderSize) return E_NOTIMPL;
  const Qvpf::OemPrivateDevmodeHeader header = Qvpf::ReadOemPrivateHeader(bounds.section, bounds.available);
  // The version code of this build, packed from its text once.
  static constexpr DWORD kVersionCode = Qvpf::PackVersionCode(Qvpf::kDriverVersionText);
  if (header.signature != Qvpf::kOemPrivateSignature || header.version != kVersionCode ||
      header.size > bounds.available || result == nullptr)
    return E_NOTIMPL;
  // The size kept from the handler's cached default stands for the
  // handler's answer until a devmode request or a printer initialisation
  // may change it; any other size is asked again under the lock.
  DWORD expected = m_handlerSectionSize.load(std::memory_order_acquire);
  // With 1200 kept, a header of 1200 and the same printer, the lock is not taken. A header of 1100
  // asks the handler again, and if the answer is still 1200 the query is refused below.
  if (expected == 0 || header.size != expected || printer != m_devmodeHandlerPrinter) {
    Qvpf::CCriticalSection2Guard guard(g_devModeLock);
    if (EnsureDevmodeHandler(printer) && m_devmodeHandlerPrinter == printer) {
      expected = m_devmodeHandler->GetSize();
      // Only a size read from the cached default holds: without one, the
      // handler looks for the default again at its next request.
      if (m_devmodeHandler->IsCacheValid()) m_handlerSectionSize.store(expected, std::memory_order_release);
    } else {
      // The object's handler belongs to another printer or could not be made, so a temporary one
      // measures. Its size is not stored, because the kept size speaks for m_devmodeHandlerPrinter
      // alone.
      Qvpf::CDevmodeHandler sizing(printer);
      expected = sizing.GetSize();
    }
  }
  if (header.size != expected) return E_NOTIMPL;
  if (m_devCaps == nullptr) m_devCaps = std::make_unique<Qvpf::CDevCaps_Handler>(&m_manager, m_postScriptCore, printer);
  Qvpf::CDevCaps* answering = m_devCaps->FindOrCreate(capability);
  if (answering == nullptr) return E_NOTIMPL;
  // This is the code to return once a pass has delivered an answer; asking for it first spares the
  // set-up when the capability is not handled.
  const HRESULT code = answering->GetResultCode(capability);
  if (code == E_NOTIMPL) return E_NOTIMPL;
  // The identity of the query's settings decides whether a cached or kept
  // answer still holds; the description lays out the bytes it covers (the
  // same one pass 1 sets the model up with).
  if (printer != nullptr) EnsureDescription(printer);
  m_devCaps->SetQuerySettings(publicDevmode, bounds.section, header.size, m_description);
  if (answering->GetCapability(capability, 0, output, coreAnswer, result)) return code;
  // Pass 0 had no answer, so the model is now pointed at this query's printer, devmode and
  // section. The settings are loaded last, since LoadSettings needs the initialised model.
  if (printer != nullptr) m_manager.SetPrinterHandle(printer);
  if (publicDevmode != nullptr) m_manager.SetPublicDevmode(publicDevmode);
  if (SetUpModel(reinterpret_cast<Qvpf::PrivateDevmode*>(bounds.section)) != S_OK) return E_NOTIMPL;
  m_manager.LoadSettings(printer, 0, false);
  return answering->GetCapability(capability, 1, output, coreAnswer, result) ? code : E_NOTIMPL;
}

HRESULT IOemUI::UpgradePrinter(DWORD, PBYTE) { return E_NOTIMPL; }

// ---------------------------------------------------------------------------
// Printer events

HRESULT IOemUI::PrinterEvent(PWSTR printerName, INT event, DWORD, LPARAM) {
  // Only initialisation and the two kinds of deletion are handled. From here on the answer is S_OK
  // whatever happens, including a printer that cannot be opened.
  if (event != PRINTER_EVENT_DELETE_CONNECTION && event != PRINTER_EVENT_DELETE &&
      event != PRINTER_EVENT_INITIALIZE)
    return E_NOTIMPL;
  if (printerName == nullptr) return S_OK;
  try {
    if (event == PRINTER_EVENT_INITIALIZE) {
      // Initialisation asks for full access to the printer, while the deletion branch below opens
      // it with default rights and removes only user settings.
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE printer = nullptr;
      if (!OpenPrinterW(printerName, &printer, &defaults)) return S_OK;
      // The handler's default is read again: the size kept from it is
      // forgotten before and after (a query in between may have kept it).
      ForgetHandlerSectionSize();
      InitializePrinter(printer);
      ForgetHandlerSectionSize();
      ClosePrinter(printer);
    } else {
      HANDLE printer = nullptr;
      if (OpenPrinterW(printerName, &printer, nullptr)) {
        Qvpf::DeletePrinterUserSettings(printer);
        ClosePrinter(printer);
      }
    }
  } catch (...) {
    // An event never fails.
  }
  return S_OK;
}

HRESULT IOemUI::DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) { return E_NOTIMPL; }

HRESULT IOemUI::QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, void*, ULONG*, FLONG*) {
  return E_NOTIMPL;
}

HRESULT IOemUI::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) { return E_NOTIMPL; }

HRESULT IOemUI::UpdateExternalFonts(HANDLE, HANDLE, PWSTR) { return E_NOTIMPL; }

// ---------------------------------------------------------------------------
// Job attributes and document events

HRESULT IOemUI::QueryJobAttributes(HANDLE printer, PDEVMODEW devmode, DWORD, LPBYTE attributes) {
  if (!m_postScriptCore) return E_NOTIMPL;
  try {
    Qvpf::PrivateDevmode* section = nullptr;
    if (devmode != nullptr) {
      const size_t bytes = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
      const Qvpf::PrivateDevmodeLocation location =
          Qvpf::LocateOemPrivateDevmode(devmode, bytes, Qvpf::kCorePostScript);
      // A section without the expected signature is not used; the model is then set up with null,
      // as for a job without a devmode.
      if (Qvpf::AcceptSectionBySignature(location)) section = location.section;
    }
    EnsureDescription(printer);
    m_manager.SetPrinterHandle(printer);
    m_manager.SetPublicDevmode(devmode);
    SetUpModel(section);
    EnsureHelpers();
    if (!m_dataMgr.IsSettingsLoaded()) m_dataMgr.LoadSettings(printer, 4, true);
    return AnswerJobAttributes(attributes);
  } catch (...) {
    return E_NOTIMPL;
  }
}

// Decides whether a collated job reports that the driver makes only one copy, which leaves
// repeating the job to the print system. Without collation, or when a needed option cannot be
// read, the attributes stay as the caller filled them.
HRESULT IOemUI::AnswerJobAttributes(LPBYTE attributes) {
  std::string collate;
  if (m_dataMgr.GetOptionString("Collate", collate) != S_OK) return E_NOTIMPL;
  if (collate == "Off") return S_OK;
  std::string hardDisk, ramDisk, memory;
  if (m_dataMgr.GetOptionString("HardDisk", hardDisk) != S_OK || m_dataMgr.GetOptionString("RamDisk", ramDisk) != S_OK ||
      m_dataMgr.GetOptionString("InstalledMemory", memory) != S_OK)
    return S_OK;
  bool oneCopy = false;
  // With this attribute, one copy needs a missing hard disk and memory at its default option. A
  // RAM disk then limits it to the "NormalPrint" job type; without one it holds for every type.
  // Printers lacking the attribute need only both disks to be "False", whatever the memory.
  if (Qvpf::IsGlobalAttributeTrue(&m_manager, "*CapSupport_PSNEW_DRIVERCOLLATE:")) {
    if (hardDisk == "False") {
      std::vector<std::string> defaults;
      m_manager.GetFeatureAttributeList("InstalledMemory", "DefaultOption", defaults);
      // The first entry is compared with the installed memory below, so an empty list has to leave
      // here.
      if (defaults.empty()) return S_OK;
      if (ramDisk == "True" && memory == defaults.front()) {
        std::string jobType;
        if (m_dataMgr.GetOptionString("JobType", jobType) != S_OK) return S_OK;
        oneCopy = jobType == "NormalPrint";
      } else if (ramDisk == "False" && memory == defaults.front()) {
        oneCopy = true;
      }
    }
  } else {
    oneCopy = hardDisk == "False" && ramDisk == "False";
  }
  if (oneCopy && attributes != nullptr) {
    const DWORD copies = 1;
    // Writes this one field at its offset and leaves the rest of the structure alone; the buffer
    // must therefore hold an ATTRIBUTE_INFO_1.
    std::memcpy(attributes + offsetof(ATTRIBUTE_INFO_1, dwDrvNumberOfCopies), &copies, sizeof(copies));
  }
  return S_OK;
}

HRESULT IOemUI::HideStandardUI(DWORD) { return S_OK; }

HRESULT IOemUI::DocumentEvent(HANDLE printer, HDC hdc, INT escape, ULONG inputSize, PVOID input, ULONG outputSize,
                              PVOID output, INT* result) {
  // The outcome travels through result, while the call itself returns S_OK in every case. Without
  // a place for the outcome the event is not dispatched.
  if (result == nullptr) return S_OK;
  // An event that throws fails as the platform's document events fail.
  *result = Qvpf::GuardEdge("DocumentEvent", static_cast<INT>(DOCUMENTEVENT_FAILURE), [&] {
    // The helper may still be null here if the core has published none, and the driver kind then
    // follows the initial value of m_postScriptCore.
    return DispatchDocumentEvent(printer, hdc, escape, inputSize, input, outputSize, output, CoreHelper(),
                                 m_postScriptCore ? kDocEventDriverPostScript : kDocEventDriverUnidrv);
  });
  return S_OK;
}
