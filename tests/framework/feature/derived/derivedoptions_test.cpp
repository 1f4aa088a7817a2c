// "DefaultSource", "FunctionSettings", "SpecifyZoomValue",
// "IndependentScaling" and "MarginShiftPosition": options derived from the
// public DEVMODE, from other features, from the paper geometry and from the
// pre-configuration, and a feature that customization never locks.
#include "framework/feature/derived/defaultsource.h"
#include "framework/feature/derived/derivedoptions.h"
#include "platform/wstring.h"

#include <cstring>

#include "framework/util/qvfile.h"
#include "tests/framework/feature/derived/derived_test_support.h"
#include "tests/framework/feature/feature_test_support.h"
#include "tests/support/fake_devicemodelmgr.h"

namespace derivedtest {
namespace {

using Qvpf::CFeature_DefaultSource;
using Qvpf::CFeature_FunctionSettings;
using Qvpf::CFeature_IndependentScaling;
using Qvpf::CFeature_MarginShiftPosition;
using Qvpf::CFeature_SpecifyZoomValue;

// ---------------------------------------------------------------------------
// DefaultSource

TEST_F(DerivedFeatureTest, DefaultSourceShowsTheFormSourceOfTheDevmode) {
  // The description offers just Auto and Tray1, so an answer of "FormSource" cannot be one of its
  // options and must come from the DEVMODE field.
  Start("*Feature: DefaultSource\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(16)\n *DefaultOption: Tray1\n"
        " *Option: Auto\n {\n }\n *Option: Tray1\n {\n }\n}\n");
  auto source = Make<CFeature_DefaultSource>("DefaultSource");
  EXPECT_EQ(OptionOf(*source), "Tray1");
  PublicDevmode()->dmDefaultSource = DMBIN_FORMSOURCE;
  EXPECT_EQ(OptionOf(*source), "FormSource");

  // A given devmode decides for itself; no devmode means the public one.
  std::vector<BYTE> other = NewDevmode();
  // The pointer refers into the vector's buffer, so the vector must stay alive and keep its size
  // while the pointer is in use.
  auto* given = reinterpret_cast<DEVMODEW*>(other.data());
  const char* option = nullptr;
  ASSERT_EQ(source->GetOptionFromDevmode(given, sizeof(DEVMODEW), &option), S_OK);
  // The public devmode still says DMBIN_FORMSOURCE here. Getting "Tray1" shows that a devmode
  // passed in is judged by its own field alone.
  EXPECT_STREQ(option, "Tray1");
  ASSERT_EQ(source->GetOptionFromDevmode(nullptr, 0, &option), S_OK);
  EXPECT_STREQ(option, "FormSource");
  given->dmDefaultSource = DMBIN_FORMSOURCE;
  ASSERT_EQ(source->GetOptionFromDevmode(given, sizeof(DEVMODEW), &option), S_OK);
  EXPECT_STREQ(option, "FormSource");

  // A devmode too short to hold the field says nothing about it.
  ASSERT_EQ(source->GetOptionFromDevmode(given, 80, &option), S_OK);
  // With 16-bit characters dmDefaultSource occupies bytes 88 to 89 of a DEVMODEW. A size of 80
  // ends before it, so the DMBIN_FORMSOURCE set above is ignored and the stored option answers.
  EXPECT_STREQ(option, "Tray1");
  // This time the limit comes from the structure's own dmSize instead of an argument. The field
  // itself still holds DMBIN_FORMSOURCE, yet it no longer counts.
  PublicDevmode()->dmSize = 64;
  EXPECT_EQ(OptionOf(*source), "Tray1");
}

// ---------------------------------------------------------------------------
// FunctionSettings

struct PresetCase {
  // Feature names map to their current options; a feature left out of the map has no option at
  // all, which the empty first case relies on.
  std::map<std::string, std::string> options;
  const char* preset;
};

// Several cases satisfy more than one row, which pins the order. Stacker "True" beats offset plus
// punch, punch beats staple, and staple beats folding. A cover or separator counts only with its
// tray at "Interposer": a front cover from "Tray1" still gives "FS_Default".
TEST(FunctionSettingsTest, FirstMatchingRowWins) {
  const PresetCase cases[] = {
      {{}, "FS_Default"},
      {{{"Stacker", "False"}}, "FS_Default"},
      {{{"Stacker", "True"}, {"OffsetStacking", "Offset"}, {"PunchHoleInMenu", "2Holes"}}, "FS_HCStacker"},
      {{{"OffsetStacking", "Offset"}, {"PunchHoleInMenu", "2Holes"}}, "FS_Punch_Offset"},
      {{{"OffsetStacking", "Offset"}, {"PunchHoleInMenu", "None"}}, "FS_Offset"},
      {{{"OffsetStacking", "None"}, {"PunchHoleInMenu", "2Holes"}, {"StapleInMenu", "1Staple"}}, "FS_Punch"},
      {{{"StapleInMenu", "1Staple"}, {"FoldingType", "BiFoldSingleInside"}}, "FS_Staple"},
      {{{"StapleInMenu", "Off"}, {"FoldingType", "BiFoldAndStapleMultiple"}}, "FS_SaddleStaple"},
      {{{"FoldingType", "BiFoldMutiple"}}, "FS_BiFold"},
      {{{"FoldingType", "CTriFoldSingleOutside"}}, "FS_CFold"},
      {{{"FoldingType", "ZTriFoldSingleInside"}}, "FS_ZFold"},
      {{{"FoldingType", "None"}, {"AddBackCover", "On"}, {"BackCoverTray", "Interposer"}}, "FS_Interposer"},
      {{{"AddFrontCover", "On"}, {"FrontCoverTray", "Tray1"}}, "FS_Default"},
      {{{"InsertSeparators", "True"}, {"SeparatorTray", "Interposer"}}, "FS_Interposer"},
  };
  for (const PresetCase& c : cases) {
    // A new manager for each case keeps options of one case from leaking into the next.
    featuretest::FakeManager manager;
    manager.currentOptions = c.options;
    // No model and an empty node are passed, so the preset can only be worked out from the
    // manager's current options.
    CFeature_FunctionSettings feature(nullptr, "FunctionSettings", &manager, Qvpf::NodeHandle{}, 0);
    EXPECT_EQ(OptionOf(feature), c.preset) << c.preset;
  }
}

// A stored preset stays stored but is never the current option.
TEST_F(DerivedFeatureTest, FunctionSettingsStoredPresetIsNotShown) {
  Start("*Feature: FunctionSettings\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(24)\n *DefaultOption: FS_Default\n"
        " *Option: FS_Default\n {\n }\n *Option: FS_Staple\n {\n }\n}\n"
        "*Feature: StapleInMenu\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(16)\n *DefaultOption: Off\n"
        " *Option: Off\n {\n }\n *Option: 1Staple\n {\n }\n}\n");
  auto preset = Make<CFeature_FunctionSettings>("FunctionSettings");
  DWORD result = 0;
  // StapleInMenu is still "Off" at this point, so the stored preset and the computed one differ:
  // "FS_Staple" is stored while reads compute "FS_Default".
  ASSERT_EQ(preset->SetOption("FS_Staple", &result), S_OK);
  EXPECT_EQ(Stored("FunctionSettings"), "FS_Staple");
  EXPECT_EQ(OptionOf(*preset), "FS_Default");
  // Only the staple option changes, not the preset. The next read follows it, so the preset is
  // computed anew on each read and not kept in the feature.
  ASSERT_EQ(manager_->SetOptionString("StapleInMenu", "1Staple"), S_OK);
  EXPECT_EQ(OptionOf(*preset), "FS_Staple");
  // The option of a given devmode is the stored one.
  const char* option = nullptr;
  ASSERT_EQ(preset->GetOptionFromDevmode(PublicDevmode(), sizeof(DEVMODEW), &option), S_OK);
  EXPECT_STREQ(option, "FS_Staple");
}

// ---------------------------------------------------------------------------
// SpecifyZoomValue

class SpecifyZoomValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sheets with 5 mm margins all round.
    manager.SetPaper("A4", 210000, 297000, 5000, 5000, 205000, 292000);
    // The numbers are micrometres: sheet width and height, then the left, top, right and bottom
    // edges of the printable area. A3 leaves 287000 by 410000 to print on, A4 200000 by 287000.
    manager.SetPaper("A3", 297000, 420000, 5000, 5000, 292000, 415000);
    manager.SetPaper("Tiny", 1, 1, 0, 0, 1, 1);
    manager.SetPaper("Huge", 2000000, 2000000, 0, 0, 2000000, 2000000);
    manager.options = {{"ApplicationZoom", "Off"}, {"PaperSize", "A4"}, {"OutputPaperSize", "A4"}};
  }
  // The manager must be declared before the feature that takes its address: members are built in
  // this order and destroyed in reverse, so the feature never outlives it.
  prntest::FakeDeviceModelMgr manager;
  CFeature_SpecifyZoomValue zoom{nullptr, "SpecifyZoomValue", &manager, Qvpf::NodeHandle{}, 0};
};

TEST_F(SpecifyZoomValueTest, ComputedWhileApplicationZoomIsOff) {
  EXPECT_EQ(OptionOf(zoom), "100");
  manager.options["OutputPaperSize"] = "A3";
  // The printable widths give 287000 / 200000 = 143.5 percent and the heights 410000 / 287000 =
  // 142.9. Whole sheets would give about 141, so the result shows that margins count.
  EXPECT_EQ(OptionOf(zoom), "143");
  const char* option = nullptr;
  ASSERT_EQ(zoom.GetOptionFromDevmode(nullptr, 0, &option), S_OK);
  EXPECT_STREQ(option, "143");
  // A zoom of more than four digits is answered whole.
  manager.options["PaperSize"] = "Tiny";
  manager.options["OutputPaperSize"] = "Huge";
  // 2000000 / 1 * 100 = 200000000, nine digits that must come back without being cut.
  EXPECT_EQ(OptionOf(zoom), "200000000");
}

TEST_F(SpecifyZoomValueTest, FailuresAndTheStoredOption) {
  // Each paper is removed in turn, because the zoom is a ratio and fails if either side is
  // unknown.
  manager.options.erase("OutputPaperSize");
  const char* option = nullptr;
  EXPECT_EQ(zoom.GetOption(&option), E_FAIL);
  manager.options.erase("PaperSize");
  manager.options["OutputPaperSize"] = "A4";
  EXPECT_EQ(zoom.GetOption(&option), E_FAIL);
  // With the application's zoom the stored option is asked (there is no
  // model here, so that fails too, but differently).
  manager.options = {{"ApplicationZoom", "On"}, {"PaperSize", "A4"}, {"OutputPaperSize", "A4"}};
  EXPECT_EQ(zoom.GetOption(&option), E_FAIL);
  // The pointer is cleared first so that the last check can tell that a failed read gives out no
  // option.
  option = nullptr;
  manager.options.erase("ApplicationZoom");
  EXPECT_EQ(zoom.GetOption(&option), E_FAIL);
  EXPECT_EQ(option, nullptr);
}

// ---------------------------------------------------------------------------
// IndependentScaling

TEST_F(DerivedFeatureTest, IndependentScalingIsOffUnlessPreConfigurationShowsIt) {
  Start("*Feature: IndependentScaling\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(8)\n *DefaultOption: Off\n"
        " *Option: Off\n {\n }\n *Option: On\n {\n }\n}\n");
  auto scaling = Make<CFeature_IndependentScaling>("IndependentScaling");
  // "On" is stored before any read, so the "Off" answers below come from the configuration and not
  // from a missing value.
  Store("IndependentScaling", "On");
  // The sample's configuration does not show the feature.
  EXPECT_EQ(OptionOf(*scaling), "Off");

  const WString cfg = Qvpf::FindDependentFile(Printer(), WSTR(".cfg"));
  ASSERT_FALSE(cfg.empty());
  const std::string text = "[QV_Color_MFP_C4510_PS]\r\nIndependentScaling.display=show\r\n";
  {
    // The inner scope ends the file object's life before another feature is made that has to read
    // the new text.
    Qvpf::CQvFile file;
    ASSERT_TRUE(file.Open(cfg.c_str(), Qvpf::CQvFile::kModeWrite));
    ASSERT_EQ(file.Write(text.data(), static_cast<DWORD>(text.size())), text.size());
  }
  // The configuration file was read once for this printer: the feature keeps
  // its answer; a feature made afterwards reads the new file.
  EXPECT_EQ(OptionOf(*scaling), "Off");
  // Nothing is set again here. The "On" stored at the start becomes visible once a feature reads a
  // configuration that shows it.
  auto later = Make<CFeature_IndependentScaling>("IndependentScaling");
  EXPECT_EQ(OptionOf(*later), "On");
  const char* option = nullptr;
  ASSERT_EQ(later->GetOptionFromDevmode(PublicDevmode(), sizeof(DEVMODEW), &option), S_OK);
  EXPECT_STREQ(option, "On");
}

// ---------------------------------------------------------------------------
// MarginShiftPosition

TEST_F(DerivedFeatureTest, MarginShiftPositionIgnoresTheLockForItsCurrentOption) {
  // NotChange locks the feature, and both defaults are NoShift. Any answer of Left or Right
  // therefore proves that the lock was passed over.
  const char* text =
      "*PDCTID: \"P1\"\n"
      "*Feature: MarginShiftPosition\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(16)\n"
      " *CustomizeFlag: NotChange\n *CustomizedDefault: NoShift\n *DefaultOption: NoShift\n"
      " *Option: NoShift\n {\n }\n *Option: Left\n {\n }\n *Option: Right\n {\n }\n}\n";
  Start(text);
  auto shift = Make<CFeature_MarginShiftPosition>("MarginShiftPosition");
  // Without a lock in force the checks below would prove nothing, so the test stops here if it is
  // missing.
  ASSERT_TRUE(shift->GetCustomizeState().IsLocked());
  DWORD result = 0;
  ASSERT_EQ(shift->SetOption("Left", &result), S_OK);
  EXPECT_EQ(Stored("MarginShiftPosition"), "Left");
  EXPECT_EQ(OptionOf(*shift), "Left");

  // The devmode forms and the value keep the lock.
  const char* option = nullptr;
  ASSERT_EQ(shift->GetOptionFromDevmode(PublicDevmode(), sizeof(DEVMODEW), &option), S_OK);
  // The same devmode holds the "Left" stored above, but this form answers with the customized
  // default.
  EXPECT_STREQ(option, "NoShift");
  const PRINT_FEATURE_OPTION pair{"MarginShiftPosition", "Right"};
  DWORD written = 0;
  // S_FALSE is a success code, so a caller testing only SUCCEEDED would miss the refusal; the
  // exact value is compared. SetValue below refuses with a real failure code instead.
  EXPECT_EQ(shift->SetOptionsInDevmode(PublicDevmode(), sizeof(DEVMODEW), FALSE, &pair, 1, &written, &result),
            S_FALSE);
  const BYTE value = 1;
  EXPECT_EQ(shift->SetValue(&value, 1), E_FAIL);

  // A plain description feature with the same entries is locked.
  auto plain = Make<Qvpf::CFeature_PlugIn>("MarginShiftPosition");
  // The base class sees the same description and the same stored "Left", yet refuses the set and
  // reads "NoShift". The exemption thus belongs to the derived class, not to the entries.
  EXPECT_EQ(plain->SetOption("Right", &result), S_FALSE);
  EXPECT_EQ(OptionOf(*plain), "NoShift");
}

}  // namespace
}  // namespace derivedtest
