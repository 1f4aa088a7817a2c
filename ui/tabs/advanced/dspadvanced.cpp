#include "ui/tabs/advanced/dspadvanced.h"

#include <algorithm>
#include <list>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/commands/uicmd_opendlg.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/docevent/printtime/pageguardclient.h"
#include "ui/system/systemuiinfo.h"
#include "ui/tabs/advanced/advancedtabsubclass.h"

namespace Qvpf {
namespace {

constexpr LONG kDocumentOptionIcon = 64066;
// The room the three buttons take below the tree, in dialog units.
constexpr int kButtonsMargin = 7;
constexpr int kButtonsHeight = 14;

// The push buttons whose caption is the set-up text.
const std::vector<std::string>& SetupFeatures() {
  static const std::vector<std::string> features{"OpenMargins",       "OpenMarginShift",         "OpenVeilstampSettings",
                                                 "OpenTabStockSetup", "OpenTabStockSetupMargin", "OpenSpecifyFont",
                                                 "OpenOutputOption"};
  return features;
}

}  // namespace

CDspAdvanced::CDspAdvanced(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspTreeTab(owner, dataMgr, std::move(name), permission) {
  InitializePage();
}

CDspAdvanced::~CDspAdvanced() {
  // The page subclass holds controls that ask the constraint handler.
  m_pageSubClass.reset();
  SetConstraintHandler(nullptr);
  m_ownHandler.reset();
}

CDspBase* CDspAdvanced::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDspAdvanced(owner, dataMgr, name, permission);
}

void CDspAdvanced::InitializePage() {
  if (m_dataMgr == nullptr) return;
  bool monitor = false;
  if (PageguardHandle handle = InitPageguardClient(0); handle != nullptr) {
    monitor = true;
    ReleasePageguardClient(handle);
  }
  m_ownHandler = std::make_unique<CCstHandler_Lumenpoint>(m_dataMgr->GetCstHandler(), monitor);
  SetConstraintHandler(m_ownHandler.get());
  // The unit text first: the items' range types take it as they are made.
  if (!m_dataMgr->LoadDescriptionString(kCopiesUnitString, m_copiesUnit)) m_copiesUnit.clear();
  CDspTreeTab::InitializePage();
  SetItemListName(LayoutString(m_treeName, "Name"));
}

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
      for (const std::string& child : children) CDspTreeTab::AddNode(child, false);
    }
    return;
  }
  CDspTreeTab::AddNode(name, force);
  if (name == "ND_T007_Detail") {
    std::vector<std::string> features;
    CollectFeatures(features);
    AddDetailItems(features);
  }
}

std::unique_ptr<TreeOptType> CDspAdvanced::CreateRangeOptType(const std::string& feature) {
  std::unique_ptr<TreeOptType> type = CDspTreeTab::CreateRangeOptType(feature);
  if (type != nullptr && feature == "Copies" && !m_copiesUnit.empty()) type->SetText(0, m_copiesUnit);
  return type;
}

std::string CDspAdvanced::OffsetDialog(const std::string& option) {
  if (option == "OffsetPerPage") return "DLG_D043_SpecifyPage";
  if (option == "OffsetPerCollate") return "DLG_D044_SpecifyCollate";
  return {};
}

LONG CDspAdvanced::OnSelChanged(PCPSUICBPARAM param) {
  CDspTreeTab::OnSelChanged(param);
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr) return CPSUICB_ACTION_REINIT_ITEMS;
  if (data->feature == "OffsetStacking") {
    std::string option;
    if (SUCCEEDED(m_dataMgr->GetOptionString("OffsetStacking", option))) {
      const std::string dialog = OffsetDialog(option);
      // A dialog that could not be shown counts as cancelled, as the
      // dialog command counts it: the option would be left without its
      // details.
      if (!dialog.empty() && CUICmd_OpenDlg::IsCancelled(OpenDialog(dialog, param->hDlg)) && param->OldSel >= 0 &&
          static_cast<size_t>(param->OldSel) < data->options.size()) {
        m_dataMgr->SetOptionString("OffsetStacking", data->options[static_cast<size_t>(param->OldSel)]);
        RefreshItems();
      }
    }
  } else if (data->feature == "PaperTraySelectionMethod") {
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
    if (!dialog.empty() && OpenDialog(dialog, param->hDlg) == IDOK) {
      SendMessageW(GetParent(param->hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param->hDlg), 0);
      return CPSUICB_ACTION_NONE;
    }
  }
  return CDspTreeTab::OnExtPush(param);
}

LONG CDspAdvanced::OnItemSetFocus(PCPSUICBPARAM param) {
  if (PrepareButtonCaption(param, SetupFeatures())) {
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
  if (m_pageSubClass == nullptr) SubclassPage(page);
  return RefreshItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

void CDspAdvanced::SubclassPage(HWND page) {
  auto subclass = std::make_unique<CAdvancedTabSubClass>(m_owner, m_dataMgr, m_name, page);
  subclass->Install(page);
  SetPageSubClass(std::move(subclass));
}

bool CDspAdvanced::IsOwnPageButton(HWND window) {
  const auto* subclass = dynamic_cast<CAdvancedTabSubClass*>(m_pageSubClass.get());
  return subclass != nullptr && subclass->IsOwnButton(window);
}

}  // namespace Qvpf
