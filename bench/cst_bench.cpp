// Measurements of the constraint handler: one ResolveChange (both passes,
// chained solutions, pending values dropped) of one option change, on the
// sample printer's description and on generated descriptions with 250,
// 500, 1000 and 2000 constraint entries. Each benchmark runs in five
// repetitions and reports their median. Run:
//   prnbench --benchmark_filter=Cst
//
// The goal: under a millisecond per change at 2000 entries (Release build).
// The device-model manager is the real one over the in-memory core helper of
// the manager's tests, so that reads through the engine's view cost what
// they cost in the plug-ins.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/constraint/csthandler.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "tests/framework/manager/fake_core_helper.h"

namespace {

constexpr int kFeatures = 100;

// `features` features of 8 options each ("G<n>", "O0" to "O7", O0
// selected), and `entries` constraint entries in arrays of two: a condition
// that holds (another feature is not at O7) and an acting entry. The change
// of G0 to O1 follows a chain G0 -> G1 -> G2 -> G3 -> G4 through the normal
// arrays (five pairs in the final set); every tenth array is forced. The other acting entries match
// options that the change never sets, so every evaluation walks all entries
// and only a few match, as in a real description.
std::string GeneratedDescription(int entries) {
  std::string text = "*ModelName: \"Generated Model\"\n*RegSubKey: \"QV\\Generated\"\n";
  text += "*DimoutNotAllowPolicy: NOTALLOW\n";
  for (int f = 0; f < kFeatures; ++f) {
    const std::string name = "G" + std::to_string(f);
    text += "*Feature: " + name + "\n{\n  *Name: \"Feature " + std::to_string(f) + "\"\n";
    text += "  *OEMDataType: TEMPORARY\n";
    text += "  *DataType: BYTE\n  *InputType: PickOne\n  *DMOrder: " + std::to_string(f) + "\n";
    text += "  *DefaultOption: O0\n";
    for (int o = 0; o < 8; ++o) text += "  *Option: O" + std::to_string(o) + "\n  {\n  }\n";
    text += "}\n";
  }
  const int arrays = entries / 2;
  for (int r = 0; r < arrays; ++r) {
    const int feature = r % kFeatures;
    const int option = 1 + (r / kFeatures) % 7;
    const std::string target = "G" + std::to_string(feature) + ".O" + std::to_string(option);
    std::string acting;
    if (feature < 4 && option == 1) {
      acting = "LIST(" + target + ", SILENTCHANGE, G" + std::to_string(feature + 1) + ".O1)";
    } else if (feature == 4 && option == 1) {
      acting = "LIST(" + target + ", SHOW, NONE)";  // the chain's end
    } else {
      const char* actions[] = {"NOTALLOW", "CHANGE", "SHOW", "SELECTIONCHANGE", "DIMOUT"};
      acting = "LIST(" + target + ", " + actions[r % 5] + ", G" + std::to_string((feature * 13 + 7) % kFeatures) +
               ".O0, Msg" + std::to_string(r) + ")";
    }
    text += std::string(r % 10 == 9 ? "*ForcedConstraintsArray:" : "*ConstraintsArray:") + " Rule" +
            std::to_string(r) + "\n{\n";
    text += "  *Constraint: LIST(G" + std::to_string((feature + 37) % kFeatures) + ".!O7, NORMAL, NONE)\n";
    text += "  *Constraint: " + acting + "\n}\n";
  }
  return text;
}

// The descriptions, loaded once into memory.
struct Fixture {
  benchsupport::BenchRoot root{"cst-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> sample;
  std::map<int, std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin>> generated;

  Fixture() {
    sample = Qvpf::LoadDescriptionFileSet(
        Qvpf::CKwlFileInfo(benchsupport::CopySampleModel(), u"QV Color MFP C4510 PS"));
    for (int entries : {250, 500, 1000, 2000}) {
      const std::u16string path = u"C:\\sample\\generated" + Qvpf::Utf8ToWide(std::to_string(entries)) + u".kwl";
      benchsupport::WriteFile(path, GeneratedDescription(entries));
      generated[entries] = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({path}, u"Generated Model"));
      if (!generated[entries]) std::abort();
    }
    if (!sample) std::abort();
  }
};

Fixture& TheFixture(const char* benchmark) { return benchsupport::Fixture<Fixture>(benchmark); }

// ResolveChange of (feature, option) over a manager on `description`.
void Resolve(benchmark::State& state, Qvpf::CDeviceDescription_PlugIn* description, const std::string& feature,
             const std::string& option) {
  prntest::FakeCoreHelper core(prntest::FakeCoreHelper::SampleFeatures());
  std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
  Qvpf::CDeviceModelMgr manager;
  manager.SetDeviceDescription(description);
  manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
  manager.SetCoreHelperPS(&core);
  if (manager.Initialize(true) != S_OK) {
    state.SkipWithError("Initialize failed");
    return;
  }
  std::unique_ptr<Qvpf::ICstHandler> handler(Qvpf::CreateConstraintHandler(description, &manager));
  auto* engine = dynamic_cast<Qvpf::CCstHandler*>(handler.get());
  size_t entries = 0;
  for (const auto* arrays : {&engine->GetConstraintsArrays(), &engine->GetForcedConstraintsArrays()})
    for (const auto& array : *arrays) entries += array->GetConstraints().size();

  bool possible = false;
  size_t pairs = 0;
  const double start = benchsupport::ThreadNanoseconds();
  for (auto _ : state) {
    Qvpf::CFinalSolutionsInfo final;
    possible = handler->ResolveChange(nullptr, 0, feature, option, final);
    pairs = final.GetSolutions().size();
    benchmark::DoNotOptimize(final);
  }
  const double perChange = (benchsupport::ThreadNanoseconds() - start) / static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["possible"] = possible ? 1.0 : 0.0;
  // A goal in time: the ratio is the time of a change over the millisecond
  // allowed.
  benchsupport::ReportGoal(state, perChange / 1e6, 1, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.0f us a change (at most 1000)", perChange / 1e3));
}

void BM_CstResolveSample(benchmark::State& state) {
  Resolve(state, TheFixture(__func__).sample.get(), "MediaType", "Envelope");
}

void BM_CstResolveGenerated(benchmark::State& state) {
  Resolve(state, TheFixture(__func__).generated[static_cast<int>(state.range(0))].get(), "G0", "O1");
}

BENCHMARK(BM_CstResolveSample)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->DisplayAggregatesOnly(true);
BENCHMARK(BM_CstResolveGenerated)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(benchsupport::Repeats(5))
    ->DisplayAggregatesOnly(true);

}  // namespace
