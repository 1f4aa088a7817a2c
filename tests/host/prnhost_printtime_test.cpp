// prnhost print over the installed sample model: the STARTDOC checks show
// their boxes, and a cancelled one fails the document with the cancel code;
// the user-details pop-up is driven by --do actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class PrintTimeHostTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    HostToolTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so", "plugins/prnrender.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  std::string Print(const std::string& options, int expected) {
    int status = 0;
    const std::string out =
        Run("print " + printer_ + " --out '" + Root() + "/job.prn' " + options, &status);
    EXPECT_EQ(status, expected) << options << "\n" << out;
    return out;
  }
};

TEST_F(PrintTimeHostTest, ShortPasscodeAsksAndCancelFailsTheDocument) {
  const std::string secure =
      "--set JobType=SecurePrint --set SecurePrintUserID=alice --set SecurePrintPasscode=123 "
      "--set MinDigitPasscode=4 ";
  const std::string cancelled = Print(secure + "--answer cancel", 1);
  EXPECT_NE(cancelled.find("Held Job"), std::string::npos) << cancelled;
  EXPECT_NE(cancelled.find("StartDocW failed: error 63"), std::string::npos) << cancelled;
  const std::string printed = Print(secure + "--answer ok", 0);
  EXPECT_NE(printed.find("Held Job"), std::string::npos) << printed;
}

TEST_F(PrintTimeHostTest, SampleJobWithoutAUserIdFails) {
  const std::string out = Print("--set Copies=2 --set JobType=SamplePrint --answer ok", 1);
  EXPECT_NE(out.find("StartDocW failed"), std::string::npos) << out;
}

}  // namespace

namespace {

// The standard accounting by billing ID asks for the user's details: the
// pop-up's OK prints the job; without actions it is cancelled, and the
// cancel brings no message of a dialog that could not be shown.
TEST_F(PrintTimeHostTest, TheUserDetailsPopUpIsDrivenByTheActions) {
  int status = 0;
  const std::string set = Run("set " + printer_ +
                                  " AccountingSystem=Standard AccountPopup_User=On AccountIDSelection=BillingID",
                              &status);
  ASSERT_EQ(status, 0) << set;
  const std::string tree = Root() + "/popup.txt";
  const std::string printed = Print("--do type:8257=Hana --do click:1 --tree '" + tree + "'", 0);
  EXPECT_EQ(printed.find("User Details"), std::string::npos) << printed;
  std::ifstream in(tree);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(dump.find("Hana"), std::string::npos) << dump;
  const std::string cancelled = Print("", 1);
  EXPECT_EQ(cancelled.find("protected mode"), std::string::npos) << cancelled;
  EXPECT_NE(cancelled.find("StartDocW failed: error 63"), std::string::npos) << cancelled;
  Print("--do bogus:1", 2);
}

}  // namespace
