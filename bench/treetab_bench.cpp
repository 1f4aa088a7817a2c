// Measurement of the tree-view tab's refresh over the sample model. Run:
//   prnbench --benchmark_filter=TreeTab
//
// TreeTabRefresh: a tree tab of 200 items, half of them combo items of the
// sample's features with options (their constrained options asked at each
// refresh), the others number and plain items, refreshed after one change
// as the page refreshes it (`CDspTreeTab::RefreshItems`: the constraint
// cache once, then each item's state, selection and option states),
// against reading the same 200 items' current options and the combo
// items' constrained options through the facade, in the same run. `ratio`
// is the refresh's time over the reads'. Goal: at most 3.
#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/constraint/cstrecords.h"
#include "ui/display/dsptreetab.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"

namespace {

constexpr size_t kItems = 200;

class BenchTreeTab : public Qvpf::CDspTreeTab {
 public:
  BenchTreeTab(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr)
      : CDspTreeTab(owner, dataMgr, "TAB_B007_Tree", true) {
    InitializePage();
  }
  void SubclassPage(HWND) override {}
};

struct TreePage {
  benchsupport::BenchRoot root{"treetab-bench"};
  benchsupport::SampleFacade sample;
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  std::vector<std::string> combos;  // the combo items' features, one an item
  std::vector<std::string> others;  // the other items' features
  std::unique_ptr<BenchTreeTab> tab;
  bool ready = false;

  TreePage() {
    benchsupport::CopySampleModel();
    std::vector<std::u16string> files = {u"C:\\sample\\qvc4510.kwl", u"C:\\sample\\qvc4510.kwlb",
                                         u"C:\\sample\\qvc4510.kwlt"};
    if (!sample.Open(files)) return;
    Qvpf::IDataMgr* data = sample.facade->DataMgr();
    std::list<std::string> names;
    data->GetFeatureNameList(names);
    std::vector<std::string> pickOne, rest;
    for (const std::string& name : names) {
      std::vector<std::string> options;
      std::string current;
      if (name == "RESDLL" || FAILED(data->GetOptionString(name, current))) continue;
      if (data->GetFeatureInputTypeString(name) == TVOT_COMBOBOX && SUCCEEDED(data->GetOptionNames(name, options, 0)) &&
          options.size() >= 2)
        pickOne.push_back(name);
      else
        rest.push_back(name);
    }
    if (pickOne.empty() || rest.empty()) return;
    // Half the items combo items, the features taken again in turn where
    // the sample has fewer.
    for (size_t i = 0; i < kItems / 2; ++i) combos.push_back(pickOne[i % pickOne.size()]);
    for (size_t i = 0; i < kItems / 2; ++i) others.push_back(rest[i % rest.size()]);
    std::string layout = "*Tab: TAB_B007_Tree\n{\n  *Tree: TV_B007_Tree\n  {\n";
    for (size_t i = 0; i < kItems; ++i) {
      const std::string& feature = i % 2 == 0 ? combos[i / 2] : others[i / 2];
      layout += "    *Node: ND_B007_" + std::to_string(i) + "\n    {\n      *Feature: " + feature + "\n    }\n";
    }
    layout += "  }\n}\n*Menu: MN_AdvancedContextMenu\n{\n}\n";
    benchsupport::WriteFile(u"C:\\sample\\bench_tree.kwl", layout);
    files.push_back(u"C:\\sample\\bench_tree.kwl");
    if (!sample.Open(files)) return;
    tab = std::make_unique<BenchTreeTab>(&owner, sample.facade->DataMgr());
    ready = tab->GetItems().size() == kItems;
  }
};

void TreeTabRefresh(benchmark::State& state) {
  TreePage& f = benchsupport::Fixture<TreePage>(__func__);
  if (!f.ready) {
    state.SkipWithError("the sample's description cannot be read or the tree has not 200 items");
    return;
  }
  Qvpf::IDataMgr* data = f.sample.facade->DataMgr();
  std::vector<std::string> options;
  data->GetOptionNames(f.combos.front(), options, 0);
  double refreshNs = 0, readNs = 0;
  size_t turn = 0;
  size_t constrained = 0;
  for (auto _ : state) {
    data->SetOptionString(f.combos.front(), options[turn++ % 2]);
    const double start = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(f.tab->RefreshItems());
    const double refreshed = benchsupport::ThreadNanoseconds();
    constrained = 0;
    data->RefreshConstrainedFeatures();
    for (const std::string& feature : f.combos) {
      std::string current;
      data->GetOptionString(feature, current);
      Qvpf::CCstOptionsInfo info;
      data->CollectConstrainedOptions(nullptr, 0, feature, info);
      constrained += info.GetOptions().size();
      benchmark::DoNotOptimize(current);
    }
    for (const std::string& feature : f.others) {
      std::string current;
      data->GetOptionString(feature, current);
      benchmark::DoNotOptimize(current);
    }
    const double read = benchsupport::ThreadNanoseconds();
    refreshNs += refreshed - start;
    readNs += read - refreshed;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["refresh_us"] = refreshNs / n / 1000;
  state.counters["reads_us"] = readNs / n / 1000;
  state.counters["constrained"] = static_cast<double>(constrained);
  benchsupport::ReportGoal(state, readNs > 0 ? refreshNs / readNs : 0, 3);
}
BENCHMARK(TreeTabRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
