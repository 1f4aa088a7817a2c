// prnhost watermarks on installed sample printers: the names of a model's
// list, a user watermark saved, loaded, changed and deleted across runs, and
// two models that keep their watermarks apart.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class WatermarksCommandTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    // A skip in the base SetUp ends only that function, so without this return the plug-in check
    // would still run for a skipped test.
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
  }
  void Install(const std::string& model) {
    RunOk("install --model '" + (build_ / "samples" / model).string() + "' --plugins '" +
          (build_ / "plugins").string() + "'");
  }
  // The arguments go in unquoted because they hold several options and the action; a caller quotes
  // an empty name itself, as in save ''.
  std::string Watermarks(const std::string& printer, const std::string& arguments) {
    return RunOk("watermarks --printer '" + printer + "' " + arguments);
  }
  // An action the list refuses: its line, and exit 1.
  std::string Refused(const std::string& printer, const std::string& arguments) {
    int status = 0;
    const std::string out = Run("watermarks --printer '" + printer + "' " + arguments, &status);
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(status, 1) << arguments << "\n" << out;
    return out;
  }

  // The printers that installing qvc4510 and qvp4510 creates, in this order.
  const std::string ps_ = "QV Color MFP C4510 PS";
  const std::string pcl_ = "QV Mono Laser P4510 PCL";
  const std::string predefined_ =
      "predefined \"Confidential\"\npredefined \"Draft\"\npredefined \"Date Stamp\"\n";
};

TEST_F(WatermarksCommandTest, SavesLoadsAndDeletesUserWatermarks) {
  Install("qvc4510");
  // The capacity of 7 is the 3 predefined names plus room for 4 user ones; a save raises the count
  // and leaves both capacities alone.
  EXPECT_EQ(Watermarks(ps_, "names"), predefined_ + "count 3 capacity 7 user-capacity 4\n");
  EXPECT_EQ(Watermarks(ps_, "--set wmText=Hello --set wmAngle=-30 save Mine"), "save: S_OK\n");
  EXPECT_EQ(Refused(ps_, "save ''"), "save: E_FAIL\n");
  // A predefined name cannot be saved over. The list that follows holds just Mine as a user entry,
  // so neither refused save left one behind.
  EXPECT_EQ(Refused(ps_, "save Draft"), "save: E_FAIL\n");
  EXPECT_EQ(Watermarks(ps_, "names"), predefined_ + "user \"Mine\"\ncount 4 capacity 7 user-capacity 4\n");

  // Loaded and kept, the watermark is the printer's current one; a change
  // of this run only shows as unsaved.
  EXPECT_EQ(Watermarks(ps_, "--keep --get wmName --get wmText --get wmAngle load Mine"),
            "load: S_OK\nwmName=Mine\nwmText=Hello\nwmAngle=-30\n");
  EXPECT_EQ(Watermarks(ps_, "modified"), "modified: false\n");
  EXPECT_EQ(Watermarks(ps_, "--set wmAngle=10 modified"), "modified: true\n");
  // The empty name loads as no watermark, with empty name and text, although saving under it is
  // refused.
  EXPECT_EQ(Watermarks(ps_, "--get wmName --get wmText load ''"), "load: S_OK\nwmName=\nwmText=\n");

  // Deleting the watermark that was kept as current also clears the current name; a second delete
  // then finds nothing.
  EXPECT_EQ(Watermarks(ps_, "--get wmName delete Mine"), "delete: S_OK\nwmName=\n");
  EXPECT_EQ(Refused(ps_, "delete Mine"), "delete: E_FAIL\n");
  EXPECT_EQ(Watermarks(ps_, "--get wmText load Draft"), "load: S_OK\nwmText=DRAFT\n");
}

TEST_F(WatermarksCommandTest, EachModelKeepsItsOwnWatermarks) {
  Install("qvc4510");
  Install("qvp4510");
  EXPECT_EQ(Watermarks(pcl_, "names"), "predefined \"Copy\"\npredefined \"Sample\"\ncount 2 capacity 4 user-capacity 2\n");
  // Both printers now have a user watermark of their own. The PCL list shows Theirs but not Ours,
  // and the PS printer cannot load Theirs.
  EXPECT_EQ(Watermarks(ps_, "--set wmText=Ours save Ours"), "save: S_OK\n");
  EXPECT_EQ(Watermarks(pcl_, "--set wmText=Theirs save Theirs"), "save: S_OK\n");
  EXPECT_EQ(Watermarks(pcl_, "names"),
            "predefined \"Copy\"\npredefined \"Sample\"\nuser \"Theirs\"\ncount 3 capacity 4 user-capacity 2\n");
  EXPECT_EQ(Refused(ps_, "load Theirs"), "load: E_FAIL\n");
  EXPECT_EQ(Watermarks(pcl_, "--get wmText --get wmAngle load Copy"), "load: S_OK\nwmText=COPY\nwmAngle=30\n");
}

}  // namespace
