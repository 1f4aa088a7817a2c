// The plug-in object: the one COM object of the user-interface plug-in, which
// the core driver's user-interface layer drives through IPrintOemUI2. It
// embeds the device-model manager and the data-manager facade, builds its
// helpers lazily and routes every call to the part that does the work: the
// devmode handler for the private-devmode requests (under the process-wide
// DevMode lock), printer events, job attributes and document events.
//
// The core driver that published its helper (PostScript or Unidrv) decides
// the process-wide CoreDriverKind and several branches here. No call lets
// an exception out.
#pragma once

#include <atomic>
#include <memory>

#include "framework/datamgr/datamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace Qvpf {
class CDevmodeHandler;
class CDeviceDescription_PlugIn;
class ILayoutHandler;
class ICstHandler;
class IResourceHandler;
class CPropSheet;
class CDevCaps_Handler;
}  // namespace Qvpf

class IOemUI : public IPrintOemUI2 {
 public:
  IOemUI();
  virtual ~IOemUI();
  IOemUI(const IOemUI&) = delete;
  IOemUI& operator=(const IOemUI&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override;
  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM parameters) override;
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) override;
  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD mode, POEMCUIPPARAM parameters) override;
  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID) override;
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ object, HANDLE printer, PWSTR deviceName, WORD capability,
                                               PVOID output, PDEVMODEW publicDevmode, PVOID section, DWORD coreAnswer,
                                               DWORD* result) override;
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD, PBYTE) override;
  HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR printerName, INT event, DWORD flags, LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) override;
  HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, void*, ULONG*,
                                              FLONG*) override;
  HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) override;
  HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE, HANDLE, PWSTR) override;
  HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE printer, PDEVMODEW devmode, DWORD level,
                                               LPBYTE attributes) override;
  HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD mode) override;
  HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE printer, HDC hdc, INT escape, ULONG inputSize, PVOID input,
                                          ULONG outputSize, PVOID output, INT* result) override;

  // For inspection.
  bool IsPostScriptCore() const { return m_postScriptCore; }
  Qvpf::CDevmodeHandler* DevmodeHandler() const { return m_devmodeHandler.get(); }
  Qvpf::CDeviceModelMgr& Manager() { return m_manager; }
  Qvpf::CPropSheet* PropSheet() const { return m_propSheet.get(); }
  Qvpf::CDevCaps_Handler* DevCapsHandler() const { return m_devCaps.get(); }

 private:
  HRESULT AnswerInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed);
  HRESULT TakeDriverInterface(IUnknown* driver);
  void EnsureDescription(HANDLE printer);
  HRESULT SetUpModel(Qvpf::PrivateDevmode* section);
  void EnsureHelpers();
  bool EnsureDevmodeHandler(HANDLE printer);
  HRESULT ServeDevMode(DWORD mode, POEMDMPARAM parameters);
  HRESULT AnswerDeviceCapability(HANDLE printer, WORD capability, PVOID output, PDEVMODEW publicDevmode,
                                 PVOID section, DWORD coreAnswer, DWORD* result);
  // The sheet object of the first property-sheet call; false when none can
  // be made from the call's OEMUIPSPARAM.
  bool EnsurePropSheet(PPROPSHEETUI_INFO info, bool document);
  HRESULT AnswerJobAttributes(LPBYTE attributes);
  void InitializePrinter(HANDLE printer);
  void ForgetHandlerSectionSize();
  IPrintCoreHelper* CoreHelper() const;

  LONG volatile m_refs = 1;
  IPrintCoreHelperPS* m_helperPS = nullptr;
  IPrintCoreHelperUni* m_helperUni = nullptr;
  IPrintCoreUI2* m_coreUI = nullptr;
  Qvpf::CDeviceModelMgr m_manager;
  std::unique_ptr<Qvpf::CDevmodeHandler> m_devmodeHandler;
  // The printer the devmode handler was made for.
  HANDLE m_devmodeHandlerPrinter = nullptr;
  // The section size the handler gave from its cached default, 0 when
  // unknown: set under the devmode lock, cleared (under it) before anything
  // may change the handler's default, read without the lock by the
  // capability queries.
  std::atomic<DWORD> m_handlerSectionSize{0};
  Qvpf::CDeviceDescription_PlugIn* m_description = nullptr;
  std::unique_ptr<Qvpf::ILayoutHandler> m_layout;
  std::unique_ptr<Qvpf::ICstHandler> m_constraints;
  std::unique_ptr<Qvpf::IResourceHandler> m_resources;
  Qvpf::CDataMgr m_dataMgr;
  std::unique_ptr<Qvpf::CPropSheet> m_propSheet;
  std::unique_ptr<Qvpf::CDevCaps_Handler> m_devCaps;
  bool m_postScriptCore = false;
};
