// Permission by class for the catalogue controls whose rule differs from
// their base kind's: the information texts, the web-site, read-printer and
// configuration-result controls keep their state on a sheet without
// permission, while the new-watermark button, although it opens a dialog,
// is disabled like any setting (and kept only where the general rule keeps
// a control: a device sheet's external setting).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"

namespace {

const char kPermissionLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Info
{
  *Name: "What the printer has"
  *OEMDataType: NODATA
}
*Feature: Opener
{
  *Name: "Open"
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_D099_None
  }
}
*Feature: Result
{
  *Name: "Result"
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: Text
  *DefaultOption: ""
}
*Tab: TAB_T001_Configuration
{
  *StaticText: TXT_T001_BiDiSetupInfo
  {
    *Feature: Info
  }
  *StaticText: TXT_T001_InstallableOptionsInfo
  {
    *Feature: Info
  }
  *StaticText: TXT_T001_AccountingInfo
  {
    *Feature: Info
  }
  *StaticText: TXT_T001_Plain
  {
    *Feature: Info
  }
  *PushButton: BTN_D029_ExecuteWebSite
  {
    *Feature: Opener
  }
  *PushButton: BTN_D038_GetPrinterInfomation
  {
    *Feature: Opener
  }
  *EditBox: EDT_D038_ADCResult
  {
    *Feature: Result
  }
  *PushButton: BTN_T014_NewWatermark
  {
    *Feature: Opener
  }
  *PushButton: BTN_T001_Opener
  {
    *Feature: Opener
  }
}
*Dialog: DLG_D099_None
{
  *Title: "None"
}
)";

class CataloguePermissionTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kPermissionLayout);
  }
  Qvpf::DisplayState StateOf(const std::string& name) {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(name, host_, "TAB_T001_Configuration", nullptr));
    if (control == nullptr || !control->Initialize(nullptr)) return -1;
    // The first refresh binds the feature, as when the page opens.
    Qvpf::CMsgInfo message = Message();
    control->OnPageActivate(message);
    return control->GetState();
  }
};

TEST_F(CataloguePermissionTest, WhoKeepsItsStateWithoutPermission) {
  struct Case {
    const char* name;
    int32_t kind;
    Qvpf::DisplayState without;
  };
  for (const Case& c : {Case{"TXT_T001_BiDiSetupInfo", Qvpf::kUiKindDocument, Qvpf::kDspNormal},
                        Case{"TXT_T001_InstallableOptionsInfo", Qvpf::kUiKindDevice, Qvpf::kDspNormal},
                        Case{"TXT_T001_AccountingInfo", Qvpf::kUiKindDocument, Qvpf::kDspNormal},
                        Case{"BTN_D029_ExecuteWebSite", Qvpf::kUiKindDocument, Qvpf::kDspNormal},
                        Case{"BTN_D038_GetPrinterInfomation", Qvpf::kUiKindDevice, Qvpf::kDspNormal},
                        Case{"EDT_D038_ADCResult", Qvpf::kUiKindDevice, Qvpf::kDspNormal},
                        // The generic text and an opening button of the same
                        // features, for comparison.
                        Case{"TXT_T001_Plain", Qvpf::kUiKindDocument, Qvpf::kDspDisabled},
                        Case{"BTN_T001_Opener", Qvpf::kUiKindDocument, Qvpf::kDspNormal},
                        Case{"BTN_T014_NewWatermark", Qvpf::kUiKindDocument, Qvpf::kDspDisabled},
                        Case{"BTN_T014_NewWatermark", Qvpf::kUiKindDevice, Qvpf::kDspDisabled}}) {
    SCOPED_TRACE(testing::Message() << c.name << " on sheet kind " << c.kind);
    owner_.SetKind(c.kind);
    owner_.SetMayChangeSettings(true);
    EXPECT_EQ(StateOf(c.name), Qvpf::kDspNormal);
    owner_.SetMayChangeSettings(false);
    EXPECT_EQ(StateOf(c.name), c.without);
  }
}

TEST_F(CataloguePermissionTest, TheNewWatermarkButtonIsKeptWhereTheGeneralRuleKeepsAControl) {
  // The device sheet's exception: a setting that lives outside the devmode.
  facade_.attributes[{"Opener", "*OEMDataType:"}] = {"EXTERNAL"};
  owner_.SetMayChangeSettings(false);
  owner_.SetKind(Qvpf::kUiKindDevice);
  EXPECT_EQ(StateOf("BTN_T014_NewWatermark"), Qvpf::kDspNormal);
  owner_.SetKind(Qvpf::kUiKindDocument);
  EXPECT_EQ(StateOf("BTN_T014_NewWatermark"), Qvpf::kDspDisabled);
}

}  // namespace
