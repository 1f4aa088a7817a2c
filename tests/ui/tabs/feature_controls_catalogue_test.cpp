// The feature controls of the units, installable options, bidirectional
// setup, About box, header and footer, fax and creep dialogs in the
// control factory's catalogue: each name gets its class, whatever its
// layout type, with its title string.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "tests/support/platform_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/tabs/about/bitmapctrl_corporationlogo.h"
#include "ui/tabs/about/statictext_versioninfo.h"
#include "ui/tabs/headerfooter/checkbox_hffontbolditalic.h"
#include "ui/tabs/headerfooter/combobox_hffont.h"
#include "ui/tabs/headerfooter/combobox_hffontcolor.h"
#include "ui/tabs/headerfooter/editcombobox_fontsize.h"
#include "ui/tabs/headerfooter/editcombobox_hffontsize.h"
#include "ui/tabs/headerfooter/listbox_hfprinteditems.h"
#include "ui/tabs/options/button_defaultoptions.h"
#include "ui/tabs/options/button_faxexetool.h"
#include "ui/tabs/options/button_getprinterinfomation.h"
#include "ui/tabs/options/combobox_settingstochange.h"
#include "ui/tabs/options/edit_adcresult.h"
#include "ui/tabs/options/listbox_optionlist.h"
#include "ui/tabs/options/radiobuttons_bidirectionalcommunication.h"
#include "ui/tabs/options/statictext_productname.h"
#include "ui/tabs/units/button_printposition_default.h"
#include "ui/tabs/units/combobox_creeppapertype.h"
#include "ui/tabs/units/combobox_tabmarginshift.h"
#include "ui/tabs/units/radiobuttons_tabmarginshiftunits.h"
#include "ui/tabs/units/spineditbox_creepmarginsize.h"
#include "ui/tabs/units/unitsrules.h"

namespace {

// Builds each named control through the control factory from one synthetic dialog and checks the
// exact class and title string ID that come back. The fixture loads this layout before the test
// body runs, and the test then walks a table whose names all have an entry here. Every entry is
// deliberately the same, a StaticText on the feature Tone, so neither the layout type nor the
// feature can account for the different classes expected; only the name differs. The text is a raw
// string literal, so a note written between its delimiters would become part of the layout.
const char kCatalogueLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Tone
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Soft
  *Option: Soft
}
*Dialog: DLG_D099_Catalogue
{
  *StaticText: TXT_D024_LeftRightShift
  {
    *Feature: Tone
  }
  *StaticText: TXT_D024_UpDownShift
  {
    *Feature: Tone
  }
  *StaticText: RBN_D024_Units
  {
    *Feature: Tone
  }
  *StaticText: BTN_D024_Defaults
  {
    *Feature: Tone
  }
  *StaticText: BTN_C006_Defaults
  {
    *Feature: Tone
  }
  *StaticText: BTN_T005_Defaults
  {
    *Feature: Tone
  }
  *StaticText: TXT_D029_AboutModelName
  {
    *Feature: Tone
  }
  *StaticText: TXT_D029_VersionInfo
  {
    *Feature: Tone
  }
  *StaticText: TXT_D029_CommentInfo
  {
    *Feature: Tone
  }
  *StaticText: TXT_D029_CopyRightInfo
  {
    *Feature: Tone
  }
  *StaticText: BMP_D029_CORPORATELOGO
  {
    *Feature: Tone
  }
  *StaticText: LST_D032_InstallableOptionList
  {
    *Feature: Tone
  }
  *StaticText: ST_D032_ProductName
  {
    *Feature: Tone
  }
  *StaticText: CMB_D032_SettingsToChange
  {
    *Feature: Tone
  }
  *StaticText: BTN_D032_OptionsDefault
  {
    *Feature: Tone
  }
  *StaticText: BTN_D038_GetPrinterInfomation
  {
    *Feature: Tone
  }
  *StaticText: RBN_D038_BiDirectionalCommunication
  {
    *Feature: Tone
  }
  *StaticText: EDT_D038_ADCResult
  {
    *Feature: Tone
  }
  *StaticText: SPN_D046_TabMarginShiftValue
  {
    *Feature: Tone
  }
  *StaticText: RBN_D046_Units
  {
    *Feature: Tone
  }
  *StaticText: CMB_D046_TabMarginShift
  {
    *Feature: Tone
  }
  *StaticText: TXT_D046_TabMarginShiftUnit
  {
    *Feature: Tone
  }
  *StaticText: CMB_D054_FontSetupNotAppFontSize
  {
    *Feature: Tone
  }
  *StaticText: LST_D056_HFPrintedItems
  {
    *Feature: Tone
  }
  *StaticText: CMB_D056_HFFont
  {
    *Feature: Tone
  }
  *StaticText: CMB_D056_HFFontSize
  {
    *Feature: Tone
  }
  *StaticText: CHK_D056_HFFontBold
  {
    *Feature: Tone
  }
  *StaticText: CHK_D056_HFFontItalic
  {
    *Feature: Tone
  }
  *StaticText: CMB_D056_HFFontColor
  {
    *Feature: Tone
  }
  *StaticText: BTN_T012_FaxExeTool
  {
    *Feature: Tone
  }
  *StaticText: RBN_D078_Units
  {
    *Feature: Tone
  }
  *StaticText: CMB_D078_CreepPaperType
  {
    *Feature: Tone
  }
  *StaticText: SPN_D078_CreepSize
  {
    *Feature: Tone
  }
  *StaticText: SPN_D078_CreepMarginSize
  {
    *Feature: Tone
  }
  *StaticText: CMB_D061_CreepPaperType
  {
    *Feature: Tone
  }
  *StaticText: SPN_D061_CreepSize
  {
    *Feature: Tone
  }
  *StaticText: SPN_D061_CreepMarginSize
  {
    *Feature: Tone
  }
}
)";

// Adds only the layout to the shared controls fixture, which supplies the owner_, facade_ and
// host_ that the test hands to the factory. GoogleTest constructs a new fixture object for each
// test, so a test added here starts from its own SetUp.
class FeatureControlsCatalogueTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because this override replaces it, and Load is called on the
    // fixture it prepares.
    ControlsTest::SetUp();
    Load(kCatalogueLayout);
  }
};

// Runs one table of expectations through the factory. For example, RBN_D024_Units is declared as a
// StaticText in the layout, yet its row expects CRadioButtons_PrintPositionUnits with title string
// 3. Several names may share a class, as the three Defaults buttons do, so the rows pin a
// many-to-one mapping.
TEST_F(FeatureControlsCatalogueTest, EachNameGetsItsClassAndTitleString) {
  struct Case {
    const char* name;
    // A reference, because std::type_info cannot be copied. The objects that typeid refers to last
    // until the program ends, so the rows cannot dangle.
    const std::type_info& type;
    // In this table the static texts, push buttons and check boxes expect 0, while the radio
    // buttons, combo boxes, list boxes, edits, spin boxes and the bitmap expect 3.
    int32_t titleString;
  };
  // The array takes its size from its rows and the loop covers them all, so a new control needs a
  // row here and an entry of the same name in the layout, with no count to update.
  const Case cases[] = {
      {"TXT_D024_LeftRightShift", typeid(Qvpf::CStaticText_PrintPositionUnits), 0},
      {"TXT_D024_UpDownShift", typeid(Qvpf::CStaticText_PrintPositionUnits), 0},
      {"RBN_D024_Units", typeid(Qvpf::CRadioButtons_PrintPositionUnits), 3},
      {"BTN_D024_Defaults", typeid(Qvpf::CButton_PrintPosition_Default), 0},
      {"BTN_C006_Defaults", typeid(Qvpf::CButton_PrintPosition_Default), 0},
      {"BTN_T005_Defaults", typeid(Qvpf::CButton_PrintPosition_Default), 0},
      {"TXT_D029_AboutModelName", typeid(Qvpf::CStaticText_VersionInfo), 0},
      {"TXT_D029_VersionInfo", typeid(Qvpf::CStaticText_VersionInfo), 0},
      {"TXT_D029_CommentInfo", typeid(Qvpf::CStaticText_VersionInfo), 0},
      {"TXT_D029_CopyRightInfo", typeid(Qvpf::CStaticText_VersionInfo), 0},
      {"BMP_D029_CORPORATELOGO", typeid(Qvpf::CBitmapCtrl_CorporationLogo), 3},
      {"LST_D032_InstallableOptionList", typeid(Qvpf::CListBox_OptionList), 3},
      {"ST_D032_ProductName", typeid(Qvpf::CStaticText_ProductName), 0},
      {"CMB_D032_SettingsToChange", typeid(Qvpf::CComboBox_SettingsToChange), 3},
      {"BTN_D032_OptionsDefault", typeid(Qvpf::CButton_DefaultOptions), 0},
      {"BTN_D038_GetPrinterInfomation", typeid(Qvpf::CButton_GetprinterInfomation), 0},
      {"RBN_D038_BiDirectionalCommunication", typeid(Qvpf::CRadioButtons_BiDirectionalCommunication), 3},
      {"EDT_D038_ADCResult", typeid(Qvpf::CEdit_ADCResult), 3},
      {"SPN_D046_TabMarginShiftValue", typeid(Qvpf::CSpinEditBox_TabMarginShiftValue), 3},
      {"RBN_D046_Units", typeid(Qvpf::CRadioButtons_TabMarginShiftUnits), 3},
      {"CMB_D046_TabMarginShift", typeid(Qvpf::CComboBox_TabMarginShift), 3},
      {"TXT_D046_TabMarginShiftUnit", typeid(Qvpf::CStaticText_TabMarginShiftUnitsText), 0},
      {"CMB_D054_FontSetupNotAppFontSize", typeid(Qvpf::CEditComboBox_FontSize), 3},
      {"LST_D056_HFPrintedItems", typeid(Qvpf::CListBox_HFPrintedItems), 3},
      {"CMB_D056_HFFont", typeid(Qvpf::CComboBox_HFFont), 3},
      {"CMB_D056_HFFontSize", typeid(Qvpf::CEditComboBox_HFFontSize), 3},
      {"CHK_D056_HFFontBold", typeid(Qvpf::CCheckBox_HFFontBoldItalic), 0},
      {"CHK_D056_HFFontItalic", typeid(Qvpf::CCheckBox_HFFontBoldItalic), 0},
      {"CMB_D056_HFFontColor", typeid(Qvpf::CComboBox_HFFontColor), 3},
      {"BTN_T012_FaxExeTool", typeid(Qvpf::CButton_FaxExeTool), 0},
      {"RBN_D078_Units", typeid(Qvpf::CRadioButtons_CreepSettingUnits), 3},
      {"CMB_D078_CreepPaperType", typeid(Qvpf::CComboBox_CreepPaperType), 3},
      {"SPN_D078_CreepSize", typeid(Qvpf::CSpinEditBox_Decimal), 3},
      {"SPN_D078_CreepMarginSize", typeid(Qvpf::CSpinEditBox_CreepMarginSize), 3},
      {"CMB_D061_CreepPaperType", typeid(Qvpf::CComboBox_CreepPaperType), 3},
      {"SPN_D061_CreepSize", typeid(Qvpf::CSpinEditBox_Decimal), 3},
      {"SPN_D061_CreepMarginSize", typeid(Qvpf::CSpinEditBox_CreepMarginSize), 3},
  };
  for (const Case& c : cases) {
    // Each row gets its own creator, though all of them work on the same owner_ and facade_.
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    // The dialog name has to match the one declared in the layout. The control is declared after
    // the creator, so it is destroyed first at the end of each pass. Initialize is not called, so
    // the checks below see the control just as the factory returns it.
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(c.name, host_, "DLG_D099_Catalogue", nullptr));
    // An assertion rather than an expectation, since the lines below use the control: a null
    // result ends the test here and leaves the remaining rows unchecked. The streamed name tells
    // which row failed.
    ASSERT_NE(control, nullptr) << c.name;
    // Equality of type_info is exact, so a class derived from the expected one would not pass. A
    // mismatch is reported and the loop goes on, so one run can show several wrong rows.
    EXPECT_EQ(prntest::DynamicType(control), c.type) << c.name;
    EXPECT_EQ(control->GetTitleStringId(), c.titleString) << c.name;
  }
  // Looks at the catalogue itself through a static call, not at any control built above, so once
  // after the loop is enough.
  EXPECT_TRUE(Qvpf::CCtrCreator::Catalogue().IsInGroupOrder());
}

}  // namespace
