// The tab classes: the factory makes each by its layout name; tool tips on
// the Basic, General and Tray/Output tabs whatever the device switch says;
// the Fax tab's flag, kept while the page refuses to be left; the device
// settings tab resets the user-details entries only when an account switch
// changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/dspbasic.h"
#include "ui/display/dspcreator.h"
#include "ui/tabs/maintabs.h"
#include "ui/tabs/tabconfiguration.h"
#include "ui/tabs/tabfax.h"
#include "ui/tabs/tabwatermark.h"

namespace {

const char kTabsLayout[] = R"KWL(*Feature: pfsst_UseToolTip
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: On
  *Option: Off
}
*Feature: IsOpenFaxTab
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Feature: DisplayPreviousAccountSettings_Admin
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: DisplayPreviousAccountSettings_User
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: AccountID_Popup
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: Sales
}
*Tab: TAB_T013_Basic
{
  *Title: "TAB_T013_Basic"
}
*Tab: TAB_T019_General
{
  *Title: "TAB_T019_General"
}
*Tab: TAB_T003_PaperOutput
{
  *Title: "TAB_T003_PaperOutput"
}
*Tab: TAB_T016_TrayOutput
{
  *Title: "TAB_T016_TrayOutput"
}
*Tab: TAB_T001_Configuration
{
  *Title: "TAB_T001_Configuration"
}
*Tab: TAB_T012_Fax
{
  *Title: "TAB_T012_Fax"
}
*Tab: TAB_T006_LayoutWatermark
{
  *Title: "TAB_T006_LayoutWatermark"
}
*Tab: TAB_T014_WatermarkForm
{
  *Title: "TAB_T014_WatermarkForm"
}
*Dialog: DLG_D030_EnterUserDetails
{
  *ComboBox: CMB_D030_AccountID
  {
    *Feature: AccountID_Popup
  }
}
)KWL";

class TabsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kTabsLayout);
    owner_.SetKind(Qvpf::kUiKindDevice);
    prnui::RegisterDisplayClasses();
  }
  void TearDown() override {
    Qvpf::CDspCreator::ClearRegistrations();
    ControlsTest::TearDown();
  }
  std::unique_ptr<Qvpf::CDspBase> Tab(const std::string& name) {
    return std::unique_ptr<Qvpf::CDspBase>(Qvpf::CDspCreator::CreateTab(&owner_, &facade_, true, name));
  }
  std::string Option(const std::string& feature) {
    std::string option;
    EXPECT_EQ(facade_.GetOptionString(feature, option), S_OK);
    return option;
  }
};

// A Fax tab whose page refuses to be left.
class RefusingFaxTab : public Qvpf::CTabFax {
 public:
  using Qvpf::CTabFax::CTabFax;
  bool Validate() override { return valid; }
  bool valid = false;
};

TEST_F(TabsTest, TheFactoryMakesEachTabAndOnlySomeAlwaysShowTips) {
  struct Case {
    const char* name;
    bool tips;
  };
  const Case cases[] = {{"TAB_T013_Basic", true},           {"TAB_T019_General", true},
                        {"TAB_T016_TrayOutput", true},      {"TAB_T003_PaperOutput", false},
                        {"TAB_T001_Configuration", false},  {"TAB_T012_Fax", false},
                        {"TAB_T006_LayoutWatermark", false}, {"TAB_T014_WatermarkForm", false}};
  for (const Case& c : cases) {
    auto tab = Tab(c.name);
    ASSERT_NE(tab, nullptr) << c.name;
    // "pfsst_UseToolTip" reads "Off".
    EXPECT_EQ(tab->UseToolTips(), c.tips) << c.name;
  }
  EXPECT_NE(dynamic_cast<Qvpf::CTabBasic*>(Tab("TAB_T013_Basic").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTabPaperOutput*>(Tab("TAB_T003_PaperOutput").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CBidiADCInitializer*>(Tab("TAB_T019_General").get()), nullptr);
  EXPECT_EQ(dynamic_cast<Qvpf::CBidiADCInitializer*>(Tab("TAB_T016_TrayOutput").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTabConfiguration*>(Tab("TAB_T001_Configuration").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTabFax*>(Tab("TAB_T012_Fax").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTabLayoutWatermark*>(Tab("TAB_T014_WatermarkForm").get()), nullptr);
}

// A control that keeps whether its display gave it the tool tip.
class TipRecorder : public Qvpf::CCtrlBase {
 public:
  TipRecorder(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool& given)
      : Qvpf::CCtrlBase(owner, dataMgr, nullptr, "CMB_D030_AccountID", 0), given_(given) {}
  bool Initialize(Qvpf::CToolTip* toolTip) override {
    given_ = toolTip != nullptr;
    return true;
  }

 private:
  bool& given_;
};

// With the device switch off, the controls of the tabs that keep their tips
// are given the tab's tool tip all the same; the other tabs' are not.
TEST_F(TabsTest, ControlsOfTheTabsThatKeepTheirTipsGetTheToolTipWithTheSwitchOff) {
  const std::pair<const char*, bool> cases[] = {
      {"TAB_T013_Basic", true}, {"TAB_T016_TrayOutput", true}, {"TAB_T003_PaperOutput", false}};
  for (const auto& [name, tips] : cases) {
    auto tab = Tab(name);
    auto* display = dynamic_cast<Qvpf::CDspBasic*>(tab.get());
    ASSERT_NE(display, nullptr) << name;
    bool given = !tips;
    display->AddControl(new TipRecorder(&owner_, &facade_, given));
    EXPECT_EQ(given, tips) << name;
  }
  // Switched on, every tab gives it.
  ASSERT_EQ(facade_.SetOptionString("pfsst_UseToolTip", "On"), S_OK);
  auto paper = Tab("TAB_T003_PaperOutput");
  bool given = false;
  dynamic_cast<Qvpf::CDspBasic*>(paper.get())->AddControl(new TipRecorder(&owner_, &facade_, given));
  EXPECT_TRUE(given);
}

TEST_F(TabsTest, FaxFlagStaysOnWhileThePageMayNotBeLeft) {
  RefusingFaxTab fax(&owner_, &facade_, "TAB_T012_Fax", true);
  fax.OnSetActive();
  EXPECT_EQ(Option("IsOpenFaxTab"), "True");
  EXPECT_NE(fax.OnKillActive(), 0);
  EXPECT_EQ(Option("IsOpenFaxTab"), "True");
  fax.valid = true;
  EXPECT_EQ(fax.OnKillActive(), 0);
  EXPECT_EQ(Option("IsOpenFaxTab"), "False");
}

TEST_F(TabsTest, UserDetailsAreResetOnlyWhenAnAccountSwitchChanged) {
  Qvpf::CTabConfiguration tab(&owner_, &facade_, "TAB_T001_Configuration", true);
  auto message = Message(WM_INITDIALOG);
  tab.OnInitDialog(message);
  ASSERT_EQ(facade_.SetOptionString("AccountID_Popup", "Sales"), S_OK);
  tab.OnApply();
  EXPECT_EQ(Option("AccountID_Popup"), "Sales");
  ASSERT_EQ(facade_.SetOptionString("DisplayPreviousAccountSettings_User", "On"), S_OK);
  tab.OnApply();
  EXPECT_EQ(Option("AccountID_Popup"), "None");
  // The new switch is remembered: the next apply resets nothing.
  ASSERT_EQ(facade_.SetOptionString("AccountID_Popup", "Sales"), S_OK);
  tab.OnApply();
  EXPECT_EQ(Option("AccountID_Popup"), "Sales");
}

}  // namespace
