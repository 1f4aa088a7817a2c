// The job watcher: while a spooler job waits for the port, the device's
// status is refreshed; the thread ends once no job waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/langmon/scripted_monitor_fixture.h"

namespace {

class JobWatcherTest : public prntest::ScriptedMonitorTest {
 protected:
  void SetUp() override {
    ScriptedMonitorTest::SetUp();
    // The spooler's initialisation of the monitor sets the mask.
    qvlm::Monitor().jobActiveMask = 4501;
  }
  qvlm::PortRecord* Port() { return static_cast<qvlm::PortRecord*>(port_); }
  bool ThreadEndsWithin(int milliseconds) {
    auto running = [&] { return (Port()->state & qvlm::PollerThread) || Port()->jobWatcherActive; };
    for (int i = 0; i < milliseconds && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !running();
  }
};

TEST_F(JobWatcherTest, RefreshesWhileAJobWaitsAndEndsWhenNoneDoes) {
  const DWORD id = Spool("%!PS\nshowpage\n");
  // A job that waits for the port.
  qvplat::spooler::SetJobState(id, 0, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE, nullptr);
  ASSERT_EQ(JobStatus(id) & 4501, 0u) << JobStatus(id);
  ASSERT_TRUE(qvlm::StartJobWatcher(Port()));
  // Refreshes come while the job waits.
  const int before = prntest::Scripted().queries;
  for (int i = 0; i < 20000 && prntest::Scripted().queries < before + 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(prntest::Scripted().queries, before + 2);
  EXPECT_TRUE(Port()->state & qvlm::PollerThread);
  // The job is printing: nothing waits any more.
  qvplat::spooler::SetJobState(id, JOB_STATUS_PRINTING, 0, nullptr);
  EXPECT_TRUE(ThreadEndsWithin(20000));
  EXPECT_FALSE(Port()->state & qvlm::PollerRunning);
  EXPECT_EQ(Port()->jobWatcherActive, 0u);
}

TEST_F(JobWatcherTest, EndsAtOnceWithoutWaitingJobsAndWhenThePortCloses) {
  ASSERT_TRUE(qvlm::StartJobWatcher(Port()));
  EXPECT_TRUE(ThreadEndsWithin(20000));
  qvplat::spooler::SetJobState(Spool("%!PS\nshowpage\n"), 0, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE, nullptr);
  ASSERT_TRUE(qvlm::StartJobWatcher(Port()));
  EXPECT_TRUE(Port()->state & qvlm::PollerThread);
  // ClosePort (the fixture's tear-down) ends and joins it.
}

}  // namespace
