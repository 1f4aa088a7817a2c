// prnhost ui show driven by keys alone: each kind of control that a key
// changes (a closed drop-down list by an arrow or a typed letter, a spin
// box's edit by Up, radio buttons by an arrow, a check box by Space, a
// slider by an arrow, the control after a label reached by its underlined
// letter) tells its page, so OK stores the value and the next
// job carries it; and Apply stays disabled while nothing would change.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiKeysTest : public prntest::HostToolSampleSheetTest {
 protected:
  std::string Sheet(const std::string& arguments) const {
    return "ui show " + printer_ + " --caller preferences " + arguments;
  }
  static std::string Tabs(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += " --do key:Tab";
    return out;
  }
};

TEST_F(UiKeysTest, EachKindOfControlChangedByKeysAloneStoresItsValue) {
  const struct {
    const char* kind;
    std::string actions;
    const char* feature;
    const char* stored;
  } cases[] = {
      {"closed drop-down list, Down", "--page 1 --do key:Down", "PaperSize", "PaperSize=Legal\n"},
      {"closed drop-down list, a letter", "--page 1 --do key:s", "PaperSize", "PaperSize=Statement\n"},
      {"closed drop-down list, End", "--page 1 --do key:Tab --do key:Tab --do key:Tab --do key:End", "MediaType",
       "MediaType=Recycled\n"},
      {"spin box's edit, Up", "--page 1" + Tabs(6) + " --do key:Up --do key:Up", "Copies", "Copies=3\n"},
      {"radio buttons, Right", "--page 1" + Tabs(7) + " --do key:Right", "Orientation", "Orientation=Landscape\n"},
      {"check box, Space", "--page 2" + Tabs(2) + " --do key:Space", "Collate", "Collate=Off\n"},
      {"slider, Right", "--page 7" + Tabs(2) + " --do key:Right", "AppZoomValue", "AppZoomValue=101\n"},
      // A label's underlined letter reaches the control after it.
      {"a label's mnemonic, then Home", "--page 1 --do key:Alt+M --do key:Home", "MediaType", "MediaType=Plain\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string out = RunOk(Sheet(c.actions + " --ok"));
    EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
    EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 " + c.feature), c.stored);
  }
  // The next job carries what the keys chose.
  const std::string job = Root() + "/job.prn";
  RunOk("print " + printer_ + " --user --out '" + job + "'");
  const std::string text = Slurp(job);
  EXPECT_NE(text.find("%%BeginFeature: *PageSize Statement"), std::string::npos) << text.substr(0, 800);
  EXPECT_NE(text.find("<</NumCopies 3>>setpagedevice"), std::string::npos);
  EXPECT_NE(text.find("<</Collate false>>setpagedevice"), std::string::npos);
}

// Apply is enabled by a change of a stored value only: looking (tabbing
// past the boxes, a dialog opened and cancelled) leaves it disabled, and an
// apply disables it until the next change.
TEST_F(UiKeysTest, ApplyEnablesOnlyWhenAStoredValueWouldChange) {
  const struct {
    const char* what;
    std::string actions;
    bool enabled;
  } cases[] = {
      {"tabbing past Copies", "--page 1" + Tabs(8), false},
      {"Edge Erase cancelled", "--page 1 --do click:1128 --do click:2", false},
      {"ICC Profiles cancelled", "--page 8 --do click:3202 --do key:Escape", false},
      {"a choice by a key", "--page 1 --do key:Down", true},
      {"a change, then Apply, then tabbing", "--page 1 --do key:Down --do click:12321" + Tabs(2), false},
  };
  const std::string tree = Root() + "/t.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOk(Sheet(c.actions + " --tree '" + tree + "'"));
    const std::string apply = Line(Slurp(tree), "Button #12321");
    ASSERT_FALSE(apply.empty()) << Slurp(tree).substr(0, 300);
    EXPECT_EQ(apply.find("disabled") == std::string::npos, c.enabled) << apply;
  }
}

}  // namespace
