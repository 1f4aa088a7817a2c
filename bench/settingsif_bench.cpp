// The settings manager's routing: GetDdmInt of one identifier through the
// manager (one look-up of the adapter, then the adapter) against the
// adapter's own GetInt on the same devmode, in the same run. `ratio` is the
// manager's time over the adapter's; goal: at most 1.2. Run:
//   prnbench --benchmark_filter=Ddm
//
// The description maps 64 settings with "*DdmMap:" (pick-one settings of
// eight numbered options each, and integer settings); the core driver is
// the in-memory helper of the manager's tests, so that the numbers are the
// manager's, the adapter's and the description model's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "tests/framework/manager/fake_core_helper.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace {

constexpr int kMappedSettings = 64;
constexpr WORD kFirstId = 300;

// Even identifiers: pick-one settings; odd ones: integer settings.
std::string MappedDescription() {
  std::string text = "*ModelName: \"Mapped Model\"\n*RegSubKey: \"QV\\Mapped\"\n";
  text += "*Feature: PDLKind\n{\n  *OEMDataType: PRINTERDATA\n  *InputType: PickOne\n  *DataType: BYTE\n"
          "  *DefaultOption: PCL\n  *Option: PCL\n  {\n  }\n}\n";
  for (int f = 0; f < kMappedSettings; ++f) {
    const std::string name = "Setting" + std::to_string(f);
    text += "*Feature: " + name + "\n{\n  *OEMDataType: PRINTERDATA\n  *DdmMap: " + std::to_string(kFirstId + f) + "\n";
    if (f % 2 == 0) {
      text += "  *InputType: PickOne\n  *DataType: BYTE\n  *DefaultOption: Option5\n";
      for (int o = 0; o < 8; ++o)
        text += "  *Option: Option" + std::to_string(o) + "\n  {\n    *DdmMap: " + std::to_string(10 + o) + "\n  }\n";
    } else {
      text += "  *InputType: Integer\n  *DataType: DWORD\n  *MinValue: 1\n  *MaxValue: 999\n  *DefaultOption: 150\n";
    }
    text += "}\n";
  }
  return text;
}

struct SettingsIfFixture {
  benchsupport::BenchRoot root{"settingsif-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;

  SettingsIfFixture() {
    benchsupport::WriteFile(u"C:\\mapped.kwl", MappedDescription());
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({u"C:\\mapped.kwl"}, u"Mapped Model"));
    if (!description) std::abort();
  }
};

SettingsIfFixture& TheSettingsIfFixture() {
  static SettingsIfFixture fixture;
  return fixture;
}

void RoutedAgainstDirect(benchmark::State& state, WORD id, int32_t expected) {
  prntest::FakeCoreHelper core(prntest::FakeCoreHelper::SampleFeatures());
  std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
  auto* publicDevmode = reinterpret_cast<DEVMODEW*>(devmode.data());
  publicDevmode->dmSize = sizeof(DEVMODEW);
  const DWORD size = static_cast<DWORD>(devmode.size());
  Qvpf::CDeviceModelMgrDdm manager;
  manager.SetDeviceDescription(TheSettingsIfFixture().description.get());
  manager.SetPublicDevmode(publicDevmode);
  manager.SetCoreHelperPS(&core);
  if (manager.Initialize(false) != S_OK) {
    state.SkipWithError("Initialize failed");
    return;
  }
  manager.LoadSettings(nullptr, 2, false);
  Qvpf::CDdmAdapter* adapter = manager.FindAdapter(id);
  int32_t routed = 0, direct = 0;
  if (adapter == nullptr || manager.GetDdmInt(publicDevmode, size, id, &routed) != S_OK ||
      adapter->GetInt(publicDevmode, size, id, &direct) != S_OK || routed != expected || direct != expected) {
    state.SkipWithError("the identifier does not read back");
    return;
  }
  constexpr int kRounds = 2000;
  double routedTime = 0, directTime = 0;
  bool answered = true;
  for (auto _ : state) {
    double start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) {
      answered = manager.GetDdmInt(publicDevmode, size, id, &routed) == S_OK && answered;
      benchmark::DoNotOptimize(routed);
    }
    routedTime += benchsupport::ThreadNanoseconds() - start;
    start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) {
      answered = adapter->GetInt(publicDevmode, size, id, &direct) == S_OK && answered;
      benchmark::DoNotOptimize(direct);
    }
    directTime += benchsupport::ThreadNanoseconds() - start;
  }
  const double calls = static_cast<double>(state.iterations()) * kRounds;
  const double ratio = directTime > 0 ? routedTime / directTime : 0;
  state.counters["ns/routed"] = routedTime / calls;
  state.counters["ns/direct"] = directTime / calls;
  state.counters["ratio"] = ratio;
  if (!answered) {
    state.SkipWithError("a read failed");
  } else if (ratio > 1.2) {
    char message[128];
    std::snprintf(message, sizeof(message), "slower than the goal: %.0f ns against %.0f ns, ratio %.2f (goal 1.2)",
                  routedTime / calls, directTime / calls, ratio);
    state.SkipWithError(message);
  }
}

// A pick-one setting: the current option's number.
void BM_DdmGetIntPickOne(benchmark::State& state) { RoutedAgainstDirect(state, kFirstId + 32, 15); }
// An integer setting: the current option's text read as a number.
void BM_DdmGetIntInteger(benchmark::State& state) { RoutedAgainstDirect(state, kFirstId + 33, 150); }

BENCHMARK(BM_DdmGetIntPickOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DdmGetIntInteger)->Unit(benchmark::kMicrosecond);

}  // namespace
