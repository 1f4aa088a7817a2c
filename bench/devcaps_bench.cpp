// Device-capability queries through the built plug-in's COM entry, on the
// sample printer over the PostScript core:
// - the count and list pair of DC_PAPERNAMES served from a fresh per-user
//   cache entry (pass 0), against one RegQueryValueExW of that entry's
//   "Data" (goal: at most 4 times the read);
// - the same pair computed in pass 1 from the kept lists (the entry stale),
//   reported only.
// The clock stands still (the platform's test clock), so a fresh entry stays
// fresh while it is measured. Run:
//   prnbench --benchmark_filter=DevCaps
#include <benchmark/benchmark.h>

#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/storage/userregistry.h"
#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::UiPlugin;

constexpr const char16_t* kCapsPrinter = benchsupport::kSamplePrinter;

struct DevCapsBenchPrinter {
  benchsupport::BenchRoot root{"devcaps-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<CoreDriver> core;
  std::unique_ptr<UiPlugin> plugin;
  std::vector<BYTE> devmode;
  std::u16string entry;  // the cache entry of DC_PAPERNAMES
  std::string error;

  DevCapsBenchPrinter() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltUi, error);
    if (printer == nullptr) return;
    const std::u16string folder = qvplat::DriverFolder();
    core = CoreDriver::OpenPostScript(qvplat::HostPath(folder + u"\\qvc4510.ppd"), error);
    if (core == nullptr) return;
    plugin = UiPlugin::Load(printer, error);
    if (plugin == nullptr) return;
    DWORD size = 0;
    if (plugin->Start(*core) != S_OK || plugin->RequestSize(*core, printer, size) != S_OK ||
        plugin->RequestDefault(*core, printer, kCapsPrinter, devmode) != S_OK) {
      error = "the plug-in does not answer";
      return;
    }
    std::u16string key;
    if (!Qvpf::GetPrinterUserKeyPath(printer, key) || !Qvpf::EnsurePrinterUserKey(printer, key)) {
      error = "the printer's per-user key cannot be made";
      return;
    }
    entry = key + u"\\Capabilities\\DC_PAPERNAMES";
  }
  ~DevCapsBenchPrinter() {
    plugin.reset();
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }
  HRESULT Ask(WORD code, void* output, DWORD& result) {
    return plugin->Object()->DeviceCapabilities(nullptr, printer, const_cast<PWSTR>(kCapsPrinter), code, output,
                                                reinterpret_cast<DEVMODEW*>(devmode.data()),
                                                devmode.data() + sizeof(DEVMODEW) + core->CorePrivateSize(), 0,
                                                &result);
  }
};

DevCapsBenchPrinter& CapsPrinter(const char* benchmark) { return benchsupport::Fixture<DevCapsBenchPrinter>(benchmark); }

// The count and list pair; false when either does not answer.
bool AskPaperNames(DevCapsBenchPrinter& bench, std::vector<char16_t>& names) {
  DWORD count = 0, listed = 0;
  if (bench.Ask(DC_PAPERNAMES, nullptr, count) != static_cast<HRESULT>(0x0004DC01)) return false;
  names.resize(static_cast<size_t>(count) * 64);
  return bench.Ask(DC_PAPERNAMES, names.data(), listed) == static_cast<HRESULT>(0x0004DC01) && listed == count;
}

void BM_DevCapsPaperNamesFromCache(benchmark::State& state) {
  DevCapsBenchPrinter& bench = CapsPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 10, 0, 0, 0});
  std::vector<char16_t> names;
  // Computed once, so that the entry is fresh.
  if (!AskPaperNames(bench, names) || !AskPaperNames(bench, names)) {
    state.SkipWithError("DC_PAPERNAMES does not answer");
    return;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, bench.entry.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    state.SkipWithError("the cache entry is missing");
    return;
  }
  std::vector<BYTE> data(names.size() * 2 + 64);
  constexpr int kRounds = 500;
  double pairTime = 0, readTime = 0;
  bool answered = true;
  for (auto _ : state) {
    double start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) {
      DWORD type = 0, size = static_cast<DWORD>(data.size());
      benchmark::DoNotOptimize(RegQueryValueExW(key, u"Data", nullptr, &type, data.data(), &size));
      benchmark::ClobberMemory();
    }
    readTime += benchsupport::ThreadNanoseconds() - start;
    start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) answered = AskPaperNames(bench, names) && answered;
    pairTime += benchsupport::ThreadNanoseconds() - start;
  }
  RegCloseKey(key);
  qvplat::test::UseRealClock();
  const double calls = static_cast<double>(state.iterations()) * kRounds;
  const double ratio = pairTime / readTime;
  state.counters["ns/pair"] = pairTime / calls;
  state.counters["ns/read"] = readTime / calls;
  state.counters["papers"] = static_cast<double>(names.size() / 64);
  if (!answered) state.SkipWithError("a query did not answer");
  benchsupport::ReportGoal(state, ratio, 4, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.0f ns against %.0f ns", pairTime / calls, readTime / calls));
}
BENCHMARK(BM_DevCapsPaperNamesFromCache)->Unit(benchmark::kMicrosecond);

void BM_DevCapsPaperNamesFromKeptLists(benchmark::State& state) {
  DevCapsBenchPrinter& bench = CapsPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 10, 0, 0, 0});
  std::vector<char16_t> names;
  AskPaperNames(bench, names);
  bool answered = true;
  for (auto _ : state) {
    // The entry goes stale: each pair sets the model up and answers in pass 1.
    state.PauseTiming();
    qvplat::test::AdvanceTestClock(11000);
    state.ResumeTiming();
    answered = AskPaperNames(bench, names) && answered;
  }
  qvplat::test::UseRealClock();
  if (!answered) state.SkipWithError("a query did not answer");
}
BENCHMARK(BM_DevCapsPaperNamesFromKeptLists)->Unit(benchmark::kMicrosecond);


}  // namespace
