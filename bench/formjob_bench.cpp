// The form-registration job against a plain copy, in the same run:
//
// - a 4 MB form file through CUICmd_RegisterForm (the printer's information,
//   the spool job, the form file's body found and sent in the job's chunks,
//   a header and a trailer) against ReadFile + WritePrinter of the same file
//   in 64 KB chunks into a spool job of the same printer. Goal: a ratio of
//   at most 3.
//
// The goal is out of reach while the job keeps its rule of pieces of at
// most 512 bytes, each one WritePrinter: the spooler writes each call to
// the spool file at once (what other processes see of a spooling job, its
// size and a failed write, follows each call), so the 4 MB body costs 8,192
// write system calls against the copy's 64. On this machine an empty
// system call is 1.1 us and a 512-byte append 2.4 us: about 20 ms of
// writes against the copy's 3 to 4 ms in all (the job 21 to 30 ms, ratio
// 6.4 to 7.8, 2026-12-17). The form file itself is read in 64 KB blocks (a
// read for each piece doubled the system calls); what is left per piece
// outside the kernel is 532 instructions, the handle's look-up half of it.
// A mapping of the spool file would spare the calls but not keep the
// file's size at the bytes taken (docs/platform.md, raw jobs).
//
// Each spool job is deleted after it is timed. Run:
//   prnbench --benchmark_filter=FormJob
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "ui/commands/registerform.h"

namespace {

constexpr size_t kFormBenchBodyBytes = 4 * 1024 * 1024;
constexpr const WCHAR* kFormBenchFile = u"C:\\forms\\Big.prn";

class FormBenchManager : public prntest::FakeDeviceModelMgr {
 public:
  bool GetFeatureDisplayNameString(const std::string& feature, std::u16string& name) override {
    if (feature != "FormBrowseFilter") return false;
    name = u"*.prn";
    return true;
  }
};

struct FormJobFixture {
  benchsupport::BenchRoot root{"formjob-bench"};
  HANDLE printer = nullptr;
  FormBenchManager manager;
  Qvpf::CDataMgr facade;

  FormJobFixture() {
    printer = benchsupport::InstallSamplePrinter();
    manager.printer = printer;
    facade.SetDeviceModelMgr(&manager);
    CreateDirectoryW(u"C:\\forms", nullptr);
    // A saved job: its header, a PostScript body of 4 MB in lines, the end.
    std::string form = "\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
    const std::string line = "0 0 moveto 612 792 lineto stroke % a line of the form's page description\n";
    while (form.size() < kFormBenchBodyBytes) form += line;
    form += "\x1B%-12345X@PJL EOJ\r\n";
    benchsupport::WriteFile(kFormBenchFile, form);
  }
  ~FormJobFixture() { ClosePrinter(printer); }

  // Every job of the printer deleted, its spool file with it.
  void DeleteJobs() {
    DWORD needed = 0;
    DWORD count = 0;
    EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (needed == 0 || !EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count)) return;
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < count; ++i) ids.push_back(jobs[i].JobId);
    for (DWORD id : ids) SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE);
  }
};

FormJobFixture& TheFormJobFixture(const char* benchmark) { return benchsupport::Fixture<FormJobFixture>(benchmark); }

bool RegisterBenchForm(FormJobFixture& fixture) {
  Qvpf::CUICmd_RegisterForm command(&fixture.facade, nullptr, kFormBenchFile);
  return command.Execute() != 0;
}

bool CopyBenchForm(FormJobFixture& fixture) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(u"QV Color MFP C4510 PS", &printer, nullptr)) return false;
  HANDLE file = CreateFileW(kFormBenchFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Big"), nullptr, nullptr};
  bool ok = file != INVALID_HANDLE_VALUE && StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) != 0 &&
            StartPagePrinter(printer);
  static std::vector<BYTE> chunk(64 * 1024);
  while (ok) {
    DWORD read = 0;
    if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) ok = false;
    if (read == 0) break;
    DWORD written = 0;
    ok = ok && WritePrinter(printer, chunk.data(), read, &written) && written == read;
  }
  ok = ok && EndPagePrinter(printer) && EndDocPrinter(printer);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  ClosePrinter(printer);
  (void)fixture;
  return ok;
}

void BM_FormJobAgainstAPlainCopy(benchmark::State& state) {
  FormJobFixture& fixture = TheFormJobFixture(__func__);
  using Clock = std::chrono::steady_clock;
  Clock::duration subjectTime{}, referenceTime{};
  for (auto _ : state) {
    auto start = Clock::now();
    if (!RegisterBenchForm(fixture)) state.SkipWithError("the form job failed");
    subjectTime += Clock::now() - start;
    state.PauseTiming();
    fixture.DeleteJobs();
    state.ResumeTiming();
    start = Clock::now();
    if (!CopyBenchForm(fixture)) state.SkipWithError("the plain copy failed");
    referenceTime += Clock::now() - start;
    state.PauseTiming();
    fixture.DeleteJobs();
    state.ResumeTiming();
  }
  const double ratio = referenceTime.count() > 0 ? static_cast<double>(subjectTime.count()) /
                                                       static_cast<double>(referenceTime.count())
                                                 : 0.0;
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  benchsupport::ReportGoal(
      state, ratio, 3, benchsupport::GoalSide::kAtMost,
      benchsupport::Printed("the form job %.2f ms, the plain copy %.2f ms",
                            std::chrono::duration<double, std::milli>(subjectTime).count() / iterations,
                            std::chrono::duration<double, std::milli>(referenceTime).count() / iterations));
  state.counters["subject_ms"] = benchmark::Counter(
      std::chrono::duration<double, std::milli>(subjectTime).count(), benchmark::Counter::kAvgIterations);
  state.counters["reference_ms"] = benchmark::Counter(
      std::chrono::duration<double, std::milli>(referenceTime).count(), benchmark::Counter::kAvgIterations);
  state.counters["form_bytes"] = static_cast<double>(kFormBenchBodyBytes);
}

}  // namespace

BENCHMARK(BM_FormJobAgainstAPlainCopy)->Unit(benchmark::kMillisecond);
