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

// The job owner and the account reach the job header (the printer's account
// server): set for the job, stored for the printer's default document
// settings, or answered in the print-time pop-up.
TEST_F(PrintTimeHostTest, TheOwnerAndTheAccountAnsweredOrSetReachTheHeader) {
  auto header = [&] {
    std::ifstream in(Root() + "/job.prn", std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return job.substr(0, job.find("%!PS"));
  };
  auto has = [&](const std::string& owner, const std::string& account) {
    const std::string text = header();
    EXPECT_NE(text.find("@PJL SET JOBATTR=\"@JOAU=" + owner + "\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@PJL SET JOBATTR=\"@DAID=" + account + "\"\r\n"), std::string::npos) << text;
  };
  Print("--set SpecifyJobOwnerName_User=EnterName --set JobOwnerName_User=bob --set AccountID_User=A7", 0);
  has("bob", "A7");
  int status = 0;
  const std::string stored = Run("set " + printer_ + " --occasion 1 SpecifyJobOwnerName_User=EnterName"
                                 " JobOwnerName_User=carol AccountID_User=B8", &status);
  ASSERT_EQ(status, 0) << stored;
  Print("", 0);
  has("carol", "B8");
  // The pop-up asks for the user and the account.
  const std::string set = Run("set " + printer_ +
                                  " AccountingSystem=Standard AccountPopup_User=On AccountIDSelection=UserID_AccountID"
                                  " SelectAccountingID=UserID",
                              &status);
  ASSERT_EQ(status, 0) << set;
  Print("--do type:8251=alice --do type:8255=A42 --do click:1", 0);
  has("alice", "A42");
  // Accepting every ID, the pop-up requires the billing ID and asks for the
  // owner too: each answer typed is the job's.
  const std::string every = Run("set " + printer_ +
                                    " --occasion 0 AccountingSystem=Standard AccountPopup_User=On"
                                    " AccountIDSelection=UseAll SelectAccountingID=None",
                                &status);
  ASSERT_EQ(status, 0) << every;
  Print("--do type:8251=dora --do type:8253=pw12 --do type:8255=D9 --do type:8257=B7 --do type:8259=bp --do click:1",
        0);
  has("dora", "D9");
  EXPECT_NE(header().find("@PJL SET JOBATTR=\"@JOEP=GxVfQw==\"\r\n"), std::string::npos) << header();
}

}  // namespace
