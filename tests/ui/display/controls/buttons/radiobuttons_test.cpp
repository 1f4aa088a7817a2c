// The radio-button groups: one button per option with the option's state,
// a checked button choosing its own option (also behind a hidden one, and
// nothing without a checked button), tips without leading blanks, help
// per button, and the unit group's start in the default unit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "platform/htmlhelp.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/display/controls/buttons/radiobuttons_units.h"
#include "ui/display/controls/buttons/radiobuttons_withgroupbox.h"
#include "ui/display/ctrcreator.h"

namespace {

const char kRadioLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Orientation
{
  *Name: "Orientation"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Portrait
  *Option: Portrait
  {
    *Name: "  &Portrait"
  }
  *Option: Landscape
  {
    *Name: "Landscape"
  }
  *Option: Turned
  {
    *Name: "Turned"
  }
}
*Feature: Units
{
  *Name: "Units"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  {
    *Name: "mm"
  }
  *Option: Inches
  {
    *Name: "inch"
  }
}
*Feature: ContextHelp
{
  *Name: "What's This?"
  *OEMDataType: NODATA
}
*Menu: MN_ContextMenu
{
  *MenuItem: MI_C_Help
  {
    *Feature: ContextHelp
  }
}
*Tab: TAB_T001_A
{
  *RadioButtons: RBN_T001_Orientation
  {
    *Feature: Orientation
    *Title: RESDLL.Res.4000
    *HelpTopic: group.htm
    *RadioButton: RBN_T001_Portrait
    {
      *Resource: RESDLL.Res.4001
      *HelpTopic: portrait.htm
    }
    *RadioButton: RBN_T001_Landscape
    {
      *Resource: RESDLL.Res.4002
    }
    *RadioButton: RBN_T001_Turned
    {
      *Resource: RESDLL.Res.4003
    }
  }
  *RadioButtonsWithGroup: RBN_T001_Boxed
  {
    *Feature: Orientation
    *Resource: RESDLL.Res.4000
    *RadioButton: RBN_T001_BoxedPortrait
    {
      *Resource: RESDLL.Res.4001
    }
  }
  *RadioButtons: RBN_D034_CustomPageUnits
  {
    *Feature: Units
    *Title: RESDLL.Res.4010
    *RadioButton: RBN_D034_Millimeter
    {
      *Resource: RESDLL.Res.4011
    }
    *RadioButton: RBN_D034_Inches
    {
      *Resource: RESDLL.Res.4012
    }
  }
}
)";

class RadioButtonsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kRadioLayout);
    facade_.strings = {{3, u":"}};
    Item(4000, u"title");
    Item(4010, u"units");
    for (int id : {4001, 4002, 4003, 4011, 4012}) {
      HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 10, 80, 12,
                                    host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      ASSERT_NE(button, nullptr);
    }
  }
  std::unique_ptr<Qvpf::CRadioButtons> Group(const char* name = "RBN_T001_Orientation") {
    auto group = Bound<Qvpf::CRadioButtons>(name, 3);
    if (group != nullptr) Refresh(*group);
    return group;
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  bool Checked(int id) { return IsDlgButtonChecked(host_, id) == BST_CHECKED; }
  // The user clicks button `id`.
  LRESULT Click(Qvpf::CRadioButtons& group, int id) {
    if (id != 0) CheckRadioButton(host_, 4001, 4003, id);
    Qvpf::CMsgInfo message =
        Message(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)));
    return group.OnCommand(message);
  }
};

TEST_F(RadioButtonsTest, ButtonsCarryTheOptionTextsStatesAndCurrentOption) {
  handler_.optionKinds["Orientation"] = {{"Landscape", Qvpf::kCstDimout}};
  ASSERT_EQ(manager_->SetOptionString("Orientation", "Turned"), S_OK);
  auto group = Group();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetButtons().size(), 3u);
  EXPECT_EQ(TextOf(4000), u"Orientation:");
  EXPECT_EQ(TextOf(4001), u"  &Portrait");
  EXPECT_EQ(TextOf(4003), u"Turned");
  EXPECT_TRUE(Checked(4003));
  EXPECT_FALSE(Checked(4001));
  EXPECT_TRUE(Enabled(4001));
  EXPECT_FALSE(Enabled(4002));  // its option is disabled
  EXPECT_TRUE(Visible(4002));
  EXPECT_TRUE(group->IsMyId(4002));
  EXPECT_TRUE(group->IsMyWindow(GetDlgItem(host_, 4003)));
  EXPECT_FALSE(group->IsMyId(4011));
  EXPECT_FALSE(group->IsMyId(0));
  // A hidden option hides its button; a hidden feature hides them all.
  handler_.optionKinds["Orientation"] = {{"Portrait", Qvpf::kCstHide}};
  Refresh(*group);
  EXPECT_FALSE(Visible(4001));
  EXPECT_TRUE(Visible(4002) && Enabled(4002));
  handler_.kinds["Orientation"] = Qvpf::kCstHide;
  Refresh(*group);
  EXPECT_FALSE(Visible(4002));
  EXPECT_FALSE(Visible(4003));
  EXPECT_FALSE(Visible(4000));
}

TEST_F(RadioButtonsTest, CheckedButtonChoosesItsOwnOption) {
  auto group = Group();
  EXPECT_EQ(Click(*group, 4002), 1);
  EXPECT_EQ(Option(*manager_, "Orientation"), "Landscape");
  // With the first option hidden the adapter counts one visible option
  // less; the third button still chooses the third option.
  handler_.optionKinds["Orientation"] = {{"Portrait", Qvpf::kCstHide}};
  Refresh(*group);
  EXPECT_EQ(Click(*group, 4003), 1);
  EXPECT_EQ(Option(*manager_, "Orientation"), "Turned");
  EXPECT_EQ(handler_.actionLog.back().option, "Turned");
  // A command while no button is checked (from the group's frame, or a
  // focus notice) changes nothing.
  handler_.optionKinds.clear();
  Refresh(*group);
  for (int id : {4001, 4002, 4003}) CheckDlgButton(host_, id, BST_UNCHECKED);
  const size_t changes = handler_.actionLog.size();
  EXPECT_EQ(Click(*group, 0), 0);
  EXPECT_EQ(handler_.actionLog.size(), changes);
  EXPECT_EQ(Option(*manager_, "Orientation"), "Turned");
}

TEST_F(RadioButtonsTest, TipsLoseLeadingBlanksAndHelpIsPerButton) {
  auto group = Group();
  NMTTDISPINFOW record{};
  record.hdr.hwndFrom = nullptr;
  record.hdr.idFrom = reinterpret_cast<UINT_PTR>(GetDlgItem(host_, 4001));
  record.hdr.code = TTN_GETDISPINFOW;
  record.uFlags = TTF_IDISHWND;
  Qvpf::CMsgInfo message = Message(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(group->OnToolTipText(message), 0);
  EXPECT_EQ(std::u16string(record.szText), u"Portrait");
  // A window that is no button gets no text.
  NMTTDISPINFOW other{};
  other.hdr.idFrom = reinterpret_cast<UINT_PTR>(GetDlgItem(host_, 4011));
  other.hdr.code = TTN_GETDISPINFOW;
  other.uFlags = TTF_IDISHWND;
  Qvpf::CMsgInfo otherMessage = Message(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other));
  group->OnToolTipText(otherMessage);
  EXPECT_EQ(other.szText[0], 0);
  // Help topics: the button's own, else the group's.
  EXPECT_EQ(group->GetButtons()[0].helpTopic, "portrait.htm");
  EXPECT_EQ(group->GetButtons()[1].helpTopic, "group.htm");
}

// The button's own topic answers both ways of asking for help: F1 over the
// button and "What's This?" from its context menu.
TEST_F(RadioButtonsTest, HelpOverAButtonShowsThatButtonsTopicEitherWay) {
  auto group = Bound<Qvpf::CRadioButtons>("RBN_T001_Orientation", 3);
  ASSERT_NE(group, nullptr);
  Refresh(*group);
  owner_.helpFile = u"C:\\drv\\qv.chm";
  const struct {
    int item;
    const char16_t* topic;
  } cases[] = {{4001, u"C:\\drv\\qv.chm::portrait.htm"}, {4002, u"C:\\drv\\qv.chm::group.htm"}};
  for (const auto& c : cases) {
    HWND button = GetDlgItem(host_, c.item);
    HELPINFO help{};
    help.cbSize = sizeof(help);
    help.iContextType = HELPINFO_WINDOW;
    help.hItemHandle = button;
    qvplat::test::ClearHtmlHelpCalls();
    Qvpf::CMsgInfo f1 = Message(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(group->OnHelp(f1), 0);
    qvplat::test::ScriptInput({"menu:What's This?"});
    Qvpf::CMsgInfo menu = Message(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(button), MAKELPARAM(10, 10));
    EXPECT_EQ(group->OnContextMenu(menu), 1) << c.item;
    const auto calls = qvplat::test::HtmlHelpCalls();
    ASSERT_EQ(calls.size(), 2u) << c.item;
    EXPECT_EQ(calls[0].file, c.topic) << "F1 over " << c.item;
    EXPECT_EQ(calls[1].file, c.topic) << "What's This? over " << c.item;
  }
}

TEST_F(RadioButtonsTest, UnitGroupStartsEveryDisplayInTheDefaultUnit) {
  // The default as the device model gives it (by the locale).
  facade_.attributes[{"Units", "DefaultOption"}] = {"Millimeter"};
  ASSERT_EQ(manager_->SetOptionString("Units", "Inches"), S_OK);
  auto units = Bound<Qvpf::CRadioButtons_Units>("RBN_D034_CustomPageUnits", 3);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(Option(*manager_, "Units"), "Millimeter");
  Refresh(*units);
  EXPECT_TRUE(Checked(4011));
  EXPECT_EQ(TextOf(4012), u"inch");
  // Bound once: a second Initialize keeps the user's unit.
  ASSERT_EQ(manager_->SetOptionString("Units", "Inches"), S_OK);
  EXPECT_TRUE(units->Initialize(nullptr));
  EXPECT_EQ(Option(*manager_, "Units"), "Inches");
}

TEST_F(RadioButtonsTest, FactoryBuildsTheBoxedAndUnitGroups) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> boxed(creator.CreateControl("RBN_T001_Boxed", host_, "TAB_T001_A", nullptr));
  std::unique_ptr<Qvpf::CCtrlBase> units(
      creator.CreateControl("RBN_D034_CustomPageUnits", host_, "TAB_T001_A", nullptr));
  ASSERT_NE(dynamic_cast<Qvpf::CRadioButtons_withGroupBox*>(boxed.get()), nullptr);
  EXPECT_EQ(boxed->GetTitleStringId(), 0);
  EXPECT_NE(dynamic_cast<Qvpf::CRadioButtons_Units*>(units.get()), nullptr);
  // A single button of a group has no control of its own.
  EXPECT_EQ(creator.CreateControl("RBN_T001_Portrait", host_, "TAB_T001_A", nullptr), nullptr);
}

}  // namespace
