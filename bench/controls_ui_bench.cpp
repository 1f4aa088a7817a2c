// Measurements of the controls and the UI commands over the sample model.
// Run:
//   prnbench --benchmark_filter=ControlsUi
//
// Each measurement keeps its own fixture and functions below.

// ---------------------------------------------------------------------------
// ControlsUiDefaultsCommand: the Basic tab's defaults button
// (`CUICmd_Default::Execute`: the tab's and its dialog's features collected
// from the layout, filtered, and the changed ones resolved back to their
// defaults through the constraints) against saving the settings and
// applying a saved map of the defaults (`CreateSettingsMap` plus
// `ApplySettingsMap`, what a cancelled dialog costs), with the same
// settings moved off their defaults before each, in the same run. `ratio`
// is the command's time over the map's; it is reported, not held to a
// goal.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "framework/constraint/csthandler.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservation_layout.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "ui/commands/uicmd_default.h"
#include "ui/docevent/printtime/printtimefacade.h"

namespace uicmdbench {

// The Basic tab's settings (and its secure-print dialog's user ID) off
// their defaults.
const std::vector<std::pair<std::string, std::string>> kMovedSettings = {
    {"PaperSize", "A4"},       {"InputBin", "Tray2"},         {"OutputColor", "Gray"},
    {"JobType", "SecurePrint"}, {"Orientation", "Landscape"}, {"SecurePrintUserID", "alice"}};

struct UiCommandsModel {
  benchsupport::BenchRoot root{"controls-ui-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::vector<BYTE> devmode;
  Qvpf::CDeviceModelMgr manager;
  std::unique_ptr<Qvpf::CPrintTimeFacade> facade;
  std::unique_ptr<Qvpf::ICstHandler> constraints;
  std::string error;

  UiCommandsModel() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kStandInPlugins, error);
    if (printer == nullptr) return;
    Qvpf::CDeviceDescription_PlugIn* description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer);
    core = prnhost::core::CoreDriver::OpenPostScript(qvplat::HostPath(qvplat::DriverFolder() + u"\\qvc4510.ppd"), error);
    if (description == nullptr || core == nullptr) {
      if (error.empty()) error = "the sample's description cannot be read";
      return;
    }
    // The core's default devmode with the plug-in's default section, where
    // the description's own settings (the job type among them) live.
    std::vector<Qvpf::FeatureLayoutRecord> records;
    DWORD area = 0;
    Qvpf::ComputeFeatureLayout(description, Qvpf::kCategoryDevmode, records, &area);
    const DWORD sectionSize = Qvpf::kOemPrivateHeaderSize + area;
    core->SetPluginPrivateSize(sectionSize);
    devmode = core->DefaultDevmode(benchsupport::kSamplePrinter);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    BYTE* section = devmode.data() + dm->dmSize + core->CorePrivateSize();
    if (section + sectionSize > devmode.data() + devmode.size()) {
      error = "the core's devmode has no room for the plug-in's section";
      return;
    }
    Qvpf::WriteDefaultOemPrivateHeader(section, sectionSize, sectionSize, Qvpf::IsLocalePaperLetter());
    manager.SetPrinterHandle(printer);
    manager.SetDeviceDescription(description);
    manager.SetCoreHelperPS(core->HelperPS());
    manager.SetPublicDevmode(dm);
    manager.SetPrivateDevmode(section);
    if (manager.Initialize(true) != S_OK) {
      error = "the manager does not start";
      return;
    }
    facade = std::make_unique<Qvpf::CPrintTimeFacade>(description, manager);
    constraints.reset(Qvpf::CreateConstraintHandler(description, &manager));
    facade->DataMgr()->SetCstHandler(constraints.get());
  }
  ~UiCommandsModel() {
    if (facade != nullptr) facade->DataMgr()->SetCstHandler(nullptr);
    facade.reset();
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }

  void MoveSettings() {
    for (const auto& [feature, option] : kMovedSettings) manager.SetOptionString(feature, option);
  }
};

void ControlsUiDefaultsCommand(benchmark::State& state) {
  static UiCommandsModel model;
  if (!model.error.empty()) {
    state.SkipWithError(model.error.c_str());
    return;
  }
  Qvpf::IDataMgr* data = model.facade->DataMgr();
  // The settings the defaults button leaves are the map applied below; the
  // command must have brought the moved settings back, or the ratio says
  // nothing.
  model.MoveSettings();
  Qvpf::CUICmd_Default(data, Qvpf::kSheetDocumentProperties, "TAB_T013_Basic").Execute();
  const std::unique_ptr<Qvpf::SettingsMap> defaults = data->CreateSettingsMap();
  for (const auto& [feature, option] : kMovedSettings) {
    const auto found = defaults->find(feature);
    if (found == defaults->end() || found->second == option) {
      state.SkipWithError("the Basic tab's defaults do not reset the moved settings");
      return;
    }
  }
  double commandNs = 0, mapNs = 0;
  for (auto _ : state) {
    model.MoveSettings();
    const double start = benchsupport::ThreadNanoseconds();
    Qvpf::CUICmd_Default(data, Qvpf::kSheetDocumentProperties, "TAB_T013_Basic").Execute();
    const double reset = benchsupport::ThreadNanoseconds();
    model.MoveSettings();
    const double mapStart = benchsupport::ThreadNanoseconds();
    std::unique_ptr<Qvpf::SettingsMap> saved = data->CreateSettingsMap();
    data->ApplySettingsMap(*defaults);
    benchmark::DoNotOptimize(saved);
    const double mapEnd = benchsupport::ThreadNanoseconds();
    commandNs += reset - start;
    mapNs += mapEnd - mapStart;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["command_us"] = commandNs / n / 1000;
  state.counters["map_us"] = mapNs / n / 1000;
  state.counters["ratio"] = mapNs > 0 ? commandNs / mapNs : 0;
}
BENCHMARK(ControlsUiDefaultsCommand)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace uicmdbench
