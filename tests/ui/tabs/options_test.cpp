// The installable options and the bidirectional setup: the double click
// that cycles an option and forgets the network address, the defaults that
// keep the creep sizes, the configuration run by the "On" button, the
// result box emptied at each visit, and the fax tool without its helper.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/tabs/options/button_defaultoptions.h"
#include "ui/tabs/options/button_faxexetool.h"
#include "ui/tabs/options/edit_adcresult.h"
#include "ui/tabs/options/listbox_optionlist.h"
#include "ui/tabs/options/radiobuttons_bidirectionalcommunication.h"
#include "ui/docevent/fax/faxhandlerproxy.h"

namespace {

// The options of InstallableOptionList, HardDisk and Finisher, are also the names of features of
// their own, and a row's double click changes that feature instead of the list's. The number
// ending a Resource, as in RESDLL.Res.3201, is the id of the child window SetUp makes for the
// control. Change one and the other must follow, or the control has no window to work on.
const char kOptionsLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: InstallableOptionList
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: HardDisk
  *Option: HardDisk
  {
    *Name: "&Hard Disk"
  }
  *Option: Finisher
  {
    *Name: "Finisher"
  }
}
*Feature: HardDisk
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Feature: Finisher
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: Saddle
}
*Feature: NetworkAddress
{
  *OEMDataType: TEMPORARY
  *DataType: STR(256)
  *InputType: Text
  *MaxLength: 255
  *DefaultOption: ""
}
*Feature: ADCResult
{
  *OEMDataType: TEMPORARY
  *DataType: STR(128)
  *InputType: Text
  *MaxLength: 127
  *DefaultOption: ""
}
*Feature: NormalPaperCreepSize
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 100
  *DefaultOption: 12
}
*Feature: pfsst_FeatureSet
{
  *OEMDataType: TEMPORARY
  *DefaultOption: QV
  *Option: QV
}
*Feature: GetTrayInfomation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: Defaults
{
  *Name: "Defaults"
  *OEMDataType: NODATA
  *Action: Default
}
*Feature: FaxTool
{
  *Name: "Phone Book"
  *OEMDataType: NODATA
}
*Dialog: DLG_D032_A
{
  *ListBox: LST_D032_InstallableOptionList
  {
    *Feature: InstallableOptionList
    *Resource: RESDLL.Res.3201
  }
  *PushButton: BTN_D032_OptionsDefault
  {
    *Feature: Defaults
    *Resource: RESDLL.Res.3203
  }
  *RadioButtons: RBN_D038_BiDirectionalCommunication
  {
    *Feature: GetTrayInfomation
    *RadioButton: RBN_D038_BiDirectionalCommunication_Off
    {
      *Resource: RESDLL.Res.3211
    }
    *RadioButton: RBN_D038_BiDirectionalCommunication_On
    {
      *Resource: RESDLL.Res.30096
    }
  }
  *EditBox: EDT_D038_ADCResult
  {
    *Feature: ADCResult
    *Resource: RESDLL.Res.3214
  }
  *PushButton: BTN_T012_FaxExeTool
  {
    *Feature: FaxTool
    *Resource: RESDLL.Res.3216
  }
}
)";

class OptionsTest : public ctrltest::ControlsTest {
 protected:
  // Makes the child windows by hand under the ids the layout names. For a child window the menu
  // argument of CreateWindowExW carries the id, hence the casts.
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kOptionsLayout);
    list_ = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                            10, 10, 200, 100, host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(3201)), nullptr,
                            nullptr);
    for (int id : {3211, 30096})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 120, 50, 10, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    for (int id : {3203, 3216})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 140, 50, 14, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 160, 100, 12, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(3214)), nullptr, nullptr);
    // The two messages of the configuration run. The test of the "On" button expects 30108, "not
    // read", in ADCResult after a failure.
    facade_.strings = {{30107, u"read"}, {30108, u"not read"}};
  }
  std::string Option(const char* feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }
  // The user double-clicks row `row`.
  void DoubleClick(Qvpf::CListBox_OptionList& list, int row) {
    // LB_SETCURSEL sends no notification, so the double click is built by hand: the id in the low
    // word, LBN_DBLCLK in the high word and the list's handle in lParam. The message carries no
    // row, so the selection has to be set before it.
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    auto message = Message(WM_COMMAND, MAKEWPARAM(3201, LBN_DBLCLK), reinterpret_cast<LPARAM>(list_));
    list.OnCommand(message);
  }
  // Hands the control its click and returns what the control answers. The window itself is not
  // pressed, so a radio button's check mark has to be set beforehand.
  LRESULT Click(Qvpf::CCtrlBase& control, int id) {
    auto message = Message(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)));
    return control.OnCommand(message);
  }

  // A child of host_, which Windows destroys together with its parent.
  HWND list_ = nullptr;
};

TEST_F(OptionsTest, DoubleClickCyclesTheRowsOptionAndForgetsTheAddress) {
  auto list = Bound<Qvpf::CListBox_OptionList>("LST_D032_InstallableOptionList");
  ASSERT_NE(list, nullptr);
  auto message = Message();
  list->OnRefresh(message);
  // Rows follow the order of the layout's options: row 0 is HardDisk and row 1 Finisher. The
  // clicks below count on this.
  EXPECT_EQ(list->RowFeature(1), "Finisher");
  // The address is empty by default, so it needs a value first; otherwise the check for "" would
  // pass with nothing cleared.
  ASSERT_EQ(manager_->SetOptionString("NetworkAddress", "10.0.0.7"), S_OK);

  // HardDisk starts at its default "False" and steps to the next option of the layout, "True".
  // That is the last one, so the second click returns to "False".
  DoubleClick(*list, 0);
  EXPECT_EQ(Option("HardDisk"), "True");
  EXPECT_EQ(Option("NetworkAddress"), "");
  DoubleClick(*list, 0);
  EXPECT_EQ(Option("HardDisk"), "False");  // wraps round

  struct Case {
    const char* why;
    bool mayChange;
    int32_t kind;
    bool applies;
  };
  // Without permission, with the equipment constrained, with the change
  // refused: nothing changes and the address stays.
  for (const Case& c : {Case{"no permission", false, 0, true}, Case{"constrained", true, 8, true},
                        Case{"refused", true, 0, false}}) {
    // Each case has a single obstacle, with the other two conditions left favourable. Finisher
    // still stands at its default "None", so a click that got through would show as "Saddle", and
    // the address is written again so that no case leans on the one before.
    ASSERT_EQ(manager_->SetOptionString("NetworkAddress", "10.0.0.7"), S_OK);
    owner_.SetMayChangeSettings(c.mayChange);
    // The constraint is put on the feature behind the row, not on InstallableOptionList.
    handler_.kinds["Finisher"] = c.kind;
    handler_.actionApplies = c.applies;
    DoubleClick(*list, 1);
    EXPECT_EQ(Option("Finisher"), "None") << c.why;
    EXPECT_EQ(Option("NetworkAddress"), "10.0.0.7") << c.why;
  }
}

TEST_F(OptionsTest, DefaultsForgetTheAddressAndKeepTheCreepSizesAtTheirDefaults) {
  auto button = Bound<Qvpf::CButton_DefaultOptions>("BTN_D032_OptionsDefault", std::string("DLG_D032_A"));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(manager_->SetOptionString("NetworkAddress", "10.0.0.7"), S_OK);
  // 40 differs from the layout's default of 12, so finding 12 afterwards proves that the value was
  // reset and not just left alone.
  ASSERT_EQ(manager_->SetOptionInt("NormalPaperCreepSize", 40), S_OK);
  // The layout rules of the opened sheet choose the finisher.
  handler_.finalSets[{"AllProp", "OPEN"}] = {{"Finisher", "Saddle"}};
  // Finisher's own default is "None". Finding "Saddle" afterwards shows that the AllProp/OPEN set
  // is applied as part of the defaults and wins over the plain default.
  button->RunDefaults();
  EXPECT_EQ(Option("NetworkAddress"), "");
  EXPECT_EQ(Option("NormalPaperCreepSize"), "12");
  EXPECT_EQ(Option("Finisher"), "Saddle");
}

TEST_F(OptionsTest, OnRunsTheConfigurationAtOnceAndOffOnlyChangesTheSetting) {
  auto group = Bound<Qvpf::CRadioButtons_BiDirectionalCommunication>("RBN_D038_BiDirectionalCommunication", 3);
  auto result = Bound<Qvpf::CEdit_ADCResult>("EDT_D038_ADCResult");
  ASSERT_TRUE(group && result);
  auto message = Message();
  group->OnRefresh(message);
  result->OnPageActivate(message);

  // Click leaves the windows as they are, so the mark is moved first, as a real click on an
  // automatic radio button would have done.
  CheckRadioButton(host_, 3211, 30096, 3211);
  // A configuration run leaves a message in ADCResult, as the "On" click below does. An empty
  // result here therefore shows that "Off" started none.
  Click(*group, 3211);
  EXPECT_EQ(Option("ADCResult"), "");
  // "On": the configuration runs; this sheet reaches no printer, so it
  // reports the failure and the setting goes back to "Off".
  CheckRadioButton(host_, 3211, 30096, 30096);
  Click(*group, 30096);
  // Read as wide text because the message comes from the wide string table set up in SetUp.
  std::u16string text;
  facade_.GetOptionWide("ADCResult", text);
  EXPECT_EQ(text, u"not read");
  EXPECT_EQ(Option("GetTrayInfomation"), "Off");
  // The next visit starts with an empty result.
  result->OnPageActivate(message);
  EXPECT_EQ(Option("ADCResult"), "");
}

TEST_F(OptionsTest, FaxToolWithoutItsHelperDoesNothingButItsButton) {
  auto button = Bound<Qvpf::CButton_FaxExeTool>("BTN_T012_FaxExeTool", std::string("TAB_T012_Fax"));
  ASSERT_NE(button, nullptr);
  // A missing proxy, a proxy without a binding and a binding with nothing bound all count as
  // having no helper. The null check keeps the first case from being dereferenced.
  const Qvpf::FaxHelperBinding* binding = button->GetProxy() != nullptr ? button->GetProxy()->Binding() : nullptr;
  EXPECT_TRUE(binding == nullptr || binding->bound == 0);
  // The button's own command: a feature without an action does nothing.
  EXPECT_EQ(Click(*button, 3216), 1);
}

}  // namespace
