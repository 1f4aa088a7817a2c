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
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The line of the dump that starts (after its indent) with `start`.
  static std::string Line(const std::string& dump, const std::string& start) {
    const size_t at = dump.find(start);
    if (at == std::string::npos) return {};
    return dump.substr(at, dump.find('\n', at) - at);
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

}  // namespace
