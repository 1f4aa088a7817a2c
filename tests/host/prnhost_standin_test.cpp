// The stand-ins of the maker's components installed by prnhost stand-in, and
// what the print-time code asks of them when a job is printed: their log
// lines, the shell's web page, and the boxes of the mailbox and sample
// checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/internal.h"
#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class StandinHostTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    HostToolTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so", "standins/qvacct.so"});
    if (IsSkipped()) return;
    InstallSample();
    script_ = Root() + "/standin.ini";
    log_ = Root() + "/standin.log";
    setenv("QV_STANDIN_SCRIPT", script_.c_str(), 1);
    setenv("QV_STANDIN_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QV_STANDIN_SCRIPT");
    unsetenv("QV_STANDIN_LOG");
    HostToolTest::TearDown();
  }
  void Script(const std::string& text) {
    std::ofstream(script_) << text;
    fs::remove(log_);
  }
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Print(const std::string& options, int expected) {
    int status = 0;
    const std::string out = Run("print " + printer_ + " --out '" + Root() + "/job.prn' " + options, &status);
    EXPECT_EQ(status, expected) << options << "\n" << out;
    return out;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  std::string script_;
  std::string log_;
};

TEST_F(StandinHostTest, InstallPutsEachStandInWhereItsInstallerWouldAndRemoveUndoesIt) {
  const std::string server = qvplat::HostPath(u"C:\\Program Files\\QvAccounting\\QVACCT.DLL");
  const std::string monitor = qvplat::HostPath(u"C:\\Program Files\\Lumenpoint\\Pageguard\\PGDAPI.DLL");
  RunOk("stand-in install accounting");
  RunOk("stand-in install doc-monitor");
  EXPECT_TRUE(fs::exists(server));
  EXPECT_TRUE(fs::exists(monitor));
  const std::string keys = RunOk("registry 'HKCR\\CLSID\\{824E6F1C-1045-493A-8AEF-A386411DCA30}'") +
                           RunOk("registry 'HKLM\\SOFTWARE\\Tolva\\Lumenpoint\\Client\\Pageguard'");
  EXPECT_TRUE(Has(keys, "QVACCT.DLL")) << keys;
  EXPECT_TRUE(Has(keys, "\"PgdApi\" = REG_SZ \"C:\\\\Program Files\\\\Lumenpoint\\\\Pageguard\\\\PGDAPI.DLL\""))
      << keys;
  RunOk("stand-in remove accounting");
  RunOk("stand-in remove doc-monitor");
  EXPECT_FALSE(fs::exists(server));
  EXPECT_FALSE(fs::exists(monitor));
  int status = 0;
  EXPECT_FALSE(Has(Run("registry 'HKCR\\CLSID'", &status), "824E6F1C"));
  EXPECT_TRUE(Has(Run("stand-in install nothing", &status), "unknown stand-in"));
  EXPECT_EQ(status, 2);
  // The fax helper's file comes from --from under the description's name.
  const fs::path from = fs::path(Root()) / "from";
  fs::create_directories(from);
  std::ofstream(from / "qvdfax.so") << "helper";
  RunOk("stand-in install fax-helper --from '" + from.string() + "'");
  const std::string helper = qvplat::HostPath(qvplat::DriverFolder() + u"\\QVDFAX.DLL");
  EXPECT_TRUE(fs::exists(helper));
  RunOk("stand-in remove fax-helper");
  EXPECT_FALSE(fs::exists(helper));
}

TEST_F(StandinHostTest, AccountingComponentIsAskedAndTheWebPageNamesItsUser) {
  RunOk("stand-in install accounting");
  RunOk("set " + printer_ + " AccountingSystem=UseTool");
  Script("[accounting]\nanswer=0\nvalues=UserID=bob\n");
  const std::string out = Print(
      "--set LaunchWebBrowser=On --set SpecifyURL=https://accounts.example/u --trace shell --answer ok", 0);
  EXPECT_TRUE(Has(out, "shell: open https://accounts.example/u?qvid=bob\n")) << out;
  EXPECT_EQ(Log(),
            "accounting: op3 0\n"
            "accounting: op5 UserID CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc ValidLength=1-32 NullValid=False\n"
            "accounting: op5 Password CodeRange=0x20-0x7e ValidLength=4-12 NullValid=True\n"
            "accounting: op5 AccountID CodeRange=0x20-0x7e ValidLength=0-32 NullValid=True\n"
            "accounting: op6 UserID,Password,AccountID 1024\n");
  // An address that is not a web address is not handed to the shell.
  const std::string refused = Print("--set LaunchWebBrowser=On --set SpecifyURL=calc.exe --trace shell --answer ok", 0);
  EXPECT_FALSE(Has(refused, "shell:")) << refused;
  // Cancelled in the component's dialog: the document fails with the cancel
  // code.
  Script("[accounting]\nanswer=1\n");
  EXPECT_TRUE(Has(Print("--answer ok", 1), "StartDocW failed: error 63"));
}

TEST_F(StandinHostTest, DocumentMonitorIsProbedThenGivenTheJob) {
  RunOk("stand-in install doc-monitor");
  Script("[monitor]\nextended=1\n");
  Print("--set UseDocumentMonitor=On --answer ok", 0);
  EXPECT_EQ(Log(),
            "monitor: initialize 0\nmonitor: release\n"
            "monitor: initialize 0\nmonitor: job data new 1420 bytes\nmonitor: exec\nmonitor: release\n");
  // Without the new entry the older layout goes; without a required entry
  // the monitor is not used and the job still prints.
  Script("[monitor]\nextended=0\n");
  Print("--set UseDocumentMonitor=On --answer ok", 0);
  EXPECT_TRUE(Has(Log(), "monitor: job data old 1196 bytes\nmonitor: exec\n")) << Log();
  Script("[monitor]\nmissing=PgdSetJobDestinations\n");
  Print("--set UseDocumentMonitor=On --answer ok", 0);
  EXPECT_EQ(Log(), "");
  // Off: only the probe.
  Script("[monitor]\n");
  Print("--answer ok", 0);
  EXPECT_EQ(Log(), "monitor: initialize 0\nmonitor: release\n");
}

TEST_F(StandinHostTest, MailboxZeroAndASampleJobWithoutAUserIdAreRefused) {
  const std::string mailbox = Print("--set JobType=SaveToMailBox --set MailboxNumber=0 --answer ok", 1);
  EXPECT_TRUE(Has(mailbox, "message box \"Accounting\": \"Enter the account ID before printing.\"")) << mailbox;
  EXPECT_TRUE(Has(mailbox, "StartDocW failed")) << mailbox;
  Print("--set JobType=SaveToMailBox --set MailboxNumber=3 --answer ok", 0);
  const std::string sample = Print("--set Copies=2 --set JobType=SamplePrint --answer ok", 1);
  EXPECT_TRUE(Has(sample, "message box \"Job Type\": \"The job type needs a user ID and a passcode.\"")) << sample;
}

}  // namespace
