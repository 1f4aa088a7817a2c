// The data path of a job at the port: 64 MiB through the language
// monitor's entry (StartDocPort, WritePort in 64 KiB or 4 KiB pieces,
// EndDocPort), over the TCP/IP port monitor and over the virtual USB link,
// into a loopback sink that discards; and the reference, the same bytes sent
// with the platform's send on a loopback socket to the same sink. Each run
// reports its rate (bytes_per_second) and the ratio to the reference
// measured in the same run ("ratio": the reference's fastest round over the
// path's fastest, the two in turns, so that a round the machine slows
// decides nothing), after one untimed job of each; a
// WritePort that allocates from a heap once the job has started fails the
// benchmark. Goals: TCP/IP at least 0.9
// of the reference with 64 KiB pieces and 0.75 with 4 KiB pieces, USB at
// least 0.7 with 64 KiB pieces. Run:
//   prnbench --benchmark_filter=PortPath
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/loopback_sink.h"
#include "langmon/lmport.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winsock.h"
#include "platform/winspool.h"

namespace {

constexpr size_t kJobBytes = size_t{64} << 20;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The platform's send of the job to the sink: the reference rate.
double ReferenceSeconds(int port, const std::vector<BYTE>& data, size_t piece) {
  WSADATA wsa{};
  WSAStartup(0x0202, &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<USHORT>(port));
  to.sin_addr.S_un.S_addr = inet_addr("127.0.0.1");
  connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  const auto start = std::chrono::steady_clock::now();
  for (size_t offset = 0; offset < data.size(); offset += piece) {
    size_t sent = 0;
    while (sent < piece) {
      const int n = send(s, reinterpret_cast<const char*>(data.data() + offset + sent), static_cast<int>(piece - sent), 0);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  shutdown(s, SD_SEND);
  char drop[64];
  while (recv(s, drop, sizeof(drop), 0) > 0) {
  }
  const double seconds = SecondsSince(start);
  closesocket(s);
  WSACleanup();
  return seconds;
}

struct PathRun {
  double seconds = 0;
  unsigned long long allocations = 0;
  bool ok = false;
};

// One job through the monitor over the port monitor named.
PathRun MonitorSeconds(const char16_t* lowerModule, const std::u16string& portName, const std::vector<BYTE>& data,
                       size_t piece) {
  PathRun run;
  HMODULE module = LoadLibraryW(lowerModule);
  auto init = reinterpret_cast<InitializePrintMonitor2Fn>(GetProcAddress(module, "InitializePrintMonitor2"));
  HANDLE lowerHandle = nullptr;
  MONITOR2* lower = init(nullptr, &lowerHandle);
  HANDLE port = nullptr;
  std::u16string name = portName, printer = u"Bench";
  if (!qvlm::LmOpenPortEx(nullptr, lowerHandle, name.data(), printer.data(), &port, lower)) return run;
  std::u16string doc = u"Bench", type = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, type.data()};
  const auto start = std::chrono::steady_clock::now();
  run.ok = qvlm::LmStartDocPort(port, printer.data(), 1, 1, reinterpret_cast<LPBYTE>(&info));
  const unsigned long long before = qvplat::test::HeapAllocationCount();
  for (size_t offset = 0; run.ok && offset < data.size(); offset += piece) {
    size_t done = 0;
    while (run.ok && done < piece) {
      DWORD written = 0;
      run.ok = qvlm::LmWritePort(port, const_cast<BYTE*>(data.data() + offset + done),
                                 static_cast<DWORD>(piece - done), &written);
      done += written;
    }
  }
  run.allocations = qvplat::test::HeapAllocationCount() - before;
  run.ok = qvlm::LmEndDocPort(port) && run.ok;
  run.seconds = SecondsSince(start);
  qvlm::LmClosePort(port);
  return run;
}

// `goal`: the least share of the reference's rate.
void RunPortPath(benchmark::State& state, bool usb, size_t piece, double goal) {
  benchsupport::BenchRoot root("portpath-bench");
  // The monitor's pauses pass at once; the sockets follow the real clock.
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  benchsupport::LoopbackSink sink(usb);
  benchsupport::LoopbackSink reference(false);
  qvplat::SpoolerPort record;
  record.name = usb ? u"USB001" : u"IP_127.0.0.1";
  if (usb) record.device = qvplat::FromUtf8("127.0.0.1:" + std::to_string(sink.Port()));
  else record.portNumber = static_cast<DWORD>(sink.Port());
  qvplat::AddSpoolerPort(record);
  std::vector<BYTE> data(kJobBytes);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 131);
  // One untimed job of each kind first: the first transfer of a process
  // pays for memory and socket buffers touched for the first time (a few
  // hundred milliseconds on a virtual machine), which would otherwise fall
  // on whichever of the two is measured first.
  ReferenceSeconds(reference.Port(), data, piece);
  if (!MonitorSeconds(usb ? u"USBMON.DLL" : u"TCPMON.DLL", record.name, data, piece).ok) {
    state.SkipWithError("the job did not go through");
    return;
  }
  double path = 0, ref = 0, fastestPath = 0, fastestRef = 0;
  for (auto _ : state) {
    const double refSeconds = ReferenceSeconds(reference.Port(), data, piece);
    ref += refSeconds;
    if (fastestRef == 0 || refSeconds < fastestRef) fastestRef = refSeconds;
    const PathRun run = MonitorSeconds(usb ? u"USBMON.DLL" : u"TCPMON.DLL", record.name, data, piece);
    if (!run.ok) {
      state.SkipWithError("the job did not go through");
      return;
    }
    if (run.allocations) {
      state.SkipWithError(("WritePort allocated " + std::to_string(run.allocations) + " times").c_str());
      return;
    }
    path += run.seconds;
    if (fastestPath == 0 || run.seconds < fastestPath) fastestPath = run.seconds;
    state.SetIterationTime(run.seconds);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["bytes_per_second"] = static_cast<double>(kJobBytes) * iterations / path;
  state.counters["reference_bytes_per_second"] = static_cast<double>(kJobBytes) * iterations / ref;
  benchsupport::ReportGoal(state, fastestPath > 0 ? fastestRef / fastestPath : 0, goal, benchsupport::GoalSide::kAtLeast);
}

void BM_PortPathTcp64K(benchmark::State& state) { RunPortPath(state, false, 65536, 0.9); }
void BM_PortPathTcp4K(benchmark::State& state) { RunPortPath(state, false, 4096, 0.75); }
void BM_PortPathUsb64K(benchmark::State& state) { RunPortPath(state, true, 65536, 0.7); }

}  // namespace

BENCHMARK(BM_PortPathTcp64K)->UseManualTime()->Iterations(benchsupport::Rounds(5))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortPathTcp4K)->UseManualTime()->Iterations(benchsupport::Rounds(5))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortPathUsb64K)->UseManualTime()->Iterations(benchsupport::Rounds(5))->Unit(benchmark::kMillisecond);
