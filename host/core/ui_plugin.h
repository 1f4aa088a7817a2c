// The host's one caller of the user-interface plug-in, reached as the core
// driver reaches it: the printer's configuration file (DRIVER_INFO_3W
// pConfigFile) loaded with LoadLibraryW, its two COM entry points found
// with GetProcAddress, the object made through the class factory
// (CLSID_OEMUI, IID_IClassFactory, then IID_IPrintOemUI2), the core's helper
// published as GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES) asks, and the
// private-devmode requests made the way the core makes them. Nothing of the
// plug-in is linked into the host. Destruction releases the object and
// frees the module.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace prnhost::core {

// The common property sheet as the core's sheet plays it: the handle that
// the plug-in's pfnComPropSheet receives. Each page that
// CPSFUNC_ADD_PROPSHEETPAGEW adds is recorded and answered with a page
// handle; each CPSFUNC_SET_RESULT is recorded. Windows for the pages come
// with the window system.
struct RecordedPage {
  std::u16string title;   // the page's title, empty without one
  std::u16string module;  // the file name of the page's resource module
  ULONG_PTR templateId = 0;
  LONG_PTR handle = 0;
};
struct RecordedResult {
  LPARAM page = 0;
  LPARAM result = 0;
};
class ComPropSheetRecorder {
 public:
  HANDLE Handle() { return reinterpret_cast<HANDLE>(this); }
  static LONG_PTR Callback(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2);

  std::vector<RecordedPage> pages;
  std::vector<RecordedResult> results;
  LONG_PTR nextHandle = 0x1000;
};

class UiPlugin {
 public:
  // Loads the printer's configuration file and finds the entry points; null
  // with the reason in `error` when that fails.
  static std::unique_ptr<UiPlugin> Load(HANDLE printer, std::string& error);
  ~UiPlugin();
  UiPlugin(const UiPlugin&) = delete;
  UiPlugin& operator=(const UiPlugin&) = delete;

  HMODULE Module() const { return module_; }
  LPFNGETCLASSOBJECT GetClassObjectEntry() const { return getClassObject_; }
  LPFNCANUNLOADNOW CanUnloadNowEntry() const { return canUnloadNow_; }

  // The object through the factory; the result of the first failing step.
  HRESULT Create();
  IPrintOemUI2* Object() const { return object_; }
  // GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES), then PublishDriverInterface
  // with the core's helper, a second time for the PostScript core (for
  // IPrintCoreUI2). The result of the first publication.
  HRESULT Publish(CoreDriver& core);
  // Create, then Publish.
  HRESULT Start(CoreDriver& core);

  // OEMDM_SIZE; the answer goes to the core (SetPluginPrivateSize).
  HRESULT RequestSize(CoreDriver& core, HANDLE printer, DWORD& size);
  // OEMDM_DEFAULT on the core's default devmode: `devmode` becomes a
  // default devmode of the current layout with the plug-in's section.
  HRESULT RequestDefault(CoreDriver& core, HANDLE printer, const std::u16string& deviceName,
                         std::vector<BYTE>& devmode);
  // OEMDM_CONVERT or OEMDM_MERGE of `input` (a whole devmode as the spooler
  // stores it) into `output` (a devmode of the current layout).
  HRESULT RequestConvert(CoreDriver& core, HANDLE printer, std::vector<BYTE>& input, std::vector<BYTE>& output);
  HRESULT RequestMerge(CoreDriver& core, HANDLE printer, std::vector<BYTE>& input, std::vector<BYTE>& output);
  // A devmode brought into line as the core does for a devmode it is
  // handed: the default devmode with the handed one's public fields and
  // core part (validated), then the handed one's plug-in section converted
  // and merged into it.
  HRESULT BringIntoLine(CoreDriver& core, HANDLE printer, const std::u16string& deviceName,
                        std::vector<BYTE>& devmode);

  HRESULT PrinterEvent(const std::u16string& printerName, int event);

  // A further object of the plug-in through the factory, its helper
  // published as for the first; the caller releases it.
  HRESULT CreateAnother(CoreDriver& core, IPrintOemUI2** object);

  // The plug-in's section of a devmode of the core's layout (at dmSize plus
  // the core part's size word), or null when it lies outside the devmode.
  static BYTE* SectionOf(CoreDriver& core, std::vector<BYTE>& devmode, DWORD sectionSize);

 private:
  UiPlugin() = default;
  HRESULT Request(DWORD mode, CoreDriver& core, HANDLE printer, std::vector<BYTE>& input, std::vector<BYTE>& output);

  HMODULE module_ = nullptr;
  LPFNGETCLASSOBJECT getClassObject_ = nullptr;
  LPFNCANUNLOADNOW canUnloadNow_ = nullptr;
  IPrintOemUI2* object_ = nullptr;
};

}  // namespace prnhost::core
