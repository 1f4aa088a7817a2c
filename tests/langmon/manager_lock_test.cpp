// The monitor and the manager stand-in under a caller that holds the
// registry: a thread inside a registry transaction (as prnhost's settings
// sessions are) reads the "LM_" values through the monitor while the
// printer node's notification thread is in a manager call that reaches the
// spooler. Neither may hold a lock the reader needs while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "langmon/lmnames.h"
#include "platform/registry/registry_dump.h"
#include "tests/langmon/monitored_printer.h"

namespace {

using OpenManagerFn = LONG (*)(LPCWSTR, LPCWSTR, DWORD, HANDLE*);
using CloseManagerFn = LONG (*)(HANDLE);
using UpdateFn = LONG (*)(HANDLE, LPCSTR, const BYTE*, DWORD);

class ManagerLockTest : public prntest::UsbStatusPrinterTest {
 protected:
  void SetUp() override {
    UsbStatusPrinterTest::SetUp();
    if (HasFatalFailure()) return;
    manager_ = LoadLibraryW(qvlm::kManagerModule);
    ASSERT_NE(manager_, nullptr);
    open_ = reinterpret_cast<OpenManagerFn>(GetProcAddress(manager_, "OpenManagerExW"));
    close_ = reinterpret_cast<CloseManagerFn>(GetProcAddress(manager_, "CloseManager"));
    update_ = reinterpret_cast<UpdateFn>(GetProcAddress(manager_, "UpdatePrinterStatusA"));
    ASSERT_TRUE(open_ && close_ && update_);
  }
  void TearDown() override {
    UsbStatusPrinterTest::TearDown();
    if (manager_) FreeLibrary(manager_);
  }
  DWORD TrayCount() {
    BYTE block[128] = {};
    DWORD type = 0, needed = 0;
    GetPrinterDataA(printer_, const_cast<char*>("LM_InputTray"), &type, block, sizeof(block), &needed);
    DWORD count = 0;
    std::memcpy(&count, block, 4);
    return count;
  }
  HMODULE manager_ = nullptr;
  OpenManagerFn open_ = nullptr;
  CloseManagerFn close_ = nullptr;
  UpdateFn update_ = nullptr;
};

TEST_F(ManagerLockTest, ReaderInsideARegistryTransactionWhileTheNotificationThreadCallsTheManager) {
  // The first read opens the port and binds the printer's node, whose
  // notification thread registers for "Port".
  EXPECT_EQ(TrayCount(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  HANDLE tool = nullptr;
  ASSERT_EQ(open_(kPrinter, u"test", 1, &tool), 0);

  auto run = std::async(std::launch::async, [&] {
    for (int round = 0; round < 3; ++round) {
      qvplat::RegistryTransaction transaction;
      if (transaction.Status() != ERROR_SUCCESS) return DWORD{0xFFFFFFFF};
      // A change of "Port" sends the notification thread to the manager,
      // which asks the spooler for the printer's port: that waits for the
      // transaction.
      const wchar_t unused = 0;
      update_(tool, "Port", reinterpret_cast<const BYTE*>(&unused), sizeof(unused));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // The values are older than a second: the read refreshes them from
      // the device and publishes to the manager under the monitor's lock.
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      const DWORD count = TrayCount();
      if (count != 2) return count;
      transaction.Commit();
    }
    return DWORD{2};
  });
  if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // The threads are stuck on each other's locks; the fixture could not
    // close the port either.
    std::fprintf(stderr, "the reader and the notification thread deadlocked\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  EXPECT_EQ(run.get(), 2u);
  close_(tool);
}

TEST_F(ManagerLockTest, NodeRemovedWhileItsThreadIsInAManagerCallIsFreedByThatThread) {
  // A second printer of the driver on the port has a node and a thread too.
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(u"QV USB 2");
  info.pPortName = const_cast<LPWSTR>(u"USB001");
  info.pDriverName = const_cast<LPWSTR>(kDriver);
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  qvplat::SpoolerPort other;
  other.name = u"USB009";
  ASSERT_TRUE(qvplat::AddSpoolerPort(other));
  EXPECT_EQ(TrayCount(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  HANDLE tool = nullptr;
  ASSERT_EQ(open_(kPrinter, u"test", 1, &tool), 0);

  auto run = std::async(std::launch::async, [&] {
    qvplat::RegistryTransaction transaction;
    // Both threads go to the manager for "Port" and wait for the registry.
    const wchar_t unused = 0;
    update_(tool, "Port", reinterpret_cast<const BYTE*>(&unused), sizeof(unused));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // The second printer moves to another port: the next read's look at the
    // spooler's printers removes its node while its thread is in the call.
    BYTE buffer[4096];
    DWORD needed = 0;
    if (!GetPrinterW(added, 2, buffer, sizeof(buffer), &needed)) return false;
    auto* moved = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    moved->pPortName = const_cast<LPWSTR>(u"USB009");
    if (!SetPrinterW(added, 2, buffer, 0)) return false;
    const bool read = TrayCount() == 2;
    transaction.Commit();
    return read;
  });
  if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "the reader and the notification threads deadlocked\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  EXPECT_TRUE(run.get());
  // The removed node's thread ends and frees it; the port's own node stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(TrayCount(), 2u);
  close_(tool);
  ClosePrinter(added);
}

}  // namespace
