#include "ui/display/dsptreetab.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/feature/customizeinfo.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/critsec.h"
#include "framework/util/edgeguard.h"
#include "framework/util/osversion.h"
#include "framework/util/strutil.h"
#include "platform/htmlhelp.h"
#include "ui/display/commands/uicmd_defaultbase.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/display/htmlhelp.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/system/modulehandle.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr WORD kItemVersion = 0x0100;
constexpr ULONG_PTR kLayoutIconNew = 7018;
constexpr ULONG_PTR kLayoutIconOld = 7019;

bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A decimal number of the description, kept within what the platform's
// range parameters hold (16-bit signed); false for no number.
bool ReadRangeEnd(const std::vector<std::string>& values, LONG& out) {
  if (values.empty()) return false;
  const std::string& text = values.front();
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  out = static_cast<LONG>(std::clamp<long long>(value, -32768, 32767));
  return true;
}

}  // namespace

// The details of one hierarchy of one description, with the answers of the
// walk that the settings may change: each shown feature's option list (a
// macro over the settings filters it, the spooler's forms extend the paper
// sizes), each action that opens a display (its target may be a macro over
// the settings), and the feature a node binds now where the layout could
// not list every feature it may bind. Everything else the walk reads (the
// layout's displays and controls, the features' kinds, storage, names and
// core keywords) is the description's own.
struct DetailWalk {
  struct Read {
    enum Kind { kOptions, kFeatureAction, kOptionAction, kNodeFeature } kind = kOptions;
    std::string name;    // the feature; the node for kNodeFeature
    std::string option;  // kOptionAction only
    bool answered = false;
    std::vector<std::string> answer;
  };
  std::vector<std::string> features;  // the data manager's feature list
  std::vector<Read> reads;
  std::vector<std::string> details;
};

namespace {

// The walks of the process, one per description and sheet kind, so that
// printers of other models (or the same model's other sheet kind) walk
// their own. Sheets on two threads may walk at once: the store is locked,
// the walk and its check are not (they ask the data manager, whose loader
// takes locks of its own), and a record once handed out is never changed.
class CDetailWalks {
 public:
  std::shared_ptr<const DetailWalk> Find(const std::string& key) {
    CCriticalSection2Guard guard(m_lock);
    const auto it = m_walks.find(key);
    return it != m_walks.end() ? it->second : nullptr;
  }
  void Keep(const std::string& key, std::shared_ptr<const DetailWalk> walk) {
    CCriticalSection2Guard guard(m_lock);
    // Descriptions whose files changed in a long-running process each
    // leave a record: the store stays bounded.
    if (m_walks.size() >= kMostWalks && m_walks.find(key) == m_walks.end()) m_walks.clear();
    m_walks[key] = std::move(walk);
  }

 private:
  static constexpr size_t kMostWalks = 32;
  CCriticalSection2 m_lock;
  std::map<std::string, std::shared_ptr<const DetailWalk>> m_walks;
};

CDetailWalks& DetailWalks() {
  static CDetailWalks walks;
  return walks;
}

bool OpensDisplay(const std::vector<std::string>& action) {
  return !action.empty() && BeginsWith(action[0], "Open");
}

// The question asked again; false when it is not answered.
bool AskAgain(IDataMgr* dataMgr, const DetailWalk::Read& read, std::vector<std::string>& answer) {
  switch (read.kind) {
    case DetailWalk::Read::kOptions:
      return SUCCEEDED(dataMgr->GetOptionNames(read.name, answer, 0));
    case DetailWalk::Read::kFeatureAction:
      return SUCCEEDED(dataMgr->GetFeatureAttributeList(read.name, "*Action:", answer));
    case DetailWalk::Read::kOptionAction:
      return SUCCEEDED(dataMgr->GetOptionAttributeList(read.name, read.option, "*Action:", answer));
    case DetailWalk::Read::kNodeFeature: {
      std::string feature;
      if (!dataMgr->GetFeature(read.name, feature)) return false;
      answer.push_back(feature);
      return true;
    }
  }
  return false;
}

// Whether a list of the manager (the non-null names of its array) is
// `kept`, compared in place.
bool SameNames(const char* const* names, DWORD count, const std::vector<std::string>& kept) {
  size_t at = 0;
  for (DWORD i = 0; names != nullptr && i < count; ++i) {
    if (names[i] == nullptr) continue;
    // One pass over both texts, ending at the first difference.
    if (at >= kept.size() || std::strcmp(kept[at].c_str(), names[i]) != 0) return false;
    ++at;
  }
  return at == kept.size();
}

// Whether every answer the walk read that the settings may change reads
// the same now. Each sheet asks this of some 300 lists: the device-model
// manager's own arrays answer them without a copy.
bool WalkStillHolds(IDataMgr* dataMgr, const DetailWalk& walk) {
  try {
    auto* manager = dynamic_cast<CDeviceModelMgr*>(dataMgr->GetDeviceModelMgr());
    std::vector<std::string> answer;
    if (manager != nullptr) {
      const char** names = nullptr;
      DWORD count = 0;
      if (manager->GetFeatureArray(&names, &count) != S_OK || !SameNames(names, count, walk.features)) return false;
    } else if (FAILED(dataMgr->GetFeatureNames(answer)) || answer != walk.features) {
      return false;
    }
    for (const DetailWalk::Read& read : walk.reads) {
      if (manager != nullptr && read.kind == DetailWalk::Read::kOptions) {
        const char** names = nullptr;
        DWORD count = 0;
        const bool answered = manager->GetOptionArray(read.name.c_str(), &names, &count, 0) == S_OK;
        if (answered != read.answered || (answered && !SameNames(names, count, read.answer))) return false;
        continue;
      }
      answer.clear();
      const bool answered = AskAgain(dataMgr, read, answer);
      if (answered != read.answered || (answered && answer != read.answer)) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

TreeOptType::TreeOptType(BYTE kind, size_t count) : params(count), texts(count) {
  type.cbSize = sizeof(OPTTYPE);
  type.Type = kind;
  type.Count = static_cast<WORD>(count);
  for (OPTPARAM& p : params) p.cbSize = sizeof(OPTPARAM);
  type.pOptParam = params.empty() ? nullptr : params.data();
}

void TreeOptType::SetText(size_t index, WString text) {
  if (index >= params.size()) return;
  texts[index] = std::move(text);
  params[index].pData = texts[index].data();
}

CDspTreeTab::CDspTreeTab(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspBase(owner, dataMgr, std::move(name), permission) {
  if (m_dataMgr != nullptr) m_cstHandler = m_dataMgr->GetCstHandler();
}

CDspTreeTab::~CDspTreeTab() {
  // The page's subclass first: it gives the page its procedure back.
  m_pageSubClass.reset();
  m_items.clear();
  m_stores.clear();
  m_treeViewSubClass.SetMenu(nullptr);
}

WString CDspTreeTab::LayoutString(const std::string& name, const std::string& attribute) {
  WString module, text;
  UINT id = 0;
  if (m_dataMgr == nullptr || name.empty() || !m_dataMgr->GetResource(name, attribute, module, id)) return {};
  if (!m_dataMgr->LoadResourceString(module, id, text)) return {};
  return text;
}

std::string CDspTreeTab::FirstFeatureValue(const std::string& feature, const std::string& keyword) {
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, keyword, values)) || values.empty()) return {};
  return values.front();
}

bool CDspTreeTab::DialogOfAction(const std::vector<std::string>& action, std::string& dialog) {
  if (action.size() < 2 || !BeginsWith(action[0], "OpenDialog")) return false;
  dialog = action[1];
  return !dialog.empty();
}

bool CDspTreeTab::FeatureDialog(const std::string& feature, std::string& dialog) {
  std::vector<std::string> action;
  if (feature.empty() || FAILED(m_dataMgr->GetFeatureAttributeList(feature, "*Action:", action))) return false;
  return DialogOfAction(action, dialog);
}

HWND CDspTreeTab::FindChildOfClass(HWND parent, const WCHAR* className) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR buffer[64] = {};
    GetClassNameW(child, buffer, 64);
    if (WString(buffer) == className) return child;
  }
  return nullptr;
}

LONG_PTR CDspTreeTab::CreatePage() {
  m_dlgPage = DLGPAGE{};
  m_dlgPage.cbSize = sizeof(DLGPAGE);
  m_dlgPage.pTabName = m_tabName.data();
  m_dlgPage.DlgTemplateID = DP_STD_TREEVIEWPAGE;
  m_ui = COMPROPSHEETUI{};
  m_ui.cbSize = sizeof(COMPROPSHEETUI);
  m_ui.Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
  m_ui.hInstCaller = prnui::ModuleHandle();
  m_ui.pCallerName = m_callerName.data();
  m_ui.UserData = reinterpret_cast<ULONG_PTR>(this);
  m_ui.pfnCallBack = &CDspTreeTab::CallbackProc;
  m_ui.pOptItem = m_items.empty() ? nullptr : m_items.data();
  m_ui.cOptItem = static_cast<WORD>(m_items.size());
  m_ui.pDlgPage = &m_dlgPage;
  m_ui.cDlgPage = 1;
  m_ui.IconID = kTabIcon;
  m_ui.pOptItemName = m_itemListName.data();
  m_ui.CallerVersion = kItemVersion;
  m_ui.OptItemVersion = kItemVersion;
  LONG_PTR handle = 0;
  if (m_owner != nullptr && m_owner->GetCallback() != nullptr) {
    DWORD added = 0;
    handle = m_owner->GetCallback()(m_owner->GetPropertySheet(), CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                    reinterpret_cast<LPARAM>(&m_ui), reinterpret_cast<LPARAM>(&added));
  }
  SetPageHandle(handle);
  return handle;
}

LONG CDspTreeTab::CallbackProc(PCPSUICBPARAM param) {
  if (param == nullptr || param->UserData == 0) return CPSUICB_ACTION_NONE;
  return GuardEdge("the tree page callback", static_cast<LONG>(CPSUICB_ACTION_NONE),
                   [&] { return reinterpret_cast<CDspTreeTab*>(param->UserData)->OnCallback(param); });
}

LONG CDspTreeTab::OnCallback(PCPSUICBPARAM param) {
  switch (param->Reason) {
    case CPSUICB_REASON_SEL_CHANGED:
      return OnSelChanged(param);
    case CPSUICB_REASON_PUSHBUTTON:
      return OnPushButton(param);
    case CPSUICB_REASON_ECB_CHANGED:
      return OnCheckBoxChanged(param);
    case CPSUICB_REASON_EXTPUSH:
      return OnExtPush(param);
    case CPSUICB_REASON_APPLYNOW:
      return OnApplyNow(param);
    case CPSUICB_REASON_OPTITEM_SETFOCUS:
      return OnItemSetFocus(param);
    case CPSUICB_REASON_SETACTIVE:
      InitializeData(true, FindChildOfClass(param->hDlg, WC_TREEVIEWW));
      return OnSetActive(param);
    default:
      return CPSUICB_ACTION_NONE;
  }
}

// ---------------------------------------------------------------------------
// Building the items.

void CDspTreeTab::InitializePage() {
  if (m_dataMgr == nullptr) return;
  FindTree();
  m_tabName = LayoutString(m_name, "Name");
  m_callerName.clear();
  m_itemListName = LayoutString(m_treeName, "Name");
  m_dataMgr->LoadSettings(m_owner != nullptr ? m_owner->GetPrinter() : nullptr, 0, false);
  AddTreeNodes();
}

void CDspTreeTab::FindTree() {
  std::list<std::string> children;
  if (!m_dataMgr->EnumLayout(m_name, children, false)) return;
  for (const std::string& child : children) {
    if (m_dataMgr->GetLayoutTypeID(child) == kLayoutTree) {
      m_treeName = child;
      return;
    }
  }
}

void CDspTreeTab::AddTreeNodes() {
  if (!m_treeName.empty()) {
    std::list<std::string> children;
    if (m_dataMgr->EnumLayout(m_treeName, children, true)) {
      for (const std::string& child : children) AddNode(child, false);
    }
  }
  RefreshItems();
}

bool CDspTreeTab::AddItem(OPTITEM item, TreeItemStore store) {
  if (m_items.size() >= kMostItems) {
    ++m_itemsLeftOut;
    return false;
  }
  item.cbSize = sizeof(OPTITEM);
  item.UserData = reinterpret_cast<ULONG_PTR>(store.data.get());
  if (store.data != nullptr) item.pName = store.data->displayName.data();
  else item.pName = store.name.data();
  item.pOptType = store.type != nullptr ? &store.type->type : nullptr;
  if (item.pOptType != nullptr && item.pOptType->Type == TVOT_EDITBOX) item.pSel = store.type->edit.data();
  if (store.check != nullptr) item.pExtChkBox = store.check.get();
  else if (store.push != nullptr) item.pExtPush = store.push.get();
  m_items.push_back(item);
  m_stores.push_back(std::move(store));
  // The name of an item without a record lives in the store, which moved.
  if (m_stores.back().data == nullptr) m_items.back().pName = m_stores.back().name.data();
  return true;
}

void CDspTreeTab::AddNode(const std::string& name, bool force) {
  if (!force && m_dataMgr->GetLayoutTypeID(name) != kLayoutNode) return;
  OPTITEM item{};
  item.Level = static_cast<BYTE>(std::clamp(m_dataMgr->GetLayoutLevel(name) - 2, 0, 255));
  item.Flags = OPTIF_CALLBACK;
  TreeItemStore store;
  store.data = CreateItemData(name);
  bool forceChildren = false;
  // The record has read the node's feature and its options.
  const std::string& feature = store.data->feature;
  if (!feature.empty()) {
    if (!IsKnownFeature(feature)) return;
    store.type = CreateOptType(feature, store.data->options);
    if (!store.data->subFeature.empty()) {
      std::vector<std::string> action;
      const bool hasAction =
          SUCCEEDED(m_dataMgr->GetFeatureAttributeList(store.data->subFeature, "*Action:", action)) && !action.empty();
      if (!hasAction) {
        store.check = CreateExtCheckBox(*store.data);
      } else if (CCustomizeInfo(m_dataMgr->GetDeviceModelMgr(), nullptr).IsLocked(feature)) {
        forceChildren = true;
      } else {
        item.Flags |= OPTIF_EXT_IS_EXTPUSH;
        store.push = CreateExtPush(*store.data);
      }
    }
  } else {
    item.Sel = kHeadingIcon;
  }
  AddItem(item, std::move(store));
  std::list<std::string> children;
  if (m_dataMgr->EnumLayout(name, children, true)) {
    for (const std::string& child : children) AddNode(child, forceChildren);
  }
}

bool CDspTreeTab::IsKnownFeature(const std::string& feature) {
  // The manager's array is read in place; a copy of the 300-odd names for
  // each node was most of the tree's making. A data manager without the
  // array answers with the list.
  const char** array = nullptr;
  DWORD count = 0;
  if (m_dataMgr->GetFeatureArray(&array, &count) == S_OK && array != nullptr) {
    if (count == 0) return true;
    for (DWORD i = 0; i < count; ++i) {
      if (array[i] != nullptr && std::strcmp(array[i], feature.c_str()) == 0) return true;
    }
    return false;
  }
  std::list<std::string> known;
  return FAILED(m_dataMgr->GetFeatureNameList(known)) || known.empty() ||
         std::find(known.begin(), known.end(), feature) != known.end();
}

std::unique_ptr<TreeItemData> CDspTreeTab::CreateItemData(const std::string& name) {
  auto data = std::make_unique<TreeItemData>();
  std::string feature;
  if (m_dataMgr->GetFeature(name, feature) && !feature.empty()) {
    data->feature = feature;
    WString display;
    if (m_dataMgr->GetFeatureDisplayNameString(feature, display)) data->displayName = StripAccelerator(display);
    if (FAILED(m_dataMgr->GetOptionNames(feature, data->options, 0))) data->options.clear();
    std::list<std::string> children;
    if (m_dataMgr->EnumLayout(name, children, false) && !children.empty() &&
        m_dataMgr->GetLayoutTypeID(children.front()) == kLayoutSubNode) {
      std::string sub;
      if (m_dataMgr->GetFeature(children.front(), sub) && !sub.empty()) {
        data->subFeature = sub;
        if (!m_dataMgr->GetFeatureDisplayNameString(sub, data->subDisplayName)) data->subDisplayName.clear();
      }
    }
  } else {
    data->displayName = LayoutString(name, "Name");
  }
  return data;
}

std::unique_ptr<TreeOptType> CDspTreeTab::CreateOptType(const std::string& feature,
                                                        const std::vector<std::string>& options) {
  switch (m_dataMgr->GetFeatureInputTypeString(feature)) {
    case TVOT_UDARROW:
      return CreateRangeOptType(feature);
    case TVOT_COMBOBOX:
      return CreateListOptType(feature, options);
    case TVOT_PUSHBUTTON:
      return CreatePushButtonOptType(feature);
    case TVOT_EDITBOX:
      return CreateEditOptType(feature);
    default:
      return nullptr;
  }
}

std::unique_ptr<TreeOptType> CDspTreeTab::CreateListOptType(const std::string& feature,
                                                            const std::vector<std::string>& options) {
  if (options.empty()) return nullptr;
  // An OPTTYPE counts its parameters in 16 bits.
  const size_t count = std::min<size_t>(options.size(), 0xFFFF);
  auto type = std::make_unique<TreeOptType>(static_cast<BYTE>(TVOT_COMBOBOX), count);
  for (size_t i = 0; i < count; ++i) {
    WString display;
    if (!m_dataMgr->GetOptionDisplayNameString(feature, options[i], display)) display.clear();
    type->SetText(i, std::move(display));
  }
  return type;
}

std::unique_ptr<TreeOptType> CDspTreeTab::CreateRangeOptType(const std::string& feature) {
  auto type = std::make_unique<TreeOptType>(static_cast<BYTE>(TVOT_UDARROW), 2);
  std::vector<std::string> values;
  LONG low = 0, high = 0;
  const bool hasLow = SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "*MinValue:", values)) &&
                      ReadRangeEnd(values, low);
  values.clear();
  const bool hasHigh = SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "*MaxValue:", values)) &&
                       ReadRangeEnd(values, high);
  // A missing end is the other one (a range of one value); ends given the
  // wrong way round are turned round.
  if (!hasLow) low = high;
  if (!hasHigh) high = low;
  if (low > high) std::swap(low, high);
  type->params[1].IconID = static_cast<ULONG_PTR>(low);
  type->params[1].lParam = high;
  return type;
}

std::unique_ptr<TreeOptType> CDspTreeTab::CreatePushButtonOptType(const std::string&) {
  auto type = std::make_unique<TreeOptType>(static_cast<BYTE>(TVOT_PUSHBUTTON), 1);
  type->params[0].Style = PUSHBUTTON_TYPE_CALLBACK;
  type->params[0].pData = reinterpret_cast<LPWSTR>(reinterpret_cast<uintptr_t>(&CDspTreeTab::CallbackProc));
  return type;
}

std::unique_ptr<TreeOptType> CDspTreeTab::CreateEditOptType(const std::string& feature) {
  // The text is outside input: the box holds what the feature may hold
  // ("*MaxLength:", 255 without one), never more than 1023 characters.
  LONG most = 255;
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "*MaxLength:", values)) || !ReadRangeEnd(values, most))
    most = 255;
  return MakeEditOptType(static_cast<size_t>(std::clamp<LONG>(most, 1, 1023)));
}

std::unique_ptr<TreeOptType> CDspTreeTab::MakeEditOptType(size_t characters) {
  auto type = std::make_unique<TreeOptType>(TVOT_EDITBOX, 2);
  type->edit.assign(characters + 1, WCH('\0'));
  // The second parameter's IconID is the buffer's size in bytes.
  type->params[1].IconID = type->edit.size() * sizeof(WCHAR);
  return type;
}

std::unique_ptr<EXTCHKBOX> CDspTreeTab::CreateExtCheckBox(const TreeItemData& data) {
  auto box = std::make_unique<EXTCHKBOX>();
  box->cbSize = sizeof(EXTCHKBOX);
  // The record's sub-node name outlives the box (both belong to the item).
  box->pTitle = const_cast<LPWSTR>(data.subDisplayName.c_str());
  box->pCheckedName = const_cast<LPWSTR>(data.subDisplayName.c_str());
  box->pSeparator = MAKEINTRESOURCEW(kSeparatorString);
  return box;
}

std::unique_ptr<EXTPUSH> CDspTreeTab::CreateExtPush(const TreeItemData& data) {
  auto push = std::make_unique<EXTPUSH>();
  push->cbSize = sizeof(EXTPUSH);
  push->pTitle = const_cast<LPWSTR>(data.subDisplayName.c_str());
  return push;
}

void CDspTreeTab::CollectFeatures(std::vector<std::string>& features) {
  features.clear();
  const bool device = m_owner != nullptr && m_owner->GetUiKind() == kUiKindDevice;
  // A description its loader did not identify cannot be told from
  // another: it is walked each time.
  const std::string identity = DescriptionIdentityOf(m_dataMgr);
  const std::string key = identity.empty() ? std::string() : identity + (device ? "|DEVPROP" : "|DOCPROP");
  if (!key.empty()) {
    if (const std::shared_ptr<const DetailWalk> kept = DetailWalks().Find(key);
        kept != nullptr && WalkStillHolds(m_dataMgr, *kept)) {
      features = kept->details;
      return;
    }
  }
  auto walk = std::make_shared<DetailWalk>();
  m_walkRecord = key.empty() ? nullptr : walk.get();
  struct EndRecord {
    DetailWalk*& record;
    ~EndRecord() { record = nullptr; }
  } endRecord{m_walkRecord};
  std::list<std::string> tops;
  if (!m_dataMgr->EnumTopLevels(device ? "DEVPROP" : "DOCPROP", tops)) tops.clear();
  std::vector<std::string> shown;
  for (const std::string& top : tops) CollectNodeFeatures(top, shown);
  // A feature mapped to a core setting is that setting: the core's page
  // size, say, is shown once, by the feature of the tab that shows it, and
  // not again by the description's own invocation of it. The core sets the
  // page region with the page size: it is no setting of its own (the tab
  // hides the core's "PageRegion" as well).
  std::vector<std::string> coreSettings{"PageRegion"};
  const auto coreSetting = [this](const std::string& feature) {
    std::string keyword = FirstFeatureValue(feature, "*PPDKeywordMap:");
    return keyword.empty() ? FirstFeatureValue(feature, "*GPDKeywordMap:") : keyword;
  };
  for (const std::string& feature : shown) {
    const std::string keyword = coreSetting(feature);
    if (!keyword.empty()) coreSettings.push_back(keyword);
  }
  m_walkRecord = nullptr;
  std::vector<std::string> all;
  if (FAILED(m_dataMgr->GetFeatureNames(all))) return;
  // A core setting that a feature sets at print time ("*PrintFeatureMap:")
  // is that feature's: a change made to it here would be overwritten when
  // the job prints.
  std::vector<std::string> twins;
  for (const std::string& feature : all) {
    const std::string twin = FirstFeatureValue(feature, "*PrintFeatureMap:");
    if (!twin.empty()) twins.push_back(twin);
  }
  const int32_t kind = device ? 2 : 1;
  for (const std::string& feature : all) {
    if (std::find(shown.begin(), shown.end(), feature) != shown.end()) continue;
    if (std::find(twins.begin(), twins.end(), feature) != twins.end()) continue;
    if (m_dataMgr->GetFeaturePropertyKindString(feature) != kind) continue;
    // The user interface's own data keys and the buttons' features hold no
    // setting of the document or the printer: they are not details to show.
    const std::string storage = FirstFeatureValue(feature, "*OEMDataType:");
    if (storage == "TEMPORARY" || storage == "NODATA") continue;
    // Neither are features the description gives no name (it answers its
    // placeholder for them): internal settings of the model.
    WString display;
    if (!m_dataMgr->GetFeatureDisplayNameString(feature, display) || display.empty() || display == WSTR("unknown")) continue;
    const std::string keyword = coreSetting(feature);
    if (!keyword.empty()) {
      if (std::find(coreSettings.begin(), coreSettings.end(), keyword) != coreSettings.end()) continue;
      coreSettings.push_back(keyword);
    }
    features.push_back(feature);
  }
  if (key.empty()) return;
  walk->features = std::move(all);
  walk->details = features;
  DetailWalks().Keep(key, std::move(walk));
}

void CDspTreeTab::CollectNodeFeatures(const std::string& name, std::vector<std::string>& features) {
  // A layout may name a display inside itself; the walk goes no deeper than
  // the layout handler lets a layout nest. A control's feature may open a
  // dialog or a menu ("*Action: OpenDialog" or "OpenMenu", of the feature
  // or of one of its options) that the hierarchy does not list: what that
  // display shows is shown on the sheet too, so the walk goes on into it,
  // each display once.
  std::vector<std::string> visited{name};
  std::vector<std::pair<std::string, int>> pending{{name, 0}};
  const auto follow = [&](const std::vector<std::string>& action, int depth) {
    if (depth >= 32 || action.size() < 2 || action[1].empty()) return;
    if (!BeginsWith(action[0], "OpenDialog") && !BeginsWith(action[0], "OpenMenu")) return;
    if (std::find(visited.begin(), visited.end(), action[1]) != visited.end()) return;
    visited.push_back(action[1]);
    pending.emplace_back(action[1], depth + 1);
  };
  // Notes an answer the settings may change for the walk's record.
  const auto note = [this](DetailWalk::Read::Kind kind, const std::string& name, const std::string& option,
                           bool answered, const std::vector<std::string>& answer) {
    if (m_walkRecord == nullptr) return;
    m_walkRecord->reads.push_back(DetailWalk::Read{kind, name, option, answered, answer});
  };
  const auto walk = [&](const std::string& node, int depth) {
    // Every feature the node may bind: its own and those of its switch's
    // cases (a control that shows one feature of several, by another
    // feature's option). The one it binds now is among them, whatever the
    // settings; only a layout that cannot list them gives that one alone.
    std::vector<std::string> found;
    if (!m_dataMgr->GetFeatureList(node, found)) {
      found.clear();
      std::string feature;
      const bool bound = m_dataMgr->GetFeature(node, feature);
      note(DetailWalk::Read::kNodeFeature, node, std::string(), bound, {feature});
      if (bound && !feature.empty()) found.push_back(feature);
    }
    for (const std::string& shown : found) {
      if (shown.empty() || std::find(features.begin(), features.end(), shown) != features.end()) continue;
      features.push_back(shown);
      std::vector<std::string> action;
      if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(shown, "*Action:", action))) {
        // Only an action that opens a display has a target, which may be a
        // macro over the settings; any other is the description's own.
        if (OpensDisplay(action)) note(DetailWalk::Read::kFeatureAction, shown, std::string(), true, action);
        follow(action, depth);
      }
      std::vector<std::string> options;
      const bool listed = SUCCEEDED(m_dataMgr->GetOptionNames(shown, options, 0));
      if (!listed) options.clear();
      note(DetailWalk::Read::kOptions, shown, std::string(), listed, options);
      for (const std::string& option : options) {
        action.clear();
        if (SUCCEEDED(m_dataMgr->GetOptionAttributeList(shown, option, "*Action:", action))) {
          if (OpensDisplay(action)) note(DetailWalk::Read::kOptionAction, shown, option, true, action);
          follow(action, depth);
        }
      }
    }
    if (depth >= 32) return;
    std::list<std::string> children;
    if (!m_dataMgr->EnumLayout(node, children, false)) return;
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, depth + 1);
  };
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    // An action may name a display the layout lacks (the layout handler
    // throws for a name that is no node): it shows nothing.
    try {
      walk(node, depth);
    } catch (const std::invalid_argument&) {
    }
  }
}

void CDspTreeTab::AddDetailItems(const std::vector<std::string>& features) {
  const int level = m_dataMgr->GetLayoutLevel("ND_T007_Detail") - 1;
  for (const std::string& feature : features) {
    OPTITEM item{};
    item.Level = static_cast<BYTE>(std::clamp(level, 0, 255));
    item.Flags = OPTIF_CALLBACK;
    TreeItemStore store;
    store.data = std::make_unique<TreeItemData>();
    store.data->feature = feature;
    if (!m_dataMgr->GetFeatureDisplayNameString(feature, store.data->displayName)) store.data->displayName.clear();
    if (FAILED(m_dataMgr->GetOptionNames(feature, store.data->options, 0))) store.data->options.clear();
    store.type = CreateOptType(feature, store.data->options);
    if (!AddItem(item, std::move(store))) return;
  }
}

// ---------------------------------------------------------------------------
// Reading values and states.

bool CDspTreeTab::ChangeFlags(OPTITEM& item, DWORD set, DWORD clear) {
  const DWORD before = item.Flags;
  item.Flags = (item.Flags & ~clear) | set;
  if (item.Flags == before) return false;
  item.Flags |= OPTIF_CHANGED;
  return true;
}

bool CDspTreeTab::ReadEditText(OPTITEM& item, const TreeItemData& data) {
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString(data.feature, option))) return false;
  return ShowEditText(item, Utf8ToWide(option));
}

bool CDspTreeTab::ShowEditText(OPTITEM& item, WString text) {
  const OPTTYPE* type = item.pOptType;
  if (type == nullptr || type->Type != TVOT_EDITBOX || item.pSel == nullptr || type->Count < 2 ||
      type->pOptParam[1].IconID < 2 * sizeof(WCHAR))
    return false;
  const size_t capacity = type->pOptParam[1].IconID / sizeof(WCHAR);
  // A stored text longer than the box shows as far as the box holds it.
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  if (WString(item.pSel) == text) return false;
  std::copy(text.begin(), text.end(), item.pSel);
  item.pSel[text.size()] = 0;
  item.Flags |= OPTIF_CHANGED;
  return true;
}

bool CDspTreeTab::ReadItemValue(OPTITEM& item) {
  const TreeItemData* data = DataOf(item);
  if (data == nullptr || item.pOptType == nullptr) return false;
  LONG value = item.Sel;
  if (item.pOptType->Type == TVOT_UDARROW) {
    int32_t number = 0;
    if (FAILED(m_dataMgr->GetOptionInt(data->feature, number))) return false;
    value = number;
  } else if (item.pOptType->Type == TVOT_EDITBOX) {
    return ReadEditText(item, *data);
  } else if (item.pOptType->Type == TVOT_COMBOBOX) {
    std::string option;
    if (FAILED(m_dataMgr->GetOptionString(data->feature, option))) return false;
    // The item's parameters show its record's options, in their order (a
    // choice is taken back through them too). The option list may have
    // changed since the item was built: an option they do not hold is
    // never its selection.
    const auto at = std::find(data->options.begin(), data->options.end(), option);
    const size_t index = static_cast<size_t>(at - data->options.begin());
    if (at == data->options.end() || index >= item.pOptType->Count) return false;
    value = static_cast<LONG>(index);
  } else {
    return false;
  }
  if (value == item.Sel) return false;
  item.Sel = value;
  item.Flags |= OPTIF_CHANGED;
  return true;
}

bool CDspTreeTab::RefreshItems() {
  if (m_cstHandler != nullptr) m_cstHandler->RefreshConstrainedFeatures();
  // A refresh reads and changes no setting: whether warnings are shown is
  // read once for all its combo items (each read goes to the printer's
  // data), at the first that asks.
  m_refreshWarnings = kWarningsUnread;
  struct EndRefresh {
    int& warnings;
    ~EndRefresh() { warnings = -1; }
  } endRefresh{m_refreshWarnings};
  bool changed = false;
  for (OPTITEM& item : m_items) {
    if (UpdateItemConstraint(item)) changed = true;
    const TreeItemData* data = DataOf(item);
    if (data != nullptr && item.pOptType != nullptr && ReadItemValue(item)) changed = true;
    if (data != nullptr && item.pExtChkBox != nullptr && !data->subFeature.empty()) {
      std::string option;
      const bool checked =
          SUCCEEDED(m_dataMgr->GetOptionString(data->subFeature, option)) && (option == "On" || option == "True");
      if (ChangeFlags(item, checked ? OPTIF_ECB_CHECKED : 0, checked ? 0 : OPTIF_ECB_CHECKED)) changed = true;
      if (UpdateItemExtState(item)) changed = true;
    }
  }
  return changed;
}

bool CDspTreeTab::UpdateItemConstraint(OPTITEM& item) {
  const TreeItemData* data = DataOf(item);
  if (data == nullptr || m_cstHandler == nullptr) return false;
  const DWORD before = item.Flags & ~static_cast<DWORD>(OPTIF_CHANGED);
  const int32_t kind = data->feature.empty() ? 0 : m_cstHandler->GetFeatureConstraintKind(data->feature);
  DWORD flags = before;
  if (kind == kCstDimout) flags |= OPTIF_DISABLED;
  else if (kind == kCstHide) flags |= OPTIF_HIDE;
  else if (kind == kCstNormal) flags &= ~static_cast<DWORD>(OPTIF_DISABLED | OPTIF_HIDE);
  bool changed = false;
  if (item.pOptType != nullptr && item.pOptType->Type == TVOT_COMBOBOX && UpdateOptionStates(item)) changed = true;
  if (m_owner != nullptr && !m_owner->MayChangeSettings() && item.pOptType != nullptr)
    flags |= GetPushButtonFlags(data->feature, kind, item.pOptType->Type);
  item.Flags = flags | (item.Flags & OPTIF_CHANGED);
  if (flags != before) changed = true;
  if (changed) item.Flags |= OPTIF_CHANGED;
  return changed;
}

DWORD CDspTreeTab::GetPushButtonFlags(const std::string& feature, int32_t kind, int32_t optionType) {
  if (kind >= kCstChecked) return 0;
  if (feature.empty() || optionType != TVOT_PUSHBUTTON) return OPTIF_DISABLED;
  if (feature == "Help") return 0;
  std::string dialog;
  if (FeatureDialog(feature, dialog)) return 0;
  return OPTIF_DISABLED;
}

bool CDspTreeTab::UpdateItemExtState(OPTITEM& item) {
  const TreeItemData* data = DataOf(item);
  if (data == nullptr || data->subFeature.empty() || m_cstHandler == nullptr) return false;
  switch (m_cstHandler->GetFeatureConstraintKind(data->subFeature)) {
    case kCstDimout:
      return ChangeFlags(item, OPTIF_EXT_DISABLED, 0);
    case kCstHide:
      return ChangeFlags(item, OPTIF_EXT_HIDE, 0);
    case kCstNormal:
      return ChangeFlags(item, 0, OPTIF_EXT_DISABLED | OPTIF_EXT_HIDE);
    default:
      return false;
  }
}

bool CDspTreeTab::UpdateOptionStates(OPTITEM& item) {
  const TreeItemData* data = DataOf(item);
  if (data == nullptr || item.pOptType == nullptr || item.pOptType->pOptParam == nullptr) return false;
  CCstOptionsInfo constrained;
  if (m_cstHandler != nullptr) m_cstHandler->CollectConstrainedOptions(nullptr, 0, data->feature, constrained);
  if (m_refreshWarnings == kWarningsUnread)
    m_refreshWarnings = IsWarningDisplayEnabled(m_dataMgr->GetDeviceModelMgr()) ? 1 : 0;
  const bool warnings =
      m_refreshWarnings >= 0 ? m_refreshWarnings == 1 : IsWarningDisplayEnabled(m_dataMgr->GetDeviceModelMgr());
  // The item's parameters, never more: the option list may have grown
  // since the item was built.
  const size_t count = item.pOptType->Count;
  const auto& constrainedOptions = constrained.GetOptions();
  bool changed = false;
  for (size_t i = 0; i < count; ++i) {
    OPTPARAM& param = item.pOptType->pOptParam[i];
    const ConstrainedOption* found = nullptr;
    if (i < data->options.size()) {
      for (const ConstrainedOption& option : constrainedOptions) {
        if (option.option == data->options[i]) {
          found = &option;
          break;
        }
      }
    }
    const int32_t kind = found != nullptr ? found->kind : kCstNormal;
    if (found == nullptr || ((kind == kCstChange || kind == kCstSelectionChange) && !warnings)) {
      // The plain option: most of them, and most often unchanged.
      const BYTE flags = param.Flags & static_cast<BYTE>(~0x0F);
      if (param.IconID != kOptionIcon || param.Flags != flags) {
        param.IconID = kOptionIcon;
        param.Flags = flags;
        changed = true;
      }
      continue;
    }
    const ULONG_PTR iconBefore = param.IconID;
    const BYTE flagsBefore = param.Flags;
    param.IconID = kOptionIcon;
    param.Flags = 0;
    switch (kind) {
      case kCstChange:
      case kCstSelectionChange:
      case kCstSelection:
        SetItemIcon(param);
        break;
      case kCstNotAllow:
        param.IconID = kNotAllowedIcon;
        break;
      case kCstDimout:
        param.Flags = OPTPF_DISABLED;
        break;
      case kCstHide:
        param.Flags = OPTPF_HIDE;
        break;
      default:
        break;
    }
    if (param.IconID != iconBefore || param.Flags != flagsBefore) changed = true;
  }
  return changed;
}

void CDspTreeTab::SetItemIcon(OPTPARAM& param) {
  param.Flags |= OPTPF_ICONID_AS_HICON;
  WString dll;
  const ULONG_PTR id = IsVistaOrLater() ? kLayoutIconNew : kLayoutIconOld;
  HMODULE module = nullptr;
  if (m_dataMgr->QueryResourceOption("Layout", dll))
    module = m_dataMgr->FindResourceModule(dll, static_cast<DWORD>(id), RT_GROUP_ICON);
  HANDLE icon = module != nullptr ? LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE)
                                  : nullptr;
  param.IconID = reinterpret_cast<ULONG_PTR>(icon);
}

OPTITEM* CDspTreeTab::FindItem(const std::string& feature) {
  for (OPTITEM& item : m_items) {
    const TreeItemData* data = DataOf(item);
    if (data != nullptr && data->feature == feature) return &item;
  }
  return nullptr;
}

bool CDspTreeTab::ResetToDefaults() {
  for (OPTITEM& item : m_items) {
    const TreeItemData* data = DataOf(item);
    if (data == nullptr || data->feature.empty()) continue;
    std::string option;
    if (ReadDefaultOption(data->feature, option)) m_dataMgr->SetOptionString(data->feature, option);
    if (item.pExtChkBox != nullptr && !data->subFeature.empty() && ReadDefaultOption(data->subFeature, option))
      m_dataMgr->SetOptionString(data->subFeature, option);
  }
  return RefreshItems();
}

// ---------------------------------------------------------------------------
// User actions.

LONG CDspTreeTab::OnSelChanged(PCPSUICBPARAM param) {
  OPTITEM* item = param->pCurItem;
  TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr || item->pOptType == nullptr) return CPSUICB_ACTION_NONE;
  std::string option;
  if (item->pOptType->Type == TVOT_UDARROW) {
    option = std::to_string(item->Sel);
  } else if (item->pOptType->Type == TVOT_EDITBOX) {
    if (item->pSel == nullptr) return CPSUICB_ACTION_NONE;
    option = WideToUtf8(item->pSel);
  } else if (item->Sel >= 0 && static_cast<size_t>(item->Sel) < data->options.size()) {
    option = data->options[static_cast<size_t>(item->Sel)];
  } else {
    return ReadItemValue(*item) ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
  }
  bool changed = false;
  if (m_dataMgr->ChangeOptionWithMessages(data->feature, option, m_cstHandler, param->hDlg)) {
    std::vector<std::string> action;
    std::string dialog;
    if (SUCCEEDED(m_dataMgr->GetOptionAttributeList(data->feature, option, "*Action:", action)) &&
        DialogOfAction(action, dialog))
      OpenDialog(dialog, param->hDlg);
    RefreshItems();
    changed = true;
  }
  if (ReadItemValue(*item)) changed = true;
  return changed ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnCheckBoxChanged(PCPSUICBPARAM param) {
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr || data->subFeature.empty()) return CPSUICB_ACTION_NONE;
  const bool checked = (item->Flags & OPTIF_ECB_CHECKED) != 0;
  std::vector<std::string> options;
  if (FAILED(m_dataMgr->GetOptionNames(data->subFeature, options, 0))) return CPSUICB_ACTION_NONE;
  std::string chosen;
  for (const std::string& option : options) {
    if (checked ? (option == "On" || option == "True") : (option == "Off" || option == "False")) chosen = option;
  }
  if (chosen.empty() || FAILED(m_dataMgr->SetOptionString(data->subFeature, chosen))) return CPSUICB_ACTION_NONE;
  RefreshItems();
  return CPSUICB_ACTION_OPTIF_CHANGED;
}

LONG CDspTreeTab::OnExtPush(PCPSUICBPARAM param) {
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  std::string dialog;
  if (data == nullptr || !FeatureDialog(data->subFeature, dialog)) return CPSUICB_ACTION_NONE;
  if (OpenDialog(dialog, param->hDlg) == IDOK)
    SendMessageW(GetParent(param->hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
  return CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnPushButton(PCPSUICBPARAM param) {
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr) return CPSUICB_ACTION_NONE;
  if (data->feature == "Help") {
    WString path;
    if (m_owner == nullptr || !m_owner->GetHelpFilePath(path)) path.clear();
    const std::string topic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
    if (!topic.empty()) {
      const WString target = path + WSTR("::") + Utf8ToWide(topic);
      CallHtmlHelp(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
    }
    return CPSUICB_ACTION_NONE;
  }
  if (data->feature == "Defaults") return ResetToDefaults() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
  std::string dialog;
  if (!FeatureDialog(data->feature, dialog)) return CPSUICB_ACTION_NONE;
  if (OpenDialog(dialog, param->hDlg) != IDOK) return CPSUICB_ACTION_NONE;
  SendMessageW(GetParent(param->hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
  return RefreshItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnApplyNow(PCPSUICBPARAM param) {
  if (m_owner == nullptr || !m_owner->MayChangeSettings()) return CPSUICB_ACTION_NONE;
  LONG_PTR answer = 0;
  m_owner->TakeSaveFailure();
  if (m_owner->GetCallback() != nullptr)
    answer = m_owner->GetCallback()(m_owner->GetPropertySheet(), CPSFUNC_SET_RESULT,
                                    static_cast<LPARAM>(GetPageHandle()), CPSUI_OK);
  if (answer == -1) return CPSUICB_ACTION_NO_APPLY_EXIT;
  if (m_owner->TakeSaveFailure()) {
    ShowSaveFailure(param != nullptr ? param->hDlg : nullptr, *m_owner);
    return CPSUICB_ACTION_NO_APPLY_EXIT;
  }
  RefreshItems();
  return CPSUICB_ACTION_ITEMS_APPLIED;
}

INT_PTR CDspTreeTab::OpenDialog(const std::string& name, HWND owner) {
  const bool permission = m_owner != nullptr && m_owner->MayChangeSettings();
  const std::unique_ptr<CDspBase> display(CDspCreator::CreateDialog(m_owner, m_dataMgr, permission, name));
  auto* dialog = dynamic_cast<CDspDlg*>(display.get());
  if (dialog == nullptr) return 0;
  dialog->SetParentWindow(owner);
  if (name == "DLG_D027_EMailJobConfirmation") return CUICmd_OpenDlg_EmailJobConfirmation(dialog, m_dataMgr).Execute();
  // Without a web page to open, opening one is switched off again.
  if (name == "DLG_D075_EnterURL") return CUICmd_OpenDlg_SpecifyURL(dialog, m_dataMgr).Execute();
  return CUICmd_OpenDlg(dialog, m_dataMgr).Execute();
}

// ---------------------------------------------------------------------------
// The page.

void CDspTreeTab::FitTreeToPage(HWND page, HWND tree, int shorter) {
  RECT client{}, rect{};
  GetClientRect(page, &client);
  GetWindowRect(tree, &rect);
  POINT corner{rect.left, rect.top};
  ScreenToClient(page, &corner);
  const int width = std::max<int>(1, static_cast<int>(client.right - 2 * corner.x));
  const int height = std::max<int>(1, static_cast<int>(client.bottom - 2 * corner.y) - shorter);
  MoveWindow(tree, corner.x, corner.y, width, height, TRUE);
}

LONG CDspTreeTab::OnSetActive(PCPSUICBPARAM param) {
  HWND page = param->hDlg;
  if (m_pageSubClass == nullptr) SubclassPage(page);
  HWND tree = FindChildOfClass(page, WC_TREEVIEWW);
  SubclassTreeView(tree);
  if (tree != nullptr) FitTreeToPage(page, tree, 0);
  return RefreshItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

void CDspTreeTab::SubclassTreeView(HWND tree) {
  if (tree == nullptr) return;
  const std::string topic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
  auto menu = std::make_unique<CContextMenu>(m_owner, m_dataMgr, tree, "MN_AdvancedContextMenu", topic);
  menu->BuildItems();
  m_treeViewSubClass.SetMenu(std::move(menu));
  m_treeViewSubClass.SetHelpTopic(m_owner, topic);
  // Once a window: a second install would record the subclass's own
  // procedure as the tree's.
  if (m_treeViewSubClass.GetWindow() != tree) m_treeViewSubClass.Install(tree);
}

bool CDspTreeTab::PrepareButtonCaption(PCPSUICBPARAM param, const std::vector<std::string>& setupFeatures) {
  m_buttonSubClass.ClearCaption();
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr || item->pOptType == nullptr || item->pOptType->Type != TVOT_PUSHBUTTON) return false;
  WString caption = data->displayName;
  if (std::find(setupFeatures.begin(), setupFeatures.end(), data->feature) != setupFeatures.end() &&
      !m_dataMgr->GetFeatureDisplayNameString("ActSetup", caption))
    caption = data->displayName;
  m_buttonSubClass.SetCaption(std::move(caption));
  for (HWND child = GetWindow(param->hDlg, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[16] = {};
    GetClassNameW(child, name, 16);
    if (WString(name) == WSTR("Button") && !IsOwnPageButton(child)) m_buttonSubClass.Install(child);
  }
  return true;
}

LONG CDspTreeTab::OnItemSetFocus(PCPSUICBPARAM param) {
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr || item->pOptType == nullptr || item->pOptType->Type != TVOT_PUSHBUTTON) return 0;
  if (data->feature == "OpenVersions" || data->feature == "Defaults") return 0;
  WString suffix;
  if (m_dataMgr->LoadDescriptionString(kCaptionSuffixString, suffix)) m_buttonSubClass.AppendCaption(suffix);
  return 0;
}

}  // namespace Qvpf
