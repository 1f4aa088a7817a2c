// prnhost ui show over the installed sample printer: the core's tree page
// as a picture and a tree dump, a choice stored with OK, an action a user
// could not do, and the plug-in's own tabs for each caller.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/host/png_picture.h"
#include "tests/support/picture_marker.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

class UiShowCommandTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    ASSERT_EQ(Run("install --model '" + (build_ / "samples" / "qvc4510").string() + "' --plugins '" +
                  (build_ / "plugins").string() + "'").first, 0);
  }
  // The tool's exit code and output.
  std::pair<int, std::string> Run(const std::string& arguments) {
    int rc = 0;
    std::string out = HostToolRootTest::Run(arguments, &rc);
    return {rc, out};
  }
  // The number (from 1) of the tab titled `title` in the dump's tab strip;
  // 0 when it has none.
  static int TabNumber(const std::string& dump, const std::string& title) {
    const std::string strip = Line(dump, "SysTabControl32");
    const size_t items = strip.find("items=[");
    if (items == std::string::npos) return 0;
    int number = 1;
    for (size_t at = items + 7; at < strip.size(); ++number) {
      if (strip[at] == '*') ++at;
      const size_t end = strip.find('"', at + 1);
      if (end == std::string::npos) return 0;
      if (strip.substr(at + 1, end - at - 1) == title) return number;
      at = end + 2;
    }
    return 0;
  }
  static unsigned BigEndian(const std::string& bytes, size_t at) {
    unsigned v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  }
};

TEST_F(UiShowCommandTest, TreePageShowsThePageSizesAndOkStoresTheChoice) {
  const std::string png = Root() + "/p.png";
  const std::string tree = Root() + "/t.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --no-plugin --page 1 --png '" + png + "' --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string picture = Slurp(png);
  ASSERT_GE(picture.size(), 24u);
  EXPECT_EQ(BigEndian(picture, 16), 417u);
  EXPECT_EQ(BigEndian(picture, 20), 476u);
  const std::string dump = Slurp(tree);
  EXPECT_NE(dump.find("SysTreeView32"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"Page Size: Letter\""), std::string::npos) << dump;

  std::tie(rc, out) = Run("ui show " + printer_ + " --no-plugin --do 'select:\"Page Size\"=A4' --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run("options " + printer_);
  EXPECT_NE(out.find("kwlPageSize \"Page Size\" = A4"), std::string::npos) << out;
}

// OK keeps what the Layout tab set, in the plug-in's section (pages per
// sheet) and in the public fields the core holds (duplex, collation), and
// the next sheet opens with those choices.
TEST_F(UiShowCommandTest, OkKeepsTheTabsPublicAndPrivateChoices) {
  const std::string show = "ui show " + printer_ + " --caller preferences --page 2";
  auto [rc, out] = Run(show + " --do 'select:1211=2 pages' --do 'select:1212=2-Sided, Flip on Long Edge' --do click:1213 --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 MultipleUp Duplex Collate");
  EXPECT_EQ(out, "MultipleUp=2Up\nDuplex=DuplexLongEdge\nCollate=Off\n");
  const std::string tree = Root() + "/layout.txt";
  std::tie(rc, out) = Run(show + " --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(Line(dump, "ComboBox #1212").find("sel=1"), std::string::npos) << dump;
  EXPECT_EQ(Line(dump, "Button #1213").find("checked"), std::string::npos) << dump;
}

TEST_F(UiShowCommandTest, ImpossibleActionsExitThreeAndCancelKeepsTheSettings) {
  auto [rc, out] = Run("ui show " + printer_ + " --no-plugin --do click:99999");
  EXPECT_EQ(rc, 3) << out;
  EXPECT_NE(out.find("missing: no control 99999"), std::string::npos) << out;
  std::tie(rc, out) = Run("ui select " + printer_ + " --no-plugin '\"No Such Item\"=A4'");
  EXPECT_EQ(rc, 3) << out;
  std::tie(rc, out) = Run("ui show " + printer_ + " --no-plugin --do 'select:\"Page Size\"=A4'");
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("sheet cancelled"), std::string::npos) << out;
  std::tie(rc, out) = Run("options " + printer_);
  EXPECT_NE(out.find("kwlPageSize \"Page Size\" = Letter"), std::string::npos) << out;
}

TEST_F(UiShowCommandTest, DeviceSheetShowsTheInstallableOptionsAndScriptsRunInOrder) {
  const std::string tree = Root() + "/device.txt";
  const std::string script = Root() + "/actions.txt";
  std::ofstream(script) << "# the duplex unit, then a control that is not there\nselect:\"Duplex Unit\"=Not Installed\n"
                           "click:4242\n";
  auto [rc, out] = Run("ui show " + printer_ + " --device --no-plugin --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(dump.find("\"Duplex Unit: Installed\""), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Page Size"), std::string::npos) << dump;
  std::tie(rc, out) = Run("ui script " + printer_ + " --device --no-plugin '" + script + "'");
  EXPECT_EQ(rc, 3) << out;
  EXPECT_NE(out.find("click:4242: missing"), std::string::npos) << out;
}

TEST_F(UiShowCommandTest, PicturesOfOneControlAtEveryStepAndWhereTheScriptAsks) {
  const std::string png = Root() + "/tree.png", mid = Root() + "/mid.png", steps = Root() + "/steps";
  auto [rc, out] = Run("ui show " + printer_ + " --no-plugin --crop 1101 --png '" + png + "' --snap-each '" + steps +
                       "' --do 'select:\"Page Size\"=A4' --do 'snap:" + mid + "' --do page:1");
  ASSERT_EQ(rc, 0) << out;
  // The tree view alone: 238 x 176 dialog units in the 6 x 13 font.
  for (const std::string& path : {png, mid, steps + "/00.png", steps + "/02.png"}) {
    const std::string picture = Slurp(path);
    ASSERT_GE(picture.size(), 24u) << path;
    EXPECT_EQ(BigEndian(picture, 16), 357u) << path;
    EXPECT_EQ(BigEndian(picture, 20), 286u) << path;
  }
  // One picture as the sheet opened and one after each of the two actions
  // (snap: is none).
  EXPECT_FALSE(std::filesystem::exists(steps + "/03.png"));
  // The tree changed between the first and the last picture.
  EXPECT_NE(Slurp(steps + "/00.png"), Slurp(steps + "/01.png"));
  std::tie(rc, out) = Run("ui show " + printer_ + " --no-plugin --crop 4242 --png '" + png + "'");
  EXPECT_EQ(rc, 3) << out;
  EXPECT_NE(out.find("--crop 4242: no control 4242"), std::string::npos) << out;
}

// tree:FILE writes the dump where the script stands: one run shows the focus
// after each Tab.
TEST_F(UiShowCommandTest, TreeDumpsWhereTheScriptAsksFollowTheFocus) {
  const std::string first = Root() + "/first.txt", second = Root() + "/second.txt", last = Root() + "/last.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --do key:Tab --do 'tree:" + first + "' --do key:Tab --do 'tree:" +
                       second + "' --tree '" + last + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(Line(Slurp(first), "ComboBox #1112").find(" focus"), std::string::npos) << Slurp(first);
  EXPECT_NE(Line(Slurp(second), "ComboBox #1113").find(" focus"), std::string::npos) << Slurp(second);
  EXPECT_EQ(Slurp(second), Slurp(last));
  std::tie(rc, out) = Run("ui show " + printer_ + " --do tree:");
  EXPECT_EQ(rc, 2) << out;
  EXPECT_NE(out.find("bad action \"tree:\": tree takes a FILE"), std::string::npos) << out;
}

TEST_F(UiShowCommandTest, TheLayoutPreviewAtAHigherResolutionShowsThePictureOfTheChosenLayout) {
  const std::string png = Root() + "/preview.png", tree = Root() + "/layout.txt";
  // The Layout tab is the second; its first page-layout button is "Poster".
  auto [rc, out] = Run("ui show " + printer_ + " --dpi 144 --page 2 --do click:3102 --crop 3101 --png '" + png +
                       "' --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(Line(dump, "Button #3102").find("checked"), std::string::npos) << dump;
  // The 96 x 72 picture shown at 150 per cent, in its item (96 x 73 at 96
  // DPI) laid out at 150 per cent too, which holds it whole.
  EXPECT_NE(Line(dump, "Static #3101").find("144 x 110"), std::string::npos) << dump;
  // The poster picture "CPP2NN" (21000): its id marker in the first row.
  const prntest::PngPicture picture = prntest::PngPicture::Read(png);
  ASSERT_EQ(picture.width, 144);
  const prntest::MarkerColour first{picture.rgb[0], picture.rgb[1], picture.rgb[2]};
  EXPECT_EQ(first, prntest::PictureMarker(21000)[0]);
  std::tie(rc, out) = Run("ui show " + printer_ + " --dpi 100");
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("--dpi is 96, 120 or 144"), std::string::npos) << out;
}

TEST_F(UiShowCommandTest, TheTreeTabsShowTheirItemsUnderTheirHeadingsWithTheirButtons) {
  const std::string advanced = Root() + "/advanced.txt", device = Root() + "/device-settings.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --page 10 --tree '" + advanced + "'");
  ASSERT_EQ(rc, 0) << out;
  std::string dump = Slurp(advanced);
  EXPECT_NE(dump.find("items=[\"Advanced Document Settings\",>\"Document Options\",>>\"Copies: 1 copies\","
                      ">>\"Offset Stacking: Off\",>>\"Open Web Page: Off\",>\"Details\","),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("\"Versions\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"Defaults\""), std::string::npos) << dump;
  std::tie(rc, out) = Run("ui show " + printer_ + " --device --page 2 --tree '" + device + "'");
  ASSERT_EQ(rc, 0) << out;
  dump = Slurp(device);
  // The heading names the printer; the printer memory shows its unit, the
  // megabytes of the installed memory.
  EXPECT_NE(dump.find("items=[\"QV Color MFP C4510 PS Device Settings\",>\"Printer Settings\","
                      ">>\"PostScript Memory: 8 MB\",>\"Font Substitution Table\""),
            std::string::npos)
      << dump;
}

TEST_F(UiShowCommandTest, ThePluginsTabsShowTheirTextsAndOkStoresWhatTheOpenRulesChanged) {
  const std::string tree = Root() + "/plugin.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(dump.find("items=[*\"Basic\",\"Layout\",\"Tray/Output\",\"Paper/Output\",\"Finishing\",\"Special Pages\","
                      "\"Graphics\",\"Color\",\"Watermark/Form\",\"Advanced\",\"Fax\"]"),
            std::string::npos)
      << dump;
  // The title with its suffix, the description of the current colour mode;
  // the fold's title hidden while the fold is off, the text of a feature
  // the model lacks hidden.
  EXPECT_NE(dump.find("Static #1101 \"Paper Size:\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("Static #1103 \"Pages with color print in color, the others in black and white.\""),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("Static #1102 \"Z-Fold Half Sheet:\" (225, 206, 143 x 13) hidden"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Static #1104 \"Unknown feature\" (225, 206, 143 x 13) hidden"), std::string::npos) << dump;

  // The tray box is narrower than a tray's row: its tip is the chosen
  // tray's whole row, with the paper that tray reports.
  std::tie(rc, out) =
      Run("ui show " + printer_ + " --caller preferences --page 3 --do select:3401=1 --do hover:3401 --trace");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("tip: \"Tray 1 (Multi-Purpose)    A4 Long Edge Feed     Plain Paper    White    \""), std::string::npos)
      << out;

  // Choosing an option whose action opens a dialog opens it, and the trace
  // names the dialog with its end code before the sheet's own ending.
  std::tie(rc, out) = Run("ui show " + printer_ + " --caller preferences --trace --do 'select:1116=Secure Print'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Secure Print\" -> 2\nsheet cancelled\n"), std::string::npos) << out;
  // Sample print with one copy is refused by the job-type combo (message
  // 106, whose box is the only modal window): the sample print dialog does
  // not open.
  std::tie(rc, out) = Run("ui show " + printer_ + " --caller preferences --trace --do 'select:1116=Sample Print'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out,
            "message box \"Sample Print\": \"Sample print needs at least two copies.\": answered OK (default button)\n"
            "dialog: \"Sample Print\" -> 1\nsheet cancelled\n");

  // A stored secure-print job without a hard disk becomes a normal print
  // when the settings open, and OK stores that.
  ASSERT_EQ(Run("set " + printer_ + " --occasion 2 JobType=SecurePrint SecurePrintUserID=ann").first, 0);
  ASSERT_EQ(Run("set " + printer_ + " --occasion 0 HardDisk=False").first, 0);
  std::tie(rc, out) = Run("ui show " + printer_ + " --caller preferences --ok --trace");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "sheet ok\nsettings stored\n");
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 JobType");
  EXPECT_NE(out.find("JobType=NormalPrint"), std::string::npos) << out;
}

TEST_F(UiShowCommandTest, LeavingTheSpecialPagesTabWithSpecialPagesTakesTheInsideFoldFromFinishing) {
  const std::string tree = Root() + "/special.txt";
  const std::string show = "ui show " + printer_ + " --caller preferences --tree '" + tree + "'";
  auto [rc, out] = Run(show);
  ASSERT_EQ(rc, 0) << out;
  std::string dump = Slurp(tree);
  const int finishing = TabNumber(dump, "Finishing"), special = TabNumber(dump, "Special Pages");
  ASSERT_GT(finishing, 0) << dump;
  ASSERT_GT(special, finishing) << dump;
  // The Special Pages tab, then the Finishing tab.
  const std::string visit = show + " --page " + std::to_string(special) + " --do page:" + std::to_string(finishing);

  std::tie(rc, out) = Run(visit);
  ASSERT_EQ(rc, 0) << out;
  dump = Slurp(tree);
  // The strip marks the current tab; the Special Pages page is hidden.
  EXPECT_NE(Line(dump, "SysTabControl32").find("*\"Finishing\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"Special Pages\" (17, 55, 378 x 354) hidden"), std::string::npos) << dump;  // below two rows of tabs
  const std::string foldWithout = Line(dump, "ComboBox #1313");

  std::tie(rc, out) = Run("special-pages " + printer_ + " --set ExceptionPages=2-4 exceptions --save");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("exceptions: 0\nlist: 1 elements"), std::string::npos) << out;
  // Finishing seen before the Special Pages tab is left lists the fold
  // afresh when it is entered again.
  std::tie(rc, out) = Run(show + " --page " + std::to_string(finishing) + " --do page:" + std::to_string(special) +
                          " --do page:" + std::to_string(finishing));
  ASSERT_EQ(rc, 0) << out;
  const std::string foldWith = Line(Slurp(tree), "ComboBox #1313");
  ASSERT_FALSE(foldWith.empty());
  // The fold's box lists its choices once combo boxes fill from their
  // features; until then both boxes are empty alike.
  if (foldWithout.find("items=[") != std::string::npos) {
    EXPECT_NE(foldWithout.find("\"Z Tri-Fold, Print Inside\""), std::string::npos) << foldWithout;
    EXPECT_EQ(foldWith.find("\"Z Tri-Fold, Print Inside\""), std::string::npos) << foldWith;
    EXPECT_NE(foldWith.find("\"Z Tri-Fold, Print Outside\""), std::string::npos) << foldWith;
  } else {
    EXPECT_EQ(foldWith, foldWithout);
  }
}

TEST_F(UiShowCommandTest, PrintingDefaultsWithoutPermissionShowTheControlsDisabled) {
  const std::string tree = Root() + "/defaults.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --caller defaults --no-permission --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(dump.find("Static #1101 \"Paper Size:\" (11, 15, 120 x 13) disabled"), std::string::npos) << dump;
  std::tie(rc, out) = Run("ui show " + printer_ + " --caller defaults --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(Slurp(tree).find("Static #1101 \"Paper Size:\" (11, 15, 120 x 13)\n"), std::string::npos);
}

// On the printer's properties without permission the Configuration tab's
// settings are disabled, while the texts beside its buttons stay readable.
TEST_F(UiShowCommandTest, ConfigurationTextsStayEnabledWithoutPermission) {
  const std::string tree = Root() + "/configuration.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --device --no-permission --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(Line(dump, "ComboBox #1411 ").find(" disabled"), std::string::npos) << dump;
  for (const auto& [item, text] : {std::pair{"Static #1423 ", "\"Choose what is fitted to the printer.\" ("},
                                   std::pair{"Static #1424 ", "\"How the driver talks to the printer.\" ("}}) {
    const std::string line = Line(dump, item);
    EXPECT_NE(line.find(text), std::string::npos) << dump;
    EXPECT_EQ(line.find("disabled"), std::string::npos) << line;
    EXPECT_EQ(line.find("hidden"), std::string::npos) << line;
  }
}

TEST_F(UiShowCommandTest, LayoutTabCollateBoxFollowsAClickAndThePrintPositionButtonOpensItsDialog) {
  const std::string tree = Root() + "/layout.txt";
  // Collate is on by default: the box is checked, and disabled without
  // permission.
  auto [rc, out] =
      Run("ui show " + printer_ + " --caller preferences --page 2 --no-permission --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  std::string dump = Slurp(tree);
  ASSERT_EQ(TabNumber(dump, "Layout"), 2) << dump;
  EXPECT_EQ(Line(dump, "Button #1213"), "Button #1213 \"Collate\" (135, 73, 150 x 16) disabled checked") << dump;
  // A click unchecks it, and the refresh that follows keeps it so: the
  // feature is off now. The print-position button opens its dialog.
  std::tie(rc, out) = Run("ui show " + printer_ + " --caller preferences --page 2 --do click:1213 --do click:1214" +
                          " --do click:2 --trace --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Print Position\" -> 2\nsheet cancelled\n"), std::string::npos) << out;
  dump = Slurp(tree);
  const std::string box = Line(dump, "Button #1213");
  EXPECT_NE(box.find("\"Collate\""), std::string::npos) << dump;
  EXPECT_EQ(box.find("checked"), std::string::npos) << box;
  EXPECT_EQ(box.find("disabled"), std::string::npos) << box;
}

// Where the id marker of picture `id` is (its first row's first two
// pixels); (-1, -1) when the picture shows none.
std::pair<int, int> MarkerOf(const prntest::PngPicture& picture, int id) {
  const auto marker = prntest::PictureMarker(id);
  const unsigned char first[3] = {marker[0].r, marker[0].g, marker[0].b};
  const unsigned char second[3] = {marker[1].r, marker[1].g, marker[1].b};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x + 1 < picture.width; ++x) {
      const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
      if (std::equal(p, p + 3, first) && std::equal(p + 3, p + 6, second)) return {x, y};
    }
  return {-1, -1};
}

TEST_F(UiShowCommandTest, PaperOutputTabShowsItsPicturesAndItsStatusButtonAndLogoOpenWhatTheyName) {
  const std::string png = Root() + "/paperoutput.png", tree = Root() + "/paperoutput.txt";
  // The link picture's poll ticks while the tab shows (the test clock
  // passes the wait at once); the status button starts the status program,
  // the logo opens the maker's site.
  int rc = 0;
  const std::string out = prntest::RunShell(
      "QV_TEST_CLOCK=2026-03-05T09:07:03 " +
          Command("ui show " + printer_ + " --caller preferences --page 4 --trace --do wait:5000" +
                  " --do click:3008 --do click:3005 --png '" + png + "' --tree '" + tree + "'") +
          " 2>&1",
      &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("shell: - \"C:\\"), std::string::npos) << out;
  EXPECT_NE(out.find("\\qvstatus.exe\" \"\"QV Color MFP C4510 PS\" -u\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("shell: open \"https://support.example.com/qv4510/\" \"\"\n"), std::string::npos) << out;
  const std::string dump = Slurp(tree);
  ASSERT_EQ(TabNumber(dump, "Paper/Output"), 4) << dump;
  // The poll's refreshes change nothing: Apply stays disabled. Without a
  // link from the status program the link picture is hidden.
  EXPECT_NE(Line(dump, "Button #12321").find("disabled"), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Static #3004").find("hidden"), std::string::npos) << dump;
  // The logo's item takes its picture's size.
  EXPECT_NE(Line(dump, "Static #3005").find("80 x 24"), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Button #3008").find("\"Printer Status\""), std::string::npos) << dump;
  // Collated output (the default), the "Auto" colour and the logo; no
  // punch, so the second finisher picture shows nothing.
  const prntest::PngPicture picture = prntest::PngPicture::Read(png);
  ASSERT_FALSE(picture.Empty());
  const auto collated = MarkerOf(picture, 10022), colour = MarkerOf(picture, 3021), logo = MarkerOf(picture, 3025);
  EXPECT_NE(collated.first, -1);
  EXPECT_NE(colour.first, -1);
  EXPECT_NE(logo.first, -1);
  EXPECT_LT(collated.second, colour.second);
  EXPECT_LT(colour.second, logo.second);
  EXPECT_EQ(MarkerOf(picture, 10023).first, -1);
}

TEST_F(UiShowCommandTest, TheConfigurationTabsOptionsDialogCyclesAnOptionByADoubleClick) {
  const std::string tree = Root() + "/configuration.txt";
  // The hard disk is installed; a double click on its row of the
  // installable options takes it out, and the tab shows it after OK.
  auto [rc, out] = Run("ui show " + printer_ + " --device --do click:1421 --do 'dblclick:3201=Hard Disk' --do click:1" +
                       " --trace --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Installable Options\" -> 1\n"), std::string::npos) << out;
  const std::string box = Line(Slurp(tree), "Button #1416");
  EXPECT_NE(box.find("\"Hard Disk\""), std::string::npos) << box;
  EXPECT_EQ(box.find("checked"), std::string::npos) << box;
}

TEST_F(UiShowCommandTest, TheBasicTabsButtonsOpenTheirMenuHelpAndDialogAndTheTraceNamesEach) {
  // The paper button's menu: the paper sizes, one separator, the
  // orientations, a separator and the paper dialogs; then the same menu left
  // without a choice; the Help button's topic is the tab's; the paper-type
  // box's context menu shows its own topic; the job-type button opens the
  // dialog of the stored job type.
  ASSERT_EQ(Run("set " + printer_ + " --occasion 2 JobType=SecurePrint SecurePrintUserID=ann").first, 0);
  auto [rc, out] = Run("ui show " + printer_ +
                       " --caller preferences --trace --do click:1122 --do menu:Landscape --do click:1122"
                       " --do click:1124 --do rclick:1114 --do \"menu:What's This?\" --do click:1117");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("menu: *\"Letter\", \"Legal\""), std::string::npos) << out;
  const std::string dialogs = ", -, \"Custom Paper Sizes...\", \"Print Margins...\", \"Transparency Separator Tray...\"";
  EXPECT_NE(out.find("\"Custom Size\", -, *\"Portrait\", \"Landscape\"" + dialogs + " -> \"Landscape\"\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(", -, \"Portrait\", *\"Landscape\"" + dialogs + " -> none\n"), std::string::npos) << out;
  EXPECT_NE(out.find("qvc4510.chm::basic.htm\"\nmenu: \"What's This?\" -> \"What's This?\"\nhelp: display "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("qvc4510.chm::papertype.htm\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("dialog: \"Secure Print\" -> 2\nsheet cancelled\n"), std::string::npos) << out;
}

// A picture taken after a hover shows the tip where a person sees it: below
// the mouse, over the window, in the tips' own colour; one taken before has
// none of it.
TEST_F(UiShowCommandTest, ATipShowsInThePictureAfterAHoverAndPictureButtonsHaveTheirNamesAsTips) {
  const std::string before = Root() + "/before.png", after = Root() + "/after.png";
  auto [rc, out] = Run("ui show " + printer_ + " --page 1 --do 'snap:" + before + "' --do hover:1118 --do 'snap:" +
                       after + "' --trace");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("tip: \"Copies:\""), std::string::npos) << out;
  const COLORREF tip = GetSysColor(COLOR_INFOBK);
  auto tipPixels = [&](const prntest::PngPicture& picture) {
    int count = 0;
    for (size_t at = 0; at + 2 < picture.rgb.size(); at += 3)
      if (RGB(picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]) == tip) ++count;
    return count;
  };
  const prntest::PngPicture shown = prntest::PngPicture::Read(after);
  ASSERT_FALSE(shown.Empty());
  EXPECT_EQ(tipPixels(prntest::PngPicture::Read(before)), 0);
  EXPECT_GT(tipPixels(shown), 200);
  // The special pages' move buttons show only their arrows; their names
  // are their tips.
  const std::string tree = Root() + "/pages.txt";
  std::tie(rc, out) = Run("ui show " + printer_ + " --caller preferences --page 6 --trace" +
                          std::string(" --do click:5009 --do type:8102=2 --do key:Enter") +
                          " --do click:5009 --do type:8102=2 --do key:Enter --do select:5001=1 --do hover:5005" +
                          " --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("tip: \"Move Up\"\n"), std::string::npos) << out;
  const std::string up = Line(Slurp(tree), "Button #5005");
  EXPECT_NE(up.find("\"Move Up\""), std::string::npos) << up;
  EXPECT_EQ(up.find("clipped"), std::string::npos) << up;
}

TEST_F(UiShowCommandTest, F1OnEveryTabAndDialogShowsItsOwnTopic) {
  // F1 on the control that has the focus as each page opens (the Advanced
  // tab's tree too), then in the Secure Print dialog over the Basic tab.
  std::string actions;
  const std::vector<std::string> topics = {"basic",    "layoutwatermark", "trayoutput", "paperoutput",
                                           "finishing", "specialpages",   "graphics",   "color",
                                           "watermarkform", "advanced",   "fax"};
  for (size_t page = 1; page <= topics.size(); ++page) actions += " --do page:" + std::to_string(page) + " --do key:F1";
  auto [rc, out] = Run("ui show " + printer_ + " --trace" + actions +
                       " --do page:1 --do \"select:1116=Secure Print\" --do key:F1");
  ASSERT_EQ(rc, 0) << out;
  std::vector<std::string> shown;
  for (size_t at = out.find(".chm::"); at != std::string::npos; at = out.find(".chm::", at + 1))
    shown.push_back(out.substr(at + 6, out.find(".htm\"", at) - at - 6));
  ASSERT_EQ(shown.size(), topics.size() + 1) << out;
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.end() - 1), topics) << out;
  EXPECT_EQ(shown.back(), "secureprint") << out;
}

TEST_F(UiShowCommandTest, TheLayoutTabShowsABookletAsTheTwoSidedBookletThatPrints) {
  // Booklet chosen in the poster and booklet dialog: no page-layout button
  // says poster or normal, and the 2-Sided box shows the short-edge flip the
  // booklet prints with, greyed while the booklet stays; Normal leaves it.
  const std::string tree = Root() + "/booklet.txt";
  const std::string after = Root() + "/normal.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --page 2 --do click:1217 --do click:6123 --do key:Enter --do tree:" +
                       tree + " --do click:3103 --tree " + after + " --ok");
  ASSERT_EQ(rc, 0) << out;
  const std::string booklet = Slurp(tree);
  for (const char* button : {"Button #3102", "Button #3103"})
    EXPECT_EQ(Line(booklet, button).find("checked"), std::string::npos) << booklet;
  const std::string sides = Line(booklet, "ComboBox #1212");
  EXPECT_NE(sides.find("\"2-Sided, Flip on Short Edge\""), std::string::npos) << sides;
  EXPECT_NE(sides.find("disabled"), std::string::npos) << sides;
  const std::string normal = Slurp(after);
  EXPECT_NE(Line(normal, "Button #3103").find("checked"), std::string::npos) << normal;
  EXPECT_EQ(Line(normal, "ComboBox #1212").find("disabled"), std::string::npos) << normal;
  EXPECT_EQ(Run("get " + printer_ + " --occasion 1 PageLayout Duplex").second,
            "PageLayout=None\nDuplex=DuplexShortEdge\n");
}

TEST_F(UiShowCommandTest, PaperOutputTabSummarisesThePaperAndItsMenuChangesIt) {
  // The paper button's menu: the standard sizes, one separator before the
  // model's forms, then the trays with the paper each reports; choosing a
  // size rewrites the summary; the finishing button's menu lists the staple
  // and hole-punch options.
  const std::string tree = Root() + "/paperoutput.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --page 4 --trace --do click:3012" +
                       " --do menu:Legal --do click:3013 --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("\"Tabloid\", -, \"QV Postcard (3.9 x 5.8 in.)\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"Tray 1 (Multi-Purpose) - A4, Long Edge Feed, Plain Paper, White\""), std::string::npos) << out;
  EXPECT_NE(out.find(" -> \"Legal\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("menu: *\"Off"), std::string::npos) << out;
  EXPECT_NE(out.find("\"2 Staples\", \"4 Staples\", -, *\"Off\", \"2 Holes\""), std::string::npos) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(dump.find("Edit #3010 \"Paper Size: Legal\\r\\nPaper Color: White\\r\\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Edit #3011 \"Collated\""), std::string::npos) << dump;
}

// The Color tab's button opens the colour management sheet at its profile
// page: with profile files on, a printer profile picked in the browse
// dialog is refused with its message and the dialog opens again; a monitor
// profile then becomes the list's selected last item.
TEST_F(UiShowCommandTest, TheColorTabsProfilePageRefusesAPrinterProfileAndTakesAMonitorProfile) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Profiles", nullptr));
  for (const auto& [path, cls] : {std::pair{u"C:\\Profiles\\printer.icm", "prtr"}, std::pair{u"C:\\Profiles\\office.icm", "mntr"}}) {
    std::string header(132, '\0');
    header.replace(12, 4, cls);
    header.replace(16, 4, "RGB ");
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, header.data(), 132, &written, nullptr));
    CloseHandle(file);
  }
  const std::string tree = Root() + "/profiles.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --page 8 --do click:3202 --do click:4002"
                       " --do click:4004 --do 'file:C:\\Profiles\\printer.icm' --do 'file:C:\\Profiles\\office.icm'"
                       " --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("message box \"Color Profile\": \"printer.icm is not an RGB monitor or scanner profile.\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("file dialog: open item title \"Open a Color Profile\" filter \"Color profiles (*.icm;*.icc)\" "
                     "\"*.icm;*.icc\" filter \"All files (*.*)\" \"*.*\" folder "
                     "\"C:\\Windows\\System32\\Spool\\Drivers\\Color\" name \"\" flags 0x00001804 ok-label \"\" -> "
                     "\"C:\\Profiles\\printer.icm\"\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("-> \"C:\\Profiles\\office.icm\"\n"), std::string::npos) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(Line(dump, "ComboBox #4003").find("\"office.icm\""), std::string::npos) << dump;
}

// The Layout tab's watermark: the summary shows "None"; its button's menu
// lists no watermark, the predefined ones and the actions; a choice shows
// in the summary and disables Delete; New opens the editor at its defaults
// and OK stores the watermark, which the next menu lists. The editor's
// colour and font choosers print their lines.
TEST_F(UiShowCommandTest, TheLayoutTabsWatermarkMenuChoosesAndTheEditorStoresANewWatermark) {
  const std::string tree = Root() + "/watermark.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --page 2 --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(Slurp(tree).find("Edit #3601 \"None\""), std::string::npos) << Slurp(tree);
  std::tie(rc, out) = Run("ui show " + printer_ + " --caller preferences --page 2 --trace --do click:3602" +
                          " --do menu:Confidential --do click:3602 --do menu:New... --do click:1 --do click:3602" +
                          " --do wait:0 --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  // The menu pads its first item with blanks to the summary's width.
  EXPECT_NE(out.find("menu: *\"None "), std::string::npos) << out;
  EXPECT_NE(out.find("\", \"Confidential\", \"Draft\", \"Date Stamp\", -, \"New...\", \"Edit...\", \"Delete\" -> "
                     "\"Confidential\"\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\", *\"Confidential\", \"Draft\", \"Date Stamp\", -, \"New...\", \"Edit...\", ~\"Delete\" -> "
                     "\"New...\"\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("dialog: \"Edit Watermark\" -> 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"Date Stamp\", *\"New Watermark\", -"), std::string::npos) << out;
  EXPECT_NE(Slurp(tree).find("Edit #3601 \"New Watermark\""), std::string::npos) << Slurp(tree);

  std::tie(rc, out) = Run("ui dialog " + printer_ + " --name DLG_D026_EditWatermark --set IsNewWatermark=True --do click:41013" +
                          " --do color:0x0000ff --do click:41012 --do 'font:36,DejaVu Sans,italic' --do click:1" +
                          " --get wmColor");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("colour dialog: flags 0x00000001 initial 0x808080 custom 0x808080,0xffffff,0xffffff,0xffffff,"
                     "0xffffff,0xffffff,0xffffff,0xffffff,0xffffff,0xffffff,0xffffff,0xffffff,0xffffff,0xffffff,"
                     "0xffffff,0xffffff: chose 0x0000ff\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("font dialog: flags 0x00042043 face \"DejaVu Sans\" height -96 weight 400 italic 0 sizes "
                     "8..200: chose face \"DejaVu Sans\" height -48 weight 400 italic 1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("wmColor=255\n"), std::string::npos) << out;
}

TEST_F(UiShowCommandTest, TheWatermarkPreviewShowsThePaperAndTheFrameOfADraggedWatermark) {
  const std::string before = Root() + "/preview-before.png", after = Root() + "/preview-after.png";
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --page 2 --do click:3602 --do menu:Confidential" +
                       " --do click:3602 --do menu:Edit... --crop 41050 --do 'snap:" + before + "'" +
                       " --do drag:41050=120,120,150,120 --do 'snap:" + after + "' --do click:2");
  ASSERT_EQ(rc, 0) << out;
  const prntest::PngPicture a = prntest::PngPicture::Read(before);
  const prntest::PngPicture b = prntest::PngPicture::Read(after);
  ASSERT_NEAR(a.width, 240, 6);
  ASSERT_NEAR(a.height, 240, 6);
  ASSERT_EQ(b.width, a.width);
  auto pixel = [](const prntest::PngPicture& p, int x, int y) {
    const size_t at = static_cast<size_t>((y * p.width + x) * 3);
    return std::array<int, 3>{p.rgb[at], p.rgb[at + 1], p.rgb[at + 2]};
  };
  // The dialog face at the corner, the white paper from 5 pixels below the
  // top, its shadow below it, and the red watermark on the paper.
  const std::array<int, 3> face = pixel(a, 1, 1);
  EXPECT_NE(face, (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(pixel(a, a.width / 2, 3), face);
  EXPECT_EQ(pixel(a, a.width / 2, 7), (std::array<int, 3>{255, 255, 255}));
  const std::array<int, 3> shadow = pixel(a, a.width / 2, a.height - 3);
  EXPECT_NE(shadow, face);
  EXPECT_LT(shadow[0], 200);
  auto count = [&](const prntest::PngPicture& p, bool magenta) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const std::array<int, 3> c = pixel(p, x, y);
        const bool red = c[0] > c[1] + 40 && c[2] + 40 < c[0];
        const bool pink = c[0] > c[1] + 15 && c[2] > c[1] + 15;
        n += magenta ? pink : red;
      }
    return n;
  };
  EXPECT_GT(count(a, false), 20);
  EXPECT_EQ(count(a, true), 0);
  // After the drag the full painting shows the dotted magenta frame.
  EXPECT_GT(count(b, true), 10);
}

}  // namespace

namespace {

TEST_F(UiShowCommandTest, DeletingARowOfTheSpecialPagesSummaryStoresTheRest) {
  auto [rc, out] = Run("special-pages " + printer_ + " --set 'InsertPages=3, 5' --set InsertQuantity=1 inserts --save");
  ASSERT_EQ(rc, 0) << out;
  const std::string tree = Root() + "/summary.txt";
  const std::string show = "ui show " + printer_ + " --caller preferences --tree '" + tree + "'";
  std::tie(rc, out) = Run(show);
  ASSERT_EQ(rc, 0) << out;
  const int special = TabNumber(Slurp(tree), "Special Pages");
  ASSERT_GT(special, 0);
  std::tie(rc, out) = Run(show + " --page " + std::to_string(special) +
                          " --do select:5001=0 --do click:5003 --answer yes --ok --trace");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("message box \"Delete Special Pages\": \"Do you want to delete the selected special pages?\": "
                     "answered Yes"),
            std::string::npos)
      << out;
  std::tie(rc, out) = Run("special-pages " + printer_);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("list: 1 elements"), std::string::npos) << out;
  EXPECT_NE(out.find("  1 insert selected \"5\""), std::string::npos) << out;
}

// The Basic tab's edge-erase button opens the edge-erase sheet at its page,
// which shows its controls (the dump is of the sheet, left open with the
// box ticked, then cancelled).
TEST_F(UiShowCommandTest, TheBasicTabsEdgeEraseButtonOpensItsSheet) {
  const std::string tree = Root() + "/edgeerase.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --page 1 --trace --do click:1128"
                       " --do click:8671 --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Edge Erase\" -> 0\n"), std::string::npos) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(Line(dump, "Button #8671").find("\"&Erase Edges\" "), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Button #8671").find(" checked"), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "ComboBox #8672").find("items=[\"2 mm\",*\"4 mm\",\"6 mm\"]"), std::string::npos) << dump;
}

// The Device Settings tab's options are written into the printer's data
// through the sheet's own handle: the sheet opens the printer as the
// printers folder does, and a save that fails keeps the sheet open with a
// message instead of reporting the settings as stored.
TEST_F(UiShowCommandTest, DeviceSettingsAreStoredOrTheSheetSaysWhyNot) {
  const std::string device = "ui show " + printer_ + " --device --page 1";
  const std::string tree = Root() + "/device.txt";
  auto [rc, out] = Run(device + " --do 'select:1418=2048 MB' --do check:1417 --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run(device + " --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  std::string dump = Slurp(tree);
  EXPECT_NE(Line(dump, "ComboBox #1418").find("sel=1"), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Button #1417").find(" checked"), std::string::npos) << dump;

  // A handle for use only: the settings show, greyed.
  std::tie(rc, out) = Run(device + " --no-permission --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(Line(Slurp(tree), "ComboBox #1418").find(" disabled"), std::string::npos) << Slurp(tree);

  // The memory cannot be written: the person is told, the sheet stays open
  // (then ends without OK), and neither the memory nor the per-user half of
  // the device options is written.
  std::tie(rc, out) = Run("registry --root HKCU");
  const std::string userKeys = out;
  out = prntest::RunShell("QV_REGISTRY_WRITE_FAULT=InstalledMemory " +
                              Command(device + " --do 'select:1418=1024 MB' --do click:1417 --ok --trace") + " 2>&1",
                          &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("\"The settings could not be saved. You may lack the rights to change this printer's "
                     "settings.\": answered OK"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("sheet cancelled"), std::string::npos) << out;
  EXPECT_EQ(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run(device + " --tree '" + tree + "'");
  dump = Slurp(tree);
  EXPECT_NE(Line(dump, "ComboBox #1418").find("sel=1"), std::string::npos) << dump;
  EXPECT_EQ(Run("registry --root HKCU").second, userKeys);
}

// OK with no action, after every tab of a sheet was shown, keeps every
// stored value of both sample printers and the next job's bytes; on a fresh
// install the output bin stays "Auto", which the job's start resolves.
TEST_F(UiShowCommandTest, OkWithoutAnActionChangesNoStoredValueNorTheJob) {
  ASSERT_EQ(Run("install --model '" + (build_ / "samples" / "qvp4510").string() + "' --plugins '" +
                (build_ / "plugins").string() + "'").first, 0);
  struct Sheet {
    const char* name;
    const char* options;  // of ui show
    int tabs;
  };
  const std::string ps = "QV Color MFP C4510 PS", pcl = "QV Mono Laser P4510 PCL";
  // What a commit writes by rule, whatever was shown: the user's own
  // preferences are marked as such, and the selected form's name and kind
  // are filled in from the paper size.
  const std::array<std::string, 3> derived{"PrinterPreference ", "SelectedFormName ", "SelectedFormType "};
  const auto values = [&](const std::string& printer) {
    std::string all;
    for (const char* occasion : {"0", "1", "2"}) {
      auto [rc, out] = Run("options --printer '" + printer + "' --occasion " + occasion);
      EXPECT_EQ(rc, 0) << out;
      all += "occasion " + std::string(occasion) + "\n";
      std::string feature;
      for (size_t at = 0; at < out.size();) {
        const size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] != ' ') feature = line;
        bool skip = false;
        for (const std::string& name : derived) skip |= feature.rfind(name, 0) == 0;
        if (!skip) all += line + "\n";
      }
    }
    return all;
  };
  const auto job = [&](const std::string& printer) {
    const std::string path = Root() + "/job.prn";
    auto [rc, out] = Run("print --printer '" + printer + "' --out '" + path + "'");
    EXPECT_EQ(rc, 0) << out;
    std::string bytes = Slurp(path);
    // The job's time stamp is the only line that may differ.
    const size_t at = bytes.find("@PJL COMMENT TIME=");
    if (at != std::string::npos) bytes.erase(at, bytes.find('\n', at) - at);
    return bytes;
  };
  EXPECT_EQ(Run("get " + printer_ + " --occasion 1 OutputBin").second, "OutputBin=Auto\n");
  for (const std::string& printer : {ps, pcl}) {
    // The first job after install and the first device sheet apply what the
    // installation left to them; every later one must change nothing.
    job(printer);
    ASSERT_EQ(Run("ui show --printer '" + printer + "' --device --ok").first, 0);
    const std::string before = values(printer), beforeJob = job(printer);
    const std::vector<Sheet> sheets{{"defaults", "--caller defaults", printer == ps ? 10 : 1},
                                    {"preferences", "--caller preferences", printer == ps ? 10 : 1},
                                    {"application", "--caller application", printer == ps ? 10 : 1},
                                    {"device", "--device", printer == ps ? 2 : 1}};
    for (const Sheet& sheet : sheets) {
      std::string show = "ui show --printer '" + printer + "' " + sheet.options + " --ok";
      for (int tab = 1; tab <= sheet.tabs; ++tab) show += " --do page:" + std::to_string(tab);
      auto [rc, out] = Run(show);
      EXPECT_EQ(out, "sheet ok\nsettings stored\n") << printer << " " << sheet.name;
    }
    EXPECT_EQ(values(printer), before) << printer;
    EXPECT_EQ(job(printer), beforeJob) << printer;
  }
  EXPECT_EQ(Run("get " + printer_ + " --occasion 1 OutputBin").second, "OutputBin=Auto\n");
  EXPECT_EQ(Run("get " + printer_ + " --occasion 2 OutputBin").second, "OutputBin=Auto\n");
}

}  // namespace
