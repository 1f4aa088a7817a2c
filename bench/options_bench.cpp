// Measurements of the installable options and the About box over the
// sample model. Run:
//   prnbench --benchmark_filter=Options
//
// OptionsCycleInstallableOption: one double click on the installable
// options' hard-disk row (a fresh adapter for the row's feature, its next
// selectable option, the change under the constraints, the refresh posted)
// against one IDataMgr::ResolveOptionChange of the same change, in the same
// run. `ratio` is the cycle's time over the resolution's. Goal: at most 3.
//
// OptionsOpenAboutBox: the About dialog made from its template with its
// display (the texts from the version resources, their fonts, the logo and
// the layout around it) against the same template made with a dialog
// procedure that does nothing, in the same run. `ratio` is reported, not
// held to a goal.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/commctrl.h"
#include "platform/internal.h"
#include "ui/display/msginfo.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"
#include "ui/tabs/about/dlgabout.h"
#include "ui/tabs/options/listbox_optionlist.h"

namespace {

constexpr int kListItem = 3201;

struct OptionsModel {
  benchsupport::BenchRoot root{"options-bench"};
  benchsupport::SampleFacade sample;
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDevice};
  std::unique_ptr<Qvpf::CListBox_OptionList> list;
  HWND page = nullptr;
  HWND listWindow = nullptr;
  int hardDiskRow = -1;
  HMODULE resources = nullptr;
  bool ready = false;
  std::string error = "the sample's description cannot be read";

  OptionsModel() {
    benchsupport::CopySampleModel();
    const std::string dll = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
    CopyFileW(qvplat::WindowsPath(dll).c_str(), u"C:\\sample\\QVC4510R.DLL", FALSE);
    if (!sample.Open({u"C:\\sample\\qvc4510.kwl", u"C:\\sample\\qvc4510.kwlb", u"C:\\sample\\qvc4510.kwlt"})) return;
    Qvpf::IDataMgr* data = sample.facade->DataMgr();
    owner.SetMayChangeSettings(true);
    page = CreateWindowExW(0, u"Static", u"Page", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    listWindow = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                                 10, 10, 300, 300, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListItem)),
                                 nullptr, nullptr);
    list = std::make_unique<Qvpf::CListBox_OptionList>(&owner, data, page, "LST_D032_InstallableOptionList");
    error = "the installable options' list cannot be bound";
    if (!list->Initialize(nullptr)) return;
    Qvpf::CMsgInfo message(0, 0, 0, page);
    list->OnRefresh(message);
    const LRESULT rows = SendMessageW(listWindow, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < rows; ++row)
      if (list->RowFeature(static_cast<unsigned>(row)) == "HardDisk") hardDiskRow = static_cast<int>(row);
    error = "the installable options list no hard disk";
    if (hardDiskRow < 0) return;
    error = "the About box's template cannot be found";
    std::u16string module;
    UINT id = 0;
    if (!data->GetResource("DLG_D029_About", "Resource", module, id)) return;
    resources = data->FindResourceModule(module, id, RT_DIALOG);
    ready = resources != nullptr;
  }

  void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
};

OptionsModel& Model(const char* benchmark) { return benchsupport::Fixture<OptionsModel>(benchmark); }

void OptionsCycleInstallableOption(benchmark::State& state) {
  OptionsModel& f = Model(__func__);
  if (!f.ready) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  Qvpf::IDataMgr* data = f.sample.facade->DataMgr();
  double cycleNs = 0, resolveNs = 0;
  bool cycledAll = true, resolvedAll = true;
  for (auto _ : state) {
    SendMessageW(f.listWindow, LB_SETCURSEL, static_cast<WPARAM>(f.hardDiskRow), 0);
    Qvpf::CMsgInfo message(WM_COMMAND, MAKEWPARAM(kListItem, LBN_DBLCLK), reinterpret_cast<LPARAM>(f.listWindow),
                           f.page);
    const double start = benchsupport::ThreadNanoseconds();
    cycledAll = f.list->CycleSelectedOption(message) && cycledAll;
    const double cycled = benchsupport::ThreadNanoseconds();
    // The same change back: the hard disk's other option.
    std::string current;
    data->GetOptionString("HardDisk", current);
    const std::string other = current == "True" ? "False" : "True";
    const double before = benchsupport::ThreadNanoseconds();
    resolvedAll = data->ResolveOptionChange("HardDisk", other, data->GetCstHandler()) && resolvedAll;
    const double resolved = benchsupport::ThreadNanoseconds();
    cycleNs += cycled - start;
    resolveNs += resolved - before;
    f.Drain();
  }
  if (!cycledAll) state.SkipWithError("a double click left the hard disk as it was");
  if (!resolvedAll) state.SkipWithError("a resolution of the hard disk was refused");
  const double n = static_cast<double>(state.iterations());
  state.counters["cycle_us"] = cycleNs / n / 1000;
  state.counters["resolve_us"] = resolveNs / n / 1000;
  benchsupport::ReportGoal(state, resolveNs > 0 ? cycleNs / resolveNs : 0, 3);
}
BENCHMARK(OptionsCycleInstallableOption)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

INT_PTR CALLBACK Nothing(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void OptionsOpenAboutBox(benchmark::State& state) {
  OptionsModel& f = Model(__func__);
  if (!f.ready) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  Qvpf::IDataMgr* data = f.sample.facade->DataMgr();
  double aboutNs = 0, plainNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    {
      Qvpf::CDlgAbout about(&f.owner, data, "DLG_D029_About", true);
      HWND window = CreateDialogParamW(f.resources, MAKEINTRESOURCEW(about.GetTemplateId()), nullptr,
                                       &Qvpf::CDspDlg::DialogProc, reinterpret_cast<LPARAM>(&about));
      if (window != nullptr) DestroyWindow(window);
    }
    const double opened = benchsupport::ThreadNanoseconds();
    HWND plain = CreateDialogParamW(f.resources, MAKEINTRESOURCEW(1000), nullptr, &Nothing, 0);
    if (plain != nullptr) DestroyWindow(plain);
    const double done = benchsupport::ThreadNanoseconds();
    aboutNs += opened - start;
    plainNs += done - opened;
    f.Drain();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["about_us"] = aboutNs / n / 1000;
  state.counters["plain_us"] = plainNs / n / 1000;
  state.counters["ratio"] = plainNs > 0 ? aboutNs / plainNs : 0;
}
BENCHMARK(OptionsOpenAboutBox)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
