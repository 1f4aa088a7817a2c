// prnhost ui show as a person uses it: the sheet's caption is the core's,
// the Advanced tab's last lines are reached and changed with the keyboard
// alone, the buttons below its value box take their own clicks, the
// passcode is masked, and each subcommand explains itself.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiShowUsabilityTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  // The tree dump of the innermost window after the actions.
  std::string Show(const std::string& arguments) {
    const std::string tree = Root() + "/t.txt";
    RunOk("ui show " + printer_ + " " + arguments + " --tree '" + tree + "'");
    return Slurp(tree);
  }
};

TEST_F(UiShowUsabilityTest, TheAdvancedTabsLastLinesAreReachedAndChangedWithTheKeyboard) {
  // End goes to the last line, Up to the ones above (the second from the
  // end is a choice of three), Tab to its value box and Down to its next
  // choice; the tree scrolled to show it.
  const std::string dump =
      Show("--caller preferences --page 10 --do key:End --do key:Up --do key:Up --do key:Tab --do key:Down");
  EXPECT_EQ(dump.rfind("#32770 \"QV Color MFP C4510 PS Printing Preferences\"", 0), 0u) << dump.substr(0, 200);
  EXPECT_NE(Line(dump, "SysTreeView32").find("sel=\"Emphasis Printing: Emphasise Text\""), std::string::npos)
      << Line(dump, "SysTreeView32").substr(0, 300);
  const std::string box = Line(dump, "ComboBox #1102");
  EXPECT_NE(box.find("\"Emphasise Text\""), std::string::npos) << box;
  EXPECT_NE(box.find("focus"), std::string::npos) << box;
  // The closed value box is one field high, above the Versions button.
  const size_t x = box.find(" x ");
  ASSERT_NE(x, std::string::npos) << box;
  EXPECT_LT(std::stoi(box.substr(x + 3)), 30) << box;
}

TEST_F(UiShowUsabilityTest, TheButtonsBelowTheValueBoxOpenTheirDialogs) {
  const std::string dump = Show("--page 10 --do click:1109");
  EXPECT_EQ(dump.rfind("#32770 \"About\"", 0), 0u) << dump.substr(0, 300);
}

TEST_F(UiShowUsabilityTest, TheSecurePrintPasscodeIsMasked) {
  const std::string dump =
      Show("--caller preferences --do 'select:1116=Secure Print' --do type:1511=alice --do type:1512=4711");
  EXPECT_NE(Line(dump, "Edit #1512").find("masked"), std::string::npos) << dump;
  EXPECT_EQ(Line(dump, "Edit #1511").find("masked"), std::string::npos) << dump;
}

TEST_F(UiShowUsabilityTest, EachSubcommandExplainsItself) {
  const std::string dialog = RunOk("ui dialog --help");
  EXPECT_EQ(dialog.rfind("usage: prnhost ui dialog ", 0), 0u) << dialog;
  const std::string show = RunOk("ui show --help");
  EXPECT_EQ(show.rfind("usage: prnhost ui show ", 0), 0u) << show;
  EXPECT_NE(show.find("wheel:ID=+N|-N"), std::string::npos) << show;
  // The command alone keeps its own help.
  EXPECT_NE(RunOk("ui --help").find("'prnhost ui SUBCOMMAND --help' explains a subcommand."), std::string::npos);
}

}  // namespace
