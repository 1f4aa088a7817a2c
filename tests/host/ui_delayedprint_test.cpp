// The delayed print's time of day as a person sets it: "Delayed Print"
// chosen on the Basic tab opens its dialog, whose picker takes the time by
// keys, field by field; OK stores it as hour x 256 + minute, and the job
// header prints the job at that time.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiDelayedPrintTest : public prntest::HostToolRootTest {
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

TEST_F(UiDelayedPrintTest, TheTimeSetInTheDialogIsStoredAndPrintsTheJob) {
  struct Case {
    const char* keys;
    const char* stored;
    const char* printed;
  };
  // The picker opens with the focus on its hour. Home and End give a
  // field's ends; Down from minute 0 turns over to 59 and leaves the hour.
  const Case cases[] = {
      {"--do type:8361=07 --do key:Right --do type:8361=05", "1797", ":07:05\""},
      {"--do key:End --do key:Right --do key:Home --do key:Down", "5947", ":23:59\""},
  };
  const std::string sheet = "ui show " + printer_ + " --caller preferences --page 1";
  for (const Case& c : cases) {
    auto [rc, out] = Run(sheet + " --trace --do 'select:1116=Delayed Print' " + c.keys + " --do click:1 --ok");
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("dialog: \"Delayed Print\" -> 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
    std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 JobType DelayedPrintTime");
    EXPECT_EQ(out, std::string("JobType=DelayedPrint\nDelayedPrintTime=") + c.stored + "\n") << c.keys;

    std::tie(rc, out) = Run("job-header " + printer_ + " --occasion 2 --document Report");
    ASSERT_EQ(rc, 0) << out;
    const std::string line = Line(out, "| @PJL SET JOBATTR=\"@PRTM=");
    EXPECT_NE(line.find(c.printed), std::string::npos) << c.keys << "\n" << out;
  }
  // A cancelled dialog keeps the stored time.
  auto [rc, out] = Run(sheet + " --do 'select:1116=Delayed Print' --do type:8361=12 --do key:Escape --ok --trace");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("dialog: \"Delayed Print\" -> 2\n"), std::string::npos) << out;
  std::tie(rc, out) = Run("get " + printer_ + " --occasion 2 DelayedPrintTime");
  EXPECT_EQ(out, "DelayedPrintTime=5947\n");
}

}  // namespace
