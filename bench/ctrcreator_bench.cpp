// Measurement of the control factory's name chain over a generated table
// of 400 names in 57 groups (the catalogue's size), some names carried by
// two groups whose first row declines. Run:
// prnbench --benchmark_filter=CtrCreator
//
// CtrCreatorCreateControl: CCtrCreator::CreateControl for every name of the
// table, each row's factory handing back one control made beforehand (so
// that the chain, not the making of controls, is measured), against one
// std::unordered_map look-up per name and a call of the factory found, in
// the same run; `ratio` is the factory's time over the look-ups'. Goal: at
// most 3.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "ui/display/controls/texts/statictext.h"
#include "ui/display/ctrcreator.h"

namespace {

constexpr int kChainNames = 400;
constexpr int kChainGroups = 57;
// Every tenth name is also carried by the group before its own, whose row
// declines (as the save and load setting names without a creator context).
constexpr int kTwiceEvery = 10;

Qvpf::CCtrlBase* g_made = nullptr;

Qvpf::CCtrlBase* Made(const Qvpf::CtrlArgs&) { return g_made; }
Qvpf::CCtrlBase* Declined(const Qvpf::CtrlArgs& args) { return args.context != nullptr ? g_made : nullptr; }

struct ChainFixture {
  benchsupport::BenchRoot root{"ctrcreator-bench"};
  Qvpf::CDataMgr dataMgr;  // no layout: the controls find no items
  std::unique_ptr<Qvpf::CStaticText> control;
  std::vector<std::string> names;
  std::vector<Qvpf::CtrlChainRow> rows;
  std::unique_ptr<Qvpf::CCtrlChain> chain;
  std::unordered_map<std::string, Qvpf::CtrlFactory> map;

  ChainFixture() {
    control = std::make_unique<Qvpf::CStaticText>(nullptr, &dataMgr, nullptr, "TXT_Bench", "TAB_Bench", 0);
    g_made = control.get();
    for (int i = 0; i < kChainNames; ++i)
      names.push_back("CTL_D" + std::to_string(100 + i % kChainGroups) + "_Name" + std::to_string(i));
    // Rows in group order; a name carried twice comes first in the group
    // before its own.
    for (int group = 1; group <= kChainGroups; ++group) {
      for (int i = 0; i < kChainNames; ++i) {
        const int own = 1 + i % kChainGroups;
        if (own == group) rows.push_back({group, names[i].c_str(), &Made});
        if (i % kTwiceEvery == 0 && own == group + 1) rows.push_back({group, names[i].c_str(), &Declined});
      }
    }
    chain = std::make_unique<Qvpf::CCtrlChain>(std::span<const Qvpf::CtrlChainRow>(rows));
    if (!chain->IsInGroupOrder()) std::abort();
    for (const std::string& name : names) map.emplace(name, &Made);
  }
};

ChainFixture& TheChain(const char* benchmark) { return benchsupport::Fixture<ChainFixture>(benchmark); }

void CtrCreatorCreateControl(benchmark::State& state) {
  ChainFixture& f = TheChain(__func__);
  Qvpf::CCtrCreator creator(nullptr, &f.dataMgr, *f.chain);
  const std::string display = "TAB_Bench";
  const Qvpf::CtrlArgs args{nullptr, &f.dataMgr, nullptr, display, display, nullptr};
  double creatorNs = 0;
  double mapNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    size_t made = 0;
    for (const std::string& name : f.names) made += creator.CreateControl(name, nullptr, display, nullptr) != nullptr;
    const double middle = benchsupport::ThreadNanoseconds();
    size_t found = 0;
    for (const std::string& name : f.names) {
      auto it = f.map.find(name);
      found += it != f.map.end() && it->second(args) != nullptr;
    }
    const double end = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(made);
    benchmark::DoNotOptimize(found);
    if (made != f.names.size() || found != f.names.size()) state.SkipWithError("a name made no control");
    creatorNs += middle - start;
    mapNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["names"] = static_cast<double>(f.names.size());
  state.counters["rows"] = static_cast<double>(f.rows.size());
  state.counters["creator_ns"] = creatorNs / n / static_cast<double>(f.names.size());
  state.counters["map_ns"] = mapNs / n / static_cast<double>(f.names.size());
  benchsupport::ReportGoal(state, mapNs > 0 ? creatorNs / mapNs : 0, 3);
}
BENCHMARK(CtrCreatorCreateControl)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
