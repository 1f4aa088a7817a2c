// Measurements of the job-type dialogs' edit boxes. Run:
//   prnbench --benchmark_filter=JobType
//
// JobTypeCutPastedUserId: the cut that a user-ID box makes when 1,024
// double-byte characters are pasted into it (code page 932, "*MaxLength:"
// 24, as TruncateWideToByteLimit does it on EN_UPDATE), against one
// conversion of the same 1,024 characters to the code page, in the same
// run; `ratio` is the cut's time over the conversion's. Goal: at most 4 (no
// reconversion of the whole text per dropped character).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "framework/rules/settingsqueries.h"
#include "platform/winstring.h"

namespace {

constexpr UINT kShiftJis = 932;
constexpr DWORD kUserIdBytes = 24;

void JobTypeCutPastedUserId(benchmark::State& state) {
  // Hiragana and kanji, each two bytes in code page 932.
  std::u16string pasted;
  for (int i = 0; i < 1024; ++i) pasted.push_back(i % 2 == 0 ? static_cast<char16_t>(0x3042 + i % 80) : u'\u6F22');
  double cutNs = 0;
  double convertNs = 0;
  char bytes[4096];
  // One untimed pass of each: the library's first run is of one iteration,
  // and the code page's first conversion builds its tables.
  {
    std::u16string text = pasted;
    Qvpf::TruncateWideToByteLimit(text, kShiftJis, kUserIdBytes);
    WideCharToMultiByte(kShiftJis, 0, pasted.data(), static_cast<int>(pasted.size()), bytes,
                        static_cast<int>(sizeof bytes), nullptr, nullptr);
  }
  for (auto _ : state) {
    std::u16string text = pasted;
    const double start = benchsupport::ThreadNanoseconds();
    const bool cut = Qvpf::TruncateWideToByteLimit(text, kShiftJis, kUserIdBytes);
    const double middle = benchsupport::ThreadNanoseconds();
    const int converted = WideCharToMultiByte(kShiftJis, 0, pasted.data(), static_cast<int>(pasted.size()), bytes,
                                              static_cast<int>(sizeof bytes), nullptr, nullptr);
    const double end = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(converted);
    if (!cut || text.size() != kUserIdBytes / 2) state.SkipWithError("the pasted text was not cut to 12 characters");
    cutNs += middle - start;
    convertNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cut_us"] = cutNs / n / 1000;
  state.counters["convert_us"] = convertNs / n / 1000;
  benchsupport::ReportGoal(state, convertNs > 0 ? cutNs / convertNs : 0, 4);
}
BENCHMARK(JobTypeCutPastedUserId)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
