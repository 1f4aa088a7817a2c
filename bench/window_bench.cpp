// Measurements of the window system. Run:
//   prnbench --benchmark_filter=Window
//
// WindowMessageCost: 10,000 SendMessageW round trips to a subclassed Edit
// against 10,000 direct calls of its window procedure (the subclass, which
// calls the class's procedure); the counter `ratio` is the cost of one sent
// message in direct calls. Goal: at most 20.
// WindowSampleDialog: creating and destroying the sample's largest dialog
// (dialog 1000 of QVC4510R.DLL, the About box: eight items and its logo).
// Goal: well under a millisecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_support.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace {

constexpr int kWindowBenchRounds = 10000;
WNDPROC g_benchEditProc = nullptr;

LRESULT BenchSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(g_benchEditProc, hwnd, msg, wParam, lParam);
}

void WindowMessageCost(benchmark::State& state) {
  benchsupport::BenchRoot root("window-bench");
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(0, u"Edit", u"some text", WS_CHILD, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  g_benchEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BenchSubclassProc)));
  double sentNs = 0;
  double directNs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    LRESULT sum = 0;
    for (int i = 0; i < kWindowBenchRounds; ++i) sum += SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kWindowBenchRounds; ++i) sum += BenchSubclassProc(edit, WM_GETTEXTLENGTH, 0, 0);
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sum);
    sentNs += std::chrono::duration<double, std::nano>(middle - start).count();
    directNs += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  state.counters["sent_ns"] = sentNs / (static_cast<double>(state.iterations()) * kWindowBenchRounds);
  state.counters["direct_ns"] = directNs / (static_cast<double>(state.iterations()) * kWindowBenchRounds);
  benchsupport::ReportGoal(state, directNs > 0 ? sentNs / directNs : 0, 20);
  DestroyWindow(owner);
}
BENCHMARK(WindowMessageCost)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

void WindowSampleDialog(benchmark::State& state) {
  benchsupport::BenchRoot root("window-bench");
  const std::string file = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
  HMODULE module = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    state.SkipWithError("the sample's resource DLL is not built");
    return;
  }
  for (auto _ : state) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(1000), nullptr, nullptr, 0);
    benchmark::DoNotOptimize(dialog);
    DestroyWindow(dialog);
  }
  FreeLibrary(module);
}
BENCHMARK(WindowSampleDialog)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
