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
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "ui/specialpages/splistview.h"

namespace {

// The stored value and the codes of the list's option families.
class ValueDataMgr : public Qvpf::CDataMgr {
 public:
  std::vector<BYTE> value;

  HRESULT GetValue(const std::string&, BYTE* buffer, DWORD* size) override {
    if (buffer == nullptr || *size < value.size()) return E_FAIL;
    std::memcpy(buffer, value.data(), value.size());
    *size = static_cast<DWORD>(value.size());
    return S_OK;
  }
  HRESULT GetOptionNames(const std::string&, std::vector<std::string>& names, DWORD) override {
    names = {"A", "B"};
    return S_OK;
  }
  HRESULT GetOptionAttributeList(const std::string&, const std::string& option, const std::string&,
                                 std::vector<std::string>& values) override {
    values = {option == "A" ? "1" : "2"};
    return S_OK;
  }
  HRESULT SetOptionString(const std::string&, const std::string&) override { return S_OK; }
};

// The full list's value: two covers, 250 inserts and 250 exceptions.
std::vector<BYTE> FullValue() {
  std::vector<BYTE> value(Qvpf::kSpecialPagesValueSize, 0);
  value[0] = 246;
  value[1] = 1;
  size_t at = 4;
  auto record = [&](std::initializer_list<BYTE> bytes) {
    std::copy(bytes.begin(), bytes.end(), value.begin() + static_cast<ptrdiff_t>(at));
    at += bytes.size();
  };
  record({1, 14, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0});
  for (int i = 0; i < 250; ++i) record({3, 17, 2, 1, 0, 1, 1, 1, 1, 1, 0, static_cast<BYTE>(i + 1), 0, 0, 0, 0, 0});
  for (int i = 0; i < 250; ++i) record({4, 16, 1, 0, 1, 1, 1, 1, static_cast<BYTE>(i + 1), 0, static_cast<BYTE>(i + 1), 0, 0, 0, 0, 0});
  record({2, 14, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0});
  return value;
}

void BM_SpecialPagesReopenUnchanged(benchmark::State& state) {
  ValueDataMgr data;
  data.value = FullValue();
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
  state.counters["ratio"] = ratio;
  if (list.GetElements().size() != 502) {
    state.SkipWithError("the list was rebuilt");
  } else if (ratio > 3.0) {
    char message[96];
    std::snprintf(message, sizeof(message), "slower than the goal: ratio %.2f (goal 3)", ratio);
    state.SkipWithError(message);
  }
}
BENCHMARK(BM_SpecialPagesReopenUnchanged);

void BM_SpecialPagesSerializeFull(benchmark::State& state) {
  ValueDataMgr data;
  data.value = FullValue();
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
