// A walk over the sample printer's sheets as a person makes it: every tab is
// opened, and every dialog that the layout defines is opened by clicks
// alone (a button, a menu item, a combo box's choice, a tree line) and
// closed again; the walk names each dialog it could not reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"

namespace samplewalk {

namespace fs = std::filesystem;

// One step of the walk: the actions, the dialogs (layout names) they open,
// and the window titles of the dialogs that end in it, in the order they
// end (an inner dialog before the one that opened it).
struct Step {
  std::vector<std::string> actions;
  std::vector<std::string> dialogs;
  std::vector<std::string> endings;
};

const char kEscape[] = "key:Escape";

// The document sheet. Sample Print needs two copies, or its Cancel asks
// for them first.
const std::vector<Step> kDocumentWalk = {
    {{"page:1", "type:1118=2", "select:1116=Secure Print", kEscape}, {"DLG_D002_SecurePrint"}, {"Secure Print"}},
    {{"select:1116=Sample Print", kEscape}, {"DLG_D003_SamplePrint"}, {"Sample Print"}},
    {{"select:1116=Save in Mailbox", kEscape}, {"DLG_D005_SaveToMailbox"}, {"Save in Mailbox"}},
    {{"select:1116=Private Mailbox", kEscape}, {"DLG_D092_PrivateMailBox"}, {"Private Mailbox"}},
    {{"select:1116=Public Mailbox", kEscape}, {"DLG_D093_PublicMailBox"}, {"Public Mailbox"}},
    {{"select:1116=Form", kEscape}, {"DLG_D047_CreateBackgroundForm"}, {"Create Background Form"}},
    {{"select:1116=Normal Print", "select:1111=Custom Size", kEscape}, {"DLG_D034_SpecifyPaperSize"},
     {"Custom Paper Size"}},
    {{"click:1128", kEscape}, {"DLG_D004_EdgeErase"}, {"Edge Erase"}},
    {{"click:1129", kEscape}, {"DLG_D001_Accounting"}, {"Accounting"}},
    {{"click:1122", "menu:Custom Paper Sizes...", kEscape}, {"DLG_D052_CustomForm"}, {"Custom Paper Forms"}},
    {{"click:1122", "menu:Print Margins...", kEscape}, {"DLG_D071_PrintMargins"}, {"Print Margins"}},
    {{"click:1122", "menu:Transparency Separator Tray...", kEscape}, {"DLG_D009_TransparencySeparators"},
     {"Transparency Separators"}},
    {{"page:2", "click:1214", kEscape}, {"DLG_D024_PrintPosition"}, {"Print Position"}},
    {{"click:1216", kEscape}, {"DLG_D016_BookletCreation"}, {"Booklet Creation"}},
    {{"click:1217", kEscape}, {"DLG_D061_PosterBooklet"}, {"Poster and Booklet"}},
    {{"click:3602", "menu:New...", kEscape}, {"DLG_D026_EditWatermark"}, {"Edit Watermark"}},
    {{"page:3", "click:3403", kEscape}, {"DLG_D045_SpecialPages"}, {"Special Pages"}},
    {{"page:4", "click:3104", "type:18001=Walk", "click:1"}, {"DLG_D018_SaveSetting"}, {"Save Settings"}},
    {{"click:3106", kEscape}, {"DLG_D019_LoadSetting"}, {"Load Settings"}},
    {{"click:3012", "menu:Mixed Paper Sizes...", kEscape}, {"DLG_D010_MixedSizeSettings"}, {"Mixed Paper Sizes"}},
    {{"click:3012", "menu:Separators...", kEscape}, {"DLG_D008_SeparatorsCovers"}, {"Separators"}},
    {{"click:3012", "menu:Transparency Separators...", kEscape}, {"DLG_D060_TransparencySeparators"},
     {"Transparency Separators"}},
    {{"click:3012", "menu:Paper Source for Each Size...", kEscape}, {"DLG_D066_AdvancedTraySelection"},
     {"Paper Source"}},
    {{"click:3012", "menu:Envelope and Card Guide...", kEscape}, {"DLG_D091_MFNavi"}, {"Paper Navigation"}},
    {{"click:3013", "menu:Folding...", kEscape}, {"DLG_D014_Folding"}, {"Fold"}},
    {{"click:3013", "menu:Folding and Trimming...", kEscape}, {"DLG_D014_FoldingWithTrimmer"}, {"Fold"}},
    {{"click:3013", "menu:Booklet Finishing...", kEscape}, {"DLG_D025_BookletFinishing"}, {"Booklet Finishing"}},
    {{"click:3013", "menu:Trimming and Square Fold...", kEscape}, {"DLG_D059_TrimmerSquareFold"},
     {"Trimmer and Square Fold"}},
    {{"click:3013", "menu:Tab Margin Shift...", kEscape}, {"DLG_D046_TabMarginShift"}, {"Tab Margin Shift"}},
    {{"click:3013", "menu:Creep...", kEscape}, {"DLG_D078_Creep"}, {"Creep"}},
    {{"click:3012", "menu:Advanced Paper Selection...", kEscape}, {"DLG_D007_AdvancedPaperSelection"},
     {"Advanced Paper Selection"}},
    {{"page:5"}, {}, {}},
    {{"page:6", "click:5008", kEscape}, {"DLG_D035_AddCovers"}, {"Add Covers"}},
    {{"click:5009", kEscape}, {"DLG_D036_AddInserts"}, {"Add Inserts"}},
    // The exception's paper menu, its advanced selection and the custom
    // sizes of both of its papers.
    {{"click:5010", "click:8123", "menu:&Advanced Paper Selection...", "select:3912=Custom Size", kEscape,
      "select:3922=Custom Size", kEscape, kEscape, kEscape},
     {"DLG_D037_AddExceptions", "DLG_D039_SPAdvancedPaperSelection", "DLG_D040_SPSpecifyPaperSize",
      "DLG_D040_SPSpecifyPaperSize2nd"},
     {"Special Page Custom Size", "Back Cover Custom Size", "Advanced Paper Selection", "Add Exceptions"}},
    {{"page:7"}, {}, {}},
    {{"page:8", "click:3202", kEscape}, {"DLG_D021_ColorProfiles"}, {"Color Management"}},
    {{"page:9", "click:9145", kEscape}, {"DLG_D053_FormOverlay"}, {"Form Overlay"}},
    {{"page:10", "select:1101=Offset Stacking: Off", "select:1102=Offset Every n Pages", kEscape},
     {"DLG_D043_SpecifyPage"},
     {"Offset Every n Pages"}},
    {{"select:1102=Offset Every n Sets", kEscape, "select:1102=Off"}, {"DLG_D044_SpecifyCollate"},
     {"Offset Every n Sets"}},
    {{"select:1101=Open Web Page: Off", "select:1102=On", kEscape}, {"DLG_D075_EnterURL"}, {"Web Page"}},
    {{"select:1101=Notify by E-mail: Off", "select:1102=On", kEscape}, {"DLG_D027_EMailJobConfirmation"},
     {"E-mail Notice"}},
    {{"rclick:1101", "menu:Versions", kEscape}, {"DLG_D029_About"}, {"About"}},
    {{"page:11"}, {}, {}},
};

const std::vector<Step> kDeviceWalk = {
    {{"page:1", "click:1421", kEscape}, {"DLG_D032_InstallableOptions"}, {"Installable Options"}},
    {{"click:1422", kEscape}, {"DLG_D038_BiDirectionalCommunication"}, {"Printer Communication"}},
    {{"page:2"}, {}, {}},
};

// The PCL model's Paper/Output and Graphics tabs, and its QDN variant's,
// which also open the mixed-size and the poster and booklet dialogs.
const std::vector<Step> kPclWalk = {
    {{"page:1", "click:3104", kEscape}, {"DLG_D058_SaveSetting"}, {"Save Favorite"}},
    {{"click:3105", kEscape}, {"DLG_D048_EditSetting"}, {"Edit Favorites"}},
    {{"page:2", "click:3309", kEscape}, {"DLG_D056_HeaderFooter"}, {"Header and Footer"}},
};
const std::vector<Step> kQdnWalk = {
    {{"page:1", "click:3104", kEscape}, {"DLG_D058_SaveSetting"}, {"Save Favorite"}},
    {{"click:3105", kEscape}, {"DLG_D048_EditSetting"}, {"Edit Favorites"}},
    {{"click:3111", kEscape}, {"DLG_D010_MixedSizeSettings"}, {"Mixed Paper Sizes"}},
    {{"click:3112", kEscape}, {"DLG_D061_PosterBooklet"}, {"Poster and Booklet"}},
    {{"page:2", "click:3309", kEscape}, {"DLG_D056_HeaderFooter"}, {"Header and Footer"}},
};

// Opened by no control of a sheet: the job's own pop-up asks for the
// user's details while the document starts (`prnhost print` shows it).
const std::set<std::string> kNotInASheet = {"DLG_D030_EnterUserDetails"};

// The displays that the layout files (below samples/) define at their top
// level, other than tabs and the pages of property sheets.
std::set<std::string> LayoutDialogs(const std::vector<std::string>& files) {
  std::set<std::string> dialogs;
  for (const std::string& file : files) {
    std::ifstream in(fs::path(prntest::SourceRoot()) / "samples" / file);
    EXPECT_TRUE(in) << file;
    for (std::string line; std::getline(in, line);) {
      for (const char* keyword : {"*Dialog: ", "*PropSheet: "}) {
        if (line.rfind(keyword, 0) == 0) dialogs.insert(line.substr(std::string(keyword).size()));
      }
    }
  }
  return dialogs;
}

// The layout's dialogs that no step of the walks opens.
std::set<std::string> Unreached(const std::vector<std::string>& files, const std::vector<const std::vector<Step>*>& walks) {
  std::set<std::string> walked(kNotInASheet);
  for (const auto* walk : walks)
    for (const Step& step : *walk) walked.insert(step.dialogs.begin(), step.dialogs.end());
  std::set<std::string> unreached;
  for (const std::string& dialog : LayoutDialogs(files))
    if (!walked.count(dialog)) unreached.insert(dialog);
  return unreached;
}

// The titles of a sheet's tabs, from its window tree.
std::string TabStrip(const std::string& tree) {
  const size_t at = tree.find("SysTabControl32");
  if (at == std::string::npos) return {};
  const size_t items = tree.find("items=[", at);
  return items == std::string::npos ? std::string() : tree.substr(items, tree.find('\n', items) - items);
}

class SampleWalkTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
  }
  // Runs the walk's actions as one script on the sheet that `sheet`
  // names; the titles of the dialogs that ended, in order.
  std::vector<std::string> Walk(const std::vector<Step>& walk, const std::string& sheet, std::string* out,
                                const std::string& printer = "") {
    const std::string script = Root() + "/walk.txt";
    {
      std::ofstream file(script);
      for (const Step& step : walk)
        for (const std::string& action : step.actions) file << action << "\n";
    }
    int status = 0;
    *out = Run("ui script " + (printer.empty() ? printer_ : "--printer '" + printer + "'") + " " + sheet +
                   " --trace --tree '" + Root() + "/tree.txt' '" + script + "'",
               &status);
    EXPECT_EQ(status, 0) << *out;
    std::vector<std::string> endings;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
      const std::string prefix = "dialog: \"";
      if (line.rfind(prefix, 0) != 0) continue;
      endings.push_back(line.substr(prefix.size(), line.rfind("\" -> ") - prefix.size()));
    }
    return endings;
  }

  std::string Tree() const {
    std::ifstream in(Root() + "/tree.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SampleWalkTest, EveryDialogOfTheLayoutIsOpenedByClicksAlone) {
  InstallSample();
  EXPECT_EQ(Unreached({"qvc4510-src/qvc4510_layout.kwl"}, {&kDocumentWalk, &kDeviceWalk}), std::set<std::string>{});

  for (const auto& [walk, sheet] : {std::pair{&kDocumentWalk, std::string("--caller preferences")},
                                    std::pair{&kDeviceWalk, std::string("--device")}}) {
    std::vector<std::string> expected;
    for (const Step& step : *walk) expected.insert(expected.end(), step.endings.begin(), step.endings.end());
    std::string out;
    EXPECT_EQ(Walk(*walk, sheet, &out), expected) << out;
    // Every action found its control, and the sheet itself stayed open
    // until the walk ended.
    EXPECT_EQ(out.find("impossible"), std::string::npos) << out;
    EXPECT_NE(out.find("sheet cancelled"), std::string::npos) << out;
  }
}

// The PCL model and its QDN variant each show their plug-in tab, with the
// favorites' dialogs and, on the QDN variant, its own two.
TEST_F(SampleWalkTest, ThePclModelsShowTheirTabAndOpenEveryDialog) {
  const std::vector<std::string> pcl = {"qvp4510/qvp4510_favorites.kwi", "qvp4510/qvp4510_editfavorites.kwi"};
  std::vector<std::string> qdn = pcl;
  qdn.push_back("qvp4510-qdn/resources/qvp4510qdn_layout.kwl");
  EXPECT_EQ(Unreached(pcl, {&kPclWalk}), std::set<std::string>{});
  EXPECT_EQ(Unreached(qdn, {&kQdnWalk}), std::set<std::string>{});
  for (const auto& [model, printer, walk] :
       {std::tuple{std::string("qvp4510"), std::string("QV Mono Laser P4510 PCL"), &kPclWalk},
        std::tuple{std::string("qvp4510-qdn"), std::string("QV Mono Laser P4510 QDN"), &kQdnWalk}}) {
    SCOPED_TRACE(printer);
    InstallSample(model);
    std::vector<std::string> expected;
    for (const Step& step : *walk) expected.insert(expected.end(), step.endings.begin(), step.endings.end());
    std::string out;
    EXPECT_EQ(Walk(*walk, "--caller preferences", &out, printer), expected) << out;
    EXPECT_EQ(out.find("impossible"), std::string::npos) << out;
    // The walk ends on the Graphics tab.
    EXPECT_EQ(TabStrip(Tree()), "items=[\"Paper/Output\",*\"Graphics\"]") << Tree();
  }
}

// The Advanced tab's lines show their values in words, and its document
// settings hold no report of the printer's trays.
TEST_F(SampleWalkTest, TheAdvancedTabShowsEveryValueAndOnlyDocumentSettings) {
  InstallSample();
  std::string out;
  Walk({{{"page:10"}, {}, {}}}, "--caller preferences", &out);
  const std::string tree = Tree();
  const size_t items = tree.find("items=[\"Advanced Document Settings\"");
  ASSERT_NE(items, std::string::npos) << tree;
  const std::string lines = tree.substr(items, tree.find('\n', items) - items);
  EXPECT_EQ(lines.find(": unknown\""), std::string::npos) << lines;
  EXPECT_EQ(lines.find(" in Tray "), std::string::npos) << lines;
  EXPECT_NE(lines.find(">>\"Trimming: Off\""), std::string::npos) << lines;
}

}  // namespace samplewalk
