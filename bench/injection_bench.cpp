// The rendering functions at the injection points, measured through the
// plug-in's real entry (the built module loaded with LoadLibraryW and driven
// as the host's core drives it): a 200-page document with the condition of
// every invocation on (rotation, mirroring, two-up outlines, margin and
// centre shifts, print position, colour balance, line correction,
// separators, fit to a new page), against the same document with the
// plug-in's features at their defaults, in the same run. The reference is
// the core's and the plug-in's fixed cost per page.
//
// Goal: the page rate with everything on is at least half the reference's
// ("ratio", the subject's time over the reference's, at most 2).
// "allocs_per_page" counts the program's allocations per page of the
// subject (every page writes its text; none changes its settings),
// "reference_allocs_per_page" those of the reference (the core's and the
// plug-in's own per page).
// Run:
//   prnbench --benchmark_filter=Injection
//
// Measured (build/, 20 iterations): everything on 18.4-20.5 ms a document,
// the defaults 16.6-18.6 ms, ratio 1.10-1.12; 76.3 allocations a page
// against the reference's 65.5; 194 KB against 159 KB of job.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/kwlsingleton.h"
#include "framework/model/devicemodel_plugin.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace {


constexpr const char16_t* kInjectionBenchPrinter = benchsupport::kSamplePrinter;
constexpr int kInjectionBenchPages = 200;

using InjectionStartDocHook = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using InjectionSendPageHook = BOOL (*)(SURFOBJ*);
using InjectionEndDocHook = BOOL (*)(SURFOBJ*, FLONG);

BOOL InjectionCoreStartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL InjectionCoreSendPage(SURFOBJ*) { return TRUE; }
BOOL InjectionCoreEndDoc(SURFOBJ*, FLONG) { return TRUE; }
ULONG InjectionCoreEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

template <typename Fn>
PFN InjectionPfn(Fn fn) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}

// The sample printer with the built rendering plug-in as its driver, the
// plug-in started over the host's PostScript core, and two job devmodes:
// the defaults, and every invocation's condition on.
struct InjectionBenchPrinter {
  benchsupport::BenchRoot root{"injection-bench"};
  HANDLE printer = nullptr;
  HMODULE module = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  IPrintOemPS2* object = nullptr;
  std::vector<BYTE> plain;
  std::vector<BYTE> everything;
  DRVENABLEDATA hooks{};
  DRVFN coreFunctions[4] = {{35, InjectionPfn(&InjectionCoreStartDoc)},
                            {32, InjectionPfn(&InjectionCoreSendPage)},
                            {34, InjectionPfn(&InjectionCoreEndDoc)},
                            {24, InjectionPfn(&InjectionCoreEscape)}};
  DRVENABLEDATA coreTable{0x00030000, 4, coreFunctions};
  std::string error;

  InjectionBenchPrinter() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltRender, error);
    if (printer == nullptr || !benchsupport::LoadRenderPlugin(printer, module, core, object, error)) return;
    plain = MakeDevmode();
    everything = MakeDevmode();
    Qvpf::CDeviceDescription_PlugIn* description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer);
    if (description == nullptr) {
      error = "the description does not load";
      return;
    }
    Qvpf::CDeviceModel_PlugIn model(description, Section(everything), printer);
    static const PRINT_FEATURE_OPTION kOn[] = {{"ImageRotation", "All"},     {"MirroringImage", "True"},
                                               {"MultipleUp", "2Up"},        {"MarginShiftPosition", "Landscape_Left"},
                                               {"MarginShiftSide1", "125"},  {"MarginShiftSide2", "37"},
                                               {"CenterMargin", "On"},       {"CenterMarginWidth", "25"},
                                               {"PrintPosition", "Adjust"},  {"UpDownShift", "-20"},
                                               {"LeftRightShift", "15"},     {"AdjustColorBalance", "On"},
                                               {"LineCorrection", "On"},     {"QVIntSheet", "Plain"},
                                               {"SeparatorLocation01", "2"}, {"SeparatorLocation02", "9"},
                                               {"FitToNewPage", "On"},       {"OutputPaperSize", "A5"}};
    for (const PRINT_FEATURE_OPTION& pair : kOn) {
      DWORD result = 0;
      if (model.SetOption(&pair, &result) != S_OK) error = std::string("cannot set ") + pair.pszFeature;
    }
    DWORD result = 0;
    auto* dm = reinterpret_cast<DEVMODEW*>(everything.data());
    core->SetOptions(dm, static_cast<DWORD>(everything.size()), false, {{"%PagePerSheet", "2"}}, result);
    if (object->EnableDriver(0x00030000, sizeof(hooks), &hooks) != S_OK) error = "EnableDriver fails";
  }
  ~InjectionBenchPrinter() {
    if (object != nullptr) {
      object->DisableDriver();
      object->Release();
    }
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }
  std::vector<BYTE> MakeDevmode() {
    std::vector<BYTE> devmode = core->DefaultDevmode(kInjectionBenchPrinter);
    OEMDMPARAM p{};
    p.cbSize = sizeof(p);
    p.hPrinter = printer;
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(devmode.data());
    p.pPublicDMOut = reinterpret_cast<DEVMODEW*>(devmode.data());
    p.pOEMDMOut = Section(devmode);
    p.cbBufSize = core->PluginPrivateSize();
    object->DevMode(OEMDM_DEFAULT, &p);
    return devmode;
  }
  BYTE* Section(std::vector<BYTE>& devmode) { return devmode.data() + sizeof(DEVMODEW) + core->CorePrivateSize(); }
  PFN Hook(ULONG index) const {
    for (ULONG i = 0; i < hooks.c; ++i)
      if (hooks.pdrvfn[i].iFunc == index) return hooks.pdrvfn[i].pfn;
    return nullptr;
  }
};

InjectionBenchPrinter& TheInjectionBenchPrinter(const char* benchmark) { return benchsupport::Fixture<InjectionBenchPrinter>(benchmark); }

// One document of `pages` pages on a PDEV of its own over `devmode`; false
// when a call fails. `allocations` receives the program's allocations of
// the pages, `bytes` the job's size.
bool InjectionBenchDocument(InjectionBenchPrinter& bench, std::vector<BYTE>& devmode, int pages, size_t* allocations,
                            size_t* bytes) {
  bench.core->SetCurrentDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()));
  DEVOBJ devobj{};
  devobj.dwSize = sizeof(DEVOBJ);
  devobj.hPrinter = bench.printer;
  devobj.pPublicDM = reinterpret_cast<DEVMODEW*>(devmode.data());
  devobj.pOEMDM = bench.Section(devmode);
  SURFOBJ surface{};
  surface.dhpdev = &devobj;
  RECTL margins{4233, 4233, 211667, 275167};
  BOOL done = FALSE;
  bench.object->GetPDEVAdjustment(&devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margins, sizeof(margins), &done);
  PDEVOEM oem = nullptr;
  if (bench.object->EnablePDEV(&devobj, const_cast<PWSTR>(kInjectionBenchPrinter), 0, nullptr, 0, nullptr, 0, nullptr,
                               &bench.coreTable, &oem) != S_OK)
    return false;
  devobj.pdevOEM = oem;
  DOC_INFO_1W info{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
  const DWORD jobId = StartDocPrinterW(bench.printer, 1, reinterpret_cast<LPBYTE>(&info));
  auto startDoc = reinterpret_cast<InjectionStartDocHook>(reinterpret_cast<void (*)()>(bench.Hook(35)));
  auto sendPage = reinterpret_cast<InjectionSendPageHook>(reinterpret_cast<void (*)()>(bench.Hook(32)));
  auto endDoc = reinterpret_cast<InjectionEndDocHook>(reinterpret_cast<void (*)()>(bench.Hook(34)));
  bool ok = jobId != 0 && startDoc != nullptr && sendPage != nullptr && endDoc != nullptr &&
            startDoc(&surface, const_cast<LPWSTR>(u"bench"), jobId);
  DWORD result = 0, written = 0;
  auto inject = [&](DWORD index) { return bench.object->Command(&devobj, index, nullptr, 0, &result) == S_OK; };
  auto write = [&](const std::string& text) {
    return bench.object->WritePrinter(&devobj, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()),
                                      &written) == S_OK;
  };
  static const std::string kHead = "%!PS-Adobe-3.0\n%%BeginProlog\n";
  static const std::string kBody = "gsave 72 72 moveto (page) show grestore\n";
  static const std::string kShow = "showpage\n";
  if (ok) {
    ok = inject(PSINJECT_BEGINSTREAM) && write(kHead) && inject(PSINJECT_BEGINDEFAULTS) &&
         inject(PSINJECT_BEGINPROLOG) && inject(PSINJECT_ENDPROLOG) && inject(PSINJECT_BEGINSETUP) &&
         inject(PSINJECT_ENDSETUP);
    const size_t before = benchsupport::AllocationCount();
    for (int page = 0; ok && page < pages; ++page)
      ok = inject(PSINJECT_BEGINPAGESETUP) && write(kBody) && inject(PSINJECT_ENDPAGESETUP) &&
           inject(PSINJECT_SHOWPAGE) && write(kShow) && sendPage(&surface);
    if (allocations != nullptr) *allocations = benchsupport::AllocationCount() - before;
    ok = ok && inject(PSINJECT_DOCSUPPLIEDRES) && endDoc(&surface, 0) && inject(PSINJECT_ENDSTREAM);
  }
  bench.object->DisablePDEV(&devobj);
  if (jobId != 0) {
    EndDocPrinter(bench.printer);
    std::error_code failed;
    *bytes = static_cast<size_t>(std::filesystem::file_size(qvplat::HostPath(qvplat::SpoolFilePath(jobId)), failed));
    SetJobW(bench.printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
  }
  return ok;
}

void BM_InjectionEverythingOnAgainstDefaults(benchmark::State& state) {
  InjectionBenchPrinter& bench = TheInjectionBenchPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration subject{}, reference{};
  size_t allocations = 0, referenceAllocations = 0, pages = 0, subjectBytes = 0, referenceBytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    size_t documentAllocations = 0;
    if (!InjectionBenchDocument(bench, bench.everything, kInjectionBenchPages, &documentAllocations, &subjectBytes)) {
      state.SkipWithError("the document with every option fails");
      return;
    }
    const auto middle = Clock::now();
    size_t plainAllocations = 0;
    if (!InjectionBenchDocument(bench, bench.plain, kInjectionBenchPages, &plainAllocations, &referenceBytes)) {
      state.SkipWithError("the plain document fails");
      return;
    }
    reference += Clock::now() - middle;
    subject += middle - start;
    allocations += documentAllocations;
    referenceAllocations += plainAllocations;
    pages += kInjectionBenchPages;
  }
  benchsupport::ReportGoal(
      state, reference.count() > 0 ? static_cast<double>(subject.count()) / static_cast<double>(reference.count()) : 0.0,
      2);
  state.counters["subject_ms"] = benchmark::Counter(std::chrono::duration<double, std::milli>(subject).count(),
                                                    benchmark::Counter::kAvgIterations);
  state.counters["reference_ms"] = benchmark::Counter(std::chrono::duration<double, std::milli>(reference).count(),
                                                      benchmark::Counter::kAvgIterations);
  // The jobs' sizes show that the options wrote their text.
  state.counters["subject_bytes"] = static_cast<double>(subjectBytes);
  state.counters["reference_bytes"] = static_cast<double>(referenceBytes);
  state.counters["allocs_per_page"] = pages ? static_cast<double>(allocations) / static_cast<double>(pages) : 0.0;
  state.counters["reference_allocs_per_page"] =
      pages ? static_cast<double>(referenceAllocations) / static_cast<double>(pages) : 0.0;
}

BENCHMARK(BM_InjectionEverythingOnAgainstDefaults)->Iterations(benchsupport::Rounds(20))->Unit(benchmark::kMillisecond);

}  // namespace
