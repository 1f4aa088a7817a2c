// Job tracking from the device's job messages, and the poller's stop rule
// and status reset, through the monitor's own functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "langmon/lmport.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/langmon/port_record_fixture.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

class JobTrackingTest : public PortRecordTest {
 protected:
  qvlm::JobNode* AddJob(DWORD id, const char* name) {
    auto* node = static_cast<qvlm::JobNode*>(qvlm::HeapAllocCleared(sizeof(qvlm::JobNode)));
    node->jobId = id;
    std::strcpy(node->headerName, name);
    std::strcpy(node->trailerName, name);
    node->flags = 0x20;
    if (port_->jobsTail) port_->jobsTail->next = node;
    else port_->jobsHead = node;
    port_->jobsTail = node;
    return node;
  }

  void Feed(const std::string& text) {
    size_t cursor = 0;
    DWORD flags = 0;
    int result = qvlm::PjlConsumed;
    do {
      result = qvlm::ParsePjlResponses(text.data(), text.size(), &cursor, port_, &flags, false);
    } while (result == qvlm::PjlConsumed && cursor < text.size());
  }

  DWORD HeldJob() {
    DWORD v = 0;
    std::memcpy(&v, port_->jobInfoValue + 288, 4);
    return v;
  }
  DWORD HeldPages() {
    DWORD v = 0;
    std::memcpy(&v, port_->jobInfoValue + 292, 4);
    return v;
  }

};

const char* kName = "03564D00000095FF000BA4C9";

std::string JobMessage(const std::string& lines) { return "@PJL USTATUS JOB\r\n" + lines + "\f"; }

TEST_F(JobTrackingTest, StartPagesAndEndOfAJobOfTheList) {
  AddJob(7, kName);
  Feed(JobMessage("START\r\nNAME=\"" + std::string(kName) + "\"\r\n"));
  ASSERT_TRUE(port_->jobInfoHeld);
  EXPECT_EQ(HeldJob(), 7u);
  EXPECT_EQ(port_->jobInfoValueMarks & qvlm::JobInfoStarted, qvlm::JobInfoStarted);
  EXPECT_EQ(port_->jobsHead->headerName[0], 0);  // taken
  // Pages 3 and then 5: five in all; a count below the last one started
  // again on the device.
  Feed("@PJL USTATUS PAGE\r\n3\r\n\f");
  Feed("@PJL USTATUS PAGE\r\n5\r\n\f");
  EXPECT_EQ(HeldPages(), 5u);
  Feed("@PJL USTATUS PAGE\r\n2\r\n\f");
  EXPECT_EQ(HeldPages(), 7u);
  Feed("@PJL USTATUS PAGE\r\n0\r\n\f");
  Feed("@PJL USTATUS PAGE\r\n99999999999\r\n\f");
  EXPECT_EQ(HeldPages(), 7u);

  // The end: the job leaves the list and the value goes out cleared.
  Feed(JobMessage("END\r\nNAME=\"" + std::string(kName) + "\"\r\nPAGES=7\r\n"));
  EXPECT_EQ(port_->jobsHead, nullptr);
  EXPECT_FALSE(port_->jobInfoHeld);
  qvlm::StatusRecord* row = qvlm::FindStatusRecord("PrintingJobInfo2", port_->statusTable, port_, false);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->data, nullptr);
  DWORD sent[2];
  std::memcpy(sent, row->data + 288, 8);
  EXPECT_EQ(sent[0], 0u);
  EXPECT_EQ(sent[1], 0u);
}

// The device can finish a job before the port's end of document has marked
// all its data sent: the job then stays on the list, marked, for the end of
// document to report, instead of leaving it unreported.
TEST_F(JobTrackingTest, EndBeforeAllDataReachedThePortKeepsTheJob) {
  qvlm::JobNode* node = AddJob(8, kName);
  node->flags = 0;
  Feed(JobMessage("START\r\nNAME=\"" + std::string(kName) + "\"\r\n"));
  Feed(JobMessage("END\r\nNAME=\"" + std::string(kName) + "\"\r\nPAGES=1\r\n"));
  ASSERT_EQ(port_->jobsHead, node);
  EXPECT_EQ(node->flags & 0x50, 0x40u);  // finished by the device, not reported yet
  EXPECT_FALSE(port_->jobInfoHeld);
}

TEST_F(JobTrackingTest, NameLines) {
  // A spooler job number needs no job of the list.
  Feed(JobMessage("START\r\nNAME=\"MSJOB 42\"\r\n"));
  EXPECT_EQ(HeldJob(), 42u);
  // A number that does not fit, a name of no job: nothing committed.
  port_->jobInfoHeld = 0;
  Feed(JobMessage("START\r\nNAME=\"MSJOB 99999999999\"\r\n"));
  EXPECT_FALSE(port_->jobInfoHeld);
  Feed(JobMessage("START\r\nNAME=\"03FFFFFFFFFFFFFFFFFFFFFF\"\r\n"));
  EXPECT_FALSE(port_->jobInfoHeld);
  // A value neither quoted nor a host job name ends the walk.
  AddJob(9, kName);
  Feed(JobMessage("START\r\nNAME=other\r\nNAME=\"" + std::string(kName) + "\"\r\n"));
  EXPECT_FALSE(port_->jobInfoHeld);
  // A new job's pages start from nothing.
  Feed(JobMessage("START\r\nNAME=\"" + std::string(kName) + "\"\r\n"));
  EXPECT_EQ(HeldJob(), 9u);
  Feed("@PJL USTATUS PAGE\r\n2\r\n\f");
  EXPECT_EQ(HeldPages(), 2u);
  // The end-of-job message names the job by its trailer name.
  Feed("@PJL USTATUS EOJ\r\nEND\r\nNAME=\"" + std::string(kName) + "\"\r\n\f");
  EXPECT_EQ(port_->jobsHead, port_->jobsTail);
}

TEST_F(JobTrackingTest, FinishTrackedJobsEmptiesTheList) {
  AddJob(1, "03000000000000000000000A");
  AddJob(2, "03000000000000000000000B");
  qvlm::FinishTrackedJobs(port_);
  EXPECT_EQ(port_->jobsHead, nullptr);
  // The ended value of the head job, sent with its identifier cleared.
  qvlm::StatusRecord* row = qvlm::FindStatusRecord("PrintingJobInfo2", port_->statusTable, port_, false);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->flags & qvlm::JobInfoEnded, qvlm::JobInfoEnded);
  ASSERT_NE(row->data, nullptr);
  DWORD job = 1;
  std::memcpy(&job, row->data + 288, 4);
  EXPECT_EQ(job, 0u);
  EXPECT_FALSE(port_->jobInfoHeld);
}

TEST_F(JobTrackingTest, PollerStopRuleAndStatusReset) {
  struct Case {
    DWORD suspend, wake, jobMark, started, jobs;
    BOOL stop;
    DWORD suspendAfter, statusOff;
  } cases[] = {
      {1, 1, 1, 0, 1, TRUE, 1, 1},   // suspended after the job: stops, messages off
      {1, 0, 1, 1, 1, FALSE, 0, 0},  // suspended during a job: ignored
      {0, 1, 0, 0, 0, FALSE, 0, 0},
      {0, 0, 1, 0, 0, FALSE, 0, 0},
      {0, 0, 0, 0, 0, TRUE, 0, 0},
  };
  port_->kind |= qvlm::PortBidi;
  for (const Case& c : cases) {
    port_->suspendRequest = c.suspend;
    port_->wakeRequest = c.wake;
    port_->jobMark = c.jobMark;
    port_->statusOffRequest = 0;
    port_->state = c.started ? qvlm::JobStarted : 0;
    if (c.jobs && !port_->jobsHead) AddJob(5, kName);
    if (!c.jobs) {
      while (port_->jobsHead) {
        qvlm::JobNode* next = port_->jobsHead->next;
        qvlm::HeapFreeIfAny(port_->jobsHead);
        port_->jobsHead = next;
      }
      port_->jobsTail = nullptr;
    }
    EXPECT_EQ(qvlm::PollerShouldStop(port_), c.stop) << c.suspend << c.wake << c.jobMark << c.started;
    EXPECT_EQ(port_->suspendRequest, c.suspendAfter);
    EXPECT_EQ(port_->statusOffRequest, c.statusOff);
  }
  // The reset keeps the poller's and the port's own flags only and frees
  // the job list.
  AddJob(6, kName);
  port_->state = 0xFFFF;
  qvlm::ResetPortStatus(port_);
  EXPECT_EQ(port_->state, qvlm::PollerRunning | qvlm::PollerThread | qvlm::LowerJobOpen | qvlm::ManagerChanged |
                              qvlm::Closing);
  EXPECT_EQ(port_->jobsHead, nullptr);
}

const char* kSecondName = "03564D00000095FF000BA4CA";
const char* kThirdName = "03564D00000095FF000BA4CB";

DWORD PublishedJob(qvlm::PortRecord* port) {
  qvlm::StatusRecord* row = qvlm::FindStatusRecord("PrintingJobInfo2", port->statusTable, port, false);
  DWORD job = 0xFFFFFFFF;
  if (row && row->data) std::memcpy(&job, row->data + 288, 4);
  return job;
}

TEST_F(JobTrackingTest, ALaterJobWaitsBehindTheOneThePrinterPrintsAndFollowsItsEnd) {
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  AddJob(7, kName);
  AddJob(8, kSecondName);
  Feed(JobMessage("START\r\nNAME=\"" + std::string(kName) + "\"\r\n"));
  Feed(JobMessage("START\r\nNAME=\"" + std::string(kSecondName) + "\"\r\n"));
  // The second start waits; the first job is still the one shown.
  EXPECT_EQ(HeldJob(), 7u);
  EXPECT_EQ(port_->jobInfoQueued, 1u);
  EXPECT_EQ(PublishedJob(port_), 7u);
  const DWORD before = GetTickCount();
  Feed(JobMessage("END\r\nNAME=\"" + std::string(kName) + "\"\r\nPAGES=1\r\n"));
  // The first job is done; the second is published at once after it, with
  // the pauses between the values (100 ms, 150 ms before the ended value,
  // 150 ms before the next).
  EXPECT_GE(GetTickCount() - before, 400u);
  ASSERT_NE(port_->jobsHead, nullptr);
  EXPECT_EQ(port_->jobsHead->jobId, 8u);
  EXPECT_EQ(port_->jobsHead->flags & 0x1, 0x1u);
  EXPECT_EQ(HeldJob(), 8u);
  EXPECT_EQ(port_->jobInfoQueued, 0u);
  EXPECT_EQ(PublishedJob(port_), 8u);
  Feed(JobMessage("END\r\nNAME=\"" + std::string(kSecondName) + "\"\r\nPAGES=1\r\n"));
  EXPECT_EQ(port_->jobsHead, nullptr);
  EXPECT_EQ(PublishedJob(port_), 0u);
}

TEST_F(JobTrackingTest, AStartFurtherDownTheListCatchesUpTheJobsBeforeIt) {
  AddJob(1, kName);
  AddJob(2, kSecondName);
  qvlm::JobNode* third = AddJob(3, kThirdName);
  Feed(JobMessage("START\r\nNAME=\"" + std::string(kThirdName) + "\"\r\n"));
  // The device has finished the first two without saying so.
  EXPECT_EQ(port_->jobsHead, third);
  EXPECT_EQ(third->flags & 0x1, 0x1u);
  EXPECT_EQ(PublishedJob(port_), 3u);
}

TEST_F(JobTrackingTest, CanceledAndResultLines) {
  // In a PostScript job a CANCELED without value drops the job's next name.
  AddJob(4, kName);
  port_->postScriptJob = 1;
  Feed(JobMessage("START\r\nNAME=\"" + std::string(kName) + "\"\r\n"));
  Feed(JobMessage("END\r\nCANCELED\r\nNAME=\"" + std::string(kName) + "\"\r\nPAGES=0\r\n"));
  ASSERT_NE(port_->jobsHead, nullptr);
  EXPECT_TRUE(port_->jobInfoHeld);
  EXPECT_EQ(port_->dropNextJobName, 0u);
  // Its next name ends it.
  Feed(JobMessage("END\r\nNAME=\"" + std::string(kName) + "\"\r\nPAGES=0\r\n"));
  EXPECT_EQ(port_->jobsHead, nullptr);
  // Another job's RESULT with a value drops nothing; a host cancel reports
  // the end and releases the jobs.
  port_->postScriptJob = 0;
  AddJob(5, kSecondName);
  Feed(JobMessage("START\r\nRESULT=POSTSCRIPT ERROR\r\nNAME=\"" + std::string(kSecondName) + "\"\r\n"));
  EXPECT_EQ(HeldJob(), 5u);
  EXPECT_EQ(port_->jobEndReported, 0u);
  Feed(JobMessage("END\r\nRESULT=HOST_CANCELED\r\nNAME=\"" + std::string(kSecondName) + "\"\r\n"));
  EXPECT_EQ(port_->jobEndReported, 1u);
  EXPECT_EQ(port_->jobsHead, nullptr);
  EXPECT_FALSE(port_->jobInfoHeld);
}

TEST_F(JobTrackingTest, IdleDeviceReportsFinishAndReleaseTheJobs) {
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  // Without a poller the jobs the end of document left are finished at the
  // first idle report.
  HANDLE kept = port_->pollerWakeEvent;
  port_->pollerWakeEvent = nullptr;
  qvplat::test::AdvanceTestClock(1000);  // (a mark is never 0)
  AddJob(1, kName);
  port_->jobEndMarkTick = GetTickCount();
  qvlm::ApplyDeviceStatusRules(port_, 58, 0);
  EXPECT_EQ(port_->jobsHead, nullptr);
  EXPECT_EQ(port_->jobEndMarkTick, 0u);
  EXPECT_EQ(port_->jobEndReported, 1u);

  // With a poller: not at the first report after the end, nor before 3 s.
  HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  port_->pollerWakeEvent = wake;
  AddJob(2, kName);
  port_->jobEndMarkTick = GetTickCount();
  port_->reportsSinceJobEnd = 0;
  qvplat::test::AdvanceTestClock(5000);
  qvlm::ApplyDeviceStatusRules(port_, 58, 0);
  EXPECT_NE(port_->jobsHead, nullptr);
  port_->jobEndMarkTick = GetTickCount();
  qvplat::test::AdvanceTestClock(1000);
  qvlm::ApplyDeviceStatusRules(port_, 49, 0);
  EXPECT_NE(port_->jobsHead, nullptr);
  qvplat::test::AdvanceTestClock(2000);
  qvlm::ApplyDeviceStatusRules(port_, 55, 0);
  EXPECT_EQ(port_->jobsHead, nullptr);

  // Jobs still listed between jobs are released at the third idle report in
  // a row; a printing report starts the count again.
  port_->jobEndMarkTick = 0;
  AddJob(3, kName);
  for (DWORD status : {58u, 58u, 46u, 58u, 58u}) qvlm::ApplyDeviceStatusRules(port_, status, 0);
  EXPECT_NE(port_->jobsHead, nullptr);
  qvlm::ApplyDeviceStatusRules(port_, 56, 0);
  EXPECT_EQ(port_->jobsHead, nullptr);

  // During a job an idle report changes nothing; status 7 and device mode 2
  // (unless printing) report the job's end.
  struct Case {
    DWORD status;
    BYTE mode;
    DWORD started;
    DWORD reported;
  };
  for (const Case& c : {Case{58, 0, qvlm::JobStarted, 0}, Case{7, 0, qvlm::JobStarted, 1}, Case{10, 2, 0, 1},
                        Case{46, 2, 0, 0}}) {
    port_->jobEndReported = 0;
    port_->state = c.started;
    qvlm::ApplyDeviceStatusRules(port_, c.status, c.mode);
    EXPECT_EQ(port_->jobEndReported, c.reported) << c.status;
  }
  port_->state = 0;
  port_->pollerWakeEvent = kept;
  CloseHandle(wake);
}

}  // namespace
}  // namespace prntest
