// The virtual printer's named and timed states on its network side: the
// identifier its SNMP agent answers (from the state file the printer keeps)
// follows them, a timed state from the page a network job printed, and back
// once its time is over.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "host/vprinter/vprinter.h"
#include "langmon/lmport.h"
#include "platform/winsock.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

class NetworkDeviceStatesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    WSADATA data;
    WSAStartup(0x0202, &data);
    stateFile_ = (std::filesystem::path(Root()) / "snmp-state").string();
    qvhost::VirtualPrinterOptions options;
    options.rawPort = 0;
    options.statusBlock = true;
    options.snmpStateFile = stateFile_;
    device_ = std::make_unique<qvhost::VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
  }
  void TearDown() override {
    device_->Stop();
    WSACleanup();
    PlatformTest::TearDown();
  }
  // The status code of the identifier the agent answers now.
  DWORD AgentStatusCode() {
    const char request[] = "get\n.1.3.6.1.4.1.32473.8.64.4.2.1.7.2.28110202\n";
    std::FILE* in = fmemopen(const_cast<char*>(request), sizeof(request) - 1, "r");
    char* answer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&answer, &size);
    qvhost::RunSnmpAgent(stateFile_, in, out);
    std::fclose(in);
    std::fclose(out);
    const std::string text(answer, size);
    std::free(answer);
    const size_t sts = text.find("STS:");
    if (sts == std::string::npos) return 0xFFFFFFFFu;
    const size_t end = text.find(';', sts);
    qvlm::StatusBlock block{};
    const std::string field = text.substr(sts + 4, end == std::string::npos ? std::string::npos : end - sts - 4);
    return qvlm::DecodeStatusBlock(field.data(), field.data() + field.size(), &block) ? block.statusCode : 0xFFFFFFFEu;
  }
  // Sends a job to the raw port as a network printer's port does, and
  // waits until the printer has seen its connection end.
  void SendJob(const std::string& job) {
    const size_t before = device_->Connections().size();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<USHORT>(device_->RawPort()));
    address.sin_addr.s_addr = htonl(0x7F000001);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(send(s, job.data(), static_cast<int>(job.size()), 0), static_cast<int>(job.size()));
    shutdown(s, SD_SEND);
    closesocket(s);
    for (int i = 0; i < 1000 && device_->Connections().size() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(device_->Connections().size(), before);
  }
  std::string stateFile_;
  std::unique_ptr<qvhost::VirtualPrinter> device_;
};

TEST_F(NetworkDeviceStatesTest, NamedStatesReachTheAgent) {
  EXPECT_EQ(AgentStatusCode(), 246u);  // ready
  ASSERT_TRUE(device_->SetNamedState("cover-open"));
  const DWORD coverOpen = AgentStatusCode();
  EXPECT_NE(coverOpen, 246u);
  ASSERT_TRUE(device_->SetNamedState("paper-jam"));
  EXPECT_EQ(AgentStatusCode(), 100u);
  ASSERT_TRUE(device_->SetNamedState("ready"));
  EXPECT_EQ(AgentStatusCode(), 246u);
}

TEST_F(NetworkDeviceStatesTest, ATimedStateHoldsFromThePageANetworkJobPrintedForItsTime) {
  // A jam for 1.5 s once page 2 has been printed: a one-page job does not
  // start it, a two-page job does.
  ASSERT_TRUE(device_->ScheduleState("paper-jam", 2, 1500));
  SendJob("\x1B%-12345X@PJL SET JOBATTR=\"@JCID=0123\"\r\n%!PS\nshowpage\n");
  EXPECT_EQ(AgentStatusCode(), 246u);
  SendJob("\x1B%-12345X@PJL SET JOBATTR=\"@JCID=4567\"\r\n%!PS\nshowpage\nshowpage\n");
  EXPECT_EQ(AgentStatusCode(), 100u);
  // The agent runs apart from the printer: it returns to the printer's own
  // state by itself when the time is over.
  std::this_thread::sleep_for(std::chrono::milliseconds(1700));
  EXPECT_EQ(AgentStatusCode(), 246u);
}

}  // namespace
}  // namespace prntest
