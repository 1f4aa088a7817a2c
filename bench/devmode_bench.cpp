// Measurements of the private-devmode requests through the built plug-in,
// loaded with LoadLibraryW and driven through its COM entry as the host's
// core driver drives it (host/core/ui_plugin.h), on the sample printer:
// - OEMDM_DEFAULT served from the handler's memory cache, against a memcpy
//   of the section's bytes (goal: at most 4 times the memcpy);
// - OEMDM_MERGE of a section already synchronised (a later merge), against
//   one GetPrinterDataExW of "Default OEM Devmode", the read a devmode costs
//   the core (goal: at most half of it).
// Each path and its reference are timed in the same run; neither path may
// allocate (counted by bench_support). Run:
//   prnbench --benchmark_filter=Devmode
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::UiPlugin;

constexpr const char16_t* kBenchPrinter = benchsupport::kSamplePrinter;

// The sample printer installed with the built plug-in as its configuration
// file, the plug-in started over the PostScript core, a default built and
// merged once.
struct DevmodeBenchPrinter {
  benchsupport::BenchRoot root{"devmode-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<CoreDriver> core;
  std::unique_ptr<UiPlugin> plugin;
  DWORD size = 0;
  std::vector<BYTE> merged;
  std::string error;

  DevmodeBenchPrinter() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltUi, error);
    if (printer == nullptr) return;
    const std::u16string folder = qvplat::DriverFolder();
    core = CoreDriver::OpenPostScript(qvplat::HostPath(folder + u"\\qvc4510.ppd"), error);
    if (core == nullptr) return;
    // Nobody reads the core's call log here.
    core->RecordCalls(false);
    plugin = UiPlugin::Load(printer, error);
    if (plugin == nullptr) return;
    std::vector<BYTE> fresh;
    if (plugin->Start(*core) != S_OK || plugin->RequestSize(*core, printer, size) != S_OK ||
        plugin->RequestDefault(*core, printer, kBenchPrinter, fresh) != S_OK) {
      error = "the plug-in does not answer";
      return;
    }
    merged = fresh;
    if (plugin->RequestMerge(*core, printer, fresh, merged) != S_OK) error = "the first merge fails";
  }
  ~DevmodeBenchPrinter() {
    plugin.reset();
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }
  BYTE* Section(std::vector<BYTE>& devmode) const {
    return devmode.data() + sizeof(DEVMODEW) + core->CorePrivateSize();
  }
};

DevmodeBenchPrinter& BenchPrinter(const char* benchmark) { return benchsupport::Fixture<DevmodeBenchPrinter>(benchmark); }

// Times `rounds` of the path and of its reference in each iteration and
// reports both, their ratio and the path's allocations; fails above `limit`
// or when the path allocates.
template <typename Path, typename Reference>
void MeasureAgainst(benchmark::State& state, double limit, Path path, Reference reference) {
  constexpr int kRounds = 2000;
  double pathTime = 0, referenceTime = 0;
  size_t allocations = 0;
  for (auto _ : state) {
    double start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) reference();
    referenceTime += benchsupport::ThreadNanoseconds() - start;
    const size_t before = benchsupport::AllocationCount();
    start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) path();
    pathTime += benchsupport::ThreadNanoseconds() - start;
    allocations += benchsupport::AllocationCount() - before;
  }
  const double calls = static_cast<double>(state.iterations()) * kRounds;
  const double ratio = pathTime / referenceTime;
  state.counters["ns/request"] = pathTime / calls;
  state.counters["ns/reference"] = referenceTime / calls;
  state.counters["allocs/request"] = benchsupport::kCountingAllocations ? allocations / calls : -1.0;
  // A run that misses a goal says by how much.
  if (allocations != 0) {
    state.SkipWithError(benchsupport::Printed("a request allocated: %.1f allocations", allocations / calls).c_str());
  }
  benchsupport::ReportGoal(state, ratio, limit, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.0f ns against %.0f ns", pathTime / calls, referenceTime / calls));
}

void BM_DevmodeDefaultFromMemory(benchmark::State& state) {
  DevmodeBenchPrinter& bench = BenchPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  std::vector<BYTE> output = bench.merged;
  std::vector<BYTE> input(output.begin(), output.begin() + sizeof(DEVMODEW) + bench.core->CorePrivateSize());
  reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = bench.core->CorePrivateSize();
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = bench.printer;
  parameters.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
  parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
  parameters.pOEMDMOut = bench.Section(output);
  parameters.cbBufSize = bench.size;
  IPrintOemUI2* object = bench.plugin->Object();
  std::vector<BYTE> copy(bench.size);
  const BYTE* cached = bench.Section(bench.merged);
  MeasureAgainst(
      state, 4.0,
      [&] {
        benchmark::DoNotOptimize(object->DevMode(OEMDM_DEFAULT, &parameters));
        benchmark::ClobberMemory();
      },
      [&] {
        std::memcpy(copy.data(), cached, bench.size);
        benchmark::ClobberMemory();
      });
  state.counters["section bytes"] = bench.size;
}
BENCHMARK(BM_DevmodeDefaultFromMemory)->Unit(benchmark::kMicrosecond);

void BM_DevmodeLaterMerge(benchmark::State& state) {
  DevmodeBenchPrinter& bench = BenchPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  std::vector<BYTE> input = bench.merged;
  std::vector<BYTE> output = bench.merged;
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = bench.printer;
  parameters.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
  parameters.pOEMDMIn = bench.Section(input);
  parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
  parameters.pOEMDMOut = bench.Section(output);
  parameters.cbBufSize = bench.size;
  IPrintOemUI2* object = bench.plugin->Object();
  std::vector<BYTE> read(65536);
  MeasureAgainst(
      state, 0.5,
      [&] {
        benchmark::DoNotOptimize(object->DevMode(OEMDM_MERGE, &parameters));
        benchmark::ClobberMemory();
      },
      [&] {
        DWORD type = 0, needed = 0;
        benchmark::DoNotOptimize(GetPrinterDataExW(bench.printer, u"PrinterDriverData", u"Default OEM Devmode",
                                                   &type, read.data(), static_cast<DWORD>(read.size()), &needed));
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_DevmodeLaterMerge)->Unit(benchmark::kMicrosecond);

}  // namespace
