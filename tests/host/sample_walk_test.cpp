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
    {{"select:1116=Delayed Print", kEscape}, {"DLG_D006_DelayedPrint"}, {"Delayed Print"}},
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
    {{"click:3207", kEscape}, {"DLG_D023_ColorBalance"}, {"Color Balance"}},
    {{"click:3208", kEscape}, {"DLG_D022_ColorCorrection"}, {"Color Correction"}},
    {{"click:3209", kEscape}, {"DLG_D049_ImageSettings"}, {"Image Settings"}},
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
    {{"click:3311", kEscape}, {"DLG_D054_FontSetup"}, {"Font Setup"}},
};
const std::vector<Step> kQdnWalk = {
    {{"page:1", "click:3104", kEscape}, {"DLG_D058_SaveSetting"}, {"Save Favorite"}},
    {{"click:3105", kEscape}, {"DLG_D048_EditSetting"}, {"Edit Favorites"}},
    {{"click:3111", kEscape}, {"DLG_D010_MixedSizeSettings"}, {"Mixed Paper Sizes"}},
    {{"click:3112", kEscape}, {"DLG_D061_PosterBooklet"}, {"Poster and Booklet"}},
    {{"page:2", "click:3309", kEscape}, {"DLG_D056_HeaderFooter"}, {"Header and Footer"}},
    {{"click:3311", kEscape}, {"DLG_D054_FontSetup"}, {"Font Setup"}},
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
// settings hold no report of the printer's trays and no setting another
// display of the sheet shows.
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
  // The printer's communication settings are the device sheet's; the
  // description's own invocations of the core's settings and what the
  // tab margin shift dialog sets are no details.
  for (const char* line : {">>\"Community Name", ">>\"SNMP Community Name", ">>\"Network Address",
                           ">>\"Bidirectional Communication", ">>\"Page Size", ">>\"Tab Margin Shift",
                           ">>\"Trimming: Off\"", ">>\"Margins Entry"})
    EXPECT_EQ(lines.find(line), std::string::npos) << line << "\n" << lines;
  EXPECT_NE(lines.find(">>\"Extended Tab Margin Shift: Off\""), std::string::npos) << lines;
  // Settings that differ have names that differ: the public devmode's
  // default source is not the Basic tab's paper source.
  EXPECT_NE(lines.find(">>\"Default Paper Source: Auto Select\""), std::string::npos) << lines;
  // A text setting shows its text. The delayed print time has its own
  // dialog and is no detail.
  EXPECT_NE(lines.find(">>\"Minimum Passcode Digits: 0\""), std::string::npos) << lines;
  EXPECT_EQ(lines.find(">>\"Print Time"), std::string::npos) << lines;
}

// The paper type chosen on the Basic tab is the one the Paper/Output tab's
// summary names, in the same words.
TEST_F(SampleWalkTest, TheSummaryNamesThePaperTypeTheBasicTabShows) {
  InstallSample();
  for (const char* type : {"Heavyweight 1", "Transparency", "Plain Paper"}) {
    std::string out;
    Walk({{{"page:1", std::string("select:1114=") + type, "page:4"}, {}, {}}}, "--caller preferences", &out);
    const std::string tree = Tree();
    const size_t basic = tree.find("ComboBox #1114 \"");
    ASSERT_NE(basic, std::string::npos) << tree;
    EXPECT_EQ(tree.compare(basic + 16, std::string(type).size() + 1, std::string(type) + "\""), 0)
        << tree.substr(basic, 80);
    const size_t summary = tree.find("Edit #3010 \"");
    ASSERT_NE(summary, std::string::npos) << tree;
    const std::string text = tree.substr(summary, tree.find('\n', summary) - summary);
    EXPECT_NE(text.find(std::string("\\r\\nPaper Type: ") + type + "\""), std::string::npos) << type << ": " << text;
  }
}

// The output size lists each paper once (the model's own sizes by their
// forms, as the paper size lists them), and the zoom shows the scale the
// job is printed at: the fitting scale for another output size; a zoom of
// one's own prints on the paper size.
TEST_F(SampleWalkTest, TheOutputSizeListsEachPaperOnceAndTheZoomShowsTheJobsScale) {
  InstallSample();
  const auto line = [](const std::string& tree, const std::string& control) {
    const size_t at = tree.find(control);
    return at == std::string::npos ? std::string() : tree.substr(at, tree.find('\n', at) - at);
  };
  std::string out;
  Walk({{{"page:1", "select:1112=A4"}, {}, {}}}, "--caller preferences", &out);
  std::string tree = Tree();
  const std::string sizes = line(tree, "ComboBox #1112 ");
  std::vector<std::string> names;
  for (size_t at = sizes.find("items=["); (at = sizes.find('"', at)) != std::string::npos; ++at) {
    const size_t end = sizes.find('"', at + 1);
    if (end == std::string::npos) break;
    names.push_back(sizes.substr(at + 1, end - at - 1));
    at = end;
  }
  ASSERT_GT(names.size(), 12u) << sizes;
  for (const std::string& name : names)
    for (const std::string& other : names)
      EXPECT_FALSE(other != name && other.rfind(name + " (", 0) == 0) << name << " and " << other;
  // Letter fitted to A4: 97 %, and no zoom of one's own.
  EXPECT_EQ(line(tree, "Edit #1127 ").find("Edit #1127 \"97\""), 0u) << line(tree, "Edit #1127 ");
  EXPECT_EQ(line(tree, "Button #1126 ").find("checked"), std::string::npos) << line(tree, "Button #1126 ");

  Walk({{{"page:1", "select:1112=A4", "check:1126"}, {}, {}}}, "--caller preferences", &out);
  tree = Tree();
  EXPECT_EQ(line(tree, "ComboBox #1112 ").find("ComboBox #1112 \"Same as Paper Size\""), 0u)
      << line(tree, "ComboBox #1112 ");
  EXPECT_EQ(line(tree, "Edit #1127 ").find("Edit #1127 \"100\""), 0u) << line(tree, "Edit #1127 ");
}

// The Graphics tab's summary says "On" above the shifts of an adjusted print
// position, and "Off" once the position is standard again.
TEST_F(SampleWalkTest, ThePrintPositionSummaryAgreesWithTheShifts) {
  InstallSample();
  const std::vector<std::string> adjust = {"page:2", "click:1214", "click:2423", "spin:2412=+5", "click:1"};
  std::vector<std::string> standard = adjust;
  standard.insert(standard.end(), {"click:1214", "click:2420", "click:1"});
  for (const auto& [actions, summary] :
       {std::pair{adjust, std::string("\"Print Position: On\\r\\nShift: X:0.05\\\", Y:0.00\\\"\"")},
        std::pair{standard, std::string("\"Print Position: Off\\r\\n\"")}}) {
    std::vector<std::string> steps = actions;
    steps.push_back("page:7");
    std::string out;
    Walk({{steps, {}, {}}}, "--caller preferences", &out);
    const std::string tree = Tree();
    const size_t at = tree.find("Edit #3301 ");
    ASSERT_NE(at, std::string::npos) << tree;
    EXPECT_EQ(tree.compare(at + 11, summary.size(), summary), 0) << tree.substr(at, 100);
  }
}

// Both device tabs show memory in megabytes, the unit of the installed
// memory's choices; the printer memory chosen in megabytes is kept in the
// kilobytes the core takes.
TEST_F(SampleWalkTest, TheDeviceTabsShowMemoryInOneUnit) {
  InstallSample();
  std::string out;
  Walk({{{"page:1"}, {}, {}}}, "--device", &out);
  const std::string configuration = Tree();
  const size_t memory = configuration.find("ComboBox #1418 ");
  ASSERT_NE(memory, std::string::npos) << configuration;
  const std::string choices = configuration.substr(memory, configuration.find('\n', memory) - memory);
  EXPECT_NE(choices.find(" MB\""), std::string::npos) << choices;
  EXPECT_EQ(choices.find(" KB\""), std::string::npos) << choices;
  Walk({{{"page:2", "key:Home", "key:Down", "key:Down", "type:1104=6", "click:1"}, {}, {}}}, "--device", &out);
  EXPECT_NE(RunOk("options " + printer_).find("UsedPSMemory \"PostScript Memory\" = 6144"), std::string::npos);
}

// OK in each dialog that the sheets of both sample printers open, with
// nothing changed in it, then OK in the sheet: no stored value of the
// occasions 0 to 2 and no byte of the next job changes. A dialog opened by
// a choice (a job type, an offset) is OK'd and the choice taken back; one
// whose OK is the choice itself (the custom size), adds or saves something
// (a watermark, a favorite, an insert, an exception) or that OK leaves
// disabled (a web page) is closed; the custom forms dialog asks whether to
// use the entered size, which is refused, and is closed.
const std::vector<std::string> kDocumentOks = {
    "page:1", "spin:1118=+1",  // a sample print needs two copies
    "select:1116=Secure Print", "click:1", "select:1116=Sample Print", "click:1",
    "select:1116=Save in Mailbox", "click:1", "select:1116=Private Mailbox", "click:1",
    "select:1116=Public Mailbox", "click:1", "select:1116=Form", "click:1",
    "select:1116=Normal Print", "spin:1118=-1", "select:1111=Custom Size", kEscape,
    "click:1128", "click:1", "click:1129", "click:1",
    "click:1122", "menu:Custom Paper Sizes...", "click:1", kEscape,
    "click:1122", "menu:Print Margins...", "click:1",
    "click:1122", "menu:Transparency Separator Tray...", "click:1",
    "page:2", "click:1214", "click:1", "click:1216", "click:1", "click:1217", "click:1",
    "click:3602", "menu:New...", kEscape,
    "page:3", "click:3403", "click:1",
    "page:4", "click:3104", kEscape, "click:3012", "menu:Mixed Paper Sizes...", "click:1",
    "click:3012", "menu:Separators...", "click:1",
    "click:3012", "menu:Transparency Separators...", "click:1",
    "click:3012", "menu:Paper Source for Each Size...", "click:1",
    "click:3012", "menu:Envelope and Card Guide...", kEscape,  // a guide: no OK
    "click:3013", "menu:Folding...", "click:1", "click:3013", "menu:Folding and Trimming...", "click:1",
    "click:3013", "menu:Booklet Finishing...", "click:1",
    "click:3013", "menu:Trimming and Square Fold...", "click:1",
    "click:3013", "menu:Tab Margin Shift...", "click:1",
    "page:5", "page:6", "click:5008", "click:1", "click:5009", kEscape, "click:5010", kEscape,
    "page:7", "page:8", "click:3202", "click:1", "page:9",
    "page:10", "select:1101=Offset Stacking: Off", "select:1102=Offset Every n Pages", "click:1",
    "select:1102=Offset Every n Sets", "click:1", "select:1102=Off",
    "select:1101=Open Web Page: Off", "select:1102=On", kEscape,
    "rclick:1101", "menu:Versions", "click:1"};
const std::vector<std::string> kDocumentOkEndings = {
    "Secure Print -> 1", "Sample Print -> 1", "Save in Mailbox -> 1", "Private Mailbox -> 1",
    "Public Mailbox -> 1", "Create Background Form -> 1", "Custom Paper Size -> 2", "Edge Erase -> 1", "Accounting -> 1",
    "Use Entered Size -> 2", "Custom Paper Forms -> 2", "Print Margins -> 1", "Transparency Separators -> 1",
    "Print Position -> 1", "Booklet Creation -> 1", "Poster and Booklet -> 1", "Edit Watermark -> 2",
    "Special Pages -> 1", "Save Settings -> 2", "Mixed Paper Sizes -> 1", "Separators -> 1", "Transparency Separators -> 1", "Paper Source -> 1",
    "Paper Navigation -> 2", "Fold -> 1", "Fold -> 1", "Booklet Finishing -> 1", "Trimmer and Square Fold -> 1",
    "Tab Margin Shift -> 1", "Add Covers -> 1", "Add Inserts -> 2", "Add Exceptions -> 2",
    "Color Management -> 1", "Offset Every n Pages -> 1", "Offset Every n Sets -> 1", "Web Page -> 2", "About -> 1"};
const std::vector<std::string> kDeviceOks = {"page:1", "click:1421", "click:1", "click:1422", "click:1", "page:2"};
const std::vector<std::string> kPclOks = {"page:1", "click:3104", kEscape, "click:3105", "click:1"};

TEST_F(SampleWalkTest, OkInEveryDialogWithoutAChangeKeepsEveryStoredValueAndTheJob) {
  InstallSample();
  InstallSample("qvp4510");
  const std::string ps = "QV Color MFP C4510 PS", pcl = "QV Mono Laser P4510 PCL";
  // What a commit writes by rule, whatever was shown: the user's own
  // preferences are marked as such, and the selected form's name and kind
  // are filled in from the paper size.
  const std::vector<std::string> derived{"PrinterPreference ", "SelectedFormName ", "SelectedFormType "};
  const auto values = [&](const std::string& printer) {
    std::string all;
    for (const char* occasion : {"0", "1", "2"}) {
      all += std::string("occasion ") + occasion + "\n";
      std::istringstream lines(RunOk("options --printer '" + printer + "' --occasion " + occasion));
      bool skip = false;
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ') {
          skip = false;
          for (const std::string& name : derived) skip |= line.rfind(name, 0) == 0;
        }
        if (!skip) all += line + "\n";
      }
    }
    return all;
  };
  const auto job = [&](const std::string& printer) {
    const std::string path = Root() + "/job.prn";
    RunOk("print --printer '" + printer + "' --out '" + path + "'");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    const size_t at = text.find("@PJL COMMENT TIME=");  // the job's time stamp
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
    return text;
  };
  const auto okWalk = [&](const std::string& printer, const std::string& sheet, const std::vector<std::string>& actions) {
    const std::string script = Root() + "/oks.txt";
    {
      std::ofstream file(script);
      for (const std::string& action : actions) file << action << "\n";
    }
    const std::string out = RunOk("ui script --printer '" + printer + "' " + sheet +
                                  " --ok --trace --answer cancel '" + script + "'");
    std::vector<std::string> endings;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("dialog: \"", 0) == 0) endings.push_back(line.substr(9, line.rfind("\" -> ") - 9) + line.substr(line.rfind(" -> ")));
    EXPECT_EQ(out.find("impossible"), std::string::npos) << out;
    EXPECT_NE(out.find("sheet ok\nsettings stored\n"), std::string::npos) << out;
    return endings;
  };
  for (const std::string& printer : {ps, pcl}) {
    SCOPED_TRACE(printer);
    // The first job and the first device sheet apply what the installation
    // left to them.
    job(printer);
    RunOk("ui show --printer '" + printer + "' --device --ok");
    const std::string before = values(printer), beforeJob = job(printer);
    for (const char* caller : {"--caller preferences", "--caller defaults"}) {
      if (printer == ps) {
        EXPECT_EQ(okWalk(printer, caller, kDocumentOks), kDocumentOkEndings) << caller;
      } else {
        EXPECT_EQ(okWalk(printer, caller, kPclOks), (std::vector<std::string>{"Save Favorite -> 2", "Edit Favorites -> 1"})) << caller;
      }
    }
    if (printer == ps) {
      EXPECT_EQ(okWalk(printer, "--device", kDeviceOks),
                (std::vector<std::string>{"Installable Options -> 1", "Printer Communication -> 1"}));
    }
    EXPECT_EQ(values(printer), before);
    EXPECT_EQ(job(printer), beforeJob);
  }
}

}  // namespace samplewalk
