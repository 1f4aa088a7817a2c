#include "ui/display/commands/uicmd_default.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

namespace {

// A feature is reset once, however many controls bind it.
void AppendOnce(std::vector<std::string>& features, const std::string& feature) {
  if (std::find(features.begin(), features.end(), feature) == features.end()) features.push_back(feature);
}

// Features that a display's controls do not bind but its defaults reset.
const std::multimap<std::string, std::string>& ExtraDisplayFeatures() {
  static const std::multimap<std::string, std::string> table = [] {
    std::multimap<std::string, std::string> rows;
    for (int i = 1; i <= 20; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "SeparatorLocation%02d", i);
      rows.emplace("DLG_D008_SeparatorsCovers", name);
    }
    rows.emplace("DLG_D026_EditWatermark", "wmLogfont");
    rows.emplace("DLG_D026_EditWatermark", "wmColor");
    rows.emplace("TAB_T014_WatermarkForm", "wmName");
    // The covers' paper lives in the select-paper menus, which are no
    // children of the add-covers dialog.
    for (const char* feature : {"SPPaperSize", "SPPaperColor", "SPPaperType", "SPTray8Inserter",
                                "SPCustomPageWidth", "SPCustomPageLength", "OpenSPAdvancedPaperSelection",
                                "SPPaperSize2nd", "SPPaperColor2nd", "SPPaperType2nd", "SPTray8Inserter2nd",
                                "SPCustomPageWidth2nd", "SPCustomPageLength2nd", "OpenSPAdvancedPaperSelection2nd"})
      rows.emplace("DLG_D035_AddCovers", feature);
    return rows;
  }();
  return table;
}

// The hierarchies' tabs of each identified description in the process.
CDescriptionLists& HierarchyTabLists() {
  static CDescriptionLists lists;
  return lists;
}

// The plain command's walks of each identified description, display, sheet
// kind and "QDN" page description language in the process.
CDescriptionLists& DisplayWalks() {
  static CDescriptionLists walks;
  return walks;
}

void EnumHierarchyTabs(IDataMgr* dataMgr, std::vector<std::string>& tabs) {
  for (const char* hierarchy : {"DOCPROP", "DEVPROP"}) {
    std::list<std::string> names;
    if (dataMgr->EnumTabs(hierarchy, names)) tabs.insert(tabs.end(), names.begin(), names.end());
  }
}

}  // namespace

CUICmd_Default::CUICmd_Default(IDataMgr* dataMgr, int32_t sheetKind, std::string display)
    : CUICmd_DefaultBase(dataMgr, sheetKind), m_display(std::move(display)) {}

std::vector<std::string> CUICmd_Default::HierarchyTabs() {
  const std::string identity = DescriptionIdentity();
  std::vector<std::string> tabs;
  if (identity.empty()) {
    EnumHierarchyTabs(GetDataMgr(), tabs);
    return tabs;
  }
  // A copy: another sheet may fill the next description's list meanwhile.
  return HierarchyTabLists().Get(identity, [this](std::vector<std::string>& list) {
    EnumHierarchyTabs(GetDataMgr(), list);
  });
}

void CUICmd_Default::CollectDisplays(const std::string& display, std::list<std::string>& displays) {
  displays.push_back(display);
  std::string pdl;
  if (SUCCEEDED(GetDataMgr()->GetOptionString("PDLKind", pdl)) && pdl == "QDN") return;
  const std::vector<std::string> tabs = HierarchyTabs();
  if (std::find(tabs.begin(), tabs.end(), display) != tabs.end()) {
    std::list<std::string> below;
    GetDataMgr()->EnumHierarchy(display, below, false);
    displays.splice(displays.end(), below);
  }
  if (display == "DLG_D036_AddInserts" || display == "DLG_D037_AddExceptions")
    displays.push_back("DLG_D039_SPAdvancedPaperSelection");
}

void CUICmd_Default::WalkLayout(const std::string& node, std::vector<std::string>& features) {
  IDataMgr* dataMgr = GetDataMgr();
  std::list<std::string> children;
  dataMgr->EnumLayout(node, children, true);
  for (const std::string& child : children) {
    const int32_t type = dataMgr->GetLayoutTypeID(child);
    if (type == kLayoutMenu || type == kLayoutTree || type == kLayoutNode) WalkLayout(child, features);
    std::vector<std::string> bound;
    dataMgr->GetFeatureList(child, bound);
    for (const std::string& feature : bound) AppendOnce(features, feature);
  }
}

void CUICmd_Default::CollectDisplayFeatures(const std::string& display, std::vector<std::string>& features) {
  // The display names come from the layout's hierarchy and from fixed
  // rules (the paper dialog of the add dialogs), which a description need
  // not define; a name the layout lacks throws, and the exception would
  // leave the button's window procedure.
  try {
    WalkLayout(display, features);
  } catch (const std::invalid_argument&) {
  }
  const auto [first, last] = ExtraDisplayFeatures().equal_range(display);
  for (auto row = first; row != last; ++row) AppendOnce(features, row->second);
}

size_t CUICmd_Default::SelectChangedFeatures(const std::vector<std::string>& features,
                                             std::vector<std::string>& changed) {
  changed.clear();
  for (const std::string& feature : features) {
    std::string defaultOption, current;
    if (FirstFeatureAttribute(feature, "DefaultOption", defaultOption) &&
        SUCCEEDED(GetDataMgr()->GetOptionString(feature, current)) && current != defaultOption)
      changed.push_back(feature);
  }
  return changed.size();
}

void CUICmd_Default::WalkDisplays(std::vector<std::string>& features) {
  std::list<std::string> displays;
  CollectDisplays(m_display, displays);
  for (const std::string& display : displays) CollectDisplayFeatures(display, features);
  KeepSheetModeFeatures(features);
  RemoveNoDataFeatures(features);
}

void CUICmd_Default::PrepareFeatures(std::vector<std::string>& features) {
  // The walk reads the layout and the features' attributes, which an
  // identified description never changes, and "PDLKind", which is part of
  // the key; the header and footer lock is a setting and is applied each
  // time. A command that changes a step walks each time.
  const std::string identity =
      features.empty() && typeid(*this) == typeid(CUICmd_Default) ? DescriptionIdentity() : std::string();
  if (identity.empty()) {
    WalkDisplays(features);
  } else {
    std::string pdl;
    const bool qdn = SUCCEEDED(GetDataMgr()->GetOptionString("PDLKind", pdl)) && pdl == "QDN";
    const std::string key = identity + '\n' + m_display + '\n' + std::to_string(GetSheetKind()) + (qdn ? "\nQDN" : "");
    // A copy: another sheet may fill the next walk meanwhile.
    features = DisplayWalks().Get(key, [this](std::vector<std::string>& list) { WalkDisplays(list); });
  }
  RemoveHeaderFooterFeatures(features);
}

int32_t CUICmd_Default::Execute() {
  if (GetDataMgr() == nullptr) return 1;
  std::vector<std::string> features;
  PrepareFeatures(features);
  // A second pass resets what the first pass's resolution moved; a chain
  // longer than that stays as the second pass leaves it.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> changed;
    if (SelectChangedFeatures(features, changed) == 0) break;
    ResetFeatures(changed, true);
  }
  return 1;
}

void CUICmd_Default_PrintPosition::PrepareFeatures(std::vector<std::string>& features) {
  CUICmd_Default::PrepareFeatures(features);
  std::erase(features, std::string("PrintPositionBitmap"));
}

void CUICmd_Default_FuncID1646::PrepareFeatures(std::vector<std::string>& features) {
  CUICmd_Default::PrepareFeatures(features);
  RemoveExternalFeatures(features);
}

}  // namespace Qvpf
