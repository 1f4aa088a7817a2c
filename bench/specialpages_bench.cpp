// The special-pages list against the plain work it stands on, measured in
// the same run:
// - reopening a page with unchanged settings: LoadFromSettings of a stored
//   full list (2 covers, 250 inserts, 250 exceptions) whose value has not
//   changed, against one read of the same 8,283 bytes through the data
//   manager (goal: at most 3 times the read; nothing is rebuilt);
// - Serialize of the full list against copying 8,283 bytes (reported).
// Run:
//   prnbench --benchmark_filter=SpecialPages
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/specialpages_support.h"
#include "ui/spmodel/splistview.h"

namespace {

using ValueDataMgr = benchsupport::SpecialPagesDataMgr;
using benchsupport::FullSpecialPagesValue;

void BM_SpecialPagesReopenUnchanged(benchmark::State& state) {
  ValueDataMgr data;
  data.value = FullSpecialPagesValue();
  Qvpf::CSP_ListViewDisplayInfo list;
  list.LoadFromSettings(&data);
  if (list.GetElements().size() != 502) {
    state.SkipWithError("the full list did not read");
    return;
  }
  std::vector<BYTE> buffer(Qvpf::kSpecialPagesValueSize);
  constexpr int kRounds = 200;
  double loadTime = 0, readTime = 0;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) {
      DWORD size = static_cast<DWORD>(buffer.size());
      benchmark::DoNotOptimize(data.GetValue("SpecialPagesSummary", buffer.data(), &size));
      benchmark::ClobberMemory();
    }
    const double t1 = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(list.LoadFromSettings(&data));
    const double t2 = benchsupport::ThreadNanoseconds();
    readTime += t1 - t0;
    loadTime += t2 - t1;
  }
  const double ratio = loadTime / readTime;
  const double calls = static_cast<double>(state.iterations()) * kRounds;
  state.counters["ns/load"] = loadTime / calls;
  state.counters["ns/read"] = readTime / calls;
  if (list.GetElements().size() != 502) state.SkipWithError("the list was rebuilt");
  benchsupport::ReportGoal(state, ratio, 3);
}
BENCHMARK(BM_SpecialPagesReopenUnchanged);

void BM_SpecialPagesSerializeFull(benchmark::State& state) {
  ValueDataMgr data;
  data.value = FullSpecialPagesValue();
  Qvpf::CSP_ListViewDisplayInfo list;
  list.LoadFromSettings(&data);
  std::vector<BYTE> copy(Qvpf::kSpecialPagesValueSize);
  double serializeTime = 0, copyTime = 0;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    DWORD size = 0;
    benchmark::DoNotOptimize(list.Serialize(&size));
    const double t1 = benchsupport::ThreadNanoseconds();
    std::memcpy(copy.data(), data.value.data(), copy.size());
    benchmark::ClobberMemory();
    const double t2 = benchsupport::ThreadNanoseconds();
    serializeTime += t1 - t0;
    copyTime += t2 - t1;
  }
  state.counters["ns/serialize"] = serializeTime / static_cast<double>(state.iterations());
  state.counters["ns/copy"] = copyTime / static_cast<double>(state.iterations());
  state.counters["ratio"] = serializeTime / copyTime;
}
BENCHMARK(BM_SpecialPagesSerializeFull);

}  // namespace
