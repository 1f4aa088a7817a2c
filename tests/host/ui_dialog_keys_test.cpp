// The dialog keys over every dialog that the tabs' buttons, menus and
// choices open on the installed sample: Enter is the dialog's OK, which
// keeps what was changed in it once the sheet stores, and Escape its Cancel,
// which keeps the stored value as it was; a page opens with the keyboard on
// a control that can take it; a fax without the fax kit is refused with its
// message; the fax tab's Phone Book opens the fax helper's phone book.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

class UiDialogKeysTest : public prntest::HostToolSampleSheetTest {
 protected:
  // The stored per-user value of a feature ("FEATURE=VALUE").
  std::string Get(const std::string& feature) { return RunOk("get " + printer_ + " --occasion 2 " + feature); }
  std::string Show(const std::string& arguments) {
    return RunOk("ui show " + printer_ + " --caller preferences --trace " + arguments);
  }
};

// A dialog: the tab it is opened from, the actions that open it and change
// one of its settings (that feature).
struct DialogCase {
  const char* title;
  int page;
  const char* actions;
  const char* feature;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.title; }

class EveryDialogTest : public UiDialogKeysTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(EveryDialogTest, EnterIsOkAndKeepsTheChangeEscapeIsCancelAndKeepsTheOldValue) {
  const DialogCase& c = GetParam();
  const std::string before = Get(c.feature);
  const std::string open = "--page " + std::to_string(c.page) + " " + c.actions;
  const std::string ended = std::string("dialog: \"") + c.title + "\" -> ";
  // The dialog's end code as the trace gives it ("none" when it never ended).
  auto endCode = [&](const std::string& out) {
    const size_t at = out.find(ended);
    return at == std::string::npos ? std::string("none") : out.substr(at + ended.size(), out.find('\n', at) - at - ended.size());
  };
  // Cancelled (a sheet's Cancel gives 0, a dialog's IDCANCEL), then the
  // sheet's OK stores: nothing of the dialog's.
  std::string out = Show(open + " --do key:Escape --ok");
  EXPECT_TRUE(endCode(out) == "0" || endCode(out) == "2") << out;
  EXPECT_EQ(Get(c.feature), before);
  out = Show(open + " --do key:Enter --ok");
  EXPECT_EQ(endCode(out), "1") << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  EXPECT_NE(Get(c.feature), before);
}

INSTANTIATE_TEST_SUITE_P(
    TheTabsDialogs, EveryDialogTest,
    ::testing::Values(
        DialogCase{"Accounting", 1, "--do click:1129 --do 'select:8273=None'", "SpecifyJobOwnerName_User"},
        DialogCase{"Edge Erase", 1, "--do click:1128 --do click:8671", "EdgeErase"},
        DialogCase{"Transparency Separators", 1,
                   "--do click:1122 --do 'menu:Transparency Separator Tray...' --do 'select:8611=Tray 1'",
                   "OHPPaperTray"},
        DialogCase{"Secure Print", 1, "--do 'select:1116=Secure Print' --do type:1511=alice", "SecurePrintUserID"},
        DialogCase{"Create Background Form", 1, "--do select:1116=Form --do type:8221=Mine", "FormName"},
        DialogCase{"Print Position", 2, "--do click:1214 --do click:2423", "PrintPosition"},
        DialogCase{"Booklet Creation", 2, "--do click:1216 --do click:1625", "BookletFinishing"},
        DialogCase{"Poster and Booklet", 2, "--do click:1217 --do 'select:6125=3 x 3 Sheets'", "PosterMode"},
        DialogCase{"Mixed Paper Sizes", 4, "--do click:3012 --do 'menu:Mixed Paper Sizes...' --do click:8331",
                   "EnableMixSizePrint"},
        DialogCase{"Separators", 4,
                   "--do click:3012 --do 'menu:Separators...' --do click:8602 --do type:8601=5", "InsertSeparators"},
        DialogCase{"Paper Source", 4,
                   "--do click:3012 --do 'menu:Paper Source for Each Size...' --do 'select:8641=Tray 2'", "InputBin"},
        DialogCase{"Advanced Paper Selection", 4,
                   "--do click:3012 --do 'menu:Advanced Paper Selection...' --do select:8702=Legal", "PaperSize"},
        DialogCase{"Booklet Finishing", 4, "--do click:3013 --do 'menu:Booklet Finishing...' --do click:2512",
                   "Divide"},
        DialogCase{"Trimmer and Square Fold", 4,
                   "--do click:3013 --do 'menu:Trimming and Square Fold...' --do click:5901", "BookletTrim"},
        DialogCase{"Tab Margin Shift", 4,
                   "--do click:3013 --do 'menu:Tab Margin Shift...' --do 'select:4601=Letter Tab Paper'",
                   "TabMarginShift"},
        DialogCase{"Creep", 4, "--do click:3013 --do 'menu:Creep...' --do click:7801", "Creep"},
        DialogCase{"Add Covers", 6, "--do click:5008 --do 'select:3511=Front Cover'", "SpecialPagesSummary"},
        DialogCase{"Color Management", 8, "--do click:3202 --do click:4002", "ProFileSettings"},
        DialogCase{"Color Balance", 8, "--do click:3207 --do click:2301", "AdjustColorBalance"},
        DialogCase{"Image Settings", 8, "--do click:3209 --do click:4903", "ElementSettingsMode"},
        DialogCase{"Form Overlay", 9, "--do click:9145 --do type:5301=Logo", "FormOverlayName"}));

// Every page of both sheets opens with the keyboard on a control that can
// take it: one that the page's first refresh disabled hands it on.
TEST_F(UiDialogKeysTest, EveryPageOpensWithTheFocusOnAnEnabledControl) {
  for (const char* sheet : {"", "--device"}) {
    const std::string tree = Root() + "/tree.txt";
    RunOk(std::string("ui show ") + printer_ + " " + sheet + " --tree '" + tree + "'");
    const std::string strip = Line(Slurp(tree), "SysTabControl32");
    const size_t items = strip.find("items=[");
    ASSERT_NE(items, std::string::npos) << strip;
    const int pages = static_cast<int>(std::count(strip.begin() + static_cast<long>(items), strip.end(), ',')) + 1;
    ASSERT_GE(pages, 2) << strip;
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE(std::string(sheet) + " page " + std::to_string(page));
      RunOk(std::string("ui show ") + printer_ + " " + sheet + " --page " + std::to_string(page) + " --tree '" + tree +
            "'");
      const std::string dump = Slurp(tree);
      const size_t focus = dump.find(" focus");
      ASSERT_NE(focus, std::string::npos) << dump;
      const size_t start = dump.rfind('\n', focus) + 1;
      const std::string line = dump.substr(start, dump.find('\n', focus) - start);
      EXPECT_EQ(line.find(" disabled"), std::string::npos) << line;
      EXPECT_EQ(line.find(" hidden"), std::string::npos) << line;
    }
  }
}

// Without the fax kit a fax is refused with the message that names the
// kit; with it, the fax is chosen and turns the colour mode grey.
TEST_F(UiDialogKeysTest, AFaxWithoutTheFaxKitIsRefusedWithItsMessage) {
  std::string out = Show("--page 1 --do select:1116=Fax --ok");
  EXPECT_NE(out.find("message box \"Setting Not Available\": \"Job Type cannot be set to Fax because of these "
                     "settings: /     Fax Kit: Not Installed\": answered OK"),
            std::string::npos)
      << out;
  EXPECT_EQ(Get("JobType"), "JobType=NormalPrint\n");
  RunOk("set " + printer_ + " FaxKit2=True");
  out = Show("--page 1 --do select:1116=Fax --ok");
  EXPECT_EQ(out.find("message box"), std::string::npos) << out;
  EXPECT_EQ(Get("JobType OutputColor"), "JobType=Fax\nOutputColor=Gray\n");
}

// The Phone Book button opens the fax helper's phone book: a recipient
// added there stays after OK and is forgotten after Cancel; a number that
// is no fax number is refused with the reason.
TEST_F(UiDialogKeysTest, ThePhoneBookKeepsARecipientAfterOkOnly) {
  RunOk("stand-in install fax-helper");
  const std::string tree = Root() + "/book.txt";
  const std::string open = "--page 11 --do click:1251";
  const std::string add = open + " --do type:102=Ann --do type:103=555-0100 --do click:104";
  auto recipients = [&] {
    Show(open + " --tree '" + tree + "'");
    return Line(Slurp(tree), "ListBox #101");
  };
  std::string out = Show(add + " --do key:Escape");
  EXPECT_NE(out.find("dialog: \"Phone Book\" -> 2\n"), std::string::npos) << out;
  EXPECT_EQ(recipients().find("items="), std::string::npos) << recipients();
  out = Show(add + " --do key:Enter");
  EXPECT_NE(out.find("dialog: \"Phone Book\" -> 1\n"), std::string::npos) << out;
  EXPECT_NE(recipients().find("items=[\"Ann: 555-0100\"]"), std::string::npos) << recipients();
  out = Show(open + " --do type:102=Bob --do type:103=none --do click:104 --do key:Enter");
  EXPECT_NE(out.find("message box \"Phone Book\": \"A fax number holds digits"), std::string::npos) << out;
  EXPECT_NE(recipients().find("items=[\"Ann: 555-0100\"]"), std::string::npos) << recipients();
}

}  // namespace
