// Opening the sample's printing-preferences sheet as `prnhost ui show`
// does before its first picture: the core's sheet over the built
// user-interface plug-in, shown through the common property-sheet UI, and
// every one of its tabs made (each page is made when first selected), then
// cancelled; against creating the same tabs' dialogs from their resource
// templates alone with a dialog procedure that does nothing, in the same
// run (thread CPU time); the sample's sheet has ten tabs, nine of its
// layout and the core's tree page, whose template is the platform's own and
// is left out of the reference. `ratio` is the sheet's time over the
// templates'.
// Goal: at most 3. The sheet's ending (cancel, the pages destroyed) is not
// measured.
//
// SheetOpenHundredTimesTime and SheetOpenHundredTimesMemory: the same sheet
// opened (every tab made) and cancelled 100 times in one process, after the
// untimed first one. Time: the last opens' thread time until the last tab
// was made over the first opens' (the median of five at each end, so that
// one open the machine interrupts decides nothing). Memory: the most in use
// during the last opens (operator new, above what was in use before each)
// over the same for the first opens; the bytes still in use after an open,
// beyond the first, are reported (kept_bytes_per_open). Goals: at most 1.2
// each: an open must not cost more for the opens before it. Run:
//   prnbench --benchmark_filter=SheetOpen
#include <benchmark/benchmark.h>

#include <algorithm>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "host/core/core_sheets.h"
#include "platform/internal.h"
#include "platform/prsht.h"
#include "platform/winwindow.h"

namespace {

INT_PTR CALLBACK SheetNothingProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

struct SheetFixture {
  benchsupport::BenchRoot root{"sheet-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::unique_ptr<prnhost::core::UiPlugin> plugin;
  std::vector<BYTE> devmode;
  // The description read apart from the plug-in, for the tabs' templates.
  benchsupport::SampleFacade sample;
  std::vector<std::pair<HMODULE, UINT>> templates;
  HWND owner = nullptr;
  std::string error;

  SheetFixture() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltUi, error);
    if (printer == nullptr) return;
    // The pages' templates and pictures: the model's built resource DLL
    // beside the plug-in.
    const std::u16string resources = qvplat::WindowsPath(std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL");
    CopyFileW(resources.c_str(), (qvplat::DriverFolder() + u"\\QVC4510R.DLL").c_str(), FALSE);
    if (!benchsupport::StartSampleUiPlugin(printer, core, plugin, devmode, error)) return;
    const std::vector<std::u16string> files = benchsupport::CopySampleModel();
    CopyFileW(resources.c_str(), u"C:\\sample\\QVC4510R.DLL", FALSE);
    if (!sample.Open(files)) {
      error = "the sample's description cannot be read";
      return;
    }
    Qvpf::IDataMgr* data = sample.facade->DataMgr();
    std::list<std::string> tabs;
    if (!data->EnumTabs("DOCPROP", tabs)) {
      error = "the sample's layout names no tabs";
      return;
    }
    for (const std::string& tab : tabs) {
      std::u16string module;
      UINT id = 0;
      if (!data->GetResource(tab, "Resource", module, id)) continue;
      if (HMODULE found = data->FindResourceModule(module, id, RT_DIALOG)) templates.emplace_back(found, id);
    }
    owner = CreateWindowExW(0, u"Static", benchsupport::kSamplePrinter, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    if (templates.empty() || owner == nullptr) error = "the tabs' templates cannot be found";
  }
  ~SheetFixture() {
    if (owner != nullptr) DestroyWindow(owner);
    plugin.reset();
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }

  // The sheet opened and every tab made; its pages, or -1 when it did not
  // open. `openNs` receives the thread time until the last tab was made.
  int OpenEveryTab(double* openNs) {
    std::vector<BYTE> copy = devmode;
    prnhost::core::CoreSheet sheet(*core, plugin.get(), printer, benchsupport::kSamplePrinter, false, copy,
                                   DM_USER_DEFAULT);
    int pages = -1;
    const double start = benchsupport::ThreadNanoseconds();
    qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
      if (pages < 0) {
        HWND tabs = reinterpret_cast<HWND>(SendMessageW(modal, PSM_GETTABCONTROL, 0, 0));
        pages = tabs != nullptr ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
        for (int i = 1; i < pages; ++i) SendMessageW(modal, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
        *openNs = benchsupport::ThreadNanoseconds() - start;
      }
      return std::nullopt;  // Escape: the sheet is cancelled
    });
    const LONG shown = sheet.Show(owner, std::u16string(benchsupport::kSamplePrinter) + u" Printing Preferences");
    qvplat::test::SetInputCallback(nullptr);
    return shown < 0 ? -1 : pages;
  }
};

void SheetOpenEveryTab(benchmark::State& state) {
  SheetFixture& f = benchsupport::Fixture<SheetFixture>(__func__);
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  // One sheet untimed: the plug-in's first sheet loads the settings and
  // the resource modules, which every later sheet finds loaded.
  double ignored = 0;
  if (f.OpenEveryTab(&ignored) < 1) {
    state.SkipWithError("the sheet does not open");
    return;
  }
  double sheetNs = 0, plainNs = 0;
  int pages = 0;
  for (auto _ : state) {
    double openNs = 0;
    pages = f.OpenEveryTab(&openNs);
    if (pages < 1) {
      state.SkipWithError("the sheet does not open");
      return;
    }
    sheetNs += openNs;
    std::vector<HWND> windows;
    const double start = benchsupport::ThreadNanoseconds();
    for (const auto& [module, id] : f.templates)
      windows.push_back(CreateDialogParamW(module, MAKEINTRESOURCEW(id), f.owner, &SheetNothingProc, 0));
    plainNs += benchsupport::ThreadNanoseconds() - start;
    for (HWND window : windows) DestroyWindow(window);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["templates"] = static_cast<double>(f.templates.size());
  state.counters["sheet_ms"] = sheetNs / n / 1e6;
  state.counters["plain_ms"] = plainNs / n / 1e6;
  // The layout's tabs and the core's own tree page ("Advanced"), made from
  // the platform's template in memory: the reference leaves it out.
  if (static_cast<size_t>(pages) != f.templates.size() + 1)
    state.SkipWithError(benchsupport::Printed("the sheet has %d tabs, the layout %zu", pages, f.templates.size()).c_str());
  benchsupport::ReportGoal(state, plainNs > 0 ? sheetNs / plainNs : 0, 3, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("sheet %.2f ms, templates %.2f ms", sheetNs / n / 1e6, plainNs / n / 1e6));
}
BENCHMARK(SheetOpenEveryTab)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::Repeats(3))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

// The median of five opens' figures from `first` on.
double MedianOfFive(const std::vector<double>& figures, size_t first) {
  std::vector<double> five(figures.begin() + static_cast<std::ptrdiff_t>(first),
                           figures.begin() + static_cast<std::ptrdiff_t>(first + 5));
  std::nth_element(five.begin(), five.begin() + 2, five.end());
  return five[2];
}

void SheetOpenHundredTimes(benchmark::State& state, bool time) {
  SheetFixture& f = benchsupport::Fixture<SheetFixture>(__func__);
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  if (!time && !benchsupport::kCountingAllocations) {
    state.SkipWithError("allocations are not counted under the address sanitizer");
    return;
  }
  constexpr size_t kOpens = 100;
  double ignored = 0;
  if (f.OpenEveryTab(&ignored) < 1) {
    state.SkipWithError("the sheet does not open");
    return;
  }
  double firstFigure = 0, lastFigure = 0, kept = 0;
  for (auto _ : state) {
    std::vector<double> openNs(kOpens), peak(kOpens);
    size_t liveAfterFirst = 0;
    for (size_t i = 0; i < kOpens; ++i) {
      const size_t liveBefore = benchsupport::LiveBytes();
      benchsupport::ResetPeakBytes();
      if (f.OpenEveryTab(&openNs[i]) < 1) {
        state.SkipWithError("the sheet does not open");
        return;
      }
      peak[i] = static_cast<double>(benchsupport::PeakBytes() - liveBefore);
      if (i == 0) liveAfterFirst = benchsupport::LiveBytes();
    }
    const std::vector<double>& figures = time ? openNs : peak;
    firstFigure += MedianOfFive(figures, 0);
    lastFigure += MedianOfFive(figures, kOpens - 5);
    kept += (static_cast<double>(benchsupport::LiveBytes()) - static_cast<double>(liveAfterFirst)) / (kOpens - 1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kept_bytes_per_open"] = kept / n;
  state.counters[time ? "first_ms" : "first_kb"] = firstFigure / n / (time ? 1e6 : 1024);
  state.counters[time ? "last_ms" : "last_kb"] = lastFigure / n / (time ? 1e6 : 1024);
  benchsupport::ReportGoal(state, firstFigure > 0 ? lastFigure / firstFigure : 0, 1.2, benchsupport::GoalSide::kAtMost,
                           time ? benchsupport::Printed("last opens %.2f ms, first %.2f ms", lastFigure / n / 1e6,
                                                        firstFigure / n / 1e6)
                                : benchsupport::Printed("last opens %.0f KB at the peak, first %.0f KB",
                                                        lastFigure / n / 1024, firstFigure / n / 1024));
}
void SheetOpenHundredTimesTime(benchmark::State& state) { SheetOpenHundredTimes(state, true); }
void SheetOpenHundredTimesMemory(benchmark::State& state) { SheetOpenHundredTimes(state, false); }
BENCHMARK(SheetOpenHundredTimesTime)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SheetOpenHundredTimesMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
