/*
 * Builds a tree page of document options and reacts to its callbacks. The constructor runs
 * InitializePage, which sets up the constraint handler and the unit text before the base class
 * creates the items through the AddNode and CreateRangeOptType overrides. From then on the
 * callbacks read and write options through m_dataMgr and refresh the items, so the tree follows
 * the stored values rather than the other way round. The first activation also installs the page
 * subclass that carries the buttons, and this object keeps it until its destructor.
 */
#include "ui/tabs/advanced/dspadvanced.h"

#include <algorithm>
#include <list>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/docevent/printtime/pageguardclient.h"
#include "ui/system/systemuiinfo.h"
#include "ui/tabs/advanced/advancedtabsubclass.h"

namespace Qvpf {
namespace {

constexpr LONG kDocumentOptionIcon = 64066;
// The room the three buttons take below the tree, in dialog units.
constexpr int kButtonsMargin = 7;
// Must equal the button height used by CAdvancedTabSubClass. Together with the margin it makes the
// 21 units by which the buttons' top lies above the page's bottom edge.
constexpr int kButtonsHeight = 14;
constexpr char kPrintTimeFeature[] = "DelayedPrintTime";

// The push buttons whose caption is the set-up text.
const std::vector<std::string>& SetupFeatures() {
  static const std::vector<std::string> features{"OpenMargins",       "OpenMarginShift",         "OpenVeilstampSettings",
                                                 "OpenTabStockSetup", "OpenTabStockSetupMargin", "OpenSpecifyFont",
                                                 "OpenOutputOption"};
  return features;
}

}  // namespace

// Called here and not in the base constructor, because virtual calls reach this class's overrides
// only once its own members exist.
CDspAdvanced::CDspAdvanced(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspTreeTab(owner, dataMgr, std::move(name), permission) {
  InitializePage();
}

CDspAdvanced::~CDspAdvanced() {
  // The page subclass holds controls that ask the constraint handler.
  m_pageSubClass.reset();
  // The base holds a plain pointer to m_ownHandler, so it is cleared before the handler is
  // deleted; the base destructor runs later still.
  SetConstraintHandler(nullptr);
  m_ownHandler.reset();
}

CDspBase* CDspAdvanced::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDspAdvanced(owner, dataMgr, name, permission);
}

void CDspAdvanced::InitializePage() {
  if (m_dataMgr == nullptr) return;
  bool monitor = false;
  // The client is opened only to learn whether that works and is released at once. The answer
  // stays fixed for the life of the handler.
  if (PageguardHandle handle = InitPageguardClient(0); handle != nullptr) {
    monitor = true;
    ReleasePageguardClient(handle);
  }
  // Wraps the data manager's handler and is set before the base builds the items, so that its
  // rules already hold while they are made.
  m_ownHandler = std::make_unique<CCstHandler_Lumenpoint>(m_dataMgr->GetCstHandler(), monitor);
  SetConstraintHandler(m_ownHandler.get());
  // The unit text first: the items' range types take it as they are made.
  if (!m_dataMgr->LoadDescriptionString(kCopiesUnitString, m_copiesUnit)) m_copiesUnit.clear();
  CDspTreeTab::InitializePage();
  SetItemListName(LayoutString(m_treeName, "Name"));
}

// The document-option heading is built by hand, with force ignored; other nodes go to the base.
// Its tree level is the layout level less two, held within a BYTE: level 3 gives 1, and level 1
// gives 0 instead of wrapping to 255.
void CDspAdvanced::AddNode(const std::string& name, bool force) {
  if (name == "ND_T007_DocumentOption") {
    OPTITEM item{};
    item.Level = static_cast<BYTE>(std::clamp(m_dataMgr->GetLayoutLevel(name) - 2, 0, 255));
    item.Flags = OPTIF_CALLBACK;
    item.Sel = kDocumentOptionIcon;
    TreeItemStore store;
    store.data = CreateItemData(name);
    AddItem(item, std::move(store));
    std::list<std::string> children;
    if (m_dataMgr->EnumLayout(name, children, true)) {
      // The qualified call skips this override, so a child gets neither of the special cases here.
      for (const std::string& child : children) CDspTreeTab::AddNode(child, false);
    }
    return;
  }
  CDspTreeTab::AddNode(name, force);
  if (name == "ND_T007_Detail") {
    // Collected after the base has added the heading, so that the detail items follow it in the
    // item list.
    std::vector<std::string> features;
    CollectFeatures(features);
    AddDetailItems(features);
  }
}

std::unique_ptr<TreeOptType> CDspAdvanced::CreateRangeOptType(const std::string& feature) {
  // The delayed print time is an hour (high byte) and a minute (low byte):
  // as a number it reads 256 for one o'clock. Its line shows and takes the
  // time of day, "H:MM".
  if (feature == kPrintTimeFeature) return MakeEditOptType(5);
  std::unique_ptr<TreeOptType> type = CDspTreeTab::CreateRangeOptType(feature);
  if (type != nullptr && feature == "Copies" && !m_copiesUnit.empty()) type->SetText(0, m_copiesUnit);
  return type;
}

// The stored value 3333 is 13 * 256 + 5 and shows as "13:05"; the minute is padded to two digits,
// the hour is not. If the option can't be read, the item is left alone and false reports no
// change.
bool CDspAdvanced::ReadItemValue(OPTITEM& item) {
  const TreeItemData* data = DataOf(item);
  if (data == nullptr || data->feature != kPrintTimeFeature) return CDspTreeTab::ReadItemValue(item);
  int32_t value = 0;
  if (FAILED(m_dataMgr->GetOptionInt(kPrintTimeFeature, value))) return false;
  const int hour = (value >> 8) & 0xFF, minute = value & 0xFF;
  WString text = Utf8ToWide(std::to_string(hour)) + WSTR(":");
  if (minute < 10) text += WSTR("0");
  return ShowEditText(item, text + Utf8ToWide(std::to_string(minute)));
}

// "9:05" has its colon at 1 and the required length of 4, and gives 9 * 256 + 5 = 2309. "12:5"
// fails the length test, and a second colon fails the digit test. The largest result is 5947, for
// "23:59", so -1 can't be mistaken for a time.
int32_t CDspAdvanced::ParsePrintTime(const WString& text) {
  // One or two digits of the hour, a colon, two digits of the minute.
  const size_t colon = text.find(WCH(':'));
  if (colon == WString::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return -1;
  int hour = 0, minute = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == colon) continue;
    if (text[i] < WCH('0') || text[i] > WCH('9')) return -1;
    int& part = i < colon ? hour : minute;
    part = part * 10 + (text[i] - WCH('0'));
  }
  if (hour > 23 || minute > 59) return -1;
  return hour * 256 + minute;
}

std::string CDspAdvanced::OffsetDialog(const std::string& option) {
  if (option == "OffsetPerPage") return "DLG_D043_SpecifyPage";
  if (option == "OffsetPerCollate") return "DLG_D044_SpecifyCollate";
  return {};
}

// The print time is handled here from start to end. Other features go through the base first, and
// the two special cases then act on the option as stored after that.
LONG CDspAdvanced::OnSelChanged(PCPSUICBPARAM param) {
  OPTITEM* current = param->pCurItem;
  const TreeItemData* record = current != nullptr ? DataOf(*current) : nullptr;
  if (record != nullptr && record->feature == kPrintTimeFeature) {
    // Only a whole time is written: what is still being typed ("1", "1:3")
    // stays in the box as it is.
    const int32_t value =
        current->pOptType != nullptr && current->pOptType->Type == TVOT_EDITBOX && current->pSel != nullptr
            ? ParsePrintTime(current->pSel)
            : -1;
    if (value < 0) return CPSUICB_ACTION_NONE;
    m_dataMgr->ChangeOptionWithMessages(kPrintTimeFeature, std::to_string(value), GetConstraintHandler(),
                                        param->hDlg);
    RefreshItems();
    return CPSUICB_ACTION_REINIT_ITEMS;
  }
  CDspTreeTab::OnSelChanged(param);
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr) return CPSUICB_ACTION_REINIT_ITEMS;
  if (data->feature == "OffsetStacking") {
    std::string option;
    // Read back from the data manager instead of taken from the item's selection, so the dialog
    // matches the option that is really in force.
    if (SUCCEEDED(m_dataMgr->GetOptionString("OffsetStacking", option))) {
      const std::string dialog = OffsetDialog(option);
      // A dialog that could not be shown counts as cancelled, as the
      // dialog command counts it: the option would be left without its
      // details.
      if (!dialog.empty() && CUICmd_OpenDlg::IsCancelled(OpenDialog(dialog, param->hDlg)) && param->OldSel >= 0 &&
          static_cast<size_t>(param->OldSel) < data->options.size()) {
        // OldSel is an index into the item's option names, hence the range check above. The
        // refresh then brings the tree back in line with the restored option.
        m_dataMgr->SetOptionString("OffsetStacking", data->options[static_cast<size_t>(param->OldSel)]);
        RefreshItems();
      }
    }
  } else if (data->feature == "PaperTraySelectionMethod") {
    // An unreadable PDL kind counts as not "PS". InputBin becomes "Auto" only if the caller kind
    // is 3, the default source is "FormSource" and the method is "Application"; an option that
    // can't be read leaves it unchanged.
    std::string pdl;
    if (FAILED(m_dataMgr->GetOptionString("PDLKind", pdl)) || pdl != "PS") {
      if (m_owner != nullptr) {
        m_owner->SetWindow(param->hDlg);
        std::string source, method;
        if (m_owner->GetCallerKind(param->hDlg) == 3 && SUCCEEDED(m_dataMgr->GetOptionString("DefaultSource", source)) &&
            source == "FormSource" && SUCCEEDED(m_dataMgr->GetOptionString("PaperTraySelectionMethod", method)) &&
            method == "Application")
          m_dataMgr->SetOptionString("InputBin", "Auto");
      }
    }
  }
  return CPSUICB_ACTION_REINIT_ITEMS;
}

LONG CDspAdvanced::OnExtPush(PCPSUICBPARAM param) {
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data != nullptr && data->feature == "OffsetStacking") {
    std::string option;
    const std::string dialog =
        SUCCEEDED(m_dataMgr->GetOptionString("OffsetStacking", option)) ? OffsetDialog(option) : std::string();
    // Details changed in the dialog are no change of the item itself, so the property sheet is
    // told with PSM_CHANGED, which enables its Apply button. Any other outcome, a cancelled dialog
    // included, goes on to the base.
    if (!dialog.empty() && OpenDialog(dialog, param->hDlg) == IDOK) {
      SendMessageW(GetParent(param->hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
      return CPSUICB_ACTION_NONE;
    }
  }
  return CDspTreeTab::OnExtPush(param);
}

LONG CDspAdvanced::OnItemSetFocus(PCPSUICBPARAM param) {
  if (PrepareButtonCaption(param, SetupFeatures())) {
    // Help ends here with 0, which is CPSUICB_ACTION_NONE, and never reaches the base handling.
    const TreeItemData* data = DataOf(*param->pCurItem);
    if (data != nullptr && data->feature == "Help") return 0;
  }
  return CDspTreeTab::OnItemSetFocus(param);
}

LONG CDspAdvanced::OnSetActive(PCPSUICBPARAM param) {
  HWND page = param->hDlg;
  HWND tree = FindChildOfClass(page, WC_TREEVIEWW);
  SubclassTreeView(tree);
  if (tree != nullptr) {
    RECT margin{0, 0, 0, kButtonsMargin};
    RECT height{0, 0, 0, kButtonsHeight};
    MapDialogRect(page, &margin);
    MapDialogRect(page, &height);
    FitTreeToPage(page, tree, static_cast<int>(margin.bottom + height.bottom));
  }
  // Activation can happen many times, and a second subclass would add a second set of buttons, so
  // it is made only while there is none.
  if (m_pageSubClass == nullptr) SubclassPage(page);
  return RefreshItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

void CDspAdvanced::SubclassPage(HWND page) {
  // Constructing the subclass creates the buttons, Install starts the message routing, and only
  // then does the tab take ownership.
  auto subclass = std::make_unique<CAdvancedTabSubClass>(m_owner, m_dataMgr, m_name, page);
  subclass->Install(page);
  SetPageSubClass(std::move(subclass));
}

// False until the first activation: the cast of a null pointer gives null.
bool CDspAdvanced::IsOwnPageButton(HWND window) {
  const auto* subclass = dynamic_cast<CAdvancedTabSubClass*>(m_pageSubClass.get());
  return subclass != nullptr && subclass->IsOwnButton(window);
}

}  // namespace Qvpf
