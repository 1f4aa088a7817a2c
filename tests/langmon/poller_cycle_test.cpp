// One polling cycle over a scripted port monitor: output a job's end left
// pending goes out between jobs, and waits while a job is under way or
// its end of document waits for the device.
#include <cstring>
#include <string>

#include "langmon/lmport.h"
#include "tests/langmon/scripted_monitor_fixture.h"

namespace prntest {
namespace {

using PollerCycleTest = ScriptedMonitorTest;

TEST_F(PollerCycleTest, PendingOutputGoesOutBetweenJobs) {
  auto* port = static_cast<qvlm::PortRecord*>(port_);
  const std::string pending = "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X";
  struct Case {
    DWORD state;
    bool written;
  };
  for (const Case& c : {Case{qvlm::JobStarted, false}, Case{qvlm::EndDocWaiting, false}, Case{0, true}}) {
    Scripted().written.clear();
    port->state |= c.state;
    if (!port->pendingLength) {
      ASSERT_TRUE(qvlm::AppendBytes(&port->pendingData, &port->pendingLength,
                                    reinterpret_cast<const BYTE*>(pending.data()), static_cast<DWORD>(pending.size())));
    }
    qvlm::PollOnce(port);
    EXPECT_EQ(Scripted().written.find(pending) != std::string::npos, c.written) << c.state;
    EXPECT_EQ(port->pendingLength == 0, c.written) << c.state;
    // The device was treated as ready for the write only.
    EXPECT_EQ(port->portMode & 2, 0u);
    EXPECT_EQ(port->deviceReady, 0u);
    EXPECT_FALSE(port->state & qvlm::LowerJobOpen);
    port->state &= ~c.state;
  }
}

}  // namespace
}  // namespace prntest
