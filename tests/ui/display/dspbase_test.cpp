// The display base's pieces of the first-time set-up over a small
// description: the open checks that each sheet kind runs, the job-type
// message that waits for the page, the output paper size under the
// paper-saving mode, the units kept at their default, the tool-tip switch,
// and a second page that finds the settings loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/display/display_fixture.h"
#include "ui/display/dsptab.h"

namespace {

const char kSetUpDescription[] = R"(*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: QDN
  *Option: QDN
  *Option: PS
}
*Feature: JobType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: NormalPrint
  *Option: NormalPrint
  *Option: SamplePrint
  *Option: SecurePrint
}
*Feature: Copies
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: 1
  *Option: 1
  *Option: 2
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
*Feature: pfsst_UseToolTip
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Feature: SorvantaPrint
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: OutputPaperSize
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  *Option: A3
  *Option: SameAsPaperSize
}
*Tab: TAB_T099_Test
{
  *Title: "Test"
}
)";

using Pairs = std::vector<std::pair<std::string, std::string>>;

class DspBaseTest : public dsptest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Load(kSetUpDescription);
    // A plug-in setting's "DefaultOption" follows its current option here;
    // the printer's defaults are given instead.
    facade_.attributes[{"Units", "DefaultOption"}] = {"Millimeter"};
    facade_.attributes[{"OutputPaperSize", "DefaultOption"}] = {"A4"};
    tab_ = std::make_unique<Qvpf::CDspTab>(&owner_, &facade_, "TAB_T099_Test", true);
  }
  void TearDown() override {
    tab_.reset();
    DisplayTest::TearDown();
  }
  std::string Option(const std::string& feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }

  std::unique_ptr<Qvpf::CDspTab> tab_;
};

TEST_F(DspBaseTest, DeviceSheetsRunOnlyTheOpenRuleOfAllProperties) {
  handler_.finalSets[{"AllProp", "OPEN"}] = {{"Copies", "2"}};
  handler_.finalSets[{"DocProp", "OPEN"}] = {{"Units", "Inches"}};
  owner_.SetKind(Qvpf::kUiKindDevice);
  tab_->RunOpenChecks();
  EXPECT_EQ(handler_.resolved, (Pairs{{"AllProp", "OPEN"}}));
  EXPECT_EQ(Option("Copies"), "2");
  EXPECT_EQ(Option("Units"), "Millimeter");

  handler_.resolved.clear();
  owner_.SetKind(Qvpf::kUiKindDocument);
  tab_->RunOpenChecks();
  EXPECT_EQ(handler_.resolved, (Pairs{{"AllProp", "OPEN"}, {"DocProp", "OPEN"}}));
  EXPECT_EQ(Option("Units"), "Inches");
}

TEST_F(DspBaseTest, ASingleCopySamplePrintQueuesMessageSixteenAndChangesNothing) {
  facade_.SetOptionString("JobType", "SamplePrint");
  tab_->CheckJobTypeOnOpen();
  ASSERT_EQ(tab_->PendingMessages().size(), 1u);
  EXPECT_NE(dynamic_cast<Qvpf::CCstMessage_16*>(tab_->PendingMessages().front().get()), nullptr);
  EXPECT_EQ(Option("JobType"), "SamplePrint");
  tab_->DestroyChildren();
  // Two copies are a proper sample.
  facade_.SetOptionString("Copies", "2");
  EXPECT_FALSE(tab_->IsSingleCopySamplePrint());
}

TEST_F(DspBaseTest, AnOutputSizeThePaperSavingModeCannotTakeEndsTheMode) {
  facade_.SetOptionString("SorvantaPrint", "On");
  facade_.SetOptionString("OutputPaperSize", "A3");
  handler_.macros["@CM_OutputPaperSize_CanSelectPaperSize"] = {"A4", "SameAsPaperSize"};
  tab_->CheckOutputPaperSize();
  EXPECT_EQ(Option("OutputPaperSize"), "A4");
  EXPECT_EQ(Option("SorvantaPrint"), "Off");
  // A size the mode takes stays.
  facade_.SetOptionString("SorvantaPrint", "On");
  tab_->CheckOutputPaperSize();
  EXPECT_EQ(Option("SorvantaPrint"), "On");
}

TEST_F(DspBaseTest, UnitsStayAtTheirDefaultAndTheToolTipSwitchReadsOff) {
  facade_.SetOptionString("Units", "Inches");
  tab_->FixUnits();
  EXPECT_EQ(Option("Units"), "Millimeter");
  EXPECT_TRUE(tab_->UseToolTips());
  facade_.SetOptionString("pfsst_UseToolTip", "Off");
  EXPECT_FALSE(tab_->UseToolTips());
}

TEST_F(DspBaseTest, APageInitialisedAfterTheFirstFindsTheSettingsLoaded) {
  facade_.LoadSettings(nullptr, 2, true);
  ASSERT_TRUE(facade_.IsSettingsLoaded());
  tab_->InitializeData(true, host_);
  // Nothing ran: the sheet context was not even given the page.
  EXPECT_EQ(owner_.GetWindow(), nullptr);
  EXPECT_TRUE(handler_.resolved.empty());
}

}  // namespace
