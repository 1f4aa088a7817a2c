// The core driver's property sheets (see core_sheets.h).
#include "host/core/core_sheets.h"

#include <string>
#include <utility>

#include "host/core/core_model.h"

namespace prnhost::core {

// One tree line: a feature of the model with its option names.
struct CoreSheet::Item {
  std::string feature;
  std::u16string name;
  // The three vectors run in parallel: index k is the same option's shown name here, its keyword
  // in options and its record in params. The params point into these strings, so neither vector
  // may change once BuildItems has linked them.
  std::vector<std::u16string> optionNames;
  std::vector<std::string> options;
  std::vector<OPTPARAM> params;
  OPTTYPE type{};
  // The selection when the page was built. Merge compares against it to find what the user
  // changed.
  LONG initial = 0;
};

namespace {

// Goes through unsigned char so that a byte above 0x7F isn't sign-extended: 0xE9 becomes U+00E9
// and not U+FFE9.
std::u16string Widen(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out += static_cast<char16_t>(c);
  return out;
}

}  // namespace

CoreSheet::CoreSheet(CoreDriver& core, UiPlugin* plugin, HANDLE printer, std::u16string printerName, bool device,
                     std::vector<BYTE>& devmode, DWORD flags)
    : core_(core), plugin_(plugin), printer_(printer), printerName_(std::move(printerName)), device_(device),
      devmode_(devmode), flags_(flags) {}

// Defined here because the header only declares Item, and destroying the unique_ptr elements of
// items_ needs the complete type.
CoreSheet::~CoreSheet() = default;

// Passes this sheet as the lParam, which the common UI hands back as lParamInit. The call returns
// only after the sheet has closed, so the pointer stays good throughout. The title is kept in a
// member because Dispatch later gives out a pointer to its text.
LONG CoreSheet::Show(HWND owner, const std::u16string& title) {
  title_ = title;
  DWORD result = 0;
  return CommonPropertySheetUIW(owner, device_ ? &DrvDevicePropertySheets : &DrvDocumentPropertySheets,
                                reinterpret_cast<LPARAM>(this), &result);
}

LONG CoreSheet::DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info == nullptr || info->lParamInit == 0) return -1;
  return reinterpret_cast<CoreSheet*>(info->lParamInit)->Dispatch(info, lParam);
}

// Both entry points share one path. Which kind of sheet is shown depends on device_, not on the
// entry point called.
LONG CoreSheet::DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return DrvDocumentPropertySheets(info, lParam);
}

void CoreSheet::BuildItems() {
  const CoreModel& model = core_.Model();
  for (const CoreFeature& feature : model.features) {
    // A document sheet shows the document's features, a device sheet the
    // printer's (installable options).
    const bool printerFeature = feature.sticky == Sticky::Printer;
    // Keeps only features that belong on this kind of sheet and that a combo box can show, which
    // means a choice from a list with at least one option.
    if (printerFeature != device_ || feature.kind != ValueKind::PickOne || feature.options.empty()) continue;
    auto item = std::make_unique<Item>();
    item->feature = feature.keyword;
    item->name = feature.displayText.empty() ? Widen(feature.keyword) : feature.displayText;
    // Stays empty if the option can't be read. No keyword then matches in the loop below, and the
    // line opens on its first option, index 0.
    std::string current;
    core_.GetOption(reinterpret_cast<const DEVMODEW*>(devmode_.data()), static_cast<DWORD>(devmode_.size()),
                    feature.keyword, current);
    for (size_t i = 0; i < feature.options.size(); ++i) {
      const CoreOption& option = feature.options[i];
      item->options.push_back(option.keyword);
      item->optionNames.push_back(option.displayText.empty() ? Widen(option.keyword) : option.displayText);
      if (option.keyword == current) item->initial = static_cast<LONG>(i);
    }
    items_.push_back(std::move(item));
  }
  // The records are linked in a second pass, once optItems_ has its final size. Each Item sits
  // behind its own unique_ptr, so its address stays the same however items_ grew.
  optItems_.assign(items_.size(), OPTITEM{});
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = *items_[i];
    item.params.assign(item.optionNames.size(), OPTPARAM{});
    for (size_t k = 0; k < item.params.size(); ++k) {
      item.params[k].cbSize = sizeof(OPTPARAM);
      item.params[k].pData = item.optionNames[k].data();
    }
    item.type.cbSize = sizeof(OPTTYPE);
    item.type.Type = TVOT_COMBOBOX;
    item.type.Count = static_cast<WORD>(item.params.size());
    item.type.pOptParam = item.params.data();
    OPTITEM& o = optItems_[i];
    o.cbSize = sizeof(OPTITEM);
    o.Level = 1;
    o.pName = item.name.data();
    // For a combo box, Sel is the index of the chosen option. The common UI updates it in place,
    // and Merge reads it from here after the user is done.
    o.Sel = item.initial;
    o.pOptType = &item.type;
  }
  tabName_ = device_ ? u"Device Settings" : u"Advanced";
  page_.cbSize = sizeof(DLGPAGE);
  // The common UI keeps pointers to the tab name, the page and the items, so all of them are
  // members rather than locals.
  page_.pTabName = tabName_.data();
  page_.DlgTemplateID = DP_STD_TREEVIEWPAGE;
  ui_.cbSize = sizeof(COMPROPSHEETUI);
  // Without this flag the user could look at the options but not change them.
  ui_.Flags = CPSUIF_UPDATE_PERMISSION;
  ui_.pfnCallBack = &TreeCallback;
  // TreeCallback is static and finds its sheet again through this value.
  ui_.UserData = reinterpret_cast<ULONG_PTR>(this);
  ui_.pOptItem = optItems_.data();
  ui_.cOptItem = static_cast<WORD>(optItems_.size());
  ui_.pDlgPage = &page_;
  ui_.cDlgPage = 1;
  ui_.CallerVersion = 0x0100;
  ui_.OptItemVersion = 0x0100;
}

// An object set with UsePluginObject wins over the plug-in's own one. Null means that there is
// nothing to forward to, and the sheet then runs with the core's page alone.
IPrintOemUI2* CoreSheet::PluginObject() const {
  if (object_ != nullptr) return object_;
  return plugin_ != nullptr ? plugin_->Object() : nullptr;
}

// OK on the tree page: the core passes the sheet's result on, which reaches
// the plug-in as SET_RESULT.
LONG CoreSheet::TreeCallback(PCPSUICBPARAM param) {
  if (param == nullptr || param->UserData == 0) return CPSUICB_ACTION_NONE;
  auto* self = reinterpret_cast<CoreSheet*>(param->UserData);
  // Only applying the page matters here. sheetFunction_ is filled in at INIT, before the tree page
  // is added, so it is set by the time the page can call back.
  if (param->Reason != CPSUICB_REASON_APPLYNOW || self->sheetFunction_ == nullptr) return CPSUICB_ACTION_NONE;
  self->sheetFunction_(self->sheetHandle_, CPSFUNC_SET_RESULT, self->treeHandle_, CPSUI_OK);
  return CPSUICB_ACTION_ITEMS_APPLIED;
}

// Passes one reason on to the plug-in. INIT prepares the parameters and marks the plug-in as
// started; the other reasons are dropped with 1 until that has happened, and again after DESTROY.
LONG CoreSheet::ForwardToPlugin(PPROPSHEETUI_INFO info, LPARAM lParam) {
  IPrintOemUI2* object = PluginObject();
  if (object == nullptr) return 1;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    parameters_.cbSize = sizeof(OEMUIPSPARAM);
    // A session lent through UseSession is used as it is. Otherwise one is begun here and ended at
    // DESTROY, and the session_ tests below keep the two cases apart.
    parameters_.poemuiobj = session_ != nullptr ? session_
                                                : core_.BeginUISession(reinterpret_cast<PDEVMODEW>(devmode_.data()),
                                                                       static_cast<DWORD>(devmode_.size()));
    parameters_.hPrinter = printer_;
    parameters_.pPrinterName = printerName_.data();
    parameters_.hModule = plugin_ != nullptr ? plugin_->Module() : nullptr;
    parameters_.pPublicDM = reinterpret_cast<PDEVMODEW>(devmode_.data());
    parameters_.pOEMDM = UiPlugin::SectionOf(core_, devmode_, core_.PluginPrivateSize());
    parameters_.dwFlags = flags_;
    // The plug-in gets its own copy of the info, with lParamInit pointing to its parameters
    // instead of this sheet. The copy lives across calls and only its Reason is refreshed, so what
    // the plug-in stores in it is still there next time, and its Result never overwrites the
    // core's.
    pluginInfo_ = *info;
    pluginInfo_.lParamInit = reinterpret_cast<LPARAM>(&parameters_);
    pluginStarted_ = true;
  }
  if (!pluginStarted_) return 1;
  // The plug-in isn't told, but a session begun here must still be closed.
  if (info->Reason == PROPSHEETUI_REASON_DESTROY && !forwardDestroy_) {
    if (session_ == nullptr) core_.EndUISession();
    pluginStarted_ = false;
    return 1;
  }
  pluginInfo_.Reason = info->Reason;
  const HRESULT hr = device_ ? object->DevicePropertySheets(&pluginInfo_, lParam)
                             : object->DocumentPropertySheets(&pluginInfo_, lParam);
  pluginLog_.push_back(std::to_string(info->Reason) + " " + std::to_string(static_cast<long>(hr)));
  // The session ends after the plug-in has returned, so it is still open while the plug-in handles
  // DESTROY.
  if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
    if (session_ == nullptr) core_.EndUISession();
    pluginStarted_ = false;
  }
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    // The count covers the whole sheet, so the core's pages are taken off: with 1 core page and 3
    // in total, the plug-in added 2.
    const auto count = static_cast<DWORD>(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0));
    pluginPages_ = count > corePages_ ? count - corePages_ : 0;
  }
  if (observer_) observer_(info->Reason, static_cast<LONG>(hr), lParam);
  return static_cast<LONG>(hr);
}

// Turns the tree's changed lines into feature and option pairs and sets them in one call with
// conflict resolution on. Without a tree page items_ is empty and nothing happens.
void CoreSheet::Merge() {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < items_.size(); ++i) {
    const LONG sel = optItems_[i].Sel;
    // Lines the user left alone are skipped, so a value the plug-in set for the same feature while
    // the sheet was open isn't overwritten by the old one. The range test protects the lookup in
    // options.
    if (sel == items_[i]->initial || sel < 0 || static_cast<size_t>(sel) >= items_[i]->options.size()) continue;
    pairs.emplace_back(items_[i]->feature, items_[i]->options[static_cast<size_t>(sel)]);
  }
  if (pairs.empty()) return;
  DWORD result = 0;
  if (SUCCEEDED(core_.SetOptions(reinterpret_cast<DEVMODEW*>(devmode_.data()), static_cast<DWORD>(devmode_.size()),
                                 true, pairs, result))) {
    if (device_) core_.SetCurrentDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()), static_cast<DWORD>(devmode_.size()));
    merged_ = true;
  }
}

LONG CoreSheet::Dispatch(PPROPSHEETUI_INFO info, LPARAM lParam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      bool hidden = false;
      if (IPrintOemUI2* object = PluginObject()) {
        hidden = object->HideStandardUI(device_ ? OEMCUIP_PRNPROP : OEMCUIP_DOCPROP) == S_OK;
      }
      // Kept for TreeCallback, which gets no sheet info of its own.
      sheetFunction_ = info->pfnComPropSheet;
      sheetHandle_ = info->hComPropSheet;
      const auto addTree = [this, info] {
        BuildItems();
        DWORD added = 0;
        treeHandle_ = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                            reinterpret_cast<LPARAM>(&ui_), reinterpret_cast<LPARAM>(&added));
        return treeHandle_ != 0;
      };
      if (!hidden && !addTree()) return -1;
      // Counted before the plug-in runs, since ForwardToPlugin subtracts this number to find the
      // plug-in's share.
      corePages_ = static_cast<DWORD>(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0));
      // The answer is ignored on purpose of the flow here: a plug-in that fails at INIT doesn't
      // stop the core's page from opening.
      ForwardToPlugin(info, lParam);
      // A plug-in that hides the standard pages and adds none of its own
      // would leave a sheet that cannot open: the tree page stands in.
      if (hidden && info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0) == 0 && !addTree())
        return -1;
      // Closing the sheet in any way that sends no SET_RESULT therefore counts as a cancel.
      info->Result = CPSUI_CANCEL;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      // Set before the call as well, so that the plug-in finds a valid title if it reads the
      // header.
      if (header != nullptr) header->pTitle = title_.data();
      ForwardToPlugin(info, lParam);
      // The sheet's caption is the core's (the printer and the kind of
      // sheet), as on the platform, whatever title the plug-in wrote.
      if (header != nullptr) header->pTitle = title_.data();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* r = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      if (r != nullptr) info->Result = static_cast<ULONG_PTR>(r->Result);
      return ForwardToPlugin(info, lParam);
    }
    case PROPSHEETUI_REASON_DESTROY:
      // Merging comes before forwarding, so the tree's choices are already in the devmode when the
      // plug-in handles DESTROY. A zero lParam leaves the devmode without them.
      if (lParam != 0) Merge();
      ForwardToPlugin(info, lParam);
      return 1;
    default:
      return 0;
  }
}

}  // namespace prnhost::core
