// A job's cost as it grows, each a ratio within one run: documents of 1, 10,
// 100 and 1,000 pages printed through the whole path, as an application
// prints on the sample printer: CreateDCW over the host's PostScript core
// with both built plug-ins (the user-interface plug-in's document events,
// the rendering plug-in's output), the pages drawn through the platform's
// GDI (a frame, a grey box and a line of text each), the spool job, and
// then the job despooled through the built language monitor to the USB
// port, whose virtual device is a loopback sink that takes every write.
//
// - ScaleDocumentTime: the time per page of the 1,000-page document over
//   that of the 10-page one (wall time of the whole job, from CreateDCW to
//   the despool's end, the documents in turns). Goal: at most 1.2.
// - ScaleDocumentMemory: the most memory in use (operator new, above what
//   was in use before the job) while the 1,000-page document is printed,
//   over the same for the 10-page one. Goal: at most 1.2: the held output
//   is flushed beyond its bound and the spool job is on disk, so nothing
//   grows with the pages.
// - ScaleBookletTime and ScaleBookletMemory: the same for the document
//   printed as a booklet ("PageLayout" set to "Booklet" through the
//   device-model manager over the document's devmode, as `prnhost print
//   --set` sets it): the rendering plug-in holds the booklet's pages until
//   the job's end, on disk beyond its bound. Goals: at most 1.2 each.
// The 1- and 100-page documents are reported (ms_per_page_1, ...), not
// judged. Run:
//   prnbench --benchmark_filter=Scale
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/loopback_sink.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/core/core_driver.h"
#include "host/core/core_provider.h"
#include "host/core/ps_trace.h"
#include "platform/gdi/printerdriver.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"

namespace {

using prnhost::core::CoreDriver;

constexpr int kPageCounts[] = {1, 10, 100, 1000};

// What one job cost.
struct JobCost {
  double seconds = 0;
  size_t peakBytes = 0;
  bool ok = false;
};

struct ScaleFixture {
  benchsupport::BenchRoot root{"scale-bench"};
  benchsupport::LoopbackSink device{true};
  prnhost::core::PsTrace trace;
  std::unique_ptr<prnhost::core::CoreDriverProvider> provider;
  HANDLE printer = nullptr;
  std::vector<BYTE> plain;  // the document's devmode
  std::vector<BYTE> booklet;  // the same printed as a booklet
  std::string error;

  ScaleFixture() {
    printer = benchsupport::InstallMonitoredSamplePrinter(
        benchsupport::kBuiltUi | benchsupport::kBuiltRender,
        qvplat::FromUtf8("127.0.0.1:" + std::to_string(device.Port())), error);
    if (printer == nullptr) return;
    // The monitor's pauses (its wait for the device after a job) pass at
    // once; the sockets follow the real clock.
    qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 4, 17, 12, 0, 0, 0});
    const std::string ppd = qvplat::HostPath(qvplat::DriverFolder() + u"\\qvc4510.ppd");
    provider = std::make_unique<prnhost::core::CoreDriverProvider>(
        [ppd](HANDLE, std::string& why) { return CoreDriver::OpenPostScript(ppd, why); }, trace);
    qvplat::RegisterPrinterDriverProvider(provider.get());
    plain = provider->DefaultDevmode(benchsupport::kSamplePrinter, printer);
    if (plain.empty()) {
      error = "the printer has no default devmode";
      return;
    }
    // One job untimed: the first loads the plug-ins, the monitor and the
    // port's connection.
    if (Print(plain, 2).ok && device.Received() == 0) error = "the job did not reach the device";
    if (error.empty()) booklet = WithOption(plain, "PageLayout", "Booklet");
  }

  // `devmode` with one option set through a device-model manager over it,
  // the printer's description and the PostScript core bound to it; empty
  // (and `error` set) when the option does not hold.
  std::vector<BYTE> WithOption(std::vector<BYTE> devmode, const char* feature, const char* option) {
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    const Qvpf::PrivateDevmodeLocation location =
        Qvpf::LocateOemPrivateDevmode(dm, devmode.size(), Qvpf::kCorePostScript);
    std::string why;
    std::unique_ptr<CoreDriver> core =
        CoreDriver::OpenPostScript(qvplat::HostPath(qvplat::DriverFolder() + u"\\qvc4510.ppd"), why);
    std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description =
        Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo(printer));
    if (location.status != Qvpf::PrivateDevmodeStatus::kFound || core == nullptr || description == nullptr) {
      error = "the document's devmode cannot be read for its settings";
      return {};
    }
    // The section's layout follows the core's kind, as in the plug-in.
    const int32_t kindBefore = Qvpf::GetCoreDriverKind();
    Qvpf::SetCoreDriverKind(static_cast<int32_t>(Qvpf::kCorePostScript));
    core->SetCurrentDevmode(dm, static_cast<DWORD>(devmode.size()));
    std::string now;
    {
      Qvpf::CDeviceModelMgr manager;
      manager.SetPrinterHandle(printer);
      manager.SetDeviceDescription(description.get());
      manager.SetPublicDevmode(dm);
      manager.SetPrivateDevmode(location.section);
      manager.SetCoreHelperPS(core->HelperPS());
      if (manager.Initialize(false) == S_OK) {
        manager.SetSettingsOccasion(1);
        manager.SetOptionString(feature, option);
        manager.GetOptionString(feature, now);
      }
    }
    Qvpf::SetCoreDriverKind(kindBefore);
    if (now != option) {
      error = std::string("the document's devmode does not take ") + feature + "=" + option;
      return {};
    }
    return devmode;
  }
  ~ScaleFixture() {
    qvplat::ShutdownMonitors();
    qvplat::RegisterPrinterDriverProvider(nullptr);
    if (printer != nullptr) ClosePrinter(printer);
  }

  // One document of `pages` pages printed and despooled; the job is deleted
  // after it.
  JobCost Print(const std::vector<BYTE>& devmode, int pages) {
    JobCost cost;
    const size_t liveBefore = benchsupport::LiveBytes();
    benchsupport::ResetPeakBytes();
    const auto start = std::chrono::steady_clock::now();
    HDC dc = CreateDCW(u"WINSPOOL", benchsupport::kSamplePrinter, nullptr,
                       reinterpret_cast<const DEVMODEW*>(devmode.data()));
    if (dc == nullptr) return Failed("CreateDCW");
    DOCINFOW info{sizeof(DOCINFOW), u"Scale", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &info);
    if (job <= 0) {
      DeleteDC(dc);
      return Failed("StartDocW");
    }
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    bool drawn = true;
    for (int page = 1; page <= pages && drawn; ++page) {
      drawn = StartPage(dc) > 0;
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      drawn = drawn && Rectangle(dc, 0, 0, width, height);
      SelectObject(dc, grey);
      drawn = drawn && Rectangle(dc, 100, 300, 500, 700);
      const std::u16string text = u"Page " + qvplat::FromUtf8(std::to_string(page));
      drawn = drawn && TextOutW(dc, 100, 100, text.c_str(), static_cast<int>(text.size()));
      drawn = drawn && EndPage(dc) > 0;
    }
    drawn = EndDoc(dc) > 0 && drawn;
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    DeleteObject(grey);
    DeleteDC(dc);
    if (!drawn) return Failed("the pages");
    qvplat::DespoolOptions options;
    qvplat::DespoolResult result;
    const bool sent = qvplat::DespoolJob(benchsupport::kSamplePrinter, static_cast<DWORD>(job), options, &result);
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakBytes = benchsupport::PeakBytes() - liveBefore;
    SetJobW(printer, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE);
    if (!sent) return Failed("the despool: " + qvplat::ToUtf8(result.statusText));
    cost.ok = true;
    return cost;
  }

  JobCost Failed(const std::string& what) {
    error = what + " failed (error " + std::to_string(GetLastError()) + ")";
    return {};
  }
};

// Every page count in turns, each iteration; `time` judges the time per
// page, otherwise the peak memory.
void RunScale(benchmark::State& state, ScaleFixture& f, const std::vector<BYTE>& devmode, bool time) {
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::map<int, double> seconds;
  std::map<int, size_t> peak;
  for (auto _ : state) {
    for (int pages : kPageCounts) {
      const JobCost cost = f.Print(devmode, pages);
      if (!cost.ok) {
        state.SkipWithError(f.error.c_str());
        return;
      }
      seconds[pages] += cost.seconds;
      peak[pages] = std::max(peak[pages], cost.peakBytes);
    }
  }
  const double n = static_cast<double>(state.iterations());
  for (int pages : kPageCounts) {
    state.counters["ms_per_page_" + std::to_string(pages)] = seconds[pages] / n / pages * 1e3;
    state.counters["peak_kb_" + std::to_string(pages)] = static_cast<double>(peak[pages]) / 1024.0;
  }
  // The cost of a page beyond the job's own: between 100 and 1,000 pages
  // over between 10 and 100 (reported only).
  if (seconds[100] > seconds[10])
    state.counters["marginal_ratio"] = ((seconds[1000] - seconds[100]) / 900) / ((seconds[100] - seconds[10]) / 90);
  if (time) {
    const double ratio = (seconds[1000] / 1000) / (seconds[10] / 10);
    benchsupport::ReportGoal(state, ratio, 1.2, benchsupport::GoalSide::kAtMost,
                             benchsupport::Printed("%.3f ms a page at 1,000 pages, %.3f ms at 10",
                                                   seconds[1000] / n, seconds[10] / n * 1e2));
  } else if (!benchsupport::kCountingAllocations) {
    state.SkipWithError("allocations are not counted under the address sanitizer");
  } else {
    const double ratio = static_cast<double>(peak[1000]) / static_cast<double>(std::max<size_t>(peak[10], 1));
    benchsupport::ReportGoal(state, ratio, 1.2, benchsupport::GoalSide::kAtMost,
                             benchsupport::Printed("%zu KB at the peak at 1,000 pages, %zu KB at 10",
                                                   peak[1000] / 1024, peak[10] / 1024));
  }
}

void ScaleDocumentTime(benchmark::State& state) {
  ScaleFixture& f = benchsupport::Fixture<ScaleFixture>(__func__);
  RunScale(state, f, f.plain, true);
}
void ScaleDocumentMemory(benchmark::State& state) {
  ScaleFixture& f = benchsupport::Fixture<ScaleFixture>(__func__);
  RunScale(state, f, f.plain, false);
}
void ScaleBookletTime(benchmark::State& state) {
  ScaleFixture& f = benchsupport::Fixture<ScaleFixture>(__func__);
  RunScale(state, f, f.booklet, true);
}
void ScaleBookletMemory(benchmark::State& state) {
  ScaleFixture& f = benchsupport::Fixture<ScaleFixture>(__func__);
  RunScale(state, f, f.booklet, false);
}
}  // namespace

BENCHMARK(ScaleDocumentTime)->Iterations(benchsupport::Rounds(3))->Unit(benchmark::kMillisecond);
BENCHMARK(ScaleDocumentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScaleBookletTime)->Iterations(benchsupport::Rounds(3))->Unit(benchmark::kMillisecond);
BENCHMARK(ScaleBookletMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
