// What a person chooses in the sample printer's sheets and dialogs through
// prnhost ui show / ui dialog is what is stored and what the next sheet
// shows, and a refusal says what refused it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiChoicesKeptTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  std::pair<int, std::string> Run(const std::string& arguments) {
    int rc = 0;
    std::string out = HostToolRootTest::Run(arguments, &rc);
    return {rc, out};
  }
};

// The colour picture of the Paper/Output tab steps to the next colour mode;
// OK keeps "Color", the next sheet shows it with Apply disabled, and each
// mode is stored as itself.
TEST_F(UiChoicesKeptTest, EveryColourModeIsKeptAndReadsBackAsItself) {
  const std::string sheet = "ui show " + printer_ + " --caller preferences --page 4";
  auto [rc, out] = Run(sheet + " --do click:3003 --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 OutputColor");
  EXPECT_EQ(out, "OutputColor=Color\n");

  const std::string tree = Root() + "/colour.txt";
  std::tie(rc, out) = Run(sheet + " --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(Line(dump, "ComboBox #3006").find("sel=1"), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Button #12321").find("disabled"), std::string::npos) << dump;

  for (const char* mode : {"Gray", "Auto", "Color"}) {
    std::tie(rc, out) = Run("set " + printer_ + " --occasion 2 OutputColor=" + mode);
    EXPECT_EQ(rc, 0) << mode << "\n" << out;
    std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 OutputColor");
    EXPECT_EQ(out, std::string("OutputColor=") + mode + "\n");
  }
}

// The first sheet after install reads the printer's stored device settings
// as every later one does: a stored secure print on a printer whose hard
// disk is stored as not installed becomes a normal print when the sheet
// opens, and the hard disk stays not installed.
TEST_F(UiChoicesKeptTest, TheFirstSheetAfterInstallAppliesTheStoredDeviceSettings) {
  RunOk("set " + printer_ + " --occasion 2 JobType=SecurePrint SecurePrintUserID=abc SecurePrintPasscode=1234");
  RunOk("set " + printer_ + " --occasion 0 HardDisk=False");
  auto [rc, out] = Run("ui show " + printer_ + " --caller preferences --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("sheet ok"), std::string::npos) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 JobType");
  EXPECT_EQ(out, "JobType=NormalPrint\n");
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 0 HardDisk");
  EXPECT_EQ(out, "HardDisk=False\n");
}

// "Job Type Settings..." opens the dialog of the chosen job type and is
// disabled for a job type that asks for nothing; the mailbox typed in the
// save-to-mailbox dialog is kept, so OK completes the sheet.
TEST_F(UiChoicesKeptTest, TheJobTypeButtonOpensTheChosenJobTypesDialogAndItsMailboxIsKept) {
  const std::string sheet = "ui show " + printer_ + " --caller preferences --page 1";
  const std::string tree = Root() + "/basic.txt";
  auto [rc, out] = Run(sheet + " --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(Line(Slurp(tree), "Button #1117").find("disabled"), std::string::npos) << Slurp(tree);

  // Choosing the job type opens its dialog; the button opens it again.
  std::tie(rc, out) = Run(sheet + " --trace --do 'select:1116=Save in Mailbox' --do type:8211=12 --do click:1" +
                          " --do click:1117 --do type:8211=7 --do click:1 --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Save in Mailbox\" -> 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Secure Print"), std::string::npos) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 JobType MailboxNumber");
  EXPECT_EQ(out, "JobType=SaveToMailBox\nMailboxNumber=7\n");
}

// Each refusal of a name says which rule refused it, and a name of blanks
// is refused as empty: in the custom forms dialog, the favorites' save and
// load dialogs, the watermark editor and the PCL printer's save dialog.
TEST_F(UiChoicesKeptTest, ANameIsRefusedWithTheRuleThatRefusedIt) {
  InstallSample("qvp4510");
  const std::string pcl = "--printer 'QV Mono Laser P4510 PCL'";
  struct Case {
    std::string printer;
    std::string dialog;
    std::string actions;
    std::string message;
  };
  // "\x01" selects the box's text, which the typed text replaces.
  const Case cases[] = {
      {printer_, "DLG_D052_CustomForm", "--do 'type:20491=\x01 Foo' --do click:20464",
       "\"Invalid Name\": \"Form Name cannot begin with a blank or a backslash.\""},
      {printer_, "DLG_D052_CustomForm", "--do 'type:20491=\x01   ' --do click:20464",
       "\"Name Required\": \"Form Name cannot be empty or consist of blanks only.\""},
      {printer_, "DLG_D018_SaveSetting", "--do 'type:18001=   ' --do click:1",
       "\"Name Required\": \"Favorite cannot be empty or consist of blanks only.\""},
      {printer_, "DLG_D019_LoadSetting", "--do click:1",
       "\"Name Required\": \"Favorite cannot be empty or consist of blanks only.\""},
      {printer_, "DLG_D019_LoadSetting", "--do 'type:19001=Nope' --do click:1",
       "\"Name Not Found\": \"Favorite \"Nope\" does not exist. Choose a stored name.\""},
      {printer_, "DLG_D026_EditWatermark --set IsNewWatermark=True", "--do 'type:41002=\x01   ' --do click:1",
       "\"Name Required\": \"Watermark cannot be empty or consist of blanks only.\""},
      {pcl, "DLG_D058_SaveSetting", "--do 'type:58001=\x01Standard' --do click:1",
       "\"Name Reserved\": \"Favorite \"Standard\" is the name of a built-in entry. Enter another name.\""},
  };
  for (const Case& c : cases) {
    auto [rc, out] = Run("ui dialog " + c.printer + " --name " + c.dialog + " " + c.actions +
                         " --trace --answer ok --answer ok");
    EXPECT_NE(out.find("message box " + c.message), std::string::npos) << c.dialog << " " << c.actions << "\n" << out;
    EXPECT_EQ(out.find("Name Too Long"), std::string::npos) << c.dialog << "\n" << out;
    EXPECT_EQ(out.find(" to  bytes"), std::string::npos) << c.dialog << "\n" << out;
  }
  // The blank favorite was not stored.
  auto [rc, out] = Run("ui dialog " + printer_ + " --name DLG_D019_LoadSetting --tree '" + Root() + "/load.txt'");
  EXPECT_EQ(Slurp(Root() + "/load.txt").find("\"   \""), std::string::npos) << Slurp(Root() + "/load.txt");
}

// The device-settings page's font table offers the printer's device fonts,
// and the substitutions set in the sheet or by the table's own command are
// kept where the PostScript core keeps them.
TEST_F(UiChoicesKeptTest, TheFontTableOffersTheDeviceFontsAndKeepsWhatIsSet) {
  const std::string tree = Root() + "/fonts.txt";
  auto [rc, out] = Run("ui show " + printer_ + " --device --page 2 --do 'select:\"Arial\"=Courier' --tree '" + tree +
                       "' --ok");
  ASSERT_EQ(rc, 0) << out;
  const std::string combo = Line(Slurp(tree), "ComboBox #1102");
  EXPECT_NE(combo.find("\"Helvetica\""), std::string::npos) << combo;
  EXPECT_NE(combo.find("\"Times-Roman\""), std::string::npos) << combo;
  std::tie(rc, out) = Run("font-substitution " + printer_);
  EXPECT_NE(out.find("\"Arial\" -> \"Courier\""), std::string::npos) << out;

  RunOk("font-substitution " + printer_ + " --set 'Courier New=Times-Roman' --save");
  std::tie(rc, out) = Run("font-substitution " + printer_);
  EXPECT_NE(out.find("\"Courier New\" -> \"Times-Roman\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"Arial\" -> \"Courier\""), std::string::npos) << out;
}

// Poster on the Layout tab and Edge Erase in the Basic tab's sheet are kept
// by OK for the occasion of the sheet and shown again when it reopens; the
// printer's defaults and the user's preferences each keep their own.
TEST_F(UiChoicesKeptTest, PosterAndEdgeEraseAreKeptForTheSheetsOccasion) {
  const std::string preferences = "ui show " + printer_ + " --caller preferences";
  auto [rc, out] = Run(preferences + " --page 2 --do click:3102 --ok");
  ASSERT_EQ(rc, 0) << out;
  std::tie(rc, out) = Run(preferences + " --page 1 --do click:1128 --do check:8671 --do 'select:8672=6 mm'" +
                          " --do click:1 --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 PageLayout EdgeErase EdgeEraseWidth");
  EXPECT_EQ(out, "PageLayout=Poster\nEdgeErase=On\nEdgeEraseWidth=W6\n");

  const std::string layout = Root() + "/layout.txt", edge = Root() + "/edge.txt";
  std::tie(rc, out) = Run(preferences + " --page 2 --tree '" + layout + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(Line(Slurp(layout), "Button #3102").find("checked"), std::string::npos) << Slurp(layout);
  std::tie(rc, out) = Run(preferences + " --page 1 --do click:1128 --tree '" + edge + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(Line(Slurp(edge), "Button #8671").find("checked"), std::string::npos) << Slurp(edge);
  EXPECT_NE(Line(Slurp(edge), "ComboBox #8672").find("\"6 mm\""), std::string::npos) << Slurp(edge);

  // The printer's defaults sheet keeps its own choice.
  std::tie(rc, out) = Run("ui show " + printer_ + " --page 1 --do click:1128 --do check:8671 --do click:1 --ok");
  ASSERT_EQ(rc, 0) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 1 PageLayout EdgeErase EdgeEraseWidth");
  EXPECT_EQ(out, "PageLayout=None\nEdgeErase=On\nEdgeEraseWidth=W4\n");
}

// The sample print's user ID, typed in the dialog that choosing the job
// type opens, is stored. Deleted in the dialog that the job-type button
// opens, it stays deleted in the box; the sheet's OK refuses the job type
// without an ID and opens the dialog again at the empty box, and nothing is
// stored (the passcode kept) until another ID is typed.
TEST_F(UiChoicesKeptTest, TheSamplePrintUserIdIsTypedDeletedAndRetypedAsAPersonDoes) {
  const std::string sheet = "ui show " + printer_ + " --caller preferences --page 1";
  auto [rc, out] = Run(sheet + " --do spin:1118=+1 --do 'select:1116=Sample Print' --do type:8201=abc --do click:1 --ok");
  ASSERT_EQ(rc, 0) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 JobType SecurePrintUserID");
  EXPECT_EQ(out, "JobType=SamplePrint\nSecurePrintUserID=abc\n");
  RunOk("set " + printer_ + " --occasion 2 SecurePrintPasscode=1234");

  // The dialog's OK, then the sheet's; the last key is the reopened
  // dialog's, whose tree is dumped.
  const std::string erase = " --do click:1117 --do click:8201 --do key:End --do key:Back --do key:Back --do key:Back"
                            " --do key:Tab --do click:1 --do click:1";
  const std::string tree = Root() + "/sample.txt";
  std::tie(rc, out) = Run(sheet + erase + " --do key:Home --trace --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("\"Job Type cannot be set to Sample Print because of these settings: /     User ID: (not entered)\""),
            std::string::npos)
      << out;
  const std::string dump = Slurp(tree);
  EXPECT_NE(dump.find("#32770 \"Sample Print\""), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Edit #8201").find("\"\" "), std::string::npos) << dump;
  EXPECT_NE(Line(dump, "Edit #8201").find(" focus"), std::string::npos) << dump;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 SecurePrintUserID SecurePrintPasscode");
  EXPECT_EQ(out, "SecurePrintUserID=abc\nSecurePrintPasscode=1234\n");

  std::tie(rc, out) = Run(sheet + erase + " --do type:8201=xyz --do click:1 --ok");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 JobType SecurePrintUserID");
  EXPECT_EQ(out, "JobType=SamplePrint\nSecurePrintUserID=xyz\n");
}

// A text refused for being empty or short of its feature's minimum brings
// its message and stays in the box as typed, for the person to complete:
// the passcode "12" against a minimum of 4, completed to "1234", is stored;
// the custom form name deleted and left stays empty, and the "F" typed next
// is the name.
TEST_F(UiChoicesKeptTest, AnEmptyOrShortTextIsRefusedAndKeptAsTyped) {
  RunOk("set " + printer_ + " --occasion 2 Copies=2 JobType=SecurePrint SecurePrintUserID=alice");
  const std::string tree = Root() + "/dialog.txt";
  const std::string secure = "ui dialog " + printer_ + " --caller preferences --name DLG_D002_SecurePrint"
                             " --do click:1512 --do type:1512=12 --do key:Tab";
  auto [rc, out] = Run(secure + " --trace --tree '" + tree + "' --get SecurePrintPasscode");
  EXPECT_NE(out.find("message box \"Invalid Passcode\": \"Passcode needs at least 4 digits and at most 12.\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("SecurePrintPasscode=\n"), std::string::npos) << out;
  EXPECT_NE(Line(Slurp(tree), "Edit #1512").find("\"12\""), std::string::npos) << Slurp(tree);
  std::tie(rc, out) = Run(secure + " --do type:1512=34 --do click:1 --get SecurePrintPasscode");
  EXPECT_NE(out.find("result 1\nSecurePrintPasscode=1234\n"), std::string::npos) << out;

  // "\x01" selects the box's text.
  std::tie(rc, out) = Run("ui dialog " + printer_ + " --caller preferences --name DLG_D052_CustomForm"
                          " --do 'type:20491=\x01' --do key:Back --do key:Tab --do type:20491=F --do key:Tab"
                          " --trace --answer ok --tree '" + tree + "'");
  EXPECT_NE(out.find("message box \"Name Required\": \"Form Name cannot be empty or consist of blanks only.\""),
            std::string::npos)
      << out;
  EXPECT_NE(Line(Slurp(tree), "Edit #20491").find("\"F\" "), std::string::npos) << Slurp(tree);
}

}  // namespace
