// Publication under a caller that holds the registry: the status threads
// (the poller's reset, the refresh the job watcher and the job event run)
// publish records to the manager stand-in, which writes the registry, and
// set the spooler's port status. A thread inside a registry transaction
// that then needs the monitor lock must get it: publications go out once
// the lock is let go, in the order they were made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "langmon/lmnames.h"
#include "platform/registry/registry_dump.h"
#include "tests/langmon/scripted_monitor_fixture.h"

namespace prntest {
namespace {

using UpdateFn = LONG (*)(HANDLE, LPCSTR, const BYTE*, DWORD);

class PublishLockTest : public ScriptedMonitorTest {
 protected:
  // Runs one job, which binds the printer's node to the manager.
  void RunJob() {
    const DWORD id = Queue("%!PS\n");
    ASSERT_TRUE(StartDoc(id));
    ASSERT_TRUE(WriteAll("%!PS\n"));
    ASSERT_TRUE(qvlm::LmEndDocPort(port_));
    ASSERT_NE(PortState()->printers, nullptr);
    ASSERT_NE(PortState()->printers->manager, nullptr);
  }

  // The status routine runs on its own thread while this thread holds a
  // registry transaction, and this thread then takes the monitor lock.
  void RunUnderTransaction(const std::function<void()>& routine) {
    auto run = std::async(std::launch::async, [&] {
      std::thread status;
      bool bound = false;
      {
        qvplat::RegistryTransaction transaction;
        if (transaction.Status() != ERROR_SUCCESS) return false;
        status = std::thread(routine);
        // Long enough for the routine to reach its publication.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        qvlm::EnterMonitorLock(PortState());
        bound = PortState()->printers != nullptr;
        qvlm::LeaveMonitorLock(PortState());
        transaction.Commit();
      }
      status.join();
      return bound;
    });
    if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // The two threads wait for each other; the fixture could not close
      // the port either.
      std::fprintf(stderr, "the status routine and the registry holder deadlocked\n");
      std::fflush(stderr);
      std::_Exit(1);
    }
    EXPECT_TRUE(run.get());
  }
};

TEST_F(PublishLockTest, StatusRoutinesPublishAfterTheLockIsLetGo) {
  RunJob();
  qvlm::PortRecord* port = PortState();
  struct Case {
    const char* name;
    std::function<void()> routine;
  };
  const Case cases[] = {
      // The poller's reset publishes the seeded records, "JobStatus" and
      // the port status, all under the lock.
      {"poller reset", [port] { qvlm::ResetPortStatus(port); }},
      // The refresh of the job watcher and of the job event.
      {"refresh", [port] { qvlm::UpdatePrinterStatus(port); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DWORD busy = 1;
    qvlm::EnterMonitorLock(port);
    qvlm::SetStatusValue(port, "JobStatus", &busy, 4);
    qvlm::LeaveMonitorLock(port);
    qvlm::EnterMonitorLock(port);
    // Changed again without a publication: the routine's publication
    // carries it.
    const DWORD other = 3;
    qvlm::StatusRecord* row = qvlm::FindStatusRecord("JobStatus", port->statusTable, port, false);
    ASSERT_NE(row, nullptr);
    qvlm::StoreStatusValue(row, &other, false);
    row->changed = 1;
    qvlm::LeaveMonitorLock(port);
    RunUnderTransaction(c.routine);
    // Nothing is left queued and the record reached the manager.
    Settled();
    qvlm::EnterMonitorLock(port);
    EXPECT_EQ(port->outboxHead, nullptr);
    EXPECT_EQ(port->outboxFlusher, 0u);
    qvlm::LeaveMonitorLock(port);
    EXPECT_EQ(StoredRecord(u"JobStatus").size(), 4u);
  }
}

TEST_F(PublishLockTest, PublicationsKeepTheirOrderAndAreNotSentToARemovedNode) {
  RunJob();
  qvlm::PortRecord* port = PortState();
  // Three values of one record queued under one hold of the lock arrive in
  // that order: the last one stands.
  qvlm::EnterMonitorLock(port);
  qvlm::PrinterNode* node = port->printers;
  for (DWORD value : {11u, 12u, 13u}) {
    qvlm::SetStatusValue(port, "JobStatus", &value, 4);
    qvlm::PublishStatusRecords(port);
  }
  EXPECT_NE(port->outboxHead, nullptr);  // held until the lock is let go
  qvlm::LeaveMonitorLock(port);
  Settled();
  std::vector<BYTE> stored = StoredRecord(u"JobStatus");
  ASSERT_EQ(stored.size(), 4u);
  DWORD value = 0;
  std::memcpy(&value, stored.data(), 4);
  EXPECT_EQ(value, 13u);

  // A node removed while its publications wait gets none of them.
  qvlm::EnterMonitorLock(port);
  const DWORD late = 21;
  qvlm::SetStatusValue(port, "JobStatus", &late, 4);
  qvlm::PublishStatusRecords(port);
  ASSERT_NE(port->outboxHead, nullptr);
  qvlm::RemovePrinterNode(node, port);
  EXPECT_EQ(port->outboxHead, nullptr);
  qvlm::LeaveMonitorLock(port);
  Settled();
  stored = StoredRecord(u"JobStatus");
  ASSERT_EQ(stored.size(), 4u);
  std::memcpy(&value, stored.data(), 4);
  EXPECT_EQ(value, 13u);
}

}  // namespace
}  // namespace prntest
