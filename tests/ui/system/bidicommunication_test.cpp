// Whether printer reports may be shown: the switch feature of the device's
// family, read exactly.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/display/display_fixture.h"
#include "ui/system/bidicommunication.h"

namespace {

// The tray feature offers both "On" and "on", so a test can set the lower-case value and show that
// the switch is compared with case. The feature names are lookup keys and must keep this exact
// spelling.
const char kBidiDescription[] = R"(*Feature: pfsst_FeatureSet
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: QV
  *Option: QV
  *Option: KD
  *Option: Other
}
*Feature: GetTrayInfomation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: On
  *Option: on
  *Option: Off
}
*Feature: BiDirectionalCommunication
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: On
  *Option: Off
}
)";

class BidiCommunicationTest : public dsptest::DisplayTest {};

TEST_F(BidiCommunicationTest, TheFamilysSwitchDecides) {
  Load(kBidiDescription);
  struct Case {
    const char* family;
    const char* trayInfo;
    const char* bidi;
    bool on;
  };
  // Each family has a row where only the other family's switch is on: QV follows GetTrayInfomation
  // and KD follows BiDirectionalCommunication, so {"KD", "On", "Off"} gives false. A family that
  // is neither stays off even with both switches on.
  for (const Case& c : {Case{"QV", "On", "Off", true}, Case{"QV", "on", "On", false}, Case{"QV", "Off", "On", false},
                        Case{"KD", "Off", "On", true}, Case{"KD", "On", "Off", false},
                        Case{"Other", "On", "On", false}}) {
    facade_.SetOptionString("pfsst_FeatureSet", c.family);
    facade_.SetOptionString("GetTrayInfomation", c.trayInfo);
    facade_.SetOptionString("BiDirectionalCommunication", c.bidi);
    EXPECT_EQ(Qvpf::IsBidiCommunicationOn(&facade_), c.on) << c.family << " " << c.trayInfo << " " << c.bidi;
  }
  EXPECT_FALSE(Qvpf::IsBidiCommunicationOn(nullptr));
}

// The family is KD, but the description has no BiDirectionalCommunication feature to read, and the
// answer must then be false.
TEST_F(BidiCommunicationTest, AnUnreadableSwitchIsOff) {
  Load(R"(*Feature: pfsst_FeatureSet
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: KD
  *Option: KD
}
)");
  EXPECT_FALSE(Qvpf::IsBidiCommunicationOn(&facade_));
}

}  // namespace
