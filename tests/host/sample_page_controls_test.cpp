// The catalogue's controls on the PostScript sample's pages, reached as a
// person reaches them: from the sheet by clicks, set, OK, and the value
// read back from the store; where the value acts, its effect is seen (the
// e-mail notice in the job, the fax helper's phone book opened).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/host_tool_fixture.h"
#include "tests/host/png_picture.h"

namespace samplepagecontrols {

namespace fs = std::filesystem;

// The description's form folder, where the form dialogs' browse buttons
// look first.
const char kFormFolder[] = "C:\\Users\\Public\\Documents\\QV Color MFP C4510\\Forms";

class SamplePageControlsTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  std::string Sheet(const std::string& actions) const {
    return RunOk("ui show " + printer_ + " --caller preferences --trace " + actions + " --ok");
  }
};

struct PageControl {
  const char* control;   // the catalogue name the actions reach
  std::string actions;   // from the sheet, ending with the dialog's OK
  const char* features;  // read back after the sheet's OK
  const char* expected;
};

TEST_F(SamplePageControlsTest, EachControlIsReachedSetAndItsValueKept) {
  const std::string form = std::string(kFormFolder) + "\\Letterhead.prn";
  const std::string host = qvplat::HostPath(std::u16string(form.begin(), form.end()));
  fs::create_directories(fs::path(host).parent_path());
  std::ofstream(host) << "form";

  const PageControl cases[] = {
      // The zoom box beside the slider shows the slider's value and keeps
      // it; a value typed there is kept as well ("\x01" selects the text).
      {"SLD_T005_AppZoomValue", "--page 7 --do slide:3306=200 --do key:Tab", "AppZoomValue", "AppZoomValue=200\n"},
      {"EDT_T020_SpecifyZoomValue", "--page 7 --do 'type:3304=\x01" "150' --do key:Tab", "AppZoomValue",
       "AppZoomValue=150\n"},
      // The Basic tab's page order, each order with its picture.
      {"CMB_T013_ImageOrder", "--page 1 --do 'select:1132=Down, then Right to Left'", "ImageOrder",
       "ImageOrder=Converse_Vert\n"},
      // The Color tab's colour balance: the boxes show the colour chosen,
      // each bound to that colour's densities.
      {"SPN_D023_LowDensity",
       "--page 8 --do click:3207 --do check:2301 --do select:2302=Magenta --do spin:2311=+2 --do spin:2305=-1"
       " --do click:1",
       "AdjustColorBalance LowDensity_Magenta HighDensity_Magenta LowDensity_Cyan",
       "AdjustColorBalance=On\nLowDensity_Magenta=2\nHighDensity_Magenta=-1\nLowDensity_Cyan=0\n"},
      // The colour correction, which only the expert graphics mode enables.
      {"CMB_D022_CMYKColorCorrection",
       "--page 8 --do select:3205=Expert --do click:3208 --do select:2203=Saturation --do select:2201=Relative"
       " --do click:1",
       "GraphicsMode CMYKColorCorrection RGBColorCorrection",
       "GraphicsMode=Expert\nCMYKColorCorrection=Saturation\nRGBColorCorrection=RelativeColorimetric\n"},
      {"CMB_D007_PaperSize",
       "--page 4 --do click:3012 --do 'menu:Advanced Paper Selection...' --do select:8702=Legal --do click:1",
       "PaperSize", "PaperSize=Legal\n"},
      // Thick paper copies the printer's thick-paper creep into the size; the
      // margin steps by whole millimetres once the units are millimetres.
      {"CMB_D078_CreepPaperType",
       "--page 4 --do click:3013 --do menu:Creep... --do check:7801 --do select:7802=Thick"
       " --do click:7811 --do spin:7808=+3 --do click:1",
       "Creep CreepPaperType CreepSize CreepMarginSize",
       "Creep=On\nCreepPaperType=Thick\nCreepSize=25\nCreepMarginSize=30\n"},
      // The poster and booklet dialog's creep, after the creep dialog's.
      {"CMB_D061_CreepPaperType", "--page 2 --do click:1217 --do select:6142=Normal --do click:1",
       "CreepPaperType CreepSize", "CreepPaperType=Normal\nCreepSize=10\n"},
      {"EDT_D027_EMailAddress",
       "--page 10 --do 'select:1101=Notify by E-mail: Off' --do select:1102=On --do type:2701=me@example.com"
       " --do click:1",
       "MailNotify EMailAddress", "MailNotify=On\nEMailAddress=me@example.com\n"},
      // The browse buttons take the name without its extension.
      {"BTN_D053_Browse", "--page 9 --do click:9145 --do click:5305 --do 'file:" + form + "' --do click:1",
       "FormOverlayName", "FormOverlayName=Letterhead\n"},
      {"BTN_D047_Browse",
       "--page 1 --do select:1116=Form --do click:8225 --do 'file:" + form + "' --do click:1",
       "JobType FormName", "JobType=Form\nFormName=Letterhead\n"},
  };
  for (const PageControl& c : cases) {
    SCOPED_TRACE(c.control);
    const std::string out = Sheet(c.actions);
    EXPECT_EQ(out.find("impossible"), std::string::npos) << out;
    EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
    EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 " + c.features), c.expected);
  }

  // The address typed in the e-mail notice reaches the job.
  const std::string job = Root() + "/job.prn";
  RunOk("print " + printer_ + " --user --out '" + job + "'");
  EXPECT_NE(Slurp(job).find("@PJL SET JOBATTR=\"@JCRQ=me@example.com\""), std::string::npos)
      << Slurp(job).substr(0, 800);
  // So do the densities of the colour balance.
  EXPECT_NE(Slurp(job).find("/Magenta/Low 2/Custom/ProcSet findresource/setcolorbalance get exec"), std::string::npos);
  EXPECT_NE(Slurp(job).find("/Magenta/High -1/Custom/ProcSet findresource/setcolorbalance get exec"),
            std::string::npos);
}

// The colour balance's chart draws, for the colour chosen, as many cells of
// each row as its density reaches (-3 one cell, +3 all seven) in that
// row's shade, and none while the balance is off.
TEST_F(SamplePageControlsTest, TheColorBalanceChartShowsTheChosenColoursDensities) {
  const std::string png = Root() + "/chart.png";
  const std::string open = "ui show " + printer_ + " --caller preferences --page 8 --do click:3207";
  auto count = [&](int r, int g, int b) {
    const prntest::PngPicture picture = prntest::PngPicture::Read(png);
    int n = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
      n += picture.rgb[i] == r && picture.rgb[i + 1] == g && picture.rgb[i + 2] == b;
    return n;
  };
  // Magenta: high 0 (four cells), middle +3 (seven), low -1 (three).
  RunOk(open + " --do check:2301 --do select:2302=Magenta --do spin:2308=+3 --do spin:2311=-1 --png '" + png +
        "' --crop 2313");
  // Cells of one row are alike; the rows' heights may differ by a pixel.
  const int high = count(0xCD, 0x1E, 0xCD), middle = count(0xFF, 0x00, 0xFF), low = count(0xF9, 0xA4, 0xF9);
  ASSERT_GT(high, 0);
  EXPECT_EQ(std::lround(middle * 4.0 / high), 7);
  EXPECT_EQ(std::lround(low * 4.0 / high), 3);
  RunOk(open + " --do select:2302=Magenta --do spin:2308=+3 --png '" + png + "' --crop 2313");
  EXPECT_EQ(count(0xFF, 0x00, 0xFF), 0);
}

// The Basic tab's zoom text beside the output size: the paper size's fit
// onto the output size, and no percentage while pages are combined.
TEST_F(SamplePageControlsTest, TheBasicTabShowsTheZoomOntoItsOutputSize) {
  const std::string tree = Root() + "/basic.txt";
  const struct {
    const char* actions;
    const char* zoom;
  } cases[] = {
      {"", "\"100%\""},
      {"--do select:1112=A5", "\"67%\""},
      {"--do page:2 --do 'select:1211=2 pages' --do page:1", "\"Pages combined\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actions);
    RunOk("ui show " + printer_ + " --caller preferences --page 1 " + c.actions + " --tree '" + tree + "'");
    EXPECT_NE(Line(Slurp(tree), "Static #1130").find(c.zoom), std::string::npos) << Slurp(tree);
  }
}

// The installable options' Defaults button puts back the options a double
// click cycled and the printer's creep sizes.
TEST_F(SamplePageControlsTest, TheInstallableOptionsDefaultsPutBackOptionsAndCreepSizes) {
  RunOk("set " + printer_ + " --occasion 0 NormalPaperCreepSize=50");
  const std::string options = "ui show " + printer_ + " --device --page 1 --do click:1421 --do dblclick:3201=1";
  RunOk(options + " --do click:1 --ok");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 0 HardDisk NormalPaperCreepSize"),
            "HardDisk=False\nNormalPaperCreepSize=50\n");
  RunOk(options + " --do click:3203 --do click:1 --ok");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 0 HardDisk NormalPaperCreepSize"),
            "HardDisk=True\nNormalPaperCreepSize=10\n");
}

// Toner save on the Graphics tab: the PCL model switches it on or off with
// a check box, its QDN variant chooses a level in a combo box; the title
// follows whichever the model shows, the other stays hidden, and the
// choice is kept, shown again and sent as the job header's ECONOMODE.
TEST_F(SamplePageControlsTest, EachPclModelsGraphicsTabSendsItsTonerSave) {
  struct Model {
    const char* folder;
    const char* printer;
    const char* action;
    const char* stored;
    const char* shown;   // the control's line in the tree, and its state
    const char* state;
    const char* hidden;  // the template's other toner-save control
    const char* title;
    const char* header;
  };
  const Model models[] = {
      {"qvp4510", "'QV Mono Laser P4510 PCL'", "check:3310", "TonerSave=On\n", "Button #3310", "checked",
       "ComboBox #3307", "\"Toner\"", "@PJL SET ECONOMODE=ON"},
      {"qvp4510-qdn", "'QV Mono Laser P4510 QDN'", "select:3307=Lighter", "TonerSave=Lighter\n", "ComboBox #3307",
       "sel=3", "Button #3310", "\"Toner Save\"", "@PJL SET ECONOMODE=MODE2"},
  };
  for (const Model& m : models) {
    SCOPED_TRACE(m.folder);
    InstallSample(m.folder);
    const std::string sheet = std::string("ui show --printer ") + m.printer + " --caller preferences --page 2";
    const std::string out = RunOk(sheet + " --do " + m.action + " --ok");
    EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
    EXPECT_EQ(RunOk(std::string("get --printer ") + m.printer + " --occasion 2 TonerSave"), m.stored);
    const std::string tree = Root() + "/graphics.txt";
    RunOk(sheet + " --tree '" + tree + "'");
    const std::string dump = Slurp(tree);
    EXPECT_NE(Line(dump, m.shown).find(m.state), std::string::npos) << dump;
    EXPECT_EQ(Line(dump, m.shown).find("hidden"), std::string::npos) << dump;
    EXPECT_NE(Line(dump, m.hidden).find("hidden"), std::string::npos) << dump;
    EXPECT_NE(Line(dump, "Static #3308").find(m.title), std::string::npos) << dump;
    EXPECT_NE(RunOk(std::string("job-header --printer ") + m.printer + " --occasion 2").find(m.header),
              std::string::npos);
  }
}

// The PCL model's header and footer dialog, opened from its Graphics tab: a
// double click prints the page number, the style and colour are chosen
// beside it, and the size box takes a size typed or chosen from its list,
// which the page's footer is drawn at; a size out of range is refused with
// the range message and the dialog stays open.
TEST_F(SamplePageControlsTest, ThePclHeaderAndFooterDialogKeepsItsItemsAndFontSize) {
  InstallSample("qvp4510");
  const std::string pcl = "ui show --printer 'QV Mono Laser P4510 PCL' --caller preferences --page 2 --do click:3309";
  const std::string get = "get --printer 'QV Mono Laser P4510 PCL' --occasion 2 ";
  const std::string tree = Root() + "/headerfooter.txt";
  RunOk(pcl + " --tree '" + tree + "'");
  EXPECT_NE(Line(Slurp(tree), "ComboBox #5604").find("\"10\""), std::string::npos) << Slurp(tree);

  RunOk(pcl + " --do dblclick:5601=3 --do select:5608=Blue --do check:5606 --do 'type:5604=\x01" "14' --do key:Tab"
              " --do click:1 --ok");
  EXPECT_EQ(RunOk(get + "HFPageNumberToPrint HFFontColor HFFontBold HFFontSize"),
            "HFPageNumberToPrint=On\nHFFontColor=Blue\nHFFontBold=On\nHFFontSize=14\n");
  // 14 points at 600 dots per inch, in the blue of the colour box.
  const std::string job = Root() + "/job.txt";
  RunOk("print --printer 'QV Mono Laser P4510 PCL' --user --out '" + job + "'");
  EXPECT_NE(Slurp(job).find("-117 \"Arial\" #3366CC \"Page 1\""), std::string::npos) << Slurp(job);

  RunOk(pcl + " --do select:5604=24 --do click:1 --ok");
  EXPECT_EQ(RunOk(get + "HFFontSize"), "HFFontSize=24\n");
  const std::string refused = RunOk(pcl + " --trace --do 'type:5604=\x01" "99' --do click:1 --tree '" + tree + "'");
  EXPECT_NE(refused.find("\"Value Out of Range\": \"Header and Footer Font Size must be between 6 and 72.\""),
            std::string::npos)
      << refused;
  EXPECT_NE(Line(Slurp(tree), "ComboBox #5604").find("\"24\""), std::string::npos) << Slurp(tree);
  EXPECT_EQ(RunOk(get + "HFFontSize"), "HFFontSize=24\n");
}

// The image settings, opened from the Color tab: while all elements are
// adjusted at once the element box is hidden and the boxes show the
// all-elements values; each element has its own once chosen. The preview
// is recoloured with what the boxes hold: more lightness, fewer dark
// pixels.
TEST_F(SamplePageControlsTest, TheImageSettingsKeepEachElementsAdjustmentsAndThePreviewFollows) {
  const std::string png = Root() + "/preview.png";
  const std::string tree = Root() + "/settings.txt";
  const std::string open = "ui show " + printer_ + " --caller preferences --page 8 --do click:3209";
  RunOk(open + " --png '" + png + "' --crop 4918 --tree '" + tree + "'");
  const int plain = prntest::PngPicture::Read(png).Darker(0, 0, 1000, 1000);
  EXPECT_GT(plain, 0);
  EXPECT_NE(Line(Slurp(tree), "ComboBox #4904").find("hidden"), std::string::npos) << Slurp(tree);
  EXPECT_NE(Line(Slurp(tree), "Static #4908").find("\"Lightness (All Elements):\""), std::string::npos)
      << Slurp(tree);

  RunOk(open + " --do spin:4907=+100 --do key:Tab --png '" + png + "' --crop 4918");
  EXPECT_LT(prntest::PngPicture::Read(png).Darker(0, 0, 1000, 1000), plain / 2);

  RunOk(open + " --do spin:4907=+40 --do click:4903 --do select:4904=Text --do spin:4910=-30 --do click:1 --ok");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 ElementSettingsMode LightnessAll ContrastText ContrastImage"),
            "ElementSettingsMode=Each\nLightnessAll=40\nContrastText=-30\nContrastImage=0\n");
  RunOk(open + " --do select:4904=Text --tree '" + tree + "'");
  EXPECT_NE(Line(Slurp(tree), "Edit #4909").find("\"-30\""), std::string::npos) << Slurp(tree);
  EXPECT_NE(Line(Slurp(tree), "Static #4911").find("\"Contrast (Text):\""), std::string::npos) << Slurp(tree);
}

// The PostScript model's device settings page lists each TrueType font with
// the printer fonts that may replace it; a choice made there is kept in the
// printer's font substitution table.
TEST_F(SamplePageControlsTest, TheDeviceSettingsPageKeepsAFontSubstitution) {
  const std::string out = RunOk("ui show " + printer_ + " --device --page 2 --do 'select:\"Arial\"=Courier' --ok");
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  const std::string table = RunOk("font-substitution " + printer_);
  EXPECT_NE(table.find("\"Arial\" -> \"Courier\""), std::string::npos) << table;
}

// The PCL model's font setup, opened from its Graphics tab: how TrueType
// fonts print, and the default font size in halves of a point, typed or
// chosen from the list; a size out of range is refused with the range
// message and the size kept.
TEST_F(SamplePageControlsTest, ThePclFontSetupKeepsTheTrueTypeHandlingAndTheDefaultSize) {
  InstallSample("qvp4510");
  const std::string pcl = "ui show --printer 'QV Mono Laser P4510 PCL' --caller preferences --page 2 --do click:3311";
  const std::string get = "get --printer 'QV Mono Laser P4510 PCL' --occasion 2 TrueTypeFont FontSetupNotAppFontSize";
  RunOk(pcl + " --do 'select:5401=Download as Soft Fonts' --do 'type:5403=\x01" "12.7' --do key:Tab --do click:1 --ok");
  EXPECT_EQ(RunOk(get), "TrueTypeFont=UseTrueTypeFont\nFontSetupNotAppFontSize=12.5\n");
  RunOk(pcl + " --do select:5403=10.5 --do click:1 --ok");
  EXPECT_EQ(RunOk(get), "TrueTypeFont=UseTrueTypeFont\nFontSetupNotAppFontSize=10.5\n");
  const std::string refused = RunOk(pcl + " --trace --do 'type:5403=\x01" "80' --do click:1");
  EXPECT_NE(refused.find("\"Default Font Size must be between 4 and 72.\""), std::string::npos) << refused;
  EXPECT_EQ(RunOk(get), "TrueTypeFont=UseTrueTypeFont\nFontSetupNotAppFontSize=10.5\n");
}

// Cancelling the e-mail notice without an address switches it off again.
TEST_F(SamplePageControlsTest, TheEmailNoticeWithoutAnAddressIsSwitchedOffByCancel) {
  const std::string out =
      Sheet("--page 10 --do 'select:1101=Notify by E-mail: Off' --do select:1102=On --do click:2");
  EXPECT_NE(out.find("dialog: \"E-mail Notice\" -> 2"), std::string::npos) << out;
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 MailNotify"), "MailNotify=Off\n");
}

// The Fax tab's tool button opens the fax helper's phone book.
TEST_F(SamplePageControlsTest, TheFaxTabOpensThePhoneBook) {
  RunOk("stand-in install fax-helper --from '" + (build_ / "standins").string() + "'");
  const std::string log = Root() + "/fax.log";
  prntest::RunShell("QV_STANDIN_LOG='" + log + "' " + Command("ui show " + printer_ +
                                                             " --caller preferences --page 11 --do click:1251"));
  EXPECT_NE(Slurp(log).find("fax: uiPhonebook key Software\\QV Print Driver\\QV Color MFP C4510\\Fax"),
            std::string::npos)
      << Slurp(log);
}

}  // namespace samplepagecontrols
