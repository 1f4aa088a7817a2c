// Measurements of the displays over the sample model. Run:
//   prnbench --benchmark_filter=Display
//
// DisplayBasicTab: opening the sample's Basic tab as a page (WM_INITDIALOG
// through the creation of its controls by name and the first refresh of
// every control) against creating the same template with a dialog
// procedure that does nothing, in the same run; `ratio` is the tab's time
// over the plain template's. Goal: at most 6. `refresh_us` is the time of
// one refresh of the open tab (WM_DSP_REFRESH: the constraint cache, then
// every control, whose availability test rebuilds the feature list).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "platform/internal.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/core/core_driver.h"
#include "ui/display/dspmessages.h"
#include "ui/display/dsptab.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"

namespace {

constexpr int kBasicTemplate = 1100;
constexpr int kDisplayRefreshes = 20;

INT_PTR CALLBACK NothingProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

struct DisplayFixture {
  benchsupport::BenchRoot root{"display-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  Qvpf::CDeviceModelMgr manager;
  std::unique_ptr<Qvpf::CPrintTimeFacade> facade;
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  HMODULE resources = nullptr;
  // The pages are child dialogs: they need a parent, as the sheet is.
  HWND parent = nullptr;
  bool ready = false;

  DisplayFixture() {
    const std::vector<std::u16string> files = benchsupport::CopySampleModel();
    const std::string dll = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
    if (!std::filesystem::exists(dll)) return;
    CopyFileW(qvplat::WindowsPath(dll).c_str(), u"C:\\sample\\QVC4510R.DLL", FALSE);
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo(
        {u"C:\\sample\\qvc4510.kwl", u"C:\\sample\\qvc4510.kwlb", u"C:\\sample\\qvc4510.kwlt"}, u"Sample Model"));
    if (!description) return;
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    manager.SetDeviceDescription(description.get());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    // The PostScript core over the sample's PPD: paper sizes and colour modes
    // are features of its model.
    std::string error;
    core = prnhost::core::CoreDriver::OpenPostScript(std::string(PRN_SOURCE_DIR) + "/samples/qvc4510/qvc4510.ppd",
                                                     error);
    if (core == nullptr) return;
    manager.SetCoreHelperPS(core->HelperPS());
    if (manager.Initialize(true) != S_OK) return;
    facade = std::make_unique<Qvpf::CPrintTimeFacade>(description.get(), manager);
    // The settings are loaded for the sample printer, as a sheet's are.
    facade->DataMgr()->SetPrinterHandle(benchsupport::InstallSamplePrinter());
    std::u16string module;
    UINT id = 0;
    if (!facade->DataMgr()->GetResource("TAB_T013_Basic", "Resource", module, id)) return;
    resources = facade->DataMgr()->FindResourceModule(module, id, RT_DIALOG);
    parent = CreateWindowExW(0, u"Static", u"Sheet", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
    ready = resources != nullptr && parent != nullptr;
  }
};

// The tab's page, opened as the sheet opens it, and its first refresh.
HWND OpenBasicTab(DisplayFixture& f, Qvpf::CDspTab& tab) {
  PROPSHEETPAGEW page{};
  page.lParam = reinterpret_cast<LPARAM>(&tab);
  HWND window = CreateDialogParamW(f.resources, MAKEINTRESOURCEW(kBasicTemplate), f.parent, &Qvpf::CDspTab::PageProc,
                                   reinterpret_cast<LPARAM>(&page));
  SendMessageW(window, Qvpf::WM_DSP_REFRESH, 0, 0);
  return window;
}

void DisplayBasicTab(benchmark::State& state) {
  static DisplayFixture f;
  if (f.ready) {
    // Both dialogs must open, or the ratio says nothing.
    Qvpf::CDspTab probe(&f.owner, f.facade->DataMgr(), "TAB_T013_Basic", true);
    HWND window = OpenBasicTab(f, probe);
    f.ready = window != nullptr && !probe.Controls().empty();
    DestroyWindow(window);
  }
  if (!f.ready) {
    state.SkipWithError("the sample's description or resource DLL cannot be read");
    return;
  }
  Qvpf::IDataMgr* data = f.facade->DataMgr();
  // The probe above was the sheet's first page and loaded the settings;
  // every later page finds them loaded, as the tab measured here does.
  double tabNs = 0, plainNs = 0, refreshNs = 0;
  size_t controls = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    Qvpf::CDspTab tab(&f.owner, data, "TAB_T013_Basic", true);
    HWND window = OpenBasicTab(f, tab);
    const double opened = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kDisplayRefreshes; ++i) SendMessageW(window, Qvpf::WM_DSP_REFRESH, 0, 0);
    const double refreshed = benchsupport::ThreadNanoseconds();
    controls = tab.Controls().size();
    DestroyWindow(window);
    const double plainStart = benchsupport::ThreadNanoseconds();
    HWND plain = CreateDialogParamW(f.resources, MAKEINTRESOURCEW(kBasicTemplate), f.parent, &NothingProc, 0);
    benchmark::DoNotOptimize(plain);
    const double plainEnd = benchsupport::ThreadNanoseconds();
    DestroyWindow(plain);
    tabNs += opened - start;
    refreshNs += refreshed - opened;
    plainNs += plainEnd - plainStart;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["controls"] = static_cast<double>(controls);
  state.counters["tab_us"] = tabNs / n / 1000;
  state.counters["plain_us"] = plainNs / n / 1000;
  state.counters["refresh_us"] = refreshNs / (n * kDisplayRefreshes) / 1000;
  state.counters["ratio"] = plainNs > 0 ? tabNs / plainNs : 0;
}
BENCHMARK(DisplayBasicTab)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
