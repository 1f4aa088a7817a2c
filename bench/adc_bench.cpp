// Automatic device configuration: a mode-3 run over the network interface
// against the benchmark's own snmpd on loopback, each call of the library
// loaded and freed around it, against the same number of SNMP GETs issued
// back to back through one net-snmp session (goal: at most 1.5 times); and a
// mode-3 run over the local interface against the same number of
// GetPrinterDataA reads of registry values (goal: at most 2 times). The
// network part is skipped when snmpd is not installed. Both run a fixed
// number of times (about a second each): the library's own trial runs of 10
// iterations lasted a few milliseconds, and one burst of the shared
// machine's load in them decided the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/adc_snmp_reference.h"
#include "bench/bench_support.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/ui/adc/adc_test_support.h"
#include "tests/support/snmp_agent.h"
#include "ui/adc/adcinfocontrol.h"

namespace {

const std::vector<std::string> kAdcBenchNames = {"HardDisk", "RamDisk", "DuplexOption", "InstalledMemory",
                                                 "HCFTray", "Finisher", "OffsetCatchTray", "MailboxTray",
                                                 "PermissionMailbox1", "PermissionMailbox2"};

// Counts the requests that reach the device through the interface it wraps.
class CountingInterface : public Qvpf::CADCInterface {
 public:
  // `local`: the tray block is read whole at each call (two reads).
  CountingInterface(std::unique_ptr<Qvpf::CADCInterface> inner, size_t* requests, bool local)
      : inner_(std::move(inner)), requests_(requests), local_(local) {}
  bool SetLibrary(const std::string& path) override { return inner_->SetLibrary(path); }
  void* OpenDevice(const std::string& a, const std::string& b, DWORD c) override { return inner_->OpenDevice(a, b, c); }
  DWORD CloseDevice(void* h) override { return inner_->CloseDevice(h); }
  DWORD SelectDevice(void* h, HWND w, const std::string& p, const std::string& d, const std::string& o) override {
    *requests_ += local_ ? 2 : 1;
    return inner_->SelectDevice(h, w, p, d, o);
  }
  DWORD SetAttribute(void* h, const std::string& n, const void* v) override { return inner_->SetAttribute(h, n, v); }
  DWORD GetValueBoolean(void* h, const std::string& n, WORD i, WORD* v) override {
    ++*requests_;
    return inner_->GetValueBoolean(h, n, i, v);
  }
  DWORD GetValueInteger(void* h, const std::string& n, WORD i, int32_t* v) override {
    ++*requests_;
    return inner_->GetValueInteger(h, n, i, v);
  }
  DWORD GetValueUInteger(void* h, const std::string& n, WORD i, DWORD* v) override {
    ++*requests_;
    return inner_->GetValueUInteger(h, n, i, v);
  }
  DWORD GetValueString(void* h, const std::string& n, WORD i, char* b, DWORD s) override {
    return inner_->GetValueString(h, n, i, b, s);
  }
  DWORD GetNumberOfInputTrayInfo(void* h, DWORD* c) override {
    const DWORD result = inner_->GetNumberOfInputTrayInfo(h, c);
    *requests_ += local_ ? 2 : *c + 1;  // one GETNEXT per row and the one past the column
    return result;
  }
  DWORD GetInputTrayInfo(void* h, WORD i, Qvpf::TrayInfoRecord* r) override {
    *requests_ += local_ ? 2 : 1;
    return inner_->GetInputTrayInfo(h, i, r);
  }

 private:
  std::unique_ptr<Qvpf::CADCInterface> inner_;
  size_t* requests_;
  bool local_;
};

// The figures behind a ratio: both sides' times per run and the requests.
std::string AdcFigures(const benchmark::State& state, double run, double reference, size_t requests) {
  const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  return benchsupport::Printed("%.0f runs: the run %.1f us, the reference %.1f us, %zu requests", runs,
                               run * 1e6 / runs, reference * 1e6 / runs, requests);
}

struct AdcBenchFixture {
  benchsupport::BenchRoot root{"adc-bench"};
  HANDLE printer = benchsupport::InstallSamplePrinter();
  adctest::FakeDataMgr data;
  std::string module;

  AdcBenchFixture() {
    data.printer = printer;
    data.globals["*SysObjectID:"] = "1.3.6.1.4.1.32473.9.1.4510";
    data.strings[8308] = u"1033";
    data.current["NetworkAddress"] = "127.0.0.1";
    data.current["CommunityName"] = "bench";
    data.options["InstallableOptionList"] = kAdcBenchNames;
    data.options["PaperSize"] = {"Letter", "A4"};
    data.optionAttributes[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
    data.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    // The library sits in the driver folder, as the manifest puts it.
    module = qvplat::ToUtf8(qvplat::DriverFolder()) + "\\QVZADC.DLL";
    CopyFileW(qvplat::WindowsPath(PRN_ADC_MODULE).c_str(), qvplat::FromUtf8(module).c_str(), FALSE);
    data.globals["*DriverADCDLL:"] = "QVZADC.DLL";
  }
  ~AdcBenchFixture() { ClosePrinter(printer); }
};

// One mode-3 run of the device configuration over `adcInterface`.
DWORD RunOnce(AdcBenchFixture& fixture, std::unique_ptr<Qvpf::CADCInterface> adcInterface) {
  Qvpf::CADCInfomationControl control(nullptr, &fixture.data);
  control.UseInterface(std::move(adcInterface));
  std::string address;
  return control.Run(3, address);
}

// The network measurement's fixture, set up once for the library's calls of
// the benchmark: the printer, the agent and the reference's session. Its
// last step is one untimed run, as the reference's session is opened (and
// net-snmp started) untimed: the first run loads the library from its new
// folder and starts net-snmp in it, once for the process.
struct AdcNetworkFixture {
  AdcBenchFixture bench;
  adctest::SnmpAgent agent;  // after the root it lives in: stopped first
  std::string error;         // why nothing can be measured; empty when all is ready
  bool referenceOpen = false;

  AdcNetworkFixture() {
    agent.Override("1.3.6.1.2.1.1.2.0", "object_id", "1.3.6.1.4.1.32473.9.1.4510");
    agent.Override("1.3.6.1.2.1.25.2.2.0", "integer", "2097152");
    agent.Override(adctest::DeviceObject("HardDisk"), "integer", "1");
    agent.Override(adctest::DeviceObject("DuplexModule"), "integer", "1");
    agent.Tray(1, 4, 210000, 297000, "stationery", "white");
    agent.Tray(2, 4, 215900, 279400, "recycled", "blue");
    if (!agent.Start(bench.root.Path() + "/snmpd", "bench", error)) return;
    setenv("QV_SNMP_PORT", std::to_string(agent.Port()).c_str(), 1);
    referenceOpen = adcbench::OpenReferenceSession(static_cast<unsigned>(agent.Port()), "bench");
    if (!referenceOpen) {
      error = "no reference session";
      return;
    }
    if (RunOnce(bench, std::make_unique<Qvpf::CADCIFNet>()) != 0) error = "the run failed";
  }
  ~AdcNetworkFixture() {
    if (referenceOpen) adcbench::CloseReferenceSession();
    unsetenv("QV_SNMP_PORT");
  }
};

void BM_AdcNetworkRun(benchmark::State& state) {
  if (!adctest::SnmpAgent::Available()) {
    state.SkipWithError("snmpd is not installed: the network measurement is skipped");
    return;
  }
  AdcNetworkFixture& fixture = benchsupport::Fixture<AdcNetworkFixture>(__func__);
  if (!fixture.error.empty()) {
    state.SkipWithError(fixture.error.c_str());
    return;
  }
  size_t requests = 0;
  double reference = 0, run = 0;
  for (auto _ : state) {
    requests = 0;
    const auto runStart = std::chrono::steady_clock::now();
    if (RunOnce(fixture.bench, std::make_unique<CountingInterface>(std::make_unique<Qvpf::CADCIFNet>(), &requests,
                                                                    false)) != 0)
      state.SkipWithError("the run failed");
    run += std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    // The reference: as many GETs through one session, timed between the
    // runs so that both meet the same load of the machine.
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < requests; ++i) adcbench::ReferenceGet();
    reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["requests"] = static_cast<double>(requests);
  state.counters["reference_us"] =
      benchmark::Counter(reference * 1e6, benchmark::Counter::kAvgIterations);
  benchsupport::ReportGoal(state, reference > 0 ? run / reference : 0, 1.5, benchsupport::GoalSide::kAtMost,
                           AdcFigures(state, run, reference, requests));
}
BENCHMARK(BM_AdcNetworkRun)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::Rounds(400));

// The "LM_" values the local run reads, in the spooler's printer data: all
// of them, as the language monitor stores them. (With only a few stored, two
// thirds of the run's reads missed, and a read that misses costs the
// registry far more than the reference's read of a value that is there.)
void PutLocalValues(HANDLE printer) {
  const BYTE boolean[2] = {1, 0};
  const BYTE none[2] = {0, 0};
  const BYTE integer[4] = {0, 8, 0, 0};
  const BYTE zero[4] = {0, 0, 0, 0};
  for (const char16_t* name : {u"LM_HardDisk", u"LM_RamDisk", u"LM_DuplexModule", u"LM_Finisher"})
    SetPrinterDataW(printer, name, REG_BINARY, const_cast<BYTE*>(boolean), 2);
  for (const char16_t* name : {u"LM_InTrayHCF", u"LM_InTrayHCF2", u"LM_InTrayHCFA3", u"LM_InTrayHCFA3_2",
                               u"LM_InTrayHCF3_1", u"LM_OffsetCatch", u"LM_OutTrayMailBox"})
    SetPrinterDataW(printer, name, REG_BINARY, const_cast<BYTE*>(none), 2);
  for (const char16_t* name : {u"LM_FinisherType", u"LM_MonopolyMailboxBin"})
    SetPrinterDataW(printer, name, REG_BINARY, const_cast<BYTE*>(zero), 4);
  SetPrinterDataW(printer, u"LM_MemorySizeInMByte", REG_BINARY, const_cast<BYTE*>(integer), 4);
  std::vector<BYTE> block(64, 0);
  const int32_t values[] = {2, 1, 2100, 2970, 6, 2159, 2794};
  std::memcpy(block.data(), &values[0], 4);
  std::memcpy(block.data() + 16, &values[1], 4);
  std::memcpy(block.data() + 24, &values[2], 8);
  std::memcpy(block.data() + 48, &values[4], 4);
  std::memcpy(block.data() + 56, &values[5], 8);
  SetPrinterDataW(printer, u"LM_InputTray", REG_BINARY, block.data(), static_cast<DWORD>(block.size()));
}

// The local measurement's fixture, set up once for the library's calls of
// the benchmark. Its last step is one untimed run, as the reference's first
// read is untimed in effect: the first reads of a new root fill the
// registry's and the spooler's caches, which every later run (and every
// read of the reference) finds filled.
struct AdcLocalFixture {
  AdcBenchFixture bench;
  AdcLocalFixture() {
    PutLocalValues(bench.printer);
    RunOnce(bench, std::make_unique<Qvpf::CADCIFLocal>(bench.printer));
  }
};

void BM_AdcLocalRun(benchmark::State& state) {
  AdcBenchFixture& fixture = benchsupport::Fixture<AdcLocalFixture>(__func__).bench;
  size_t requests = 0;
  double reference = 0, run = 0;
  for (auto _ : state) {
    requests = 0;
    const auto runStart = std::chrono::steady_clock::now();
    if (RunOnce(fixture, std::make_unique<CountingInterface>(std::make_unique<Qvpf::CADCIFLocal>(fixture.printer),
                                                             &requests, true)) != 0)
      state.SkipWithError("the run failed");
    run += std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    // The reference: as many GetPrinterDataA reads of registry values.
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < requests; ++i) {
      BYTE buffer[4];
      DWORD type = 0;
      DWORD needed = 0;
      GetPrinterDataA(fixture.printer, "LM_MemorySizeInMByte", &type, buffer, sizeof(buffer), &needed);
      benchmark::DoNotOptimize(buffer);
    }
    reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["requests"] = static_cast<double>(requests);
  state.counters["reference_us"] =
      benchmark::Counter(reference * 1e6, benchmark::Counter::kAvgIterations);
  benchsupport::ReportGoal(state, reference > 0 ? run / reference : 0, 2, benchsupport::GoalSide::kAtMost,
                           AdcFigures(state, run, reference, requests));
}
BENCHMARK(BM_AdcLocalRun)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::Rounds(3000));

}  // namespace
