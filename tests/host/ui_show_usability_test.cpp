// prnhost ui show as a person uses it: the sheet's caption is the core's,
// the Advanced tab's last lines are reached and changed with the keyboard
// alone, the buttons below its value box take their own clicks, the
// passcode is masked, each subcommand explains itself, and the pages at
// 120 and 144 DPI are the 96-DPI ones scaled.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
  EXPECT_NE(Line(dump, "SysTreeView32").find("sel=\"Emphasis Printing: Emphasize Text\""), std::string::npos)
      << Line(dump, "SysTreeView32").substr(0, 300);
  const std::string box = Line(dump, "ComboBox #1102");
  EXPECT_NE(box.find("\"Emphasize Text\""), std::string::npos) << box;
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

// One window of a tree dump: its depth, class, id, text and rectangle
// (relative to its parent), and whether it is hidden itself.
struct DumpedWindow {
  size_t depth = 0;
  std::string cls, id, text;
  long x = 0, y = 0, cx = 0, cy = 0;
  bool hidden = false;
  std::string Name() const { return cls + " " + id + " " + text; }
};

std::vector<DumpedWindow> ParseDump(const std::string& dump) {
  static const std::regex line(R"re(^( *)(\S+)((?: #\d+)?)((?: "(?:[^"\\]|\\.)*")?) \((-?\d+), (-?\d+), (\d+) x (\d+)\)(.*)$)re");
  std::vector<DumpedWindow> windows;
  std::istringstream in(dump);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    DumpedWindow w;
    w.depth = m[1].length() / 2;
    w.cls = m[2];
    w.id = m[3];
    w.text = m[4];
    w.x = std::stol(m[5]);
    w.y = std::stol(m[6]);
    w.cx = std::stol(m[7]);
    w.cy = std::stol(m[8]);
    w.hidden = m[9].str().find(" hidden") != std::string::npos;
    windows.push_back(w);
  }
  return windows;
}

bool Overlap(const DumpedWindow& a, const DumpedWindow& b) {
  return a.cx > 0 && a.cy > 0 && b.cx > 0 && b.cy > 0 && a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy &&
         b.y < a.y + a.cy;
}

TEST_F(UiShowUsabilityTest, EveryTabAtAHigherResolutionIsThe96DpiLayoutScaled) {
  // Every tab opened once, so the dump holds every page's controls.
  std::string pages;
  for (int n = 2; n <= 10; ++n) pages += " --do page:" + std::to_string(n);
  const std::vector<DumpedWindow> at96 = ParseDump(Show("--dpi 96" + pages));
  ASSERT_GT(at96.size(), 100u);
  for (const int dpi : {120, 144}) {
    SCOPED_TRACE(dpi);
    const double scale = dpi / 96.0;
    const std::vector<DumpedWindow> scaled = ParseDump(Show("--dpi " + std::to_string(dpi) + pages));
    ASSERT_EQ(scaled.size(), at96.size());
    size_t pageStart = 0;
    for (size_t i = 0; i < at96.size(); ++i) {
      const DumpedWindow &small = at96[i], &large = scaled[i];
      ASSERT_EQ(large.Name(), small.Name());
      if (small.depth == 1) pageStart = i;
      // A page's controls (depth 2) lie where the 96-DPI layout puts them,
      // scaled, to a pixel or two of rounding; a closed combo box is as
      // high as its font makes its field.
      if (small.depth != 2) continue;
      SCOPED_TRACE(small.Name());
      const bool combo = small.cls == "ComboBox";
      EXPECT_NEAR(large.x, small.x * scale, 2);
      EXPECT_NEAR(large.y, small.y * scale, 2);
      EXPECT_NEAR(large.x + large.cx, (small.x + small.cx) * scale, 2);
      if (!combo) {
        EXPECT_NEAR(large.y + large.cy, (small.y + small.cy) * scale, 2);
      }
      // No two shown controls of a page come to overlap.
      for (size_t j = pageStart + 1; j < i; ++j) {
        if (at96[j].depth != 2 || small.hidden || at96[j].hidden || Overlap(at96[j], small)) continue;
        EXPECT_FALSE(Overlap(scaled[j], large)) << scaled[j].Name();
      }
    }
    // The sheet's pages lie inside its tab control, with the buttons below.
    const DumpedWindow* tabs = nullptr;
    for (const DumpedWindow& w : scaled) {
      if (w.cls == "SysTabControl32") tabs = &w;
    }
    ASSERT_NE(tabs, nullptr);
    for (const DumpedWindow& w : scaled) {
      if (w.depth != 1) continue;
      SCOPED_TRACE(w.Name());
      if (w.cls == "#32770") {
        EXPECT_GE(w.x, tabs->x);
        EXPECT_LE(w.x + w.cx, tabs->x + tabs->cx);
        EXPECT_LE(w.y + w.cy, tabs->y + tabs->cy);
      } else if (w.cls == "Button") {
        EXPECT_GE(w.y, tabs->y + tabs->cy);
      }
    }
  }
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
