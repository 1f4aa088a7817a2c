// prnhost ui show on the sample's Watermark/Form tab, as a person sees it:
// Delete stays disabled for a predefined watermark, New opens the editor,
// and a watermark chosen while emphasis printing is on is asked about.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiWatermarkFormTest : public prntest::HostToolRootTest {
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

TEST_F(UiWatermarkFormTest, DeleteFollowsTheChoiceNewOpensTheEditorAndEmphasisPrintingAsksFirst) {
  const std::string tab = "ui show " + printer_ + " --page 9 --trace";
  const std::string tree = Root() + "/tab.txt";
  auto [rc, out] = Run(tab + " --do 'select:9150=Confidential' --tree '" + tree + "'");
  ASSERT_EQ(rc, 0) << out;
  std::ifstream in(tree);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(Line(dump, "Button #9153").find("disabled"), std::string::npos) << dump;
  EXPECT_EQ(Line(dump, "Button #9151").find("disabled"), std::string::npos) << dump;

  std::tie(rc, out) = Run(tab + " --do click:9151 --do click:2");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Edit Watermark\" -> 2\n"), std::string::npos) << out;

  ASSERT_EQ(Run("set " + printer_ + " ClarovePrint=Text").first, 0);
  std::tie(rc, out) = Run(tab + " --do 'select:9150=Draft'");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Confirm Setting Change\" -> 6\n"), std::string::npos) << out;
}

}  // namespace
