// One status poll of a USB port over the virtual USB link to an in-process
// device: the identifier query with its 95-byte status block, a read of
// 2 KiB of queued PJL replies, their parsing, the block applied and the
// records published to the status-monitor manager stand-in, under the test
// clock so that the monitor's pauses take no time. The reference, measured
// in the same run: the same request and reply frames exchanged in the same
// order on a loopback socket with no processing. Goal: at most 1.5 times
// the reference ("ratio"). Run:
//   prnbench --benchmark_filter=PollOnce
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "host/vprinter/vprinter.h"
#include "langmon/lmport.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winsock.h"
#include "platform/winspool.h"

namespace {

double PollSecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string QueuedReplies() {
  std::string replies;
  while (replies.size() < 2048)
    replies += "@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"Ready\"\r\nONLINE=TRUE\r\n\f";
  return replies;
}

bool ReceiveExactly(SOCKET s, char* data, int length) {
  for (int got = 0; got < length;) {
    const int n = recv(s, data + got, length - got, 0);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

// One frame out and its answer in; the answer's payload length.
int Exchange(SOCKET s, char kind, uint32_t maximum, std::string* payload) {
  char frame[9] = {kind, 0, 0, 0, 0};
  int length = 5;
  if (kind == 'R') {
    frame[4] = 4;
    frame[5] = static_cast<char>(maximum >> 24);
    frame[6] = static_cast<char>(maximum >> 16);
    frame[7] = static_cast<char>(maximum >> 8);
    frame[8] = static_cast<char>(maximum);
    length = 9;
  }
  if (send(s, frame, length, 0) != length) return -1;
  unsigned char head[5];
  if (!ReceiveExactly(s, reinterpret_cast<char*>(head), 5)) return -1;
  const int size = (head[1] << 24) | (head[2] << 16) | (head[3] << 8) | head[4];
  payload->resize(static_cast<size_t>(size));
  if (size && !ReceiveExactly(s, payload->data(), size)) return -1;
  return size;
}

// The same frames with no processing: the identifier, then reads until
// two come back empty.
double ReferenceSeconds(qvhost::VirtualPrinter& device, const std::string& replies) {
  WSADATA wsa{};
  WSAStartup(0x0202, &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<USHORT>(device.UsbPort()));
  to.sin_addr.S_un.S_addr = inet_addr("127.0.0.1");
  connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  device.QueueReplies(replies);
  std::string payload;
  const auto start = std::chrono::steady_clock::now();
  Exchange(s, 'I', 0, &payload);
  for (int empty = 0; empty < 2;) empty = Exchange(s, 'R', 1024, &payload) > 0 ? 0 : empty + 1;
  const double seconds = PollSecondsSince(start);
  closesocket(s);
  WSACleanup();
  return seconds;
}

void InstallPrinter(int usbPort) {
  namespace fs = std::filesystem;
  const std::string system = qvplat::HostPath(u"C:\\Windows\\System32");
  fs::create_directories(system);
  fs::copy_file(QV_BENCH_STMGR_MODULE, system + "/QVSTMGR.DLL", fs::copy_options::overwrite_existing);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                  u"SOFTWARE\\QV\\Status Monitor\\Printers\\QV Color MFP C4510 PS\\Status Variables", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
  fs::create_directories(qvplat::HostPath(u"C:\\model"));
  for (const char* name : {"drv.dll", "model.ppd", "ui.dll"})
    benchsupport::WriteFile(std::u16string(u"C:\\model\\") + qvplat::FromUtf8(name), name);
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(u"QV Color MFP C4510 PS");
  driver.pDriverPath = const_cast<LPWSTR>(u"C:\\model\\drv.dll");
  driver.pDataFile = const_cast<LPWSTR>(u"C:\\model\\model.ppd");
  driver.pConfigFile = const_cast<LPWSTR>(u"C:\\model\\ui.dll");
  AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
  qvplat::SpoolerPort record;
  record.name = u"USB001";
  record.device = qvplat::FromUtf8("127.0.0.1:" + std::to_string(usbPort));
  qvplat::AddSpoolerPort(record);
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(u"Bench");
  info.pPortName = const_cast<LPWSTR>(u"USB001");
  info.pDriverName = const_cast<LPWSTR>(u"QV Color MFP C4510 PS");
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  if (HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) ClosePrinter(added);
}

void BM_PollOnce(benchmark::State& state) {
  benchsupport::BenchRoot root("pollonce-bench");
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  qvhost::VirtualPrinterOptions options;
  options.usbPort = 0;
  options.statusBlock = true;
  qvhost::VirtualPrinter device(options);
  std::string error;
  if (!device.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  InstallPrinter(device.UsbPort());
  HMODULE module = LoadLibraryW(u"USBMON.DLL");
  auto init = reinterpret_cast<InitializePrintMonitor2Fn>(GetProcAddress(module, "InitializePrintMonitor2"));
  HANDLE lowerHandle = nullptr;
  MONITOR2* lower = init(nullptr, &lowerHandle);
  HANDLE handle = nullptr;
  std::u16string portName = u"USB001", printer = u"Bench";
  if (!qvlm::LmOpenPortEx(nullptr, lowerHandle, portName.data(), printer.data(), &handle, lower)) {
    state.SkipWithError("the port did not open");
    return;
  }
  auto* port = static_cast<qvlm::PortRecord*>(handle);
  // A printer bound to the manager stand-in and a job listed, as while a
  // job is followed.
  qvlm::UpdatePrinterStatus(port);
  port->currentPrinter = qvlm::CreatePrinterNode(u"Bench", port, true);
  auto* job = static_cast<qvlm::JobNode*>(qvlm::HeapAllocCleared(sizeof(qvlm::JobNode)));
  job->jobId = 1;
  job->printer = port->currentPrinter;
  port->jobsHead = port->jobsTail = job;
  const std::string replies = QueuedReplies();
  double polled = 0, reference = 0;
  for (auto _ : state) {
    device.QueueReplies(replies);
    const auto start = std::chrono::steady_clock::now();
    qvlm::PollOnce(port);
    const double seconds = PollSecondsSince(start);
    polled += seconds;
    reference += ReferenceSeconds(device, replies);
    state.SetIterationTime(seconds);
  }
  benchsupport::ReportGoal(state, reference > 0 ? polled / reference : 0, 1.5);
  state.counters["published"] = port->currentPrinter && port->currentPrinter->manager ? 1 : 0;
  qvlm::LmClosePort(handle);
  qvplat::ShutdownMonitors();
  device.Stop();
}
BENCHMARK(BM_PollOnce)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::Rounds(200));

}  // namespace
