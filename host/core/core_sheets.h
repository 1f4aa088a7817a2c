// The core driver's property sheets: DrvDocumentPropertySheets and
// DrvDevicePropertySheets as the common property-sheet UI calls them. The
// core adds a tree page of its model's options (unless the plug-in's
// HideStandardUI asks it not to), forwards each reason to the UI plug-in's
// DocumentPropertySheets or DevicePropertySheets when one is installed, and
// on OK merges the tree page's choices into the devmode (document sheets)
// or the printer's settings (device sheets).
#pragma once

#include <functional>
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

  // Told of each call of the plug-in as it returns: the reason, the
  // plug-in's answer and the call's lParam.
  using PluginObserver = std::function<void(WORD reason, LONG result, LPARAM lParam)>;
  void ObservePlugin(PluginObserver observer) { observer_ = std::move(observer); }
  // The plug-in object to call in place of the plug-in's first one (a
  // further object, as each sheet of an application may have its own).
  void UsePluginObject(IPrintOemUI2* object) { object_ = object; }
  // A user-interface session the caller keeps open over several sheets:
  // the sheet then neither begins nor ends one.
  void UseSession(POEMUIOBJ session) { session_ = session; }
  // Whether DESTROY is passed on to the plug-in (the core always acts on
  // it). Without it the plug-in's sheet ends with its object's last release.
  void ForwardDestroy(bool forward) { forwardDestroy_ = forward; }
  // The pages the core added (its tree page) and those the plug-in added
  // at INIT, in the sheet's order: the core's first.
  DWORD CorePages() const { return corePages_; }
  DWORD PluginPages() const { return pluginPages_; }
  // The Result the plug-in left after its last call.
  ULONG_PTR PluginResult() const { return pluginInfo_.Result; }

 private:
  struct Item;
  LONG Dispatch(PPROPSHEETUI_INFO info, LPARAM lParam);
  void BuildItems();
  LONG ForwardToPlugin(PPROPSHEETUI_INFO info, LPARAM lParam);
  void Merge();
  IPrintOemUI2* PluginObject() const;
  static LONG TreeCallback(PCPSUICBPARAM param);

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
  PluginObserver observer_;
  IPrintOemUI2* object_ = nullptr;
  POEMUIOBJ session_ = nullptr;
  bool forwardDestroy_ = true;
  DWORD corePages_ = 0;
  DWORD pluginPages_ = 0;
  // The sheet function and handle of the common UI, and the tree page's.
  PFNCOMPROPSHEET sheetFunction_ = nullptr;
  HANDLE sheetHandle_ = nullptr;
  LONG_PTR treeHandle_ = 0;
};

}  // namespace prnhost::core
