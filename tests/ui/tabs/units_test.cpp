// The units controls: the handlers that disable or hide a units group, a
// unit text or a value box by a neighbouring setting, the tab-margin-shift
// template rules, the creep sizes copied by paper type and the creep
// margin's range rounded for display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/dspmessages.h"
#include "ui/tabs/units/combobox_creeppapertype.h"
#include "ui/tabs/units/combobox_tabmarginshift.h"
#include "ui/tabs/units/radiobuttons_tabmarginshiftunits.h"
#include "ui/tabs/units/spineditbox_creepmarginsize.h"
#include "ui/tabs/units/unitsrules.h"

namespace {

const char kUnitsLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
*Feature: PrintPosition
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: NotAdjust
  *Option: NotAdjust
  *Option: Adjust
}
*Feature: TabMarginShift
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Custom
  *Option: Custom
  *Option: LetterTemplate
  *Option: A4Template
  *Option: NoShift
}
*Feature: TabMarginShiftValue
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 500
  *DefaultOption: 40
}
*Feature: Creep
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: CreepPaperType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Normal
  *Option: Normal
  *Option: Thick
}
*Feature: CreepSize
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 1000
  *DefaultOption: 0
}
*Feature: NormalPaperCreepSize
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 1000
  *DefaultOption: 12
}
*Feature: CreepMargin
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: -254
  *MaxValue: 254
  *DefaultOption: 0
}
*Dialog: DLG_D046_A
{
  *RadioButtons: RBN_D024_Units
  {
    *Feature: Units
    *RadioButton: RBN_D024_Millimeter
    {
      *Resource: RESDLL.Res.3301
    }
    *RadioButton: RBN_D024_Inches
    {
      *Resource: RESDLL.Res.3302
    }
  }
  *StaticText: TXT_D024_LeftRightShift
  {
    *Feature: Units
    *Resource: RESDLL.Res.3303
  }
  *RadioButtons: RBN_D046_Units
  {
    *Feature: Units
    *RadioButton: RBN_D046_Millimeter
    {
      *Resource: RESDLL.Res.3304
    }
    *RadioButton: RBN_D046_Inches
    {
      *Resource: RESDLL.Res.3305
    }
  }
  *ComboBox: CMB_D046_TabMarginShift
  {
    *Feature: TabMarginShift
    *Resource: RESDLL.Res.3306
  }
  *RadioButtons: RBN_D078_Units
  {
    *Feature: Units
    *RadioButton: RBN_D078_Millimeter
    {
      *Resource: RESDLL.Res.3307
    }
    *RadioButton: RBN_D078_Inches
    {
      *Resource: RESDLL.Res.3308
    }
  }
  *ComboBox: CMB_D078_CreepPaperType
  {
    *Feature: CreepPaperType
    *Resource: RESDLL.Res.3309
  }
  *SpinEditBox: SPN_D078_CreepMarginSize
  {
    *Feature: CreepMargin
    *Resource: RESDLL.Res.3310
  }
}
)";

class UnitsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kUnitsLayout);
    for (int id = 3301; id <= 3308; ++id) {
      if (id == 3303 || id == 3306) continue;
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 10, 50, 10, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    Item(3303);
    for (int id : {3306, 3309})
      CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 100, 100, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 12, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(3310)), nullptr, nullptr);
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  int32_t Kind(Qvpf::CCtrlBase& control) {
    Qvpf::ICstHandler* source = control.GetDspInfo()->GetConstraintSource();
    return source->GetFeatureConstraintKind(control.GetFeatureName());
  }
  // The combo box's choice of the visible option `index` as the user makes
  // it: the selection, then CBN_SELENDOK.
  void Choose(Qvpf::CComboBox& combo, int index) {
    SendMessageW(combo.GetControlWindow(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Qvpf::CMsgInfo message = Message(WM_COMMAND, MAKEWPARAM(combo.GetItemId(), CBN_SELENDOK));
    combo.OnCommand(message);
  }
  std::string Option(const char* feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }
  int32_t Number(const char* feature) {
    int32_t value = -1;
    facade_.GetOptionInt(feature, value);
    return value;
  }
};

TEST_F(UnitsTest, HandlersReplaceTheKindOfTheirFeatureByTheNeighbouringSetting) {
  auto units = Bound<Qvpf::CRadioButtons_PrintPositionUnits>("RBN_D024_Units", 3);
  auto text = Bound<Qvpf::CStaticText_PrintPositionUnits>("TXT_D024_LeftRightShift", std::string("DLG_D046_A"), 0);
  auto shift = Bound<Qvpf::CRadioButtons_TabMarginShiftUnits>("RBN_D046_Units", 3);
  auto creep = Bound<Qvpf::CRadioButtons_CreepSettingUnits>("RBN_D078_Units", 3);
  ASSERT_TRUE(units && text && shift && creep);
  for (Qvpf::CCtrlBase* control :
       std::initializer_list<Qvpf::CCtrlBase*>{units.get(), text.get(), shift.get(), creep.get()})
    Refresh(*control);
  // Each control has a handler of its own over the sheet's.
  EXPECT_NE(units->GetDspInfo()->GetConstraintSource(), &handler_);
  EXPECT_NE(units->GetUnitsHandler(), text->GetUnitsHandler());

  // "NotAdjust" hides the print-position units and their texts.
  EXPECT_EQ(Kind(*units), 9);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(host_, 3301)));
  EXPECT_FALSE(Visible(3303));
  ASSERT_EQ(manager_->SetOptionString("PrintPosition", "Adjust"), S_OK);
  EXPECT_EQ(Kind(*units), 0);
  Refresh(*units);
  Refresh(*text);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(host_, 3301)));
  EXPECT_TRUE(Visible(3303));
  // Otherwise the description's constraints stand.
  handler_.kinds["Units"] = 8;
  EXPECT_EQ(Kind(*units), 8);
  handler_.kinds.clear();

  // The tab margin shift: only "Custom" leaves the units enabled.
  EXPECT_EQ(Kind(*shift), 0);
  for (const char* option : {"LetterTemplate", "A4Template", "NoShift"}) {
    ASSERT_EQ(manager_->SetOptionString("TabMarginShift", option), S_OK);
    EXPECT_EQ(Kind(*shift), 8) << option;
  }
  // The creep units are disabled while creep is off.
  EXPECT_EQ(Kind(*creep), 8);
  ASSERT_EQ(manager_->SetOptionString("Creep", "On"), S_OK);
  EXPECT_EQ(Kind(*creep), 0);
}

TEST_F(UnitsTest, UnreadableSettingLeavesTheKindExceptForTheTabMarginShift) {
  Qvpf::CCstHandler_PrintPositionUnits position(&handler_, &facade_);
  Qvpf::CCstHandler_TabMarginShift shift(&handler_, &facade_);
  Qvpf::CCstHandler_CreepSettingUnits creep(&handler_, &facade_);
  Load(R"(*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
}
)");
  handler_.kinds["Units"] = 8;
  EXPECT_EQ(position.GetFeatureConstraintKind("Units"), 8);
  EXPECT_EQ(creep.GetFeatureConstraintKind("Units"), 8);
  handler_.kinds.clear();
  EXPECT_EQ(position.GetFeatureConstraintKind("Units"), 0);
  EXPECT_EQ(creep.GetFeatureConstraintKind("Units"), 0);
  EXPECT_EQ(shift.GetFeatureConstraintKind("Units"), 8);
}

TEST_F(UnitsTest, TemplateShiftsSetTheirUnitAndValueAlsoWhenChosenAgain) {
  auto units = Bound<Qvpf::CRadioButtons_TabMarginShiftUnits>("RBN_D046_Units", 3);
  auto combo = Bound<Qvpf::CComboBox_TabMarginShift>("CMB_D046_TabMarginShift");
  ASSERT_TRUE(units && combo);
  Refresh(*units);
  Refresh(*combo);
  // The group always reports a rebinding, so it is redrawn every time.
  EXPECT_NE(units->GetChangeFlags() & Qvpf::kChangeBinding, 0u);

  Choose(*combo, 1);  // LetterTemplate
  EXPECT_EQ(Option("TabMarginShift"), "LetterTemplate");
  EXPECT_EQ(Number("TabMarginShiftValue"), 127);
  Refresh(*units);
  EXPECT_EQ(Option("Units"), "Inches");
  Choose(*combo, 2);  // A4Template
  Refresh(*units);
  EXPECT_EQ(Option("Units"), "Millimeter");
  Choose(*combo, 3);  // NoShift
  EXPECT_EQ(Number("TabMarginShiftValue"), 0);
  Refresh(*combo);
  // The current option chosen again resets the value again.
  ASSERT_EQ(manager_->SetOptionInt("TabMarginShiftValue", 55), S_OK);
  Choose(*combo, 3);
  EXPECT_EQ(Number("TabMarginShiftValue"), 0);
  // "Custom" keeps the value and leaves the units alone.
  ASSERT_EQ(manager_->SetOptionInt("TabMarginShiftValue", 55), S_OK);
  ASSERT_EQ(manager_->SetOptionString("Units", "Inches"), S_OK);
  Choose(*combo, 0);
  Refresh(*units);
  EXPECT_EQ(Number("TabMarginShiftValue"), 55);
  EXPECT_EQ(Option("Units"), "Inches");
}

TEST_F(UnitsTest, CreepPaperTypeCopiesOnlyTheSizesReadAtBinding) {
  auto combo = Bound<Qvpf::CComboBox_CreepPaperType>("CMB_D078_CreepPaperType");
  ASSERT_NE(combo, nullptr);
  Refresh(*combo);
  EXPECT_EQ(Number("CreepSize"), 12);  // "Normal": the normal size
  Choose(*combo, 1);                   // "Thick": this description has no thick size
  EXPECT_EQ(Option("CreepPaperType"), "Thick");
  EXPECT_EQ(Number("CreepSize"), 12);
  // A normal size changed after binding is not the one copied.
  ASSERT_EQ(manager_->SetOptionInt("NormalPaperCreepSize", 30), S_OK);
  Choose(*combo, 0);
  EXPECT_EQ(Number("CreepSize"), 12);
}

TEST_F(UnitsTest, CreepMarginBoundsAreRoundedForTheShownDecimals) {
  // Tenths of a millimetre shown without decimals: 25.4 mm can be reached
  // as 25 only when the bound grows by half a shown unit.
  auto box = Bound<Qvpf::CSpinEditBox_CreepMarginSize>("SPN_D078_CreepMarginSize", uint16_t{0}, 10, true);
  ASSERT_NE(box, nullptr);
  Refresh(*box);
  int32_t maximum = 0, minimum = 0;
  box->GetRange(maximum, minimum);
  EXPECT_EQ(maximum, 259);
  EXPECT_EQ(minimum, -259);
}

}  // namespace
