// A job that starts while the job watcher runs: StartDocPort asks the
// watcher to end and waits for it, so the job's own status thread can start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/langmon/scripted_monitor_fixture.h"

namespace {

class WatcherHandOverTest : public prntest::ScriptedMonitorTest {
 protected:
  void SetUp() override {
    ScriptedMonitorTest::SetUp();
    qvlm::Monitor().jobActiveMask = 4501;
  }
  qvlm::PortRecord* Port() { return static_cast<qvlm::PortRecord*>(port_); }
};

TEST_F(WatcherHandOverTest, StartDocPortEndsTheWatcherBeforeTheJobGoesOn) {
  // A job waits for the port: the watcher runs.
  const DWORD waiting = Spool("%!PS\nshowpage\n");
  qvplat::spooler::SetJobState(waiting, 0, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE, nullptr);
  ASSERT_TRUE(qvlm::StartJobWatcher(Port()));
  for (int i = 0; i < 20000 && !Port()->jobWatcherActive; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(Port()->jobWatcherActive, 1u);

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(StartDoc(waiting));
  // The watcher has ended by the time the job goes on, well within the
  // hand-over's bound.
  EXPECT_EQ(Port()->jobWatcherActive, 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  ASSERT_TRUE(WriteAll("%!PS\nshowpage\n"));
  EXPECT_TRUE(qvlm::LmEndDocPort(port_));
}

}  // namespace
