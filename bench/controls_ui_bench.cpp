// Measurements of the pages' option controls and the UI commands over the
// sample model. Run:
//   prnbench --benchmark_filter=ControlsUi
//
// ControlsUiComboRefresh: a page of 20 combo boxes, each bound to one of
// the sample's features with options, refreshed after one change as the
// display refreshes it (the constraint cache once, then every control's
// OnRefresh), against reading the same 20 features' current options and
// constrained options through the facade, in the same run. `ratio` is the
// refresh's time over the reads'. Goal: at most 4.
//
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

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "framework/constraint/csthandler.h"
#include "framework/constraint/cstrecords.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "ui/display/commands/uicmd_default.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/msginfo.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"

namespace {

constexpr size_t kComboBoxes = 20;
constexpr int kFirstItem = 5001;

struct ComboPage {
  benchsupport::BenchRoot root{"controls-ui-bench"};
  benchsupport::SampleFacade sample;
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  std::vector<std::string> features;
  std::vector<std::unique_ptr<Qvpf::CComboBox>> combos;
  HWND page = nullptr;
  bool ready = false;

  ComboPage() {
    benchsupport::CopySampleModel();
    std::vector<std::u16string> files = {u"C:\\sample\\qvc4510.kwl", u"C:\\sample\\qvc4510.kwlb",
                                         u"C:\\sample\\qvc4510.kwlt"};
    if (!sample.Open(files)) return;
    // The first 20 of the description's own features with options.
    Qvpf::IDataMgr* data = sample.facade->DataMgr();
    std::list<std::string> names;
    data->GetFeatureNameList(names);
    for (const std::string& name : names) {
      std::vector<std::string> options;
      std::string current;
      if (name == "RESDLL" || FAILED(data->GetOptionNames(name, options, 0)) || options.size() < 2 ||
          FAILED(data->GetOptionString(name, current)))
        continue;
      features.push_back(name);
      if (features.size() == kComboBoxes) break;
    }
    if (features.size() < kComboBoxes) return;
    // A page of 20 combo boxes, one per feature.
    std::string layout = "*Tab: TAB_B001_Combos\n{\n";
    for (size_t i = 0; i < features.size(); ++i)
      layout += "  *ComboBox: CMB_B001_" + std::to_string(i) + "\n  {\n    *Resource: RESDLL.LayoutRes." +
                std::to_string(kFirstItem + static_cast<int>(i)) + "\n    *Feature: " + features[i] + "\n  }\n";
    layout += "}\n";
    benchsupport::WriteFile(u"C:\\sample\\bench_combos.kwl", layout);
    files.push_back(u"C:\\sample\\bench_combos.kwl");
    if (!sample.Open(files)) return;
    page = CreateWindowExW(0, u"Static", u"Page", WS_POPUP, 0, 0, 600, 800, nullptr, nullptr, nullptr, nullptr);
    for (size_t i = 0; i < features.size(); ++i) {
      const int id = kFirstItem + static_cast<int>(i);
      CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                      10, 10 + 25 * static_cast<int>(i), 200, 200, page,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      auto combo = std::make_unique<Qvpf::CComboBox>(&owner, sample.facade->DataMgr(), page,
                                                     "CMB_B001_" + std::to_string(i));
      if (!combo->Initialize(nullptr)) return;
      combos.push_back(std::move(combo));
    }
    Refresh();
    ready = true;
  }

  void Refresh() {
    Qvpf::CMsgInfo message(0, 0, 0, page);
    sample.facade->DataMgr()->RefreshConstrainedFeatures();
    for (const auto& combo : combos) combo->OnRefresh(message);
  }
};

void ControlsUiComboRefresh(benchmark::State& state) {
  ComboPage& f = benchsupport::Fixture<ComboPage>(__func__);
  if (!f.ready) {
    state.SkipWithError("the sample's description cannot be read or has too few features with options");
    return;
  }
  Qvpf::IDataMgr* data = f.sample.facade->DataMgr();
  // The change: the first feature moves between its first two options.
  std::vector<std::string> options;
  data->GetOptionNames(f.features.front(), options, 0);
  double refreshNs = 0, readNs = 0;
  size_t turn = 0;
  size_t constrained = 0;
  for (auto _ : state) {
    data->SetOptionString(f.features.front(), options[turn++ % 2]);
    const double start = benchsupport::ThreadNanoseconds();
    f.Refresh();
    const double refreshed = benchsupport::ThreadNanoseconds();
    constrained = 0;
    for (const std::string& feature : f.features) {
      std::string current;
      data->GetOptionString(feature, current);
      Qvpf::CCstOptionsInfo info;
      data->CollectConstrainedOptions(nullptr, 0, feature, info);
      constrained += info.GetOptions().size();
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
  benchsupport::ReportGoal(state, readNs > 0 ? refreshNs / readNs : 0, 4);
}
BENCHMARK(ControlsUiComboRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace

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
  UiCommandsModel& model = benchsupport::Fixture<UiCommandsModel>(__func__);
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
BENCHMARK(ControlsUiDefaultsCommand)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace uicmdbench
