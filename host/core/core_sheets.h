// The core driver's property sheets: DrvDocumentPropertySheets and
// DrvDevicePropertySheets as the common property-sheet UI calls them. The
// core adds a tree page of its model's options (unless the plug-in's
// HideStandardUI asks it not to), forwards each reason to the UI plug-in's
// DocumentPropertySheets or DevicePropertySheets when one is installed, and
// on OK merges the tree page's choices into the devmode (document sheets)
// or the printer's settings (device sheets).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "platform/win32.h"

namespace prnhost::core {

class CoreSheet {
 public:
  // `plugin` may be null (no plug-in, or the sheet shown without it).
  // `devmode` is the sheet's devmode, changed in place on OK.
  CoreSheet(CoreDriver& core, UiPlugin* plugin, HANDLE printer, std::u16string printerName, bool device,
            std::vector<BYTE>& devmode, DWORD flags);
  ~CoreSheet();
  CoreSheet(const CoreSheet&) = delete;
  CoreSheet& operator=(const CoreSheet&) = delete;

  // The sheet shown through CommonPropertySheetUIW over `owner`: CPSUI_OK,
  // CPSUI_CANCEL or a negative ERR_CPSUI_ code.
  LONG Show(HWND owner, const std::u16string& title);

  // The PFNPROPSHEETUI of the core, with a CoreSheet as its lParamInit.
  static LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
  static LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);

  // Whether OK merged the choices, and the plug-in's answers to its calls
  // (one line each: reason and result).
  bool Merged() const { return merged_; }
  const std::vector<std::string>& PluginLog() const { return pluginLog_; }

 private:
  struct Item;
  LONG Dispatch(PPROPSHEETUI_INFO info, LPARAM lParam);
  void BuildItems();
  LONG ForwardToPlugin(PPROPSHEETUI_INFO info, LPARAM lParam);
  void Merge();

  CoreDriver& core_;
  UiPlugin* plugin_;
  HANDLE printer_;
  std::u16string printerName_;
  bool device_;
  std::vector<BYTE>& devmode_;
  DWORD flags_;
  std::u16string title_;
  OEMUIPSPARAM parameters_{};
  PROPSHEETUI_INFO pluginInfo_{};
  bool pluginStarted_ = false;
  bool merged_ = false;
  std::vector<std::string> pluginLog_;
  // The tree page's records, kept while the sheet is open.
  std::vector<std::unique_ptr<Item>> items_;
  std::vector<OPTITEM> optItems_;
  DLGPAGE page_{};
  COMPROPSHEETUI ui_{};
  std::u16string tabName_;
};

}  // namespace prnhost::core
