// Printer nodes made while another thread of the process holds the
// registry: a thread inside a registry transaction (as prnhost's settings
// sessions are) that then needs the monitor's lock must get it while nodes
// are being bound to the manager, and threads that bind the same printer at
// once leave one node on the port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/registry/registry_dump.h"
#include "tests/langmon/scripted_monitor_fixture.h"

namespace prntest {
namespace {

class NodeBindingLockTest : public ScriptedMonitorTest {
 protected:
  int NodesOf(const char16_t* printer) {
    qvlm::EnterMonitorLock(PortState());
    int count = 0;
    for (qvlm::PrinterNode* node = PortState()->printers; node; node = node->next)
      if (std::u16string_view(node->printerName) == printer) ++count;
    qvlm::LeaveMonitorLock(PortState());
    return count;
  }

  // Ends the process when a thread does not finish in time: the threads are
  // stuck on each other's locks, and the fixture could not close the port.
  template <class T>
  static void FinishedOrExit(std::future<T>& run, const char* what) {
    if (run.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
    std::fprintf(stderr, "%s deadlocked\n", what);
    std::fflush(stderr);
    std::_Exit(1);
  }
};

TEST_F(NodeBindingLockTest, RegistryHolderTakesTheLockWhileTwoThreadsBindTheSamePrinter) {
  ASSERT_EQ(NodesOf(kPrinter), 0);

  // Two looks at the spooler's printers find the printer without a node;
  // they wait for the monitor's lock, which this thread holds.
  qvlm::EnterMonitorLock(PortState());
  auto first = std::async(std::launch::async, [&] { qvlm::SyncPrinterNodes(PortState()); });
  auto second = std::async(std::launch::async, [&] { qvlm::SyncPrinterNodes(PortState()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));

  std::promise<void> opened;
  auto holder = std::async(std::launch::async, [&] {
    qvplat::RegistryTransaction transaction;
    if (transaction.Status() != ERROR_SUCCESS) {
      opened.set_value();
      return false;
    }
    opened.set_value();
    // Meanwhile the node is being made, which reaches the registry; then
    // this thread needs the monitor's lock, as a status read does.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    qvlm::EnterMonitorLock(PortState());
    qvlm::LeaveMonitorLock(PortState());
    transaction.Commit();
    return true;
  });
  opened.get_future().wait();
  qvlm::LeaveMonitorLock(PortState());

  FinishedOrExit(holder, "the registry holder and a thread making a printer node");
  EXPECT_TRUE(holder.get());
  FinishedOrExit(first, "a thread making a printer node");
  FinishedOrExit(second, "a thread making a printer node");

  // One node, bound to the manager, with its notification thread; the
  // other thread's node was freed (AddressSanitizer sees a leak otherwise).
  EXPECT_EQ(NodesOf(kPrinter), 1);
  qvlm::EnterMonitorLock(PortState());
  qvlm::PrinterNode* node = qvlm::FindPrinterNode(kPrinter, PortState());
  ASSERT_NE(node, nullptr);
  EXPECT_NE(node->manager, nullptr);
  EXPECT_NE(node->thread, nullptr);
  qvlm::LeaveMonitorLock(PortState());
}

}  // namespace
}  // namespace prntest
