// Measurements of the displays over the sample model. Run:
//   prnbench --benchmark_filter=Display
//
// DisplayBasicTab: opening the sample's Basic tab as a page (WM_INITDIALOG
// through the creation of its controls by name and the first refresh of
// every control) against creating the same template with a dialog
// procedure that does nothing, in the same run; `ratio` is the tab's time
// over the plain template's. Goal: at most 6. `refresh_us` is the time of
// one refresh of the open tab (WM_DSP_REFRESH: the constraint cache, then
// every control, whose availability test rebuilds the feature list).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/display_support.h"
#include "ui/display/dspmessages.h"
#include "ui/display/dsptab.h"

namespace {

constexpr int kDisplayRefreshes = 20;

INT_PTR CALLBACK NothingProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

void DisplayBasicTab(benchmark::State& state) {
  benchsupport::DisplayFixture& f = benchsupport::SampleDisplay(__func__);
  if (!benchsupport::BasicTabOpens(f)) {
    state.SkipWithError("the sample's description or resource DLL cannot be read");
    return;
  }
  Qvpf::IDataMgr* data = f.facade->DataMgr();
  double tabNs = 0, plainNs = 0, refreshNs = 0;
  size_t controls = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    Qvpf::CDspTab tab(&f.owner, data, "TAB_T013_Basic", true);
    HWND window = benchsupport::OpenBasicTab(f, tab);
    const double opened = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kDisplayRefreshes; ++i) SendMessageW(window, Qvpf::WM_DSP_REFRESH, 0, 0);
    const double refreshed = benchsupport::ThreadNanoseconds();
    controls = tab.Controls().size();
    DestroyWindow(window);
    const double plainStart = benchsupport::ThreadNanoseconds();
    HWND plain = CreateDialogParamW(f.resources, MAKEINTRESOURCEW(benchsupport::kBasicTemplate), f.parent, &NothingProc, 0);
    benchmark::DoNotOptimize(plain);
    const double plainEnd = benchsupport::ThreadNanoseconds();
    DestroyWindow(plain);
    tabNs += opened - start;
    refreshNs += refreshed - opened;
    plainNs += plainEnd - plainStart;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["controls"] = static_cast<double>(controls);
  state.counters["tab_us"] = tabNs / n / 1000;
  state.counters["plain_us"] = plainNs / n / 1000;
  state.counters["refresh_us"] = refreshNs / (n * kDisplayRefreshes) / 1000;
  benchsupport::ReportGoal(state, plainNs > 0 ? tabNs / plainNs : 0, 6, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("tab %.0f us, template %.0f us", tabNs / n / 1000, plainNs / n / 1000));
}
BENCHMARK(DisplayBasicTab)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
