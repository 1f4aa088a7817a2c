#include "ui/display/ctrcreator.h"

#include <iterator>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/actionbitmap.h"
#include "ui/display/controls/bitmapctrl.h"
#include "ui/display/controls/combobox.h"
#include "ui/display/controls/combobox_inputbin.h"
#include "ui/display/controls/iconiccombobox.h"
#include "ui/display/controls/radiobuttons.h"
#include "ui/display/controls/radiobuttons_units.h"
#include "ui/display/controls/radiobuttons_withgroupbox.h"
#include "ui/display/controls/selectoptionbitmap.h"
#include "ui/display/controls/staticcontrol.h"
#include "ui/display/controls/statictext.h"
#include "ui/display/controls/statictext_info.h"
#include "ui/display/controls/statictext_units.h"
#include "ui/display/controls/statictextdescription.h"
#include "ui/display/controls/statictexttitle.h"
#include "ui/display/controls/statictextwithgroup.h"
#include "ui/tabs/layout/bitmapctrl_nupbooklet.h"
#include "ui/tabs/layout/combobox_imageorder.h"
#include "ui/tabs/layout/iconiccombobox_imageorder.h"
#include "ui/tabs/layout/radiobuttons_pagelayout.h"

namespace Qvpf {
namespace {

// A static text of the given class with the display name and a title
// string id.
template <class Text, int32_t kTitleString>
CCtrlBase* MakeText(const CtrlArgs& a) {
  return new Text(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, kTitleString);
}

template <class Combo>
CCtrlBase* MakeCombo(const CtrlArgs& a) {
  return new Combo(a.owner, a.dataMgr, a.dialog, a.name);
}

// The tray combo box; `kAutoDetails`: its "Auto" row shows the current
// paper type and colour.
template <bool kAutoDetails>
CCtrlBase* MakeTrayCombo(const CtrlArgs& a) {
  return new CComboBox_InputBinAndPaperInfo(a.owner, a.dataMgr, a.dialog, a.name, kAutoDetails);
}

template <class Group, int32_t kTitleString>
CCtrlBase* MakeRadio(const CtrlArgs& a) {
  return new Group(a.owner, a.dataMgr, a.dialog, a.name, kTitleString);
}

// A picture of the given class (they all take the four common arguments).
template <class Picture>
CCtrlBase* MakePicture(const CtrlArgs& a) {
  return new Picture(a.owner, a.dataMgr, a.dialog, a.name);
}

// The name chain. Rows stay in the order of the groups, each group named
// by the displays whose controls it builds:
//   1 accounting and user details (D001, D030); 2 secure print, document
//   names and mailboxes (D002-D005, D092, D093); 3 paper summary edits
//   (D007, D009, T003); 4 separators and covers (D008); 5 mixed sizes
//   (D010); 6 booklet creation and finishing (D016, D025); 7 density
//   (D023); 8 print position (D024, C006, "BTN_T005_Defaults"); 9 e-mail
//   address (D027); 10 margin shift (D028); 11 About box (D029);
//   12 installable options (D032); 13 Paper/Output tab (T003); 14 graphics
//   tabs (T005, T020); 15 layout and watermark tab (T006); 16 save and load
//   setting dialogs (D018, D019: their rows decline without a creator
//   context); 17 "CMB_D022_RGBColorCorrection",
//   "CMB_D022_CMYKColorCorrection"; 18 watermark editor (D026);
//   19 bidirectional communication (D038); 20 special pages tab (T010);
//   21-23 add covers, inserts, exceptions (D035-D037); 24 colour tabs
//   (T009, T011); 25 paper size (D007); 26 custom page size (D034);
//   27 special-page paper (D039); 28 custom page size, two sizes (D040);
//   29 tab margin shift (D046); 30 font set-up (D054); 31-32 booklet
//   picture and centre margin (D016, D025); 33 special pages dialog (D045);
//   34 forms (D047, D053); 35 custom forms (D052); 36 header and footer
//   (D056); 37 colour profiles (C002); 38 image settings (D049, scale
//   pictures of T009, T017); 39 favorites edit (D048); 40 favorites save
//   (D058); 41 booklet trim (D059); 42 Basic tab (T013, zoom texts of D060,
//   D061); 43 watermark and form tab (T014); 44 tray and output tab (T016);
//   45 "CMB_D066_InputBin"; 46 folding (D014); 47 "BTN_T012_FaxExeTool";
//   48 image tab (T017); 49 poster and booklet (D061); 50 transparencies
//   and finishing (D060, D009); 51 print margins (D071); 52 information
//   texts (T001); 53 "SPN_D074_ScaleVertical", "SPN_D074_ScaleHorizontal";
//   54 URL (D075); 55 multifunction navigation (D091); 56 creep (D078,
//   D061); 57 General tab (T019, "BTN_GeneralDefaults").
// Each class adds its rows here, in its group's place.
constexpr CtrlChainRow kCatalogue[] = {
    {4, "CMB_D008_FrontCoverTray", &MakeTrayCombo<true>},
    {4, "CMB_D008_BackCoverTray", &MakeTrayCombo<true>},
    {4, "CMB_D008_SeparatorTray", &MakeTrayCombo<true>},
    {6, "BMP_D016_BookletFinishingBitmap", &MakePicture<CBitmapCtrl_NupBooklet>},
    {6, "BMP_D025_BookletFinishingBitmap", &MakePicture<CBitmapCtrl_NupBooklet>},
    {10, "TXT_D028_MarginShiftSide1_Units", &MakeText<CStaticText_Units, 0>},
    {10, "TXT_D028_MarginShiftSide2_Units", &MakeText<CStaticText_Units, 0>},
    {10, "RBN_D028_Units", &MakeRadio<CRadioButtons_Units, kTitleSuffixString>},
    {15, "CMB_T006_ImageOrder", &MakeCombo<CComboBox_ImageOrder>},
    {15, "BMP_T006_BookletFinishingBitmap", &MakePicture<CBitmapCtrl_NupBooklet>},
    {15, "RBN_T006_PageLayout", &MakeRadio<CRadioButtons_PageLayout, kTitleSuffixString>},
    {18, "RBN_D026_wmUnits", &MakeRadio<CRadioButtons_Units, kTitleSuffixString>},
    {26, "TXT_D034_UNITCUSTOMPAGEWIDTH", &MakeText<CStaticText_Units, 0>},
    {26, "TXT_D034_UNITCUSTOMPAGELENGTH", &MakeText<CStaticText_Units, 0>},
    {26, "RBN_D034_CustomPageUnits", &MakeRadio<CRadioButtons_Units, kTitleSuffixString>},
    {42, "CMB_T013_ImageOrder", &MakeCombo<CIconicComboBox_ImageOrder>},
    {44, "CMB_T016_InputBin", &MakeTrayCombo<true>},
    {45, "CMB_D066_InputBin", &MakeTrayCombo<true>},
    {46, "TXT_D014_UnitTrimWidth", &MakeText<CStaticText_Units, 0>},
    {46, "RBN_D014_Units", &MakeRadio<CRadioButtons_Units, kTitleSuffixString>},
    {50, "CMB_D060_OHPPaperTray", &MakeTrayCombo<false>},
    {50, "CMB_D009_OHPPaperTray", &MakeTrayCombo<false>},
    {52, "TXT_T001_BiDiSetupInfo", &MakeText<CStaticText_Info, 0>},
    {52, "TXT_T001_InstallableOptionsInfo", &MakeText<CStaticText_Info, 0>},
    {52, "TXT_T001_AccountingInfo", &MakeText<CStaticText_Info, 0>},
};

constexpr bool InGroupOrder(std::span<const CtrlChainRow> rows) {
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i].group < rows[i - 1].group) return false;
  return true;
}
static_assert(InGroupOrder(kCatalogue), "the chain's rows follow the group order");

// The generic class of a layout type (the kinds built so far).
struct GenericRow {
  int32_t typeId;
  CtrlFactory make;
};

CCtrlBase* MakeStaticControl(const CtrlArgs& a) {
  return new CStaticControl(a.owner, a.dataMgr, a.dialog, a.name, kTitleSuffixString);
}

const GenericRow kGeneric[] = {
    {kLayoutStaticText, &MakeText<CStaticText, 0>},
    {kLayoutStaticTextWithGroup, &MakeText<CStaticTextWithGroup, 0>},
    {kLayoutStaticTextTitle, &MakeText<CStaticTextTitle, kTitleSuffixString>},
    {kLayoutStaticTextDescription, &MakeText<CStaticTextDescription, 0>},
    {kLayoutComboBox, &MakeCombo<CComboBox>},
    {kLayoutIconicComboBox, &MakeCombo<CIconicComboBox>},
    {kLayoutRadioButtons, &MakeRadio<CRadioButtons, kTitleSuffixString>},
    {kLayoutRadioButtonsWithGroup, &MakeRadio<CRadioButtons_withGroupBox, 0>},
    {kLayoutStaticControl, &MakeStaticControl},
    {kLayoutBitmap, &MakePicture<CBitmapCtrl>},
};

// The classes of the edit-box and clickable-picture choices, filled as
// those controls are built; a kind without a class gives no control.
constexpr CtrlFactory kTextEditBox = nullptr;
constexpr CtrlFactory kValueEditBox = nullptr;
constexpr CtrlFactory kActionBitmap = &MakePicture<CActionBitmap>;
constexpr CtrlFactory kSelectOptionBitmap = &MakePicture<CSelectOptionBitmap>;
constexpr CtrlFactory kClickBitmap = &MakePicture<CClickBitmap>;

constexpr int32_t kConstraintHidden = 9;

}  // namespace

const CCtrlChain& CCtrCreator::Catalogue() {
  static const CCtrlChain chain{std::span<const CtrlChainRow>(kCatalogue)};
  return chain;
}

CCtrCreator::CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr)
    : m_owner(owner), m_dataMgr(dataMgr), m_chain(Catalogue()) {}

CCtrCreator::CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr, const CCtrlChain& chain)
    : m_owner(owner), m_dataMgr(dataMgr), m_chain(chain) {}

CCtrlBase* CCtrCreator::CreateControl(const std::string& name, HWND dialog, const std::string& displayName,
                                      void* context) {
  if (CCtrlBase* control = CreateControlSpecific(name, dialog, displayName, context)) return control;
  return CreateControlGeneric(name, dialog, displayName);
}

CCtrlBase* CCtrCreator::CreateControlSpecific(const std::string& name, HWND dialog, const std::string& displayName,
                                              void* context) {
  return m_chain.Create(CtrlArgs{m_owner, m_dataMgr, dialog, name, displayName, context});
}

CCtrlBase* CCtrCreator::CreateControlGeneric(const std::string& name, HWND dialog, const std::string& displayName) {
  const int32_t type = m_dataMgr->GetLayoutTypeID(name);
  const CtrlArgs args{m_owner, m_dataMgr, dialog, name, displayName, nullptr};
  if (type == kLayoutEditBox) return CreateEditBox(name, dialog);
  if (type == kLayoutClickBitmap) {
    CtrlFactory make = nullptr;
    switch (ChooseClickBitmap(name)) {
      case ClickBitmapKind::Action: make = kActionBitmap; break;
      case ClickBitmapKind::SelectOption: make = kSelectOptionBitmap; break;
      case ClickBitmapKind::Click: make = kClickBitmap; break;
    }
    return make != nullptr ? make(args) : nullptr;
  }
  for (const GenericRow& row : kGeneric)
    if (row.typeId == type) return row.make(args);
  return nullptr;
}

CCtrlBase* CCtrCreator::CreateEditBox(const std::string& name, HWND dialog) {
  CtrlFactory make = nullptr;
  switch (ChooseEditBox(name)) {
    case EditBoxKind::Text: make = kTextEditBox; break;
    case EditBoxKind::Integer: make = kValueEditBox; break;
    case EditBoxKind::None: break;
  }
  const std::string none;
  return make != nullptr ? make(CtrlArgs{m_owner, m_dataMgr, dialog, name, none, nullptr}) : nullptr;
}

EditBoxKind CCtrCreator::ChooseEditBox(const std::string& name) {
  std::string feature;
  std::vector<std::string> values;
  if (!m_dataMgr->GetFeature(name, feature) ||
      FAILED(m_dataMgr->GetFeatureAttributeList(feature, "*InputType:", values)) || values.empty())
    return EditBoxKind::None;
  if (values.front() == "Text") return EditBoxKind::Text;
  if (values.front() == "Integer") return EditBoxKind::Integer;
  return EditBoxKind::None;
}

ClickBitmapKind CCtrCreator::ChooseClickBitmap(const std::string& name) {
  std::string feature;
  if (!m_dataMgr->GetFeature(name, feature)) feature.clear();
  std::vector<std::string> values;
  if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "*Action:", values)) && values.size() == 2)
    return ClickBitmapKind::Action;
  std::vector<std::string> options;
  if (SUCCEEDED(m_dataMgr->GetOptionNames(feature, options, 0)) && !options.empty())
    return ClickBitmapKind::SelectOption;
  return ClickBitmapKind::Click;
}

CMenuEntry* CCtrCreator::CreateMenu(HWND dialog, int32_t typeId, const std::string& name, WORD firstCommandId) {
  // The entry comes with its items built (CMenuEntry::BuildItems) once the
  // menus exist; until then neither step knows an entry.
  CMenuEntry* entry = CreateMenuSpecific(dialog, typeId, name, firstCommandId);
  if (entry == nullptr) entry = CreateMenuGeneric(dialog, typeId, name, firstCommandId);
  return entry;
}

bool CCtrCreator::IsHiddenMenuItem(int32_t typeId, const std::string& name) {
  if (typeId != kLayoutMenuItem) return false;
  std::string feature;
  if (!m_dataMgr->GetFeature(name, feature)) feature.clear();
  return m_dataMgr->GetFeatureConstraintKind(feature) == kConstraintHidden;
}

CMenuEntry* CCtrCreator::CreateMenuSpecific(HWND, int32_t typeId, const std::string& name, WORD) {
  // A menu item whose feature is hidden has no entry, whatever its name.
  if (IsHiddenMenuItem(typeId, name)) return nullptr;
  return nullptr;
}

CMenuEntry* CCtrCreator::CreateMenuGeneric(HWND, int32_t typeId, const std::string& name, WORD) {
  if (IsHiddenMenuItem(typeId, name)) return nullptr;
  return nullptr;
}

}  // namespace Qvpf
