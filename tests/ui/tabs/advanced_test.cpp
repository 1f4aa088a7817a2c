// The Advanced tab over a small description: its own constraint rules, the
// details it lists, the copies' unit, its three buttons (the Versions
// caption from the name list, Defaults without permission), and the
// offset-stacking dialog whose cancel puts the previous option back; the
// details leave out what the sheet's dialogs and menus show and give each
// core setting one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/description/devicedescription.h"
#include "framework/feature/optionmacro.h"
#include "tests/ui/display/display_fixture.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/tabs/advanced/advancedtabsubclass.h"
#include "ui/tabs/advanced/dspadvanced.h"

namespace {

const char kAdvancedLayout[] = R"(*Feature: RESDLL
{
  *Option: LayoutRes
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: Copies
{
  *Name: "Copies"
  *OEMDataType: DEVMODE
  *InputType: Integer
  *MinValue: 1
  *MaxValue: 999
  *DefaultOption: 1
}
*Feature: OffsetStacking
{
  *Name: "Offset Stacking"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  {
    *Name: "Off"
  }
  *Option: OffsetPerPage
  {
    *Name: "Every n Pages"
  }
}
*Feature: Staple
{
  *Name: "Staple"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  {
    *Name: "Off"
  }
}
*Feature: Resolution
{
  *Name: "Resolution"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: R600
  *Option: R600
  {
    *Name: "600 dpi"
  }
}
*Feature: UseDocumentMonitor
{
  *Name: "Document Monitor"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  {
    *Name: "Off"
  }
}
*Feature: Memory
{
  *Name: "Memory"
  *OEMDataType: PRINTERDATA
  *Featuretype: PRINTER_PROPERTY
  *InputType: PickOne
  *DefaultOption: M1
  *Option: M1
  {
    *Name: "1 GB"
  }
}
*Feature: UiKey
{
  *Name: "Key"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A
  *Option: A
  {
    *Name: "A"
  }
}
*Feature: OpenVersions
{
  *Name: "About\rBTN_T007_Versions\rShow Versions\r\rOther"
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_D029_About
  }
}
*Feature: Defaults
{
  *Name: "Defaults"
  *OEMDataType: NODATA
  *Action: Default
}
*Feature: Help
{
  *Name: "Help"
  *OEMDataType: NODATA
}
*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T015_Finishing
  *Tab: TAB_T007_Advanced
}
*Tab: TAB_T015_Finishing
{
  *ComboBox: CMB_T015_Staple
  {
    *Feature: Staple
  }
}
*Tab: TAB_T007_Advanced
{
  *Tree: TV_T007_Advanced
  {
    *Node: ND_T007_DocumentOption
    {
      *Node: ND_T007_Copies
      {
        *Feature: Copies
      }
      *Node: ND_T007_OffsetStacking
      {
        *Feature: OffsetStacking
      }
      *Node: ND_T007_Monitor
      {
        *Feature: UseDocumentMonitor
      }
    }
    *Node: ND_T007_Detail
  }
  *PushButton: BTN_T007_Versions
  {
    *Feature: OpenVersions
  }
  *PushButton: BTN_T007_Defaults
  {
    *Feature: Defaults
  }
  *PushButton: BTN_T007_Help
  {
    *Feature: Help
  }
}
*Dialog: DLG_D043_SpecifyPage
{
  *Title: "Every n Pages"
}
*Menu: MN_AdvancedContextMenu
{
}
)";

INT_PTR g_dialogResult = IDCANCEL;
std::vector<std::string> g_dialogs;

class ScriptedDialog : public Qvpf::CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  INT_PTR DoModal() override {
    g_dialogs.push_back(GetName());
    return g_dialogResult;
  }
};

Qvpf::CDspBase* MakeScripted(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission,
                             const std::string& name) {
  return new ScriptedDialog(owner, dataMgr, name, permission);
}

class AdvancedTabTest : public dsptest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The name list's separators are carriage returns.
    std::string text = Layout();
    for (size_t at = text.find("\\r"); at != std::string::npos; at = text.find("\\r", at)) text.replace(at, 2, "\r");
    Load(text);
    facade_.strings[Qvpf::CDspAdvanced::kCopiesUnitString] = u"copies";
    g_dialogs.clear();
    Qvpf::CDspCreator::Register(Qvpf::CDspCreator::Table::Dialog, "DLG_D043_SpecifyPage", &MakeScripted);
  }
  void TearDown() override {
    tab_.reset();
    Qvpf::CDspCreator::ClearRegistrations();
    DisplayTest::TearDown();
  }
  virtual const char* Layout() const { return kAdvancedLayout; }
  void Make(bool permission = true) {
    owner_.SetMayChangeSettings(permission);
    tab_ = std::make_unique<Qvpf::CDspAdvanced>(&owner_, &facade_, "TAB_T007_Advanced", permission);
  }
  OPTITEM* Item(const std::u16string& name) {
    for (OPTITEM& item : tab_->GetItems()) {
      if (item.pName != nullptr && name == item.pName) return &item;
    }
    return nullptr;
  }
  CPSUICBPARAM Param(WORD reason, OPTITEM* item, LONG oldSel = 0) {
    CPSUICBPARAM p{};
    p.cbSize = sizeof p;
    p.Reason = reason;
    p.hDlg = host_;
    p.pCurItem = item;
    p.OldSel = oldSel;
    p.UserData = reinterpret_cast<ULONG_PTR>(tab_.get());
    return p;
  }
  std::u16string Text(HWND window) {
    WCHAR buffer[64] = {};
    GetWindowTextW(window, buffer, 64);
    return buffer;
  }

  std::unique_ptr<Qvpf::CDspAdvanced> tab_;
};

TEST_F(AdvancedTabTest, ItsRulesHideWhatTheTabNeverShowsAndDetailsListOnlyWhatNoOtherDisplayShows) {
  Make();
  Qvpf::ICstHandler* rules = tab_->GetConstraintHandler();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->GetFeatureConstraintKind("RESDLL"), Qvpf::kCstHide);
  EXPECT_EQ(rules->GetFeatureConstraintKind("PageRegion"), Qvpf::kCstHide);
  // No document-monitor client here: its switch is hidden.
  EXPECT_EQ(rules->GetFeatureConstraintKind("UseDocumentMonitor"), Qvpf::kCstHide);
  EXPECT_TRUE(Item(u"Document Monitor")->Flags & OPTIF_HIDE);
  handler_.kinds["Copies"] = Qvpf::kCstDimout;
  EXPECT_EQ(rules->GetFeatureConstraintKind("Copies"), Qvpf::kCstDimout);

  // The document-options heading carries its icon; the copies their unit.
  EXPECT_EQ(tab_->GetItems()[0].Sel, 64066);
  OPTITEM* copies = Item(u"Copies");
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(std::u16string(copies->pOptType->pOptParam[0].pData), u"copies");

  // Details: Resolution (and the core's own settings); not Staple, which is
  // on the Finishing tab, nor Memory, a printer setting, nor the data key
  // or the buttons' features, which hold no setting.
  std::vector<std::u16string> details;
  bool under = false;
  const BYTE detailLevel = tab_->GetItems().back().Level;
  for (const OPTITEM& item : tab_->GetItems()) {
    if (under && item.Level == detailLevel) details.emplace_back(item.pName);
    if (item.Sel == Qvpf::CDspTreeTab::kHeadingIcon && item.pOptType == nullptr) under = true;
  }
  const auto listed = [&details](const std::u16string& name) {
    return std::find(details.begin(), details.end(), name) != details.end();
  };
  EXPECT_TRUE(listed(u"Resolution"));
  for (const char16_t* name : {u"Staple", u"Memory", u"Key", u"Copies", u"Defaults", u"Help"})
    EXPECT_FALSE(listed(name)) << prntest::Narrow(name);
}

TEST_F(AdvancedTabTest, TheButtonsBelowTheTreeTakeTheirCaptionsAndDefaultsNeedsPermission) {
  for (bool permission : {true, false}) {
    Make(permission);
    tab_->SubclassPage(host_);
    auto* page = dynamic_cast<Qvpf::CAdvancedTabSubClass*>(tab_->GetPageSubClass());
    ASSERT_NE(page, nullptr);
    HWND versions = page->ButtonOf("BTN_T007_Versions");
    HWND defaults = page->ButtonOf("BTN_T007_Defaults");
    HWND help = page->ButtonOf("BTN_T007_Help");
    ASSERT_TRUE(versions != nullptr && defaults != nullptr && help != nullptr);
    EXPECT_EQ(Text(versions), u"Show Versions");
    EXPECT_EQ(Text(defaults), u"Defaults");
    EXPECT_TRUE(page->IsOwnButton(help));
    EXPECT_EQ(IsWindowEnabled(defaults) != FALSE, permission);
    EXPECT_TRUE(IsWindowEnabled(versions));
    EXPECT_TRUE(IsWindowEnabled(help));
    // New ids after the largest of the page's children, in order.
    EXPECT_EQ(GetDlgCtrlID(defaults), GetDlgCtrlID(versions) + 1);
    EXPECT_EQ(GetDlgCtrlID(help), GetDlgCtrlID(versions) + 2);
    tab_.reset();
    EXPECT_FALSE(IsWindow(versions));
  }
}

TEST_F(AdvancedTabTest, CancellingTheOffsetDialogPutsThePreviousOptionBack) {
  Make();
  OPTITEM* offset = Item(u"Offset Stacking");
  ASSERT_NE(offset, nullptr);
  for (INT_PTR result : {static_cast<INT_PTR>(IDCANCEL), static_cast<INT_PTR>(IDOK)}) {
    g_dialogResult = result;
    facade_.SetOptionString("OffsetStacking", "None");
    tab_->RefreshItems();
    offset->Sel = 1;
    CPSUICBPARAM p = Param(CPSUICB_REASON_SEL_CHANGED, offset, 0);
    EXPECT_EQ(tab_->OnCallback(&p), CPSUICB_ACTION_REINIT_ITEMS);
    std::string option;
    facade_.GetOptionString("OffsetStacking", option);
    EXPECT_EQ(option, result == IDCANCEL ? "None" : "OffsetPerPage") << result;
  }
  EXPECT_EQ(g_dialogs, (std::vector<std::string>{"DLG_D043_SpecifyPage", "DLG_D043_SpecifyPage"}));
}


// What a dialog or menu opened from the sheet shows (by a feature's action,
// an option's action or a menu's item) is no detail; features mapped to one
// core setting are one line, and none when a tab shows that setting or it
// is the page region, which follows the page size.
const char kDetailsLayout[] = R"(*Feature: RESDLL
{
  *Option: LayoutRes
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: PaperSize
{
  *Name: "Paper Size"
  *OEMDataType: DEVMODE
  *PPDKeywordMap: PageSize
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  {
    *Name: "A4"
  }
}
*Feature: kwlPageSize
{
  *Name: "Page Size"
  *PPDKeywordMap: PageSize
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
}
*Feature: kwlPageRegion
{
  *Name: "Page Region"
  *PPDKeywordMap: PageRegion
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
}
*Feature: Duplex
{
  *Name: "2-Sided Printing"
  *OEMDataType: DEVMODE
  *PPDKeywordMap: Duplex
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  {
    *Name: "1-Sided"
  }
}
*Feature: kwlDuplex
{
  *Name: "Duplex"
  *PPDKeywordMap: Duplex
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
}
*Feature: JobType
{
  *Name: "Job Type"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: Normal
  *Option: Normal
  {
    *Name: "Normal"
  }
  *Option: Secure
  {
    *Name: "Secure"
    *Action: OpenDialog
    {
      *Target: DLG_D002_SecurePrint
    }
  }
}
*Feature: Passcode
{
  *Name: "Passcode"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: P0
  *Option: P0
  {
    *Name: "None"
  }
}
*Feature: OpenShift
{
  *Name: "Shift..."
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_D046_TabMarginShift
  }
}
*Feature: TabMarginShift
{
  *Name: "Tab Margin Shift"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: NoShift
  *Option: NoShift
  {
    *Name: "Off"
  }
}
*Feature: FinishingMenu
{
  *Name: "Finishing"
  *OEMDataType: NODATA
  *Action: OpenMenu
  {
    *Target: MN_SelectFinishing
  }
}
*Feature: OpenFolding
{
  *Name: "Folding..."
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_D014_Folding
  }
}
*Feature: Fold
{
  *Name: "Fold"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  {
    *Name: "Off"
  }
}
*Feature: Resolution
{
  *Name: "Resolution"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: R600
  *Option: R600
  {
    *Name: "600 dpi"
  }
}
*Feature: HeaderText
{
  *Name: "Header Text"
  *OEMDataType: OEMDM
  *DataType: STR(16)
  *InputType: Text
  *MaxLength: 5
  *DefaultOption: ""
}
*Feature: DelayedPrintTime
{
  *Name: "Print Time"
  *OEMDataType: OEMDM
  *DataType: LONG
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 5947
  *DefaultOption: 0
}
*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T013_Basic
  *Tab: TAB_T007_Advanced
}
*Tab: TAB_T013_Basic
{
  *ComboBox: CMB_T013_PaperSize
  {
    *Feature: PaperSize
  }
  *ComboBox: CMB_T013_JobType
  {
    *Feature: JobType
  }
  *PushButton: BTN_T013_Shift
  {
    *Feature: OpenShift
  }
  *PushButton: BTN_T013_Finishing
  {
    *Feature: FinishingMenu
  }
}
*Tab: TAB_T007_Advanced
{
  *Tree: TV_T007_Advanced
  {
    *Node: ND_T007_DocumentOption
    *Node: ND_T007_Detail
  }
}
*Dialog: DLG_D002_SecurePrint
{
  *ComboBox: CMB_D002_Passcode
  {
    *Feature: Passcode
  }
}
*Dialog: DLG_D046_TabMarginShift
{
  *ComboBox: CMB_D046_TabMarginShift
  {
    *Feature: TabMarginShift
  }
  *PushButton: BTN_D046_Again
  {
    *Feature: OpenShift
  }
}
*Menu: MN_SelectFinishing
{
  *MenuItem: MI_T003_Folding
  {
    *Feature: OpenFolding
  }
}
*Dialog: DLG_D014_Folding
{
  *ComboBox: CMB_D014_Fold
  {
    *Feature: Fold
  }
}
)";

class AdvancedDetailsTest : public AdvancedTabTest {
 protected:
  const char* Layout() const override { return kDetailsLayout; }
};

TEST_F(AdvancedDetailsTest, TheyLeaveOutWhatTheSheetsDialogsShowAndListEachCoreSettingOnce) {
  Make();
  std::vector<std::u16string> details;
  bool under = false;
  for (const OPTITEM& item : tab_->GetItems()) {
    if (under) details.emplace_back(item.pName);
    if (item.Sel == Qvpf::CDspTreeTab::kHeadingIcon && item.pOptType == nullptr) under = true;
  }
  const auto count = [&details](const std::u16string& name) {
    return std::count(details.begin(), details.end(), name);
  };
  // The description's Resolution; the fixture's core adds its own.
  EXPECT_GE(count(u"Resolution"), 1);
  // The one 2-sided setting no tab shows: one line, of either feature.
  EXPECT_EQ(count(u"2-Sided Printing") + count(u"Duplex"), 1);
  for (const char16_t* name : {u"Page Size", u"Page Region", u"Passcode", u"Tab Margin Shift", u"Fold"})
    EXPECT_EQ(count(name), 0) << prntest::Narrow(name);
}

// A text setting's line shows its text in an edit box that holds what the
// feature may hold, and what is typed there becomes the setting.
TEST_F(AdvancedDetailsTest, ATextShowsInItsEditBoxWithinItsLengthAndTypingSetsIt) {
  Make();
  OPTITEM* text = Item(u"Header Text");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->pOptType, nullptr);
  ASSERT_EQ(text->pOptType->Type, TVOT_EDITBOX);
  ASSERT_NE(text->pSel, nullptr);
  EXPECT_EQ(text->pOptType->pOptParam[1].IconID, 6 * sizeof(char16_t));
  for (const auto& [stored, shown] : {std::pair<const char*, std::u16string>{"Draft", u"Draft"},
                                      {"Confidential", u"Confi"}, {"", u""}}) {
    ASSERT_GE(facade_.SetOptionString("HeaderText", stored), 0) << stored;
    tab_->RefreshItems();
    EXPECT_EQ(std::u16string(text->pSel), shown) << stored;
  }
  const std::u16string typed = u"Final";
  std::copy(typed.begin(), typed.end() + 1, text->pSel);
  CPSUICBPARAM p = Param(CPSUICB_REASON_SEL_CHANGED, text);
  tab_->OnCallback(&p);
  std::string option;
  facade_.GetOptionString("HeaderText", option);
  EXPECT_EQ(option, "Final");
}


// The delayed print time (hour in the high byte, minute in the low one)
// reads and is typed as a time of day; only a whole time is written.
TEST_F(AdvancedDetailsTest, ThePrintTimeIsATimeOfDay) {
  Make();
  OPTITEM* time = Item(u"Print Time");
  ASSERT_NE(time, nullptr);
  ASSERT_NE(time->pOptType, nullptr);
  ASSERT_EQ(time->pOptType->Type, TVOT_EDITBOX);
  for (const auto& [value, shown] : {std::pair<int32_t, std::u16string>{0, u"0:00"}, {13 * 256 + 30, u"13:30"},
                                     {9 * 256 + 5, u"9:05"}}) {
    ASSERT_GE(facade_.SetOptionInt("DelayedPrintTime", value), 0) << value;
    tab_->RefreshItems();
    EXPECT_EQ(std::u16string(time->pSel), shown) << value;
  }
  for (const auto& [typed, kept] : {std::pair<std::u16string, int32_t>{u"7:45", 7 * 256 + 45}, {u"7:4", 7 * 256 + 45},
                                    {u"24:00", 7 * 256 + 45}, {u"1:60", 7 * 256 + 45}, {u"x:10", 7 * 256 + 45},
                                    {u"0:00", 0}}) {
    std::copy(typed.begin(), typed.end() + 1, time->pSel);
    CPSUICBPARAM p = Param(CPSUICB_REASON_SEL_CHANGED, time);
    tab_->OnCallback(&p);
    int32_t value = -1;
    facade_.GetOptionInt("DelayedPrintTime", value);
    EXPECT_EQ(value, kept) << prntest::Narrow(typed);
  }
}

// The details are remembered per description and sheet kind; what the
// settings may change between two sheets is read again: an option list a
// macro filters by a setting (here the job types, whose secure option opens
// the passcode's dialog) and an action's target that is a macro over a
// setting (the shift button's dialog). A description read again with other
// files walks afresh.
const char kRememberedLayout[] = R"(*Feature: RESDLL
{
  *Option: LayoutRes
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: Mode
{
  *Name: "Mode"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Few
  *Option: Few
  *Option: Full
}
*Feature: Shift
{
  *Name: "Shift"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: JobType
{
  *Name: "Job Type"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: Normal
  *Option: Normal
  {
    *Name: "Normal"
  }
  *Option: Secure
  {
    *Name: "Secure"
    *Action: OpenDialog
    {
      *Target: DLG_D002_SecurePrint
    }
  }
}
*Feature: Passcode
{
  *Name: "Passcode"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: P0
  *Option: P0
}
*Feature: OpenShift
{
  *Name: "Shift..."
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: @ShiftTarget
  }
}
*Feature: TabMarginShift
{
  *Name: "Tab Margin Shift"
  *OEMDataType: DEVMODE
  *InputType: PickOne
  *DefaultOption: NoShift
  *Option: NoShift
}
*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T013_Basic
  *Tab: TAB_T007_Advanced
}
*Tab: TAB_T013_Basic
{
  *ComboBox: CMB_T013_JobType
  {
    *Feature: JobType
  }
  *PushButton: BTN_T013_Shift
  {
    *Feature: OpenShift
  }
}
*Tab: TAB_T007_Advanced
{
  *Tree: TV_T007_Advanced
  {
    *Node: ND_T007_DocumentOption
    *Node: ND_T007_Detail
  }
}
*Dialog: DLG_D002_SecurePrint
{
  *ComboBox: CMB_D002_Passcode
  {
    *Feature: Passcode
  }
}
*Dialog: DLG_D046_TabMarginShift
{
  *ComboBox: CMB_D046_TabMarginShift
  {
    *Feature: TabMarginShift
  }
}
)";

// The job types offer their secure option only in the full mode; the shift
// button opens the shift dialog only when "Shift" is on (else a display
// the layout lacks, which shows nothing).
bool SettingMacros(Qvpf::CDeviceDescription_PlugIn*, Qvpf::IDeviceModelMgr* manager, const std::string& macro,
                   std::vector<std::string>& values) {
  std::string option;
  if (macro == "@CM_JobType") {
    if (manager->GetOptionString("Mode", option) == S_OK && option == "Full") values = {"Normal", "Secure"};
    return true;
  }
  if (macro == "@ShiftTarget") {
    const bool on = manager->GetOptionString("Shift", option) == S_OK && option == "On";
    values = {on ? "DLG_D046_TabMarginShift" : "DLG_D099_Elsewhere"};
    return true;
  }
  return false;
}

class RememberedDetailsTest : public AdvancedTabTest {
 protected:
  void SetUp() override {
    AdvancedTabTest::SetUp();
    Identify(1);
    before_ = Qvpf::GetOptionMacroEvaluator();
    Qvpf::SetOptionMacroEvaluator(&SettingMacros);
  }
  void TearDown() override {
    Qvpf::SetOptionMacroEvaluator(before_);
    AdvancedTabTest::TearDown();
  }
  const char* Layout() const override { return kRememberedLayout; }
  // The description as its loader identifies it: its folder and files.
  void Identify(DWORD hash) {
    description_->SetBaseDirectory(u"C:\\tests\\remembered-details\\model.kwl");
    description_->SetIdentityHash(hash);
  }
  // The details of a new tab, without the fixture core's own settings.
  std::vector<std::u16string> Details() {
    Make();
    std::vector<std::u16string> details;
    bool under = false;
    for (const OPTITEM& item : tab_->GetItems()) {
      const std::u16string name = item.pName;
      if (under && (name == u"Job Type" || name == u"Passcode" || name == u"Tab Margin Shift"))
        details.push_back(name);
      if (item.Sel == Qvpf::CDspTreeTab::kHeadingIcon && item.pOptType == nullptr) under = true;
    }
    return details;
  }

  Qvpf::OptionMacroEvaluator before_ = nullptr;
};

TEST_F(RememberedDetailsTest, ASettingOrADescriptionChangedBetweenTwoSheetsGivesTheNewDetails) {
  using Names = std::vector<std::u16string>;
  const struct {
    const char* feature;
    const char* option;
    Names details;
  } steps[] = {
      {"Mode", "Few", {u"Passcode", u"Tab Margin Shift"}},
      {"Mode", "Few", {u"Passcode", u"Tab Margin Shift"}},
      // The secure option, and with it the passcode's dialog, appears.
      {"Mode", "Full", {u"Tab Margin Shift"}},
      // The shift button's target becomes the shift dialog, and goes again.
      {"Shift", "On", {}},
      {"Shift", "Off", {u"Tab Margin Shift"}},
  };
  for (const auto& step : steps) {
    ASSERT_GE(facade_.SetOptionString(step.feature, step.option), 0) << step.feature;
    EXPECT_EQ(Details(), step.details) << step.feature << " " << step.option;
  }
  // The same folder with other files: a Basic tab without the job types.
  tab_.reset();
  std::string text = kRememberedLayout;
  const std::string combo = "  *ComboBox: CMB_T013_JobType\n  {\n    *Feature: JobType\n  }\n";
  ASSERT_NE(text.find(combo), std::string::npos);
  text.erase(text.find(combo), combo.size());
  Load(text);
  Identify(2);
  EXPECT_EQ(Details(), (Names{u"Job Type", u"Passcode", u"Tab Margin Shift"}));
}

}  // namespace
