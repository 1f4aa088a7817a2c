// Measurements of the device-model manager: the first Initialize (models,
// feature objects, the merged name list) on the sample printer's
// description and on a generated description about ten times larger, a
// later Initialize (models rebound, features kept), and one million option
// reads through the manager.
//
// The goals: a first Initialize of the sample well below a millisecond of
// the manager's own work on top of the models, a later Initialize that costs
// next to nothing, and option reads that allocate nothing. Every allocation
// of the process is counted; the read benchmarks report allocations per read
// ("allocs/read", counted by bench_support), also as `ratio` against the
// `goal` 0, and fail when a read allocates.
// Run:
//   prnbench --benchmark_filter=Manager
//
// The core driver is the in-memory helper of the manager's tests, so that
// the numbers are the manager's and the description model's, not a PPD
// parser's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "tests/framework/manager/fake_core_helper.h"


namespace {

// A description in the shape of the sample's features, with `features`
// features of 8 options each; every tenth feature stands for a core feature
// ("Core<n>") through its keyword map.
std::string DescriptionWithFeatures(int features) {
  std::string text = "*ModelName: \"Generated Model\"\n*RegSubKey: \"QV\\Generated\"\n";
  for (int f = 0; f < features; ++f) {
    const std::string name = "Feature" + std::to_string(f);
    text += "*Feature: " + name + "\n{\n  *Name: \"Feature number " + std::to_string(f) + "\"\n";
    text += std::string("  *OEMDataType: ") + (f % 2 ? "PRNDATA" : "DEVMODE") + "\n";
    text += "  *DataType: BYTE\n  *InputType: PickOne\n  *DMOrder: " + std::to_string(f) + "\n";
    if (f % 10 == 0) text += "  *PPDKeywordMap: Core" + std::to_string(f / 10) + "\n";
    text += "  *DefaultOption: Option0\n";
    for (int o = 0; o < 8; ++o) {
      const std::string option = "Option" + std::to_string(o);
      text += "  *Option: " + option + "\n  {\n    *Name: \"" + name + " " + option + "\"\n";
      if (f % 10 == 0) text += "    *PPDKeywordMap: " + option + "\n";
      text += "  }\n";
    }
    text += "}\n";
  }
  return text;
}

std::vector<prntest::FakeCoreHelper::Feature> CoreFeatures(int count) {
  std::vector<prntest::FakeCoreHelper::Feature> features;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> options;
    for (int o = 0; o < 8; ++o) options.push_back("Option" + std::to_string(o));
    features.push_back({"Core" + std::to_string(i), options, ""});
  }
  features.push_back({"%PSMemory", {"1024"}, ""});
  return features;
}

// The descriptions, loaded once into memory: the manager reads no file.
struct ManagerFixture {
  benchsupport::BenchRoot root{"manager-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> sample;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> generated;
  size_t sampleBytes = 0;
  size_t generatedBytes = 0;

  ManagerFixture() {
    sample = Qvpf::LoadDescriptionFileSet(
        Qvpf::CKwlFileInfo(benchsupport::CopySampleModel(&sampleBytes), u"QV Color MFP C4510 PS"));

    // About ten times the sample's description text.
    int features = 100;
    std::string text = DescriptionWithFeatures(features);
    while (text.size() < 10 * sampleBytes) text = DescriptionWithFeatures(features += 50);
    generatedBytes = text.size();
    benchsupport::WriteFile(u"C:\\sample\\generated.kwl", text);
    generated = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({u"C:\\sample\\generated.kwl"}, u"Generated Model"));
    if (!sample || !generated) std::abort();
  }
};

ManagerFixture& TheManagerFixture(const char* benchmark) { return benchsupport::Fixture<ManagerFixture>(benchmark); }

std::vector<BYTE> NewDevmode() {
  std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
  return devmode;
}

void HandOver(Qvpf::CDeviceModelMgr& manager, Qvpf::CDeviceDescription_PlugIn* description,
              prntest::FakeCoreHelper& core, std::vector<BYTE>& devmode) {
  manager.SetDeviceDescription(description);
  manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
  manager.SetCoreHelperPS(&core);
}

// A new manager and its first Initialize, then its destruction.
void FirstInitialize(benchmark::State& state, Qvpf::CDeviceDescription_PlugIn* description,
                     std::vector<prntest::FakeCoreHelper::Feature> coreFeatures, size_t bytes) {
  prntest::FakeCoreHelper core(std::move(coreFeatures));
  std::vector<BYTE> devmode = NewDevmode();
  size_t listed = 0;
  for (auto _ : state) {
    Qvpf::CDeviceModelMgr manager;
    HandOver(manager, description, core, devmode);
    if (manager.Initialize(true) != S_OK) {
      state.SkipWithError("Initialize failed");
      break;
    }
    const char** names = nullptr;
    DWORD count = 0;
    manager.GetFeatureArray(&names, &count);
    listed = count;
  }
  state.counters["features"] = static_cast<double>(listed);
  state.counters["description_kB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_ManagerInitializeSample(benchmark::State& state) {
  FirstInitialize(state, TheManagerFixture(__func__).sample.get(), prntest::FakeCoreHelper::SampleFeatures(),
                  TheManagerFixture(__func__).sampleBytes);
}

void BM_ManagerInitializeGenerated(benchmark::State& state) {
  FirstInitialize(state, TheManagerFixture(__func__).generated.get(), CoreFeatures(120), TheManagerFixture(__func__).generatedBytes);
}

// A later Initialize: the models rebound to another DEVMODE, nothing rebuilt.
void BM_ManagerReinitializeSample(benchmark::State& state) {
  prntest::FakeCoreHelper core(prntest::FakeCoreHelper::SampleFeatures());
  std::vector<BYTE> first = NewDevmode();
  std::vector<BYTE> second = NewDevmode();
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager, TheManagerFixture(__func__).sample.get(), core, first);
  if (manager.Initialize(true) != S_OK) {
    state.SkipWithError("Initialize failed");
    return;
  }
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>((flip ? second : first).data()));
    benchmark::DoNotOptimize(manager.Initialize(true));
  }
}

// One million GetOption calls over the given names that can be read, in
// turn.
void Reads(benchmark::State& state, const char* key, const std::vector<const char*>& wanted, bool everyNameReadable) {
  prntest::FakeCoreHelper core(prntest::FakeCoreHelper::SampleFeatures());
  std::vector<BYTE> devmode = NewDevmode();
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager, TheManagerFixture(key).sample.get(), core, devmode);
  if (manager.Initialize(true) != S_OK) {
    state.SkipWithError("Initialize failed");
    return;
  }
  // Warm up: every answer text the models keep exists once. A name the
  // models cannot answer here (no printer behind the manager) is left out.
  std::vector<const char*> names;
  for (const char* name : wanted) {
    const char* option = nullptr;
    if (manager.GetOption(name, &option) == S_OK) names.push_back(name);
  }
  if (names.size() != wanted.size() && everyNameReadable) {
    state.SkipWithError("a routed name cannot be read");
    return;
  }
  if (names.empty()) {
    state.SkipWithError("no name can be read");
    return;
  }
  state.counters["names"] = static_cast<double>(names.size());
  // A dry run makes one read: it only shows that the reads run.
  const size_t kReads = static_cast<size_t>(benchsupport::Rounds(1000000));
  size_t allocations = 0;
  for (auto _ : state) {
    const size_t before = benchsupport::AllocationCount();
    for (size_t i = 0; i < kReads; ++i) {
      const char* option = nullptr;
      manager.GetOption(names[i % names.size()], &option);
      benchmark::DoNotOptimize(option);
    }
    allocations += benchsupport::AllocationCount() - before;
  }
  const double perRead = static_cast<double>(allocations) / static_cast<double>(state.iterations() * kReads);
  state.counters["allocs/read"] = benchsupport::kCountingAllocations ? perRead : -1.0;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kReads));
  if (!benchsupport::kCountingAllocations) return;
  // The goal is no allocation at all; the count is exact, so a miss in the
  // library's one-iteration run is an error as well.
  const bool met = benchsupport::ReportGoal(state, perRead, 0, benchsupport::GoalSide::kAtMost,
                                            benchsupport::Printed("%zu allocations", allocations));
  if (!met && !state.error_occurred()) state.SkipWithError("slower than the goal: a read allocated");
}

// Core features and core settings: the manager's lookup and routing, and
// the core model.
void BM_ManagerReadsCore1M(benchmark::State& state) {
  Reads(state, __func__, {"JobNumber", "InstalledMemory", "%PSMemory", "PageSize", "OSType"}, false);
}

// Names that go straight to the core (no feature object, or a wrapper):
// the manager's part must not allocate.
void BM_ManagerReadsRouted1M(benchmark::State& state) { Reads(state, __func__, {"%PSMemory", "PageSize"}, true); }

// Description features answered by the description model's settings store
// (devmode, printer-data and public-devmode values), and two mapped onto the
// core. Neither the manager nor the description model allocates.
void BM_ManagerReadsDescription1M(benchmark::State& state) {
  Reads(state, __func__, {"PaperSize", "Resolution", "Copies", "Units", "InputBin", "TrayComposition", "InstalledMemory"},
        false);
}

BENCHMARK(BM_ManagerInitializeSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManagerInitializeGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerReinitializeSample)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ManagerReadsRouted1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerReadsCore1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerReadsDescription1M)->Unit(benchmark::kMillisecond);

}  // namespace
