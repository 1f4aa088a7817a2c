// The special-page rules and the exception placement against the plain
// work they stand on, measured in the same run:
// - the evaluation run over a full list (2 covers, 250 inserts, 250
//   exceptions) against one GetOptionString of a flag per rule row and
//   element in a plain loop (goal: at most 3 times the loop; the macros are
//   evaluated once per run, the walk only looks names up);
// - AddException of a page list of 200 ranges into a list holding 250
//   exceptions of other paper, against sorting 450 ranges with
//   std::stable_sort (goal: at most 20 times the sort).
// Run:
//   prnbench --benchmark_filter=SpecialPageRules
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/spregistry.h"

namespace {

// Settings in a map, every macro listing the papers of the list, display
// names made of the keywords.
class RulesDataMgr : public Qvpf::CDataMgr {
 public:
  RulesDataMgr() {
    for (const std::string& flag : Qvpf::SpecialPageRuleFlagNames()) options[flag] = "False";
    options["ExceptionPages"] = "";
    options["SPPaperSize"] = "A4";
    options["SPPaperColor"] = "White";
    options["SPPaperType"] = "Plain";
    options["ExceptionDuplex"] = "None";
    options["Units"] = "Millimeter";
  }
  std::map<std::string, std::string> options;

  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    const auto it = options.find(feature);
    if (it == options.end()) {
      option.clear();
      return E_FAIL;
    }
    option = it->second;
    return S_OK;
  }
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    const auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    it->second = option;
    return S_OK;
  }
  HRESULT GetOptionInt(const std::string&, int32_t& value) override {
    value = 0;
    return S_OK;
  }
  bool ResolveOptionChange(const std::string& feature, const std::string& option, Qvpf::ICstHandler*) override {
    return SetOptionString(feature, option) == S_OK;
  }
  int32_t GetFeatureConstraintKind(const std::string&) override { return 0; }
  bool EvaluateMacroTarget(const std::string&, const std::string&, std::vector<std::string>& out) override {
    out = {"Letter", "A4", "Tabloid", "A3", "Plain", "Recycled", "Thick1"};
    return true;
  }
  HRESULT GetFeatureAttributeList(const std::string&, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    if (keyword != "*MaxValue:") return E_FAIL;
    values = {"9999"};
    return S_OK;
  }
  bool GetOptionDisplayNameString(const std::string&, const std::string& option, std::u16string& name) override {
    name.assign(option.begin(), option.end());
    return true;
  }
};

// The ratio against its goal: an error when the check fails or the goal is
// missed.
void Report(benchmark::State& state, double ratio, double goal, bool checked, const char* unchecked) {
  if (!checked) state.SkipWithError(unchecked);
  benchsupport::ReportGoal(state, ratio, goal);
}

Qvpf::CSP_ListViewDisplayInfo& List0() {
  const int32_t id = 0;
  return *Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &id);
}

Qvpf::CSP_ListViewDisplayInfo::Elements& Elements(Qvpf::CSP_ListViewDisplayInfo& list) {
  return const_cast<Qvpf::CSP_ListViewDisplayInfo::Elements&>(list.GetElements());
}

std::unique_ptr<Qvpf::CSPElement> Exception(const char* paper, int32_t first, int32_t last) {
  auto e = std::make_unique<Qvpf::CSP_ExceptionElement>(paper, "White", "Plain", "Millimeter", 0, 0, 0);
  e->SetExceptionDuplex("None");
  e->SetFirstPage(first);
  e->SetLastPage(last);
  return e;
}

void BM_SpecialPageRulesEvaluateFull(benchmark::State& state) {
  RulesDataMgr data;
  Qvpf::CSP_ListViewDisplayInfo& list = List0();
  list.Clear();
  auto cover = [](int32_t kind) {
    return std::make_unique<Qvpf::CSP_CoverElement>("Both", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0,
                                                    0, kind, 0);
  };
  Elements(list).push_back(cover(Qvpf::kSPFrontCover));
  for (int i = 1; i <= 250; ++i)
    Elements(list).push_back(std::make_unique<Qvpf::CSP_InsertElement>("After", "Letter", "White", "Recycled", "Off",
                                                                       "Millimeter", 1, i, 0, 0, 0));
  for (int i = 1; i <= 250; ++i) Elements(list).push_back(Exception("A3", 1000 + i, 1000 + i));
  Elements(list).push_back(cover(Qvpf::kSPBackCover));

  const auto rules = Qvpf::SpecialPageRules();
  const size_t elements = list.GetElements().size();
  double runTime = 0, loopTime = 0;
  std::string value;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    for (size_t e = 0; e < elements; ++e)
      for (const Qvpf::SPRule& rule : rules) {
        benchmark::DoNotOptimize(data.GetOptionString(rule.flags[0].flag, value));
        benchmark::ClobberMemory();
      }
    const double t1 = benchsupport::ThreadNanoseconds();
    Qvpf::CSPRuleContext context(&data);
    context.EvaluateSpecialPageRules();
    const double t2 = benchsupport::ThreadNanoseconds();
    loopTime += t1 - t0;
    runTime += t2 - t1;
  }
  const double ratio = runTime / loopTime;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["us/run"] = runTime / iterations / 1000;
  state.counters["us/loop"] = loopTime / iterations / 1000;
  list.Clear();
  Report(state, ratio, 3.0, data.options["SP_CNST_7031"] == "True", "the run did not see the list");
}
BENCHMARK(BM_SpecialPageRulesEvaluateFull);

void BM_SpecialPageRulesAddException200(benchmark::State& state) {
  RulesDataMgr data;
  // 250 exceptions of other paper on pages 2, 6, 10, ...; 200 new ranges
  // 1-3, 5-7, ... cover the first 200 of them, so 250 remain.
  std::string pages;
  for (int j = 0; j < 200; ++j) pages += std::to_string(4 * j + 1) + "-" + std::to_string(4 * j + 3) + ", ";
  data.options["ExceptionPages"] = pages;
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (int j = 0; j < 450; ++j) ranges.emplace_back(4 * j + 1, 4 * j + 3);
  std::shuffle(ranges.begin(), ranges.end(), std::mt19937(7));

  double addTime = 0, sortTime = 0;
  int32_t result = -1;
  size_t count = 0;
  for (auto _ : state) {
    Qvpf::CSP_ListViewDisplayInfo list;
    for (int i = 0; i < 250; ++i) Elements(list).push_back(Exception("Letter", 4 * i + 2, 4 * i + 2));
    std::vector<std::pair<int32_t, int32_t>> sorted = ranges;
    const double t0 = benchsupport::ThreadNanoseconds();
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(sorted.data());
    const double t1 = benchsupport::ThreadNanoseconds();
    result = list.AddException(&data);
    const double t2 = benchsupport::ThreadNanoseconds();
    count = list.GetElements().size();
    sortTime += t1 - t0;
    addTime += t2 - t1;
  }
  const double ratio = addTime / sortTime;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["us/add"] = addTime / iterations / 1000;
  state.counters["us/sort"] = sortTime / iterations / 1000;
  Report(state, ratio, 20.0, result == Qvpf::kSPPlaced && count == 250, "the exceptions were not placed");
}
BENCHMARK(BM_SpecialPageRulesAddException200);

}  // namespace
