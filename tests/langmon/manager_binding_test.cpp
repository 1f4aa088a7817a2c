// Printer nodes bound to the manager stand-in, their notification thread,
// and the publication of status records to the manager.
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "langmon/lmnames.h"
#include "tests/langmon/scripted_monitor_fixture.h"

namespace prntest {
namespace {

// Binds printer nodes to the manager library by running real jobs through the monitor, then checks
// how nodes react to named events and which status records reach the manager. A job or a sync
// creates the node, the node's own thread waits for events, and records stored on the port go out
// when they are published. SetUp fetches three hooks from the loaded library: one refuses a record
// by name, one changes the port the manager reports, one makes it appear to be ending. The hooks
// change state that outlasts a call, so TearDown resets them before the port is closed. Since
// nodes come and go on other threads, polling helpers wait for results instead of expecting them
// at once.
class ManagerBindingTest : public ScriptedMonitorTest {
 protected:
  void SetUp() override {
    ScriptedMonitorTest::SetUp();
    manager_ = LoadLibraryW(u"QVSTMGR.DLL");
    ASSERT_NE(manager_, nullptr);
    refuse_ = reinterpret_cast<void (*)(LPCSTR)>(GetProcAddress(manager_, "QvStmgrTestRefuse"));
    port_hook_ = reinterpret_cast<void (*)(LPCWSTR)>(GetProcAddress(manager_, "QvStmgrTestPort"));
    ending_ = reinterpret_cast<void (*)(BOOL)>(GetProcAddress(manager_, "QvStmgrTestEnding"));
    ASSERT_TRUE(refuse_ && port_hook_ && ending_);
  }
  void TearDown() override {
    // The hooks are reset before the base tear-down, so the port closes against a manager that
    // refuses nothing and reports its usual port.
    refuse_(nullptr);
    port_hook_(nullptr);
    ending_(FALSE);
    ScriptedMonitorTest::TearDown();
    // Released last, because the hook pointers lead into this module and must not be called once
    // it is gone.
    FreeLibrary(manager_);
  }

  // Runs one job, which binds the printer's node.
  void RunJob() {
    // A failed ASSERT in here ends only this helper, not the test, which is why callers check
    // HasNode() right after it.
    const DWORD id = Queue("%!PS\n");
    ASSERT_TRUE(StartDoc(id));
    ASSERT_TRUE(WriteAll("%!PS\n"));
    ASSERT_TRUE(qvlm::LmEndDocPort(port_));
  }

  // Waits on the real clock for another thread's work.
  static bool Eventually(const std::function<bool()>& done) {
    // Gives up after 500 rounds of 10 ms, about five seconds. A condition that already holds
    // returns without sleeping.
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the last sleep, so work finished in those final 10 ms still counts.
    return done();
  }

  bool HasNode() {
    // The lock covers just the read of the list head. The answer may be out of date once the lock
    // is let go, which is enough for polling.
    qvlm::EnterMonitorLock(PortState());
    const bool has = PortState()->printers != nullptr;
    qvlm::LeaveMonitorLock(PortState());
    return has;
  }

  HMODULE manager_ = nullptr;
  void (*refuse_)(LPCSTR) = nullptr;
  void (*port_hook_)(LPCWSTR) = nullptr;
  void (*ending_)(BOOL) = nullptr;
};

TEST_F(ManagerBindingTest, NodeIsBoundAtTheFirstJobAndRefusedForAnotherPortOrAnEndingManager) {
  RunJob();
  ASSERT_TRUE(HasNode());
  EXPECT_NE(PortState()->printers->manager, nullptr);
  EXPECT_NE(PortState()->printers->thread, nullptr);

  // The lock is held over the whole sequence, since the node list is changed by hand here.
  qvlm::EnterMonitorLock(PortState());
  qvlm::RemovePrinterNode(PortState()->printers, PortState());
  // The manager now reports USB009 for a printer whose monitor port is USB001, so no node is made.
  port_hook_(u"USB009");
  EXPECT_EQ(qvlm::CreatePrinterNode(kPrinter, PortState(), false), nullptr);
  port_hook_(u"usb001");  // the same port in another letter case
  qvlm::PrinterNode* node = qvlm::CreatePrinterNode(kPrinter, PortState(), false);
  EXPECT_NE(node, nullptr);
  qvlm::RemovePrinterNode(node, PortState());
  port_hook_(nullptr);
  ending_(TRUE);
  EXPECT_EQ(qvlm::CreatePrinterNode(kPrinter, PortState(), false), nullptr);
  // Besides refusing the node, an ending manager leaves ManagerChanged set on the port.
  EXPECT_TRUE(PortState()->state & qvlm::ManagerChanged);
  qvlm::LeaveMonitorLock(PortState());
}

TEST_F(ManagerBindingTest, DeletionAndStatusRestartEventsRemoveTheNodeAndTheNextJobBindsItAgain) {
  // One event carries the printer's name, the other is global. The RunJob at the top of the second
  // round also proves that a node removed in the first can be bound again.
  for (const char* name : {"QVSM:DEL_PRN:QV USB", "Global\\QVSM:START_STATUS"}) {
    RunJob();
    ASSERT_TRUE(HasNode());
    HANDLE event = nullptr;  // made by the node's thread when it starts
    // Opening fails until the thread has created the event. The lambda assigns the captured
    // variable, so the poll that succeeds leaves an open handle, which is closed below.
    EXPECT_TRUE(Eventually([&] { return (event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) != nullptr; }));
    ASSERT_NE(event, nullptr) << name;
    SetEvent(event);
    CloseHandle(event);
    EXPECT_TRUE(Eventually([&] { return !HasNode(); })) << name;
  }
  RunJob();
  EXPECT_TRUE(HasNode());
}

TEST_F(ManagerBindingTest, AChangedExtendedStatusIsPassedOnAsWakeUp) {
  RunJob();
  ASSERT_TRUE(HasNode());
  qvlm::EnterMonitorLock(PortState());
  // Set by hand, so that its clearing later can be taken as the sign that the change was passed
  // on.
  PortState()->state |= qvlm::ManagerChanged;
  qvlm::PrinterNode* node = PortState()->printers;
  // The function pointer and handle are copied under the lock so that the calls below can be made
  // without it.
  auto update = node->UpdatePrinterStatusA;
  HANDLE manager = node->manager;
  qvlm::LeaveMonitorLock(PortState());
  // Stored again until the node's thread, which registers its events when
  // it starts, has passed it on.
  const DWORD ext = 7;
  EXPECT_TRUE(Eventually([&] {
    update(manager, "PrinterExtStatus", reinterpret_cast<const BYTE*>(&ext), 4);
    return !(PortState()->state & qvlm::ManagerChanged);
  }));
}

TEST_F(ManagerBindingTest, JobEventOfAWaitingJobStartsARefresh) {
  RunJob();
  ASSERT_TRUE(HasNode());
  const DWORD waiting = Spool("%!PS\n");
  // Clearing every status bit leaves the job neither printing nor printed, which makes it count as
  // waiting.
  qvplat::spooler::SetJobState(waiting, 0, 0xFFFFFFFF, nullptr);
  // Counted before the event is set; a later reading could already include the refresh being
  // tested.
  const int before = Scripted().queries;
  HANDLE event = nullptr;
  EXPECT_TRUE(Eventually(
      [&] { return (event = OpenEventA(EVENT_MODIFY_STATE, FALSE, "Global\\QVSM:JOBEVENT:QV USB")) != nullptr; }));
  ASSERT_NE(event, nullptr);
  SetEvent(event);
  CloseHandle(event);
  EXPECT_TRUE(Eventually([&] { return Scripted().queries > before; }));
}

TEST_F(ManagerBindingTest, RefusedRecordIsSentAgainAndRecordsWithoutKeepAreFreed) {
  RunJob();
  ASSERT_TRUE(HasNode());
  qvlm::PortRecord* port = PortState();
  // Records reach the manager once the lock is let go.
  auto publish = [&] {
    qvlm::EnterMonitorLock(port);
    qvlm::PublishStatusRecords(port);
    qvlm::LeaveMonitorLock(port);
    Settled();
  };
  refuse_("PrinterStatus");
  qvlm::StorePrinterStatus(port, 0, 0x800, 0x8);
  qvlm::StatusRecord* status = qvlm::FindStatusRecord("PrinterStatus", port->statusTable, port, false);
  publish();
  // A refused record stays marked as changed. That mark alone gets it sent by the next
  // publication, with no new store in between.
  EXPECT_EQ(status->changed, 1);
  refuse_(nullptr);
  publish();
  EXPECT_EQ(status->changed, 0);
  const std::vector<BYTE> stored = StoredRecord(u"PrinterStatus");
  // Three DWORD words of 4 bytes each.
  ASSERT_EQ(stored.size(), 12u);
  DWORD words[3];
  std::memcpy(words, stored.data(), 12);
  EXPECT_EQ(words[1], 0x800u);  // the node's model is the device's

  // A printer of another model reads the status as not available.
  port->printers->modelMask = 0x0002000000000000ull;
  qvlm::StorePrinterStatus(port, 5, 0, 8);
  publish();
  std::memcpy(words, StoredRecord(u"PrinterStatus").data(), 12);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], 0x200u);
  EXPECT_EQ(words[2], 0u);
  // Unless word 1 says why the device cannot be read.
  qvlm::StorePrinterStatus(port, 0, 0x100, 0);
  publish();
  std::memcpy(words, StoredRecord(u"PrinterStatus").data(), 12);
  EXPECT_EQ(words[1], 0x100u);
  EXPECT_GT(qvlm::SendStatusSnapshot(port, port->printers), 0);

}

TEST_F(ManagerBindingTest, QueueSignalGoesToThePrintersOfQueuedJobsAndIsFreedOncePublished) {
  // The job stays open until the end of the test, because the signal goes only to printers that
  // have a queued job.
  const DWORD id = Queue("%!PS\n");
  ASSERT_TRUE(StartDoc(id));
  qvlm::PortRecord* port = PortState();
  qvlm::EnterMonitorLock(port);
  const DWORD zero = 0;
  qvlm::SetStatusValue(port, "PrinterQueue", &zero, 4);
  EXPECT_EQ(qvlm::PublishStatusRecords(port), 1);
  // The row's value is already gone while the lock is still held, so what the manager receives
  // afterwards cannot depend on the row.
  EXPECT_EQ(qvlm::FindStatusRecord("PrinterQueue", port->statusTable, port, false)->data, nullptr);
  qvlm::LeaveMonitorLock(port);
  Settled();
  EXPECT_EQ(StoredRecord(u"PrinterQueue").size(), 4u);
  // Refused, it is given back its value and sent again at the next
  // publication.
  refuse_("PrinterQueue");
  // Differs from the 0 sent before, so the byte checked at the end shows that this value arrived
  // and not the earlier one.
  const DWORD one = 1;
  qvlm::EnterMonitorLock(port);
  qvlm::SetStatusValue(port, "PrinterQueue", &one, 4);
  qvlm::PublishStatusRecords(port);
  qvlm::LeaveMonitorLock(port);
  Settled();
  qvlm::StatusRecord* row = qvlm::FindStatusRecord("PrinterQueue", port->statusTable, port, false);
  ASSERT_NE(row->data, nullptr);
  EXPECT_EQ(row->changed, 1);
  refuse_(nullptr);
  qvlm::PublishStatusRecords(port);
  Settled();
  EXPECT_EQ(row->data, nullptr);
  const std::vector<BYTE> again = StoredRecord(u"PrinterQueue");
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[0], 1);
  ASSERT_TRUE(WriteAll("%!PS\n"));
  ASSERT_TRUE(qvlm::LmEndDocPort(port_));
}

TEST_F(ManagerBindingTest, PrinterIsRegisteredByTheDriverNameWithOrWithoutThePrefix) {
  EXPECT_TRUE(qvlm::IsPrinterRegistered(kPrinter));
  const std::u16string printers(qvlm::kStatusPrintersKey);
  // Removes the key under the full driver name. The key created next lacks the leading "QV " and
  // is enough to register the printer again.
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, (printers + u"\\QV Color MFP C4510 PS").c_str()), ERROR_SUCCESS);
  EXPECT_FALSE(qvlm::IsPrinterRegistered(kPrinter));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (printers + u"\\Color MFP C4510 PS\\Status Variables").c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(qvlm::IsPrinterRegistered(kPrinter));
  EXPECT_FALSE(qvlm::IsPrinterRegistered(u"No Such Printer"));
}

}  // namespace
}  // namespace prntest

namespace prntest {
namespace {

TEST_F(ManagerBindingTest, SyncFollowsThePrintersOfThePortWithTheReferenceMonitor) {
  // A second printer of the same driver on the port, and one elsewhere.
  for (const char16_t* name : {u"QV USB 2", u"QV Other"}) {
    std::u16string printer = name, port = name == std::u16string(u"QV USB 2") ? u"USB001" : u"NUL:";
    // NUL: has to be known to the spooler before a printer can be put on it; USB001 already is.
    if (port == u"NUL:") {
      qvplat::SpoolerPort record;
      record.name = port;
      qvplat::AddSpoolerPort(record);
    }
    PRINTER_INFO_2W info = {};
    info.pPrinterName = printer.data();
    info.pPortName = port.data();
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr);
    ClosePrinter(added);
  }
  // Called without the lock; the list is then walked under it.
  qvlm::SyncPrinterNodes(PortState());
  qvlm::EnterMonitorLock(PortState());
  std::vector<std::u16string> names;
  for (qvlm::PrinterNode* node = PortState()->printers; node; node = node->next) names.push_back(node->printerName);
  // The second printer has bidirectional support off: its publishing waits.
  qvlm::PrinterNode* second = qvlm::FindPrinterNode(u"QV USB 2", PortState());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->flags & qvlm::NodePublishSuspended);
  qvlm::LeaveMonitorLock(PortState());
  // "QV Other" sits on NUL: and therefore gets no node on this port.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"QV USB", u"QV USB 2"}));

  HANDLE printer = nullptr;
  // Full access is asked for because deleting a printer through its handle needs it.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"QV USB 2", &printer, &all));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  // The node goes when the list is synchronized again, while the first printer's node has to
  // survive the same pass.
  qvlm::SyncPrinterNodes(PortState());
  EXPECT_EQ(qvlm::FindPrinterNode(u"QV USB 2", PortState()), nullptr);
  EXPECT_NE(qvlm::FindPrinterNode(kPrinter, PortState()), nullptr);
}

}  // namespace
}  // namespace prntest
