// Measurements of the control catalogue. Run:
//   prnbench --benchmark_filter=Catalogue
//
// CatalogueCreateControl: CCtrCreator::CreateControl for every name of the
// catalogue (tests/data/control_catalogue.txt), against making the same
// classes directly with the same arguments (each name's own row of the
// chain: its class's constructor), in the same run, each control destroyed
// at once; the favorites dialogs' names with their creator contexts.
// `ratio` is the factory's time over the direct construction's. Goal: at
// most 2.
//
// CatalogueBasicTab: opening the sample's largest page, the Basic tab, with
// every control of its own class against the same page whose controls are
// all the generic ones of their layout types; `ratio` is the first's time
// over the second's (reported, no goal).
#include <benchmark/benchmark.h>

#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/display_support.h"
#include "framework/datamgr/datamgr.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/ctrcreator.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"

namespace {

struct CatalogueName {
  std::string name;
  void* context = nullptr;
  Qvpf::CtrlFactory make = nullptr;  // the name's own row
};

struct CatalogueFixture {
  benchsupport::BenchRoot root{"catalogue-bench"};
  Qvpf::CDataMgr dataMgr;  // no layout: the controls find no items
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  Qvpf::CFavoriteDataCache cache{&dataMgr};
  Qvpf::CDspFavoriteInfo favorites{&dataMgr, nullptr, 0};
  std::vector<CatalogueName> names;

  CatalogueFixture() {
    std::ifstream in(std::string(PRN_SOURCE_DIR) + "/tests/data/control_catalogue.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#' || line.rfind("group ", 0) == 0) continue;
      std::istringstream words(line);
      std::string group, display, conditions, name;
      words >> group >> display >> conditions >> name;
      name.pop_back();  // the colon
      if (!names.empty() && names.back().name == name) continue;  // one name, several settings
      CatalogueName entry{name};
      if (conditions == "favorites") entry.context = &favorites;
      if (conditions == "cache") entry.context = &cache;
      for (const Qvpf::CtrlChainRow& row : Qvpf::CCtrCreator::Catalogue().Rows())
        if (name == row.name && entry.make == nullptr) entry.make = row.make;
      names.push_back(entry);
    }
  }
};

void CatalogueCreateControl(benchmark::State& state) {
  CatalogueFixture& f = benchsupport::Fixture<CatalogueFixture>(__func__);
  Qvpf::CCtrCreator creator(&f.owner, &f.dataMgr);
  const std::string display = "DLG_Bench";
  double creatorNs = 0, directNs = 0;
  size_t made = 0, direct = 0;
  for (auto _ : state) {
    made = direct = 0;
    const double start = benchsupport::ThreadNanoseconds();
    for (const CatalogueName& entry : f.names) {
      std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(entry.name, nullptr, display, entry.context));
      made += control != nullptr;
    }
    const double middle = benchsupport::ThreadNanoseconds();
    for (const CatalogueName& entry : f.names) {
      if (entry.make == nullptr) continue;
      const Qvpf::CtrlArgs args{&f.owner, &f.dataMgr, nullptr, entry.name, display, entry.context};
      std::unique_ptr<Qvpf::CCtrlBase> control(entry.make(args));
      direct += control != nullptr;
    }
    const double end = benchsupport::ThreadNanoseconds();
    creatorNs += middle - start;
    directNs += end - middle;
  }
  if (made != f.names.size() || direct != f.names.size()) state.SkipWithError("a catalogue name made no control");
  const double n = static_cast<double>(state.iterations());
  state.counters["names"] = static_cast<double>(f.names.size());
  state.counters["creator_us"] = creatorNs / n / 1000;
  state.counters["direct_us"] = directNs / n / 1000;
  benchsupport::ReportGoal(state, directNs > 0 ? creatorNs / directNs : 0, 2);
}
BENCHMARK(CatalogueCreateControl)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

// A tab whose controls are all made by the generic step.
class GenericTab : public Qvpf::CDspTab {
 public:
  using CDspTab::CDspTab;
  void CreateControls() override {
    static const Qvpf::CCtrlChain kNoNames{std::span<const Qvpf::CtrlChainRow>()};
    std::list<std::string> names;
    m_dataMgr->EnumLayout(m_name, names, false);
    Qvpf::CCtrCreator creator(m_owner, m_dataMgr, kNoNames);
    for (const std::string& name : names) AddControl(creator.CreateControl(name, m_window, m_name, nullptr));
  }
};

void CatalogueBasicTab(benchmark::State& state) {
  benchsupport::DisplayFixture& f = benchsupport::SampleDisplay(__func__);
  if (!benchsupport::BasicTabOpens(f)) {
    state.SkipWithError("the sample's description or resource DLL cannot be read");
    return;
  }
  Qvpf::IDataMgr* data = f.facade->DataMgr();
  double specificNs = 0, genericNs = 0;
  size_t specific = 0, generic = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    {
      Qvpf::CDspTab tab(&f.owner, data, "TAB_T013_Basic", true);
      HWND window = benchsupport::OpenBasicTab(f, tab);
      specific = tab.Controls().size();
      DestroyWindow(window);
    }
    const double middle = benchsupport::ThreadNanoseconds();
    {
      GenericTab tab(&f.owner, data, "TAB_T013_Basic", true);
      HWND window = benchsupport::OpenBasicTab(f, tab);
      generic = tab.Controls().size();
      DestroyWindow(window);
    }
    const double end = benchsupport::ThreadNanoseconds();
    specificNs += middle - start;
    genericNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["specific_controls"] = static_cast<double>(specific);
  state.counters["generic_controls"] = static_cast<double>(generic);
  state.counters["specific_us"] = specificNs / n / 1000;
  state.counters["generic_us"] = genericNs / n / 1000;
  state.counters["ratio"] = genericNs > 0 ? specificNs / genericNs : 0;
}
BENCHMARK(CatalogueBasicTab)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
