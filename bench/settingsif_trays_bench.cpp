// Reading the paper size of the 20 tray positions of the sample printer
// through the settings manager, with 20 forms in the printer's form list
// and each tray that has features holding a form, against the 20 fetches
// of the form list (GetFormRegistry and CForm::CollectForms) that the
// reads may make (one per read), measured in the same run. The forms are asked for afresh by every read, so that a
// form another program adds shows on the next one; the adapter may add
// little to that fetch. Goal: ratio at most 3. Run:
//   prnbench --benchmark_filter=DdmTray
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/kwlsingleton.h"
#include "framework/paper/form.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "ui/settingsif/ddmadpt_trays.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::UiPlugin;

constexpr size_t kForms = 20;
constexpr int kPositions = 20;

struct TraysBenchPrinter {
  benchsupport::BenchRoot root{"settingsif-trays-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<CoreDriver> core;
  std::unique_ptr<UiPlugin> plugin;
  std::vector<BYTE> devmode;
  std::unique_ptr<Qvpf::CDeviceModelMgrDdm> manager;
  std::string error;

  TraysBenchPrinter() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltUi, error);
    if (printer == nullptr) return;
    if (!benchsupport::StartSampleUiPlugin(printer, core, plugin, devmode, error)) return;
    manager = std::make_unique<Qvpf::CDeviceModelMgrDdm>();
    manager->SetPrinterHandle(printer);
    manager->SetDeviceDescription(Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer));
    manager->SetCoreHelperPS(core->HelperPS());
    manager->SetPublicDevmode(Devmode());
    manager->SetPrivateDevmode(devmode.data() + sizeof(DEVMODEW) + core->CorePrivateSize());
    if (manager->Initialize(false) != S_OK) {
      error = "the manager does not start";
      return;
    }
    manager->LoadSettings(printer, 2, false);
    // The form list made 20 long with user forms of letter to A4 sizes.
    Qvpf::CForm* registry = Qvpf::GetFormRegistry(manager.get());
    std::vector<Qvpf::FormRecord> forms;
    registry->CollectForms(forms, Qvpf::kFormSelectAll, false);
    for (size_t i = forms.size(); i < kForms; ++i) {
      const std::u16string name = u"Bench form " + Qvpf::Utf8ToWide(std::to_string(i));
      FORM_INFO_1W info = {};
      info.Flags = FORM_USER;
      info.pName = const_cast<LPWSTR>(name.c_str());
      info.Size = {static_cast<LONG>(200000 + 1000 * i), 280000};
      info.ImageableArea = {0, 0, info.Size.cx, info.Size.cy};
      if (!AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&info))) {
        error = "a form cannot be added";
        return;
      }
    }
    registry->Reload();
    forms.clear();
    registry->CollectForms(forms, Qvpf::kFormSelectAll, false);
    if (forms.size() < kForms) {
      error = "the form list is short";
      return;
    }
    // Every tray holds a form: its code is its place in the list.
    for (int tray = 1; tray <= 8; ++tray) {
      const std::string feature = "PaperSize_Tray" + std::to_string(tray);
      if (manager->SetOptionInDevmode(Devmode(), Size(), feature.c_str(), forms[tray].optionName.c_str()) != S_OK) {
        error = "a tray cannot be set";
        return;
      }
    }
  }
  ~TraysBenchPrinter() {
    manager.reset();
    plugin.reset();
    core.reset();
    Qvpf::ReleaseFormRegistry();
    if (printer != nullptr) ClosePrinter(printer);
  }
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  DWORD Size() const { return static_cast<DWORD>(devmode.size()); }
};

TraysBenchPrinter& TheTraysPrinter(const char* benchmark) { return benchsupport::Fixture<TraysBenchPrinter>(benchmark); }

void BM_DdmTrayPaperSizes(benchmark::State& state) {
  TraysBenchPrinter& bench = TheTraysPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  std::vector<WORD> ids;
  for (int position = 1; position <= kPositions; ++position)
    ids.push_back(Qvpf::TrayPaperId(Qvpf::kTrayPaperSize, position));
  // Once before the timing: the first read builds what the description
  // model keeps for every later one.
  for (const WORD id : ids) {
    int32_t value = 0;
    bench.manager->GetDdmInt(bench.Devmode(), bench.Size(), id, &value);
  }
  double readTime = 0, collectTime = 0;
  int32_t firstCode = 0;
  bool read = true;
  // Several rounds of each per iteration, alternating, so that a single
  // iteration is already a fair measure.
  constexpr int kRounds = 10;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const double t0 = benchsupport::ThreadNanoseconds();
      // The fetch as each read must make it: the registry, bound to the
      // manager, and its list.
      for (int i = 0; i < kPositions; ++i) {
        std::vector<Qvpf::FormRecord> forms;
        benchmark::DoNotOptimize(
            Qvpf::GetFormRegistry(bench.manager.get())->CollectForms(forms, Qvpf::kFormSelectAll, false));
      }
      const double t1 = benchsupport::ThreadNanoseconds();
      for (const WORD id : ids) {
        int32_t value = 0;
        read = bench.manager->GetDdmInt(bench.Devmode(), bench.Size(), id, &value) == S_OK && read;
        if (id == ids.front()) firstCode = value;
      }
      const double t2 = benchsupport::ThreadNanoseconds();
      collectTime += t1 - t0;
      readTime += t2 - t1;
    }
  }
  const double ratio = readTime / collectTime;
  const double rounds = static_cast<double>(state.iterations()) * kRounds;
  state.counters["us/reads"] = readTime / rounds / 1000;
  state.counters["us/collects"] = collectTime / rounds / 1000;
  if (!read || firstCode != 263) state.SkipWithError("a tray's paper size does not read as its form's code");
  benchsupport::ReportGoal(state, ratio, 3);
}
BENCHMARK(BM_DdmTrayPaperSizes)->Unit(benchmark::kMicrosecond);

}  // namespace
