// The plug-in's one COM object: the PostScript core's IPrintOemPS2 calls
// (information, devmode requests, driver and PDEV set-up, injection points,
// output) and the private interface through which the rendering functions
// reach the current PDEV, the printer, the devmodes, the job information,
// the device model and the two output paths.
#pragma once

#include <memory>

#include "framework/devmode/devmodehandler.h"
#include "platform/wstring.h"
#include "ps/main/oempdev.h"
#include "ps/main/renderinginterfaces.h"

namespace Qvps {

inline constexpr DWORD kRenderInterfaceVersion = 0x00010000;
inline constexpr DWORD kRenderDriverVersion = 0x00010000;

class PluginRenderingSystem : public IQvpsRenderingSystem, public IPrintOemPS2 {
 public:
  PluginRenderingSystem() = default;
  ~PluginRenderingSystem() override;

  // IUnknown of both views.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return RenderingUnknown::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return RenderingUnknown::Release(); }

  // IPrintOemPS2.
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override;
  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM parameters) override;
  HRESULT STDMETHODCALLTYPE EnableDriver(DWORD version, DWORD size, PDRVENABLEDATA ded) override;
  HRESULT STDMETHODCALLTYPE DisableDriver() override;
  HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ devobj, PWSTR printerName, ULONG patternCount, HSURF* patterns,
                                       ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                                       DRVENABLEDATA* ded, PDEVOEM* pdev) override;
  HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ devobj) override;
  HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ oldDevobj, PDEVOBJ newDevobj) override;
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) override;
  HRESULT STDMETHODCALLTYPE Command(PDEVOBJ devobj, DWORD index, PVOID data, DWORD size, DWORD* result) override;
  HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written) override;
  HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ devobj, DWORD type, PVOID buffer, DWORD size,
                                              BOOL* done) override;

  // IQvpsRenderingSystem.
  HRESULT GetDevObj(PDEVOBJ* devobj) override;
  HRESULT GetDeviceModel(Qvpf::CDeviceModelMgrPS** model) override;
  HRESULT GetPrinterHandle(HANDLE* printer) override;
  HRESULT GetPublicDevmode(DEVMODEW** devmode) override;
  HRESULT GetJobAttributes(Qvpf::CJobInfo** jobInfo) override;
  HRESULT Write(const void* buffer, DWORD size) override;
  HRESULT WriteToSpooler(const void* buffer, DWORD size) override;
  HRESULT WriteThroughCore(const void* buffer, DWORD size) override;

  // The hooks' work (renderingsystem_document.cpp).
  BOOL OEMStartDoc(PDEVOBJ devobj, const WCHAR* documentName, DWORD jobId);
  void FillJobAttributes(PDEVOBJ devobj, Qvpf::CJobInfo& jobInfo);
  // Writes the job header and the held bytes; FALSE with the spooler's
  // error as the last error when the held bytes could not all be written.
  BOOL FlushHeldStream(PDEVOBJ devobj);
  // Completes a document's job information from its device model.
  void CompleteJobInformation(PDEVOBJ devobj, DocumentInfoPS& document);
  void SetCurrentDevObj(PDEVOBJ devobj) { m_current = devobj; }

  bool AskedForPS2() const { return m_ps2 != 0; }
  IPrintCoreHelperPS* CoreHelper() const { return m_helper; }
  IPrintCorePS2* Core() const { return m_core; }

 private:
  HRESULT ServeDevMode(DWORD mode, POEMDMPARAM parameters);

  IPrintCoreHelperPS* m_helper = nullptr;
  IPrintCorePS2* m_core = nullptr;
  PDEVOBJ m_current = nullptr;
  RECTL m_margins = {};
  BYTE m_ps2 = 0;
  std::unique_ptr<Qvpf::CDevmodeHandler> m_devmodeHandler;
  HANDLE m_printer = nullptr;
};

// Every byte of `size` to the spooler, calling WritePrinter again after a
// partial write; FALSE with the spooler's last error when a write fails or
// takes nothing.
BOOL WriteWholeToSpooler(HANDLE printer, const void* buffer, DWORD size);

}  // namespace Qvps
