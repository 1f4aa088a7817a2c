// Measurements of the common controls. Run:
//   prnbench --benchmark_filter=Controls
//
// ControlsFill: filling a drop-down list combo box with 1,000 items and a
// report-view list view with 1,000 rows (CB_ADDSTRING, LVM_INSERTITEMW),
// against inserting the same 2,000 strings into a std::vector; the counter
// `ratio` is the controls' time over the vector's. Goal: at most 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/win32.h"

namespace {

// Each pass builds a fresh combo box and list view under one owner window that is never shown,
// times the two fills, then times the vector inserts of the same texts, checks the item counts and
// destroys both controls. Window creation, column set-up and the count check lie outside both
// timed spans. The spans add up in two nanosecond totals, and the ratio is taken from these totals
// after the loop, not averaged pass by pass.
constexpr int kControlsBenchItems = 1000;

// Gives "Item 0" to "Item 999". Each char becomes one UTF-16 unit, which is right only while the
// texts stay ASCII.
std::vector<std::u16string> BenchItemTexts() {
  std::vector<std::u16string> out;
  for (int i = 0; i < kControlsBenchItems; ++i) {
    const std::string text = "Item " + std::to_string(i);
    out.emplace_back(text.begin(), text.end());
  }
  return out;
}

void ControlsFill(benchmark::State& state) {
  benchsupport::BenchRoot root("controls-bench");
  const std::vector<std::u16string> texts = BenchItemTexts();
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  double controlsNs = 0;
  double vectorNs = 0;
  for (auto _ : state) {
    HWND combo = CreateWindowExW(0, WC_COMBOBOXW, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 100, 200, owner,
                                 nullptr, nullptr, nullptr);
    HWND view = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 200, owner, nullptr,
                                nullptr, nullptr);
    // A report view lays out its rows under columns, so one must exist before the rows go in.
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 100;
    col.pszText = const_cast<LPWSTR>(u"Name");
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    const auto start = std::chrono::steady_clock::now();
    for (const std::u16string& text : texts) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    for (int i = 0; i < kControlsBenchItems; ++i) {
      // The index equals the number of rows already there, so each insert appends.
      item.iItem = i;
      item.pszText = const_cast<LPWSTR>(texts[static_cast<size_t>(i)].c_str());
      SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    const auto middle = std::chrono::steady_clock::now();
    // Nothing is reserved, so the vectors' regrowth counts in their time.
    std::vector<std::u16string> list;
    std::vector<std::u16string> rows;
    // Passing c_str() builds each string from a bare pointer, length scan included, much as the
    // controls receive it.
    for (const std::u16string& text : texts) list.push_back(text.c_str());
    for (const std::u16string& text : texts) rows.push_back(text.c_str());
    benchmark::DoNotOptimize(list.data());
    benchmark::DoNotOptimize(rows.data());
    const auto end = std::chrono::steady_clock::now();
    controlsNs += std::chrono::duration<double, std::nano>(middle - start).count();
    vectorNs += std::chrono::duration<double, std::nano>(end - middle).count();
    // A failed insert shows up here as a short count. The error does not leave the body, so both
    // windows are still destroyed below.
    if (SendMessageW(combo, CB_GETCOUNT, 0, 0) != kControlsBenchItems ||
        SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) != kControlsBenchItems) {
      state.SkipWithError("the controls lost items");
    }
    DestroyWindow(combo);
    DestroyWindow(view);
  }
  const double n = static_cast<double>(state.iterations());
  // Total nanoseconds over passes, then to microseconds: 5,000,000 ns in 10 passes gives 500.
  state.counters["controls_us"] = controlsNs / n / 1000;
  state.counters["vector_us"] = vectorNs / n / 1000;
  benchsupport::ReportGoal(state, vectorNs > 0 ? controlsNs / vectorNs : 0, 10);
  DestroyWindow(owner);
}
BENCHMARK(ControlsFill)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
