// Jobs accumulating in one system root, in the same run:
//
// - 5,000 raw jobs of one printer that keeps its printed jobs, each as a
//   printing application's job goes through the spooler: the printer
//   opened, its record read (GetPrinterW level 2, with the count of its
//   jobs), a document of 4 KB spooled, the job read back (GetJobW), the
//   printer closed. The time of the last 500 jobs against that of the
//   first 500. Goal: a ratio of at most 1.2, so that no number of kept
//   jobs slows the next one. The time is the process's CPU time (all its
//   threads, the kernel's work for them included): the registry's database
//   lies on the machine's shared disk, and the waits of its syncs follow
//   the other programs' writes, not the jobs (the wall times are reported,
//   first_wall_ms and last_wall_ms). A tenth of the jobs at each end: a
//   hundred (about 80 ms of CPU time) gave 0.84 to 1.3 from run to run with
//   the same instructions and database reads and writes per job at both
//   ends; the tenth still gives 0.89 to 1.33 (docs/platform.md).
//
// Before the printer's record kept its count of jobs, each record read
// opened every job's record to count them, the id of a new job was found
// by listing every record, and GetJobW listed them for the job's position:
// a job cost the root's whole history several times over (a listing by
// index is itself quadratic in the registry's enumeration).
//
// Run:
//   prnbench --benchmark_filter=KeptJobs
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace {

constexpr int64_t kKeptJobs = 5000;
constexpr int64_t kWindow = 500;

bool KeepPrintedJobs(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 4, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!needed || !GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return false;
  auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buffer.data());
  info->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  return SetPrinterW(printer, 4, buffer.data(), 0) != FALSE;
}

// One job as an application's print goes through the spooler.
bool PrintOneJob(const std::string& body) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(benchsupport::kSamplePrinter, &printer, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> record(needed);
  bool ok = needed && GetPrinterW(printer, 2, record.data(), needed, &needed);
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Kept"), nullptr, nullptr};
  const DWORD id = ok ? StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) : 0;
  DWORD written = 0;
  ok = id != 0 && StartPagePrinter(printer) &&
       WritePrinter(printer, const_cast<char*>(body.data()), static_cast<DWORD>(body.size()), &written) &&
       EndPagePrinter(printer) && EndDocPrinter(printer);
  needed = 0;
  GetJobW(printer, id, 1, nullptr, 0, &needed);
  std::vector<BYTE> job(needed);
  ok = ok && needed && GetJobW(printer, id, 1, job.data(), needed, &needed);
  ClosePrinter(printer);
  return ok;
}

void BM_KeptJobsDoNotSlowTheNextOne(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int64_t jobs = std::max<int64_t>(benchsupport::Rounds(kKeptJobs), 2);
  const int64_t window = std::min(kWindow, jobs / 2);
  const std::string body(4096, 'x');
  double firstMs = 0, lastMs = 0, firstWallMs = 0, lastWallMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    benchsupport::ReleaseFixture();
    auto root = std::make_unique<benchsupport::BenchRoot>("keptjobs-bench");
    HANDLE printer = benchsupport::InstallSamplePrinter();
    const bool kept = KeepPrintedJobs(printer);
    ClosePrinter(printer);
    if (!kept) state.SkipWithError("the printer cannot be set to keep its printed jobs");
    state.ResumeTiming();
    Clock::duration firstWall{}, lastWall{};
    double first = 0, last = 0;
    for (int64_t i = 0; i < jobs && kept; ++i) {
      const auto start = Clock::now();
      const double startNs = benchsupport::ProcessNanoseconds();
      if (!PrintOneJob(body)) {
        state.SkipWithError("a job failed");
        break;
      }
      const double tookNs = benchsupport::ProcessNanoseconds() - startNs;
      const auto took = Clock::now() - start;
      if (i < window) {
        first += tookNs;
        firstWall += took;
      }
      if (i >= jobs - window) {
        last += tookNs;
        lastWall += took;
      }
    }
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
    firstMs += first / 1e6;
    lastMs += last / 1e6;
    firstWallMs += std::chrono::duration<double, std::milli>(firstWall).count();
    lastWallMs += std::chrono::duration<double, std::milli>(lastWall).count();
  }
  const double ratio = firstMs > 0 ? lastMs / firstMs : 0.0;
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  benchsupport::ReportGoal(state, ratio, 1.2, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("the first %lld jobs %.2f ms, the last %.2f ms, of %lld",
                                                 static_cast<long long>(window), firstMs / iterations,
                                                 lastMs / iterations, static_cast<long long>(jobs)));
  state.counters["first_ms"] = firstMs / iterations;
  state.counters["last_ms"] = lastMs / iterations;
  state.counters["first_wall_ms"] = firstWallMs / iterations;
  state.counters["last_wall_ms"] = lastWallMs / iterations;
  state.counters["jobs"] = static_cast<double>(jobs);
}

}  // namespace

BENCHMARK(BM_KeptJobsDoNotSlowTheNextOne)->Unit(benchmark::kMillisecond)->Iterations(1);
