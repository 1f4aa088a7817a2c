// prnhost pjl against the virtual printer's raw port on 127.0.0.1, on a port
// whose printer is not asked by SNMP: each reply is whole or refused with
// its cause, and the printer is reached without SNMP.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/vprinter/vprinter.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

class PjlCommandTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The host's programs are built side by side.
    const std::filesystem::path hostFolder = std::filesystem::path(QV_VPRINTER_PROGRAM).parent_path();
    tool_ = (hostFolder / "prnhost").string();
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "prnhost is not built";
    options_.rawPort = 0;
    device_ = std::make_unique<qvhost::VirtualPrinter>(options_);
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
    const std::string folder = hostFolder.parent_path().string();
    int status = 0;
    const std::string out = Run("install --model '" + folder + "/samples/qvc4510' --plugins '" + folder +
                                    "/plugins' --name 'QV Net' --port IP_127.0.0.1 --no-snmp --port-number " +
                                    std::to_string(device_->RawPort()),
                                &status);
    ASSERT_EQ(status, 0) << out;
  }
  void TearDown() override {
    if (device_) device_->Stop();
    PlatformTest::TearDown();
  }
  std::string Run(const std::string& arguments, int* status) {
    const std::string command = "QV_SYSTEM_ROOT='" + Root() + "' '" + tool_ + "' " + arguments + " 2>&1";
    return prntest::RunShell(command, status);
  }
  void Fault(qvhost::ReplyFault fault) {
    options_.replyFault = fault;
    device_->SetOptions(options_);
  }

  std::string tool_;
  qvhost::VirtualPrinterOptions options_;
  std::unique_ptr<qvhost::VirtualPrinter> device_;
};

TEST_F(PjlCommandTest, RepliesAreWholeOrRefusedWithTheirCause) {
  struct Case {
    qvhost::ReplyFault fault;
    int status;
    const char* shown;  // the output holds this
  };
  const Case cases[] = {
      {qvhost::ReplyFault::None, 0, "@PJL INFO ASSETPLATE\\x0D\\x0AQV04510\\x0D\\x0A\\x0C"},
      // The bytes ahead of the reply's echo are not passed on.
      {qvhost::ReplyFault::Garbage, 0, "@PJL INFO ASSETPLATE\\x0D\\x0AQV04510\\x0D\\x0A\\x0C"},
      // A byte a read is answered whole, as on USB.
      {qvhost::ReplyFault::OneByte, 0, "@PJL INFO ASSETPLATE\\x0D\\x0AQV04510\\x0D\\x0A\\x0C"},
      {qvhost::ReplyFault::Cut, 1, "prnhost pjl: incomplete reply: @PJL INFO"},
      {qvhost::ReplyFault::Noise, 1, "prnhost pjl: the reply does not answer the query: zzzz"},
      {qvhost::ReplyFault::Huge, 1, "prnhost pjl: incomplete reply (longer than the 8192-byte reply buffer)"},
      {qvhost::ReplyFault::CloseEarly, 1,
       "prnhost pjl: the printer did not answer: the printer closed the connection (error 10054)"},
  };
  for (const Case& c : cases) {
    Fault(c.fault);
    int status = 0;
    const std::string out = Run("pjl --printer 'QV Net' '@PJL INFO ASSETPLATE'", &status);
    EXPECT_EQ(status, c.status) << static_cast<int>(c.fault) << "\n" << out;
    EXPECT_NE(out.find(c.shown), std::string::npos) << static_cast<int>(c.fault) << "\n" << out;
    EXPECT_EQ(out.find("junk"), std::string::npos) << out;
  }
}

TEST_F(PjlCommandTest, APrinterWithoutSnmpIsReachedOnItsRawPort) {
  // The monitor has no status of the printer; the query goes to its raw
  // port all the same, and a job goes out.
  int status = 0;
  std::string out = Run("pjl --printer 'QV Net' '@PJL INFO ASSETPLATE'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("QV04510"), std::string::npos) << out;
  const std::string document = Root() + "/report.ps";
  std::ofstream(document) << "%!PS-Adobe-3.0\n(Report) show showpage\n";
  out = Run("send --printer 'QV Net' --wait 10 --linger 0 '" + document + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("job 1: printed"), std::string::npos) << out;
  bool got = false;
  // Up to 20 s: the device records the connection on its own thread once
  // it has closed.
  for (int i = 0; i < 2000 && !got; ++i) {
    for (const std::string& bytes : device_->Connections())
      if (bytes.find("(Report) show showpage") != std::string::npos) got = true;
    if (!got) usleep(10000);
  }
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace prntest
