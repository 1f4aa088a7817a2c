// The PostScript core's caller of a rendering plug-in, reached as the core
// driver reaches it: the printer's driver file (DRIVER_INFO_3W pDriverPath)
// loaded with LoadLibraryW, DllGetClassObject(CLSID_OEMRENDER,
// IID_IClassFactory), then the object for IPrintOemPS2, or for IPrintOemPS
// when IPrintOemPS2 is refused. Every call goes through here, so each one
// can be written to the trace ("calls: METHOD(ARGS) -> 0xHRESULT [VALUE]").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/ps_ddi.h"
#include "host/core/ps_trace.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace prnhost::core {

class PsRenderPlugin {
 public:
  enum class LoadResult { Plugin, NoPlugin, Failed };
  // Loads the printer's driver file. A file that is not a code module, or
  // a module without DllGetClassObject, is no rendering plug-in: NoPlugin
  // (the core prints alone). Any other failure: Failed with `error`.
  static LoadResult Load(HANDLE printer, const PsTrace& trace, std::unique_ptr<PsRenderPlugin>& plugin,
                         std::string& error);
  // The object of an already loaded module (tests).
  static std::unique_ptr<PsRenderPlugin> FromModule(HMODULE module, const PsTrace& trace);
  ~PsRenderPlugin();
  PsRenderPlugin(const PsRenderPlugin&) = delete;
  PsRenderPlugin& operator=(const PsRenderPlugin&) = delete;

  // The factory and the object; the result of the first failing step.
  HRESULT Create();
  bool IsPS2() const { return ps2_ != nullptr; }
  HMODULE Module() const { return module_; }

  // GetInfo of modes 1, 2, 3 and 5; the DWORDs answered (0 when refused).
  HRESULT GetInfo(DWORD mode, DWORD& value);
  // PublishDriverInterface as GetInfo(5) asks: the core's published object,
  // a second time after the first was taken (for IPrintCorePS2).
  HRESULT Publish(CoreDriver& core);
  // The devmode requests over devmodes of the core's layout.
  HRESULT RequestSize(CoreDriver& core, HANDLE printer);
  // The job's devmode: the core's default with the plug-in's default, then
  // `devmode` (null: none) converted and merged into it.
  HRESULT JobDevmode(CoreDriver& core, HANDLE printer, const std::u16string& deviceName, const DEVMODEW* devmode,
                     DWORD devmodeSize, std::vector<BYTE>& output);
  HRESULT EnableDriver(DRVENABLEDATA& hooks);
  HRESULT GetPDEVAdjustment(PDEVOBJ pdevobj, const RECTL& imageableArea);
  HRESULT EnablePDEV(PDEVOBJ pdevobj, const std::u16string& printerName, DRVENABLEDATA& coreFunctions,
                     PDEVOEM& oemPdev);
  HRESULT ResetPDEV(PDEVOBJ oldPdev, PDEVOBJ newPdev);
  HRESULT DisablePDEV(PDEVOBJ pdevobj);
  HRESULT DisableDriver();
  // Command of an injection point ("inject: INDEX NAME -> 0xHRESULT").
  HRESULT Command(PDEVOBJ pdevobj, DWORD index);
  // The plug-in's WritePrinter ("writes: core N" before the call). Only for
  // an IPrintOemPS2 object.
  HRESULT WritePrinter(PDEVOBJ pdevobj, const void* data, DWORD size, DWORD& written);
  // The last Release of the object.
  void Release();

  // The PSINJECT_ name of an index without its prefix ("BEGINSTREAM").
  static const char* InjectName(DWORD index);

 private:
  PsRenderPlugin(HMODULE module, bool owned, const PsTrace& trace) : module_(module), owned_(owned), trace_(trace) {}
  void Call(const std::string& text, HRESULT hr, const std::string& value = std::string()) const;
  HRESULT Request(DWORD mode, CoreDriver& core, HANDLE printer, std::vector<BYTE>& input, std::vector<BYTE>& output);

  HMODULE module_ = nullptr;
  bool owned_ = false;
  const PsTrace& trace_;
  LPFNGETCLASSOBJECT getClassObject_ = nullptr;
  IPrintOemPS* object_ = nullptr;
  IPrintOemPS2* ps2_ = nullptr;
};

}  // namespace prnhost::core
