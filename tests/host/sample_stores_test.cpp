// The settings that the sample printer's dialogs and tabs offer are kept:
// the booklet, poster, trimming, separator, edge-erase, form-overlay and
// web-page settings are stored for the printer's defaults and for the
// user's preferences, each occasion its own, and the job's devmode carries
// them to the job header and the PostScript.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"

namespace samplestores {

class SampleStoresTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so", "plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  std::string Job() const {
    std::ifstream in(Root() + "/job.prn", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

struct DialogSetting {
  const char* feature;
  const char* defaults;     // set for the printer's defaults (occasion 1)
  const char* preferences;  // set for the user's preferences (occasion 2)
};

// One value per dialog control that used to be kept nowhere; the two
// columns differ from each other and from the defaults of the description.
const std::vector<DialogSetting> kSettings = {
    {"PageLayout", "Poster", "Booklet"},
    {"PosterMode", "3x3", "1x2"},
    {"BookletFinishing", "Fold", "FoldAndStaple"},
    {"Divide", "AutoSubsets", "CustomSubsets"},
    {"SheetsPerSubsets", "9", "7"},
    {"BookletTrim", "On", "On"},
    {"TrimWidth", "30", "20"},
    {"InsertSeparators", "On", "On"},
    {"FrontCoverTray", "Tray1", "Tray2"},
    {"BackCoverTray", "Tray1", "Tray2"},
    {"SeparatorTray", "Tray1", "Tray2"},
    {"OHPPaperTray", "Tray1", "Tray2"},
    {"EdgeErase", "On", "On"},
    {"EdgeEraseWidth", "W2", "W6"},
    {"FormOverlayName", "Printer", "Mine"},
    {"LaunchWebBrowser", "On", "On"},
    {"TabMarginShift", "LetterTemplate", "Custom"},
    {"TabMarginShiftValue", "127", "50"},
};

std::string Pairs(bool preferences) {
  std::string words;
  for (const DialogSetting& s : kSettings)
    words += std::string(" ") + s.feature + "=" + (preferences ? s.preferences : s.defaults);
  return words;
}

std::string Names() {
  std::string words;
  for (const DialogSetting& s : kSettings) words += std::string(" ") + s.feature;
  return words;
}

std::string Expected(bool preferences) {
  std::string lines;
  for (const DialogSetting& s : kSettings)
    lines += std::string(s.feature) + "=" + (preferences ? s.preferences : s.defaults) + "\n";
  return lines;
}

TEST_F(SampleStoresTest, DialogSettingsAreKeptForEachOccasionThatShowsThem) {
  RunOk("set " + printer_ + " --occasion 1 --yes" + Pairs(false));
  RunOk("set " + printer_ + " --occasion 2 --yes" + Pairs(true));
  // Each occasion reads back its own values in a new process.
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 1" + Names()), Expected(false));
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2" + Names()), Expected(true));
}

TEST_F(SampleStoresTest, BookletTrimmingAndSeparatorsReachTheJob) {
  RunOk("print " + printer_ + " --out '" + Root() + "/job.prn'");
  const std::string plain = Job();
  EXPECT_NE(plain.find("@NLPP=1\""), std::string::npos) << plain.substr(0, 600);
  EXPECT_NE(plain.find("@TRMR=0\""), std::string::npos) << plain.substr(0, 600);

  RunOk("print " + printer_ +
        " --set PageLayout=Booklet --set BookletFinishing=FoldAndStaple --set BookletTrim=On --set TrimWidth=20"
        " --set InsertSeparators=On --set SeparatorTray=Tray2 --out '" +
        Root() + "/job.prn'");
  const std::string booklet = Job();
  // Two pages per sheet side, and the trimmer's width from the paper's long
  // edge.
  EXPECT_NE(booklet.find("@NLPP=N2\""), std::string::npos) << booklet.substr(0, 600);
  EXPECT_NE(booklet.find("@TRMR=1377\""), std::string::npos) << booklet.substr(0, 600);
}

// The Layout tab's page order: named for two pages to a sheet as soon as
// the pages per sheet say so, chosen there and kept by OK.
TEST_F(SampleStoresTest, ThePageOrderIsChosenOnTheLayoutTabAndKept) {
  const std::string tree = Root() + "/tree.txt";
  RunOk("ui show " + printer_ + " --caller preferences --page 2 --do select:1211=1 --do 'select:1218=Right to Left'"
        " --ok --tree '" + tree + "'");
  std::ifstream in(tree);
  std::stringstream dump;
  dump << in.rdbuf();
  EXPECT_NE(dump.str().find("items=[\"Left to Right\",\"Down, then Left to Right\",*\"Right to Left\","),
            std::string::npos)
      << dump.str();
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 MultipleUp ImageOrder"),
            "MultipleUp=2Up\nImageOrder=Converse_Horz\n");
}

// The tab margin shift, set in its dialog from the finishing menu, is kept
// and reaches the job header.
TEST_F(SampleStoresTest, TheTabMarginShiftSetInItsDialogReachesTheJob) {
  RunOk("ui show " + printer_ + " --caller preferences --page 4 --do click:3013 --do 'menu:Tab Margin Shift...'"
        " --do 'select:4601=Custom' --do click:4606 --do spin:4603=+50 --do click:1 --ok");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 TabMarginShift TabMarginShiftValue"),
            "TabMarginShift=Custom\nTabMarginShiftValue=50\n");
  RunOk("print " + printer_ + " --user --out '" + Root() + "/job.prn'");
  EXPECT_NE(Job().find("@PJL SET JOBATTR=\"@TABS=50\""), std::string::npos) << Job().substr(0, 800);
}

}  // namespace samplestores
