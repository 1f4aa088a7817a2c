// The rendering plug-in's WritePrinter, which sees every byte of every job,
// measured through its real entry: the built module loaded with LoadLibraryW
// and driven as the host's core drives it (object through the class
// factory, helper and core published, a PDEV and a document started
// through the DrvStartDoc hook), each against a reference in the same run:
//
// - Held output: 4 KB writes into one document up to just below the flush
//   threshold (1,023 writes, 4,190,208 bytes; the first document's buffer
//   growing from 64 KB, each later one taking the block the last one left),
//   against memcpy of the same chunks into a 4 MB buffer allocated
//   beforehand. Goal: at least 50% of memcpy's speed (ratio at most 2).
// - Pass-through ("OEMDisablePSFeatures" set): the same chunks straight to
//   the spooler, against write(2) of the same chunks to a file in the same
//   folder. Goal: at least 80% of write(2)'s speed (ratio at most 1.25).
//
// "ratio" is the subject's time over the reference's; "heap_calls_per_write"
// counts the platform's HeapAlloc and HeapReAlloc calls per write (the held
// buffer's doublings, in the first document; none in pass-through),
// "allocs_per_write" the program's own allocations. Run:
//   prnbench --benchmark_filter=Render
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace {


constexpr const char16_t* kRenderBenchPrinter = benchsupport::kSamplePrinter;
constexpr size_t kRenderChunk = 4096;
constexpr size_t kRenderChunks = 1023;  // 4,190,208 bytes: the most that stays held

using RenderStartDocHook = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);

BOOL RenderBenchCoreStartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }

template <typename Fn>
PFN RenderBenchPfn(Fn fn) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}

// The sample printer with the built rendering plug-in as its driver, the
// plug-in started over the host's PostScript core.
struct RenderBenchPrinter {
  benchsupport::BenchRoot root{"render-bench"};
  HANDLE printer = nullptr;
  HMODULE module = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  IPrintOemPS2* object = nullptr;
  std::vector<BYTE> devmode;
  DRVENABLEDATA hooks{};
  DRVFN coreFunctions[1] = {{35, RenderBenchPfn(&RenderBenchCoreStartDoc)}};
  DRVENABLEDATA coreTable{0x00030000, 1, coreFunctions};
  std::string error;

  RenderBenchPrinter() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltRender, error);
    if (printer == nullptr || !benchsupport::LoadRenderPlugin(printer, module, core, object, error)) return;
    devmode = core->DefaultDevmode(kRenderBenchPrinter);
    core->SetCurrentDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()));
    if (object->EnableDriver(0x00030000, sizeof(hooks), &hooks) != S_OK) error = "EnableDriver fails";
  }
  ~RenderBenchPrinter() {
    if (object != nullptr) {
      object->DisableDriver();
      object->Release();
    }
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }
  BYTE* Section() { return devmode.data() + sizeof(DEVMODEW) + core->CorePrivateSize(); }
};

RenderBenchPrinter& TheRenderBenchPrinter(const char* benchmark) { return benchsupport::Fixture<RenderBenchPrinter>(benchmark); }

// One document on a PDEV of its own and its spool job.
struct RenderBenchDocument {
  RenderBenchPrinter& bench;
  DEVOBJ devobj{};
  SURFOBJ surface{};
  DWORD jobId = 0;
  bool started = false;

  explicit RenderBenchDocument(RenderBenchPrinter& printer) : bench(printer) {
    devobj.dwSize = sizeof(DEVOBJ);
    devobj.hPrinter = bench.printer;
    devobj.pPublicDM = reinterpret_cast<DEVMODEW*>(bench.devmode.data());
    devobj.pOEMDM = bench.Section();
    surface.dhpdev = &devobj;
    PDEVOEM oem = nullptr;
    if (bench.object->EnablePDEV(&devobj, const_cast<PWSTR>(kRenderBenchPrinter), 0, nullptr, 0, nullptr, 0,
                                 nullptr, &bench.coreTable, &oem) != S_OK)
      return;
    devobj.pdevOEM = oem;
    DOC_INFO_1W info{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
    jobId = StartDocPrinterW(bench.printer, 1, reinterpret_cast<LPBYTE>(&info));
    RenderStartDocHook startDoc = nullptr;
    for (ULONG i = 0; i < bench.hooks.c; ++i)
      if (bench.hooks.pdrvfn[i].iFunc == 35)
        startDoc = reinterpret_cast<RenderStartDocHook>(reinterpret_cast<void (*)()>(bench.hooks.pdrvfn[i].pfn));
    started = jobId != 0 && startDoc != nullptr &&
              startDoc(&surface, const_cast<LPWSTR>(u"bench"), jobId);
    DWORD result = 0;
    if (started) bench.object->Command(&devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result);
  }
  ~RenderBenchDocument() {
    if (devobj.pdevOEM != nullptr) bench.object->DisablePDEV(&devobj);
    if (jobId != 0) {
      EndDocPrinter(bench.printer);
      SetJobW(bench.printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
    }
  }
  bool Write(const BYTE* chunk, DWORD size) {
    DWORD written = 0;
    return bench.object->WritePrinter(&devobj, const_cast<BYTE*>(chunk), size, &written) == S_OK && written == size;
  }
};

void ReportRatio(benchmark::State& state, double goal, std::chrono::steady_clock::duration subject,
                 std::chrono::steady_clock::duration reference, unsigned long long heapCalls, size_t allocations,
                 size_t writes) {
  benchsupport::ReportGoal(state,
                           reference.count() > 0
                               ? static_cast<double>(subject.count()) / static_cast<double>(reference.count())
                               : 0.0,
                           goal);
  state.counters["subject_ms"] = benchmark::Counter(
      std::chrono::duration<double, std::milli>(subject).count(), benchmark::Counter::kAvgIterations);
  state.counters["reference_ms"] = benchmark::Counter(
      std::chrono::duration<double, std::milli>(reference).count(), benchmark::Counter::kAvgIterations);
  state.counters["heap_calls_per_write"] = writes ? static_cast<double>(heapCalls) / static_cast<double>(writes) : 0;
  state.counters["allocs_per_write"] = writes ? static_cast<double>(allocations) / static_cast<double>(writes) : 0;
}

void BM_RenderHeldOutputAgainstMemcpy(benchmark::State& state) {
  RenderBenchPrinter& bench = TheRenderBenchPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  DWORD off = 0;
  SetPrinterDataW(bench.printer, u"OEMDisablePSFeatures", REG_DWORD, reinterpret_cast<BYTE*>(&off), sizeof(off));
  std::vector<BYTE> chunk(kRenderChunk, 'x');
  std::vector<BYTE> target(4 << 20);
  using Clock = std::chrono::steady_clock;
  Clock::duration subject{}, reference{};
  unsigned long long heapCalls = 0;
  size_t allocations = 0, writes = 0;
  for (auto _ : state) {
    RenderBenchDocument document(bench);
    if (!document.started) {
      state.SkipWithError("the document does not start");
      return;
    }
    const unsigned long long heapBefore = qvplat::test::HeapAllocationCount();
    const size_t allocBefore = benchsupport::AllocationCount();
    const auto start = Clock::now();
    for (size_t i = 0; i < kRenderChunks; ++i)
      if (!document.Write(chunk.data(), kRenderChunk)) std::abort();
    const auto middle = Clock::now();
    heapCalls += qvplat::test::HeapAllocationCount() - heapBefore;
    allocations += benchsupport::AllocationCount() - allocBefore;
    writes += kRenderChunks;
    for (size_t i = 0; i < kRenderChunks; ++i) std::memcpy(target.data() + i * kRenderChunk, chunk.data(), kRenderChunk);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    reference += Clock::now() - middle;
    subject += middle - start;
  }
  ReportRatio(state, 2.0, subject, reference, heapCalls, allocations, writes);
}

void BM_RenderPassThroughAgainstWrite(benchmark::State& state) {
  RenderBenchPrinter& bench = TheRenderBenchPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  const DWORD on = 1;
  SetPrinterDataW(bench.printer, u"OEMDisablePSFeatures", REG_DWORD, reinterpret_cast<BYTE*>(const_cast<DWORD*>(&on)),
                  sizeof(on));
  std::vector<BYTE> chunk(kRenderChunk, 'y');
  // The reference file lies beside the spool files, on the same disk.
  const std::string referencePath = qvplat::HostPath(qvplat::SpoolFilePath(99999)) + ".ref";
  using Clock = std::chrono::steady_clock;
  Clock::duration subject{}, reference{};
  unsigned long long heapCalls = 0;
  size_t allocations = 0, writes = 0;
  for (auto _ : state) {
    RenderBenchDocument document(bench);
    const int fd = ::open(referencePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!document.started || fd < 0) {
      state.SkipWithError("the document does not start");
      return;
    }
    const unsigned long long heapBefore = qvplat::test::HeapAllocationCount();
    const size_t allocBefore = benchsupport::AllocationCount();
    const auto start = Clock::now();
    for (size_t i = 0; i < kRenderChunks; ++i)
      if (!document.Write(chunk.data(), kRenderChunk)) std::abort();
    const auto middle = Clock::now();
    heapCalls += qvplat::test::HeapAllocationCount() - heapBefore;
    allocations += benchsupport::AllocationCount() - allocBefore;
    writes += kRenderChunks;
    for (size_t i = 0; i < kRenderChunks; ++i)
      if (::write(fd, chunk.data(), kRenderChunk) != static_cast<ssize_t>(kRenderChunk)) std::abort();
    reference += Clock::now() - middle;
    subject += middle - start;
    ::close(fd);
  }
  ::unlink(referencePath.c_str());
  DWORD off = 0;
  SetPrinterDataW(bench.printer, u"OEMDisablePSFeatures", REG_DWORD, reinterpret_cast<BYTE*>(&off), sizeof(off));
  ReportRatio(state, 1.25, subject, reference, heapCalls, allocations, writes);
}

BENCHMARK(BM_RenderHeldOutputAgainstMemcpy)->Iterations(benchsupport::Rounds(40))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPassThroughAgainstWrite)->Iterations(benchsupport::Rounds(40))->Unit(benchmark::kMillisecond);

}  // namespace
