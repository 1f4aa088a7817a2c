// The settings manager's routing: GetDdmInt of one identifier through the
// manager (one look-up of the adapter, then the adapter) against the
// adapter's own GetInt on the same devmode, in the same run. `ratio` is the
// manager's time over the adapter's; goal: at most 1.2. Run:
//   prnbench --benchmark_filter=Ddm
//
// The whole read block of a settings session on the PCL sample printer
// (size request, then read request, through the session's Dispatch with
// every adapter registered) against reading the same identifiers one by one
// through the manager; goal: at most 1.5. And the 60 paper-form slots read
// through the manager with 20 forms in the printer's list against the 60
// form-list fetches they must make; goal: at most 1.5.
//
// The description maps 64 settings with "*DdmMap:" (pick-one settings of
// eight numbered options each, and integer settings); the core driver is
// the in-memory helper of the manager's tests, so that the numbers are the
// manager's, the adapter's and the description model's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/paper/form.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/framework/manager/fake_core_helper.h"
#include "ui/settingsif/ddmsession.h"
#include "ui/settingsif/devicemodelmgrddm.h"
#include "ui/settingsif/settingsescaperecord.h"

namespace {

constexpr int kMappedSettings = 64;
constexpr WORD kFirstId = 300;

// Even identifiers: pick-one settings; odd ones: integer settings.
std::string MappedDescription() {
  std::string text = "*ModelName: \"Mapped Model\"\n*RegSubKey: \"QV\\Mapped\"\n";
  text += "*Feature: PDLKind\n{\n  *OEMDataType: PRINTERDATA\n  *InputType: PickOne\n  *DataType: BYTE\n"
          "  *DefaultOption: PCL\n  *Option: PCL\n  {\n  }\n}\n";
  for (int f = 0; f < kMappedSettings; ++f) {
    const std::string name = "Setting" + std::to_string(f);
    text += "*Feature: " + name + "\n{\n  *OEMDataType: PRINTERDATA\n  *DdmMap: " + std::to_string(kFirstId + f) + "\n";
    if (f % 2 == 0) {
      text += "  *InputType: PickOne\n  *DataType: BYTE\n  *DefaultOption: Option5\n";
      for (int o = 0; o < 8; ++o)
        text += "  *Option: Option" + std::to_string(o) + "\n  {\n    *DdmMap: " + std::to_string(10 + o) + "\n  }\n";
    } else {
      text += "  *InputType: Integer\n  *DataType: DWORD\n  *MinValue: 1\n  *MaxValue: 999\n  *DefaultOption: 150\n";
    }
    text += "}\n";
  }
  return text;
}

struct SettingsIfFixture {
  benchsupport::BenchRoot root{"settingsif-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;

  SettingsIfFixture() {
    benchsupport::WriteFile(u"C:\\mapped.kwl", MappedDescription());
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({u"C:\\mapped.kwl"}, u"Mapped Model"));
    if (!description) std::abort();
  }
};

SettingsIfFixture& TheSettingsIfFixture(const char* benchmark) { return benchsupport::Fixture<SettingsIfFixture>(benchmark); }

void RoutedAgainstDirect(benchmark::State& state, const char* key, WORD id, int32_t expected) {
  prntest::FakeCoreHelper core(prntest::FakeCoreHelper::SampleFeatures());
  std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
  auto* publicDevmode = reinterpret_cast<DEVMODEW*>(devmode.data());
  publicDevmode->dmSize = sizeof(DEVMODEW);
  const DWORD size = static_cast<DWORD>(devmode.size());
  Qvpf::CDeviceModelMgrDdm manager;
  manager.SetDeviceDescription(TheSettingsIfFixture(key).description.get());
  manager.SetPublicDevmode(publicDevmode);
  manager.SetCoreHelperPS(&core);
  if (manager.Initialize(false) != S_OK) {
    state.SkipWithError("Initialize failed");
    return;
  }
  manager.LoadSettings(nullptr, 2, false);
  Qvpf::CDdmAdapter* adapter = manager.FindAdapter(id);
  int32_t routed = 0, direct = 0;
  if (adapter == nullptr || manager.GetDdmInt(publicDevmode, size, id, &routed) != S_OK ||
      adapter->GetInt(publicDevmode, size, id, &direct) != S_OK || routed != expected || direct != expected) {
    state.SkipWithError("the identifier does not read back");
    return;
  }
  constexpr int kRounds = 2000;
  double routedTime = 0, directTime = 0;
  bool answered = true;
  for (auto _ : state) {
    double start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) {
      answered = manager.GetDdmInt(publicDevmode, size, id, &routed) == S_OK && answered;
      benchmark::DoNotOptimize(routed);
    }
    routedTime += benchsupport::ThreadNanoseconds() - start;
    start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < kRounds; ++i) {
      answered = adapter->GetInt(publicDevmode, size, id, &direct) == S_OK && answered;
      benchmark::DoNotOptimize(direct);
    }
    directTime += benchsupport::ThreadNanoseconds() - start;
  }
  const double calls = static_cast<double>(state.iterations()) * kRounds;
  const double ratio = directTime > 0 ? routedTime / directTime : 0;
  state.counters["ns/routed"] = routedTime / calls;
  state.counters["ns/direct"] = directTime / calls;
  if (!answered) state.SkipWithError("a read failed");
  benchsupport::ReportGoal(state, ratio, 1.2, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.0f ns against %.0f ns", routedTime / calls, directTime / calls));
}

// A pick-one setting: the current option's number.
void BM_DdmGetIntPickOne(benchmark::State& state) { RoutedAgainstDirect(state, __func__, kFirstId + 32, 15); }
// An integer setting: the current option's text read as a number.
void BM_DdmGetIntInteger(benchmark::State& state) { RoutedAgainstDirect(state, __func__, kFirstId + 33, 150); }

BENCHMARK(BM_DdmGetIntPickOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DdmGetIntInteger)->Unit(benchmark::kMicrosecond);

// A time over a baseline, both in nanoseconds per round; skips with the
// figures when the ratio passes the goal.
void ReportAgainstGoal(benchmark::State& state, double time, double baseline, double rounds, double goal,
                       const char* what) {
  const double ratio = baseline > 0 ? time / baseline : 0;
  state.counters[std::string("ns/") + what] = time / rounds;
  state.counters["ns/baseline"] = baseline / rounds;
  benchsupport::ReportGoal(state, ratio, goal, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.0f ns against %.0f ns", time / rounds, baseline / rounds));
}

// The PCL sample printer with its default devmode stored, over the host's
// Unidrv core, and a settings session begun on it.
struct SessionFixture {
  benchsupport::BenchRoot root{"settingsif-session-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::unique_ptr<Qvpf::CDdmSession> session;

  SessionFixture() {
    ClosePrinter(benchsupport::InstallSamplePrinter());
    printer = benchsupport::InstallPclSamplePrinter();
    auto description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo(printer));
    std::vector<BYTE> devmode;
    benchsupport::OpenPclSampleCore(description.get(), core, devmode);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    PRINTER_INFO_8W stored{dm};
    if (!SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&stored), 0)) std::abort();
    Qvpf::SettingsEscapeRecord open{0, Qvpf::kDdmClassSession, Qvpf::kDdmCommandOpen, 0, 0};
    session = Qvpf::CDdmSession::Open(printer, core->Helper(), Qvpf::kDdmSessionEscape, sizeof(open), &open);
    Qvpf::SettingsEscapeRecord begin{0, Qvpf::kDdmClassSession, Qvpf::kDdmCommandBegin, 0, 0};
    if (session == nullptr ||
        !session->Dispatch(core->Helper(), Qvpf::kDdmSessionEscape, sizeof(begin), &begin, false) ||
        begin.result != Qvpf::kDdmResultDone || session->DeviceModel() == nullptr)
      std::abort();
  }
  ~SessionFixture() {
    session.reset();
    ClosePrinter(printer);
  }
};

SessionFixture& TheSessionFixture(const char* benchmark) { return benchsupport::Fixture<SessionFixture>(benchmark); }

// The block as an application reads it: its size, then the block.
bool ReadBlock(SessionFixture& fixture, std::vector<BYTE>& record) {
  Qvpf::SettingsEscapeRecord size{0, Qvpf::kDdmClassSize, Qvpf::kDdmCommandFeatures, 0, 0};
  if (!fixture.session->Dispatch(fixture.core->Helper(), Qvpf::kDdmSessionEscape, sizeof(size), &size, false) ||
      size.result != Qvpf::kDdmResultDone)
    return false;
  record.resize(Qvpf::kDdmRecordDataOffset + size.size);
  const Qvpf::SettingsEscapeRecord read{0, Qvpf::kDdmClassRead, Qvpf::kDdmCommandFeatures, 0, size.size};
  std::memcpy(record.data(), &read, sizeof(read));
  if (!fixture.session->Dispatch(fixture.core->Helper(), Qvpf::kDdmSessionEscape, static_cast<ULONG>(record.size()),
                                 record.data(), false))
    return false;
  Qvpf::SettingsEscapeRecord answer{};
  std::memcpy(&answer, record.data(), sizeof(answer));
  return answer.result == Qvpf::kDdmResultDone;
}

// The block against the same identifiers read one by one through the
// manager, each by its kind.
void BM_DdmReadBlockPcl(benchmark::State& state) {
  SessionFixture& fixture = TheSessionFixture(__func__);
  Qvpf::CDeviceModelMgrDdm& manager = *fixture.session->DeviceModel();
  DEVMODEW* devmode = manager.GetPublicDevmode();
  const DWORD devmodeSize = fixture.session->DevmodeSize();
  struct Entry {
    WORD id;
    int32_t kind;
    int32_t size;
  };
  std::vector<uint16_t> ids;
  manager.GetDdmIds(ids);
  std::vector<Entry> entries;
  for (uint16_t id : ids) {
    int32_t kind = 0;
    const int32_t size = manager.GetDdmValueSize(id, &kind);
    entries.push_back({id, kind, size});
  }
  std::vector<BYTE> record;
  if (!ReadBlock(fixture, record)) {
    state.SkipWithError("the block cannot be read");
    return;
  }
  std::vector<char> text(256);
  const auto readOneByOne = [&] {
    for (const Entry& entry : entries) {
      if (entry.kind == Qvpf::kDdmValueInt) {
        int32_t value = 0;
        manager.GetDdmInt(devmode, devmodeSize, entry.id, &value);
        benchmark::DoNotOptimize(value);
      } else if (entry.kind == Qvpf::kDdmValueText) {
        DWORD length = static_cast<DWORD>(std::max<int32_t>(entry.size, 1));
        if (text.size() < length) text.resize(length);
        manager.GetDdmTextA(devmode, devmodeSize, entry.id, text.data(), &length);
        benchmark::DoNotOptimize(text.data());
      } else {
        LOGFONTA font{};
        manager.GetDdmLogfontA(entry.id, &font);
        benchmark::DoNotOptimize(font);
      }
    }
  };
  readOneByOne();
  double blockTime = 0, oneByOne = 0;
  bool read = true;
  const auto timeBlock = [&] {
    const double start = benchsupport::ThreadNanoseconds();
    read = ReadBlock(fixture, record) && read;
    benchmark::DoNotOptimize(record.data());
    blockTime += benchsupport::ThreadNanoseconds() - start;
  };
  const auto timeOneByOne = [&] {
    const double start = benchsupport::ThreadNanoseconds();
    readOneByOne();
    oneByOne += benchsupport::ThreadNanoseconds() - start;
  };
  // Several rounds per iteration, each side first in turn. The library's
  // first run is of one iteration, and a goal missed there ends the
  // benchmark: a single block read against a single pass gave ratios of
  // 1.1 to 1.8 on a busy machine, where the steady state is about 1.05.
  constexpr int kRounds = 8;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      if (round % 2 == 0) {
        timeBlock();
        timeOneByOne();
      } else {
        timeOneByOne();
        timeBlock();
      }
    }
  }
  state.counters["identifiers"] = static_cast<double>(entries.size());
  if (!read) {
    state.SkipWithError("a block read failed");
    return;
  }
  ReportAgainstGoal(state, blockTime, oneByOne, static_cast<double>(state.iterations()) * kRounds, 1.5, "block");
}

BENCHMARK(BM_DdmReadBlockPcl)->Unit(benchmark::kMicrosecond);

// The sample printer with 20 forms of its own in the spooler's database,
// and a settings manager over a description that lists up to 20 of them.
struct FormsFixture {
  benchsupport::BenchRoot root{"settingsif-forms-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  prntest::FakeCoreHelper core{prntest::FakeCoreHelper::SampleFeatures()};
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  Qvpf::CDeviceModelMgrDdm manager;

  FormsFixture() {
    printer = benchsupport::InstallSamplePrinter();
    benchsupport::WriteFile(u"C:\\forms.kwl",
                            "*ModelName: \"Forms Model\"\n*MaxCommonForm: 20\n*MaxLocalForm: 20\n"
                            "*Feature: PDLKind\n{\n  *OEMDataType: PRINTERDATA\n  *InputType: PickOne\n"
                            "  *DefaultOption: PCL\n  *Option: PCL\n  {\n  }\n}\n");
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({u"C:\\forms.kwl"}, u"Forms Model"));
    if (description == nullptr) std::abort();
    for (int i = 0; i < 20; ++i) {
      const std::u16string name = u"Bench form " + Qvpf::Utf8ToWide(std::to_string(i + 1));
      FORM_INFO_1W form = {};
      form.Flags = FORM_USER;
      form.pName = const_cast<LPWSTR>(name.c_str());
      form.Size = {100000 + 1000 * i, 150000 + 1000 * i};
      form.ImageableArea = {0, 0, form.Size.cx, form.Size.cy};
      if (!AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form))) std::abort();
    }
    Qvpf::ReleaseFormRegistry();
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    manager.SetDeviceDescription(description.get());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    manager.SetCoreHelperPS(&core);
    manager.SetPrinterHandle(printer);
    if (manager.Initialize(false) != S_OK) std::abort();
    manager.LoadSettings(printer, 2, false);
  }
  ~FormsFixture() {
    Qvpf::ReleaseFormRegistry();
    ClosePrinter(printer);
  }
};

FormsFixture& TheFormsFixture(const char* benchmark) { return benchsupport::Fixture<FormsFixture>(benchmark); }

// The 40 widths and lengths and the 20 names, each read through the manager,
// against 60 fetches of the form list.
void BM_DdmFormSlots(benchmark::State& state) {
  FormsFixture& fixture = TheFormsFixture(__func__);
  Qvpf::CDeviceModelMgrDdm& manager = fixture.manager;
  auto* devmode = reinterpret_cast<DEVMODEW*>(fixture.devmode.data());
  const DWORD size = static_cast<DWORD>(fixture.devmode.size());
  std::vector<Qvpf::FormRecord> forms;
  Qvpf::GetFormRegistry(&manager)->CollectForms(forms, Qvpf::kFormSelectAll, false);
  int32_t last = 0;
  char name[32] = {};
  DWORD length = sizeof name;
  if (forms.size() != 20 || manager.GetDdmInt(devmode, size, 5928, &last) != S_OK || last != forms[19].height / 100 ||
      manager.GetDdmTextA(devmode, size, 5948, name, &length) != S_OK || std::string(name) != "Bench form 20") {
    state.SkipWithError("the 20 forms do not read back");
    return;
  }
  double slots = 0, fetches = 0;
  for (auto _ : state) {
    double start = benchsupport::ThreadNanoseconds();
    for (WORD id = 5889; id <= 5928; ++id) {
      int32_t value = 0;
      manager.GetDdmInt(devmode, size, id, &value);
      benchmark::DoNotOptimize(value);
    }
    for (WORD id = 5929; id <= 5948; ++id) {
      length = sizeof name;
      manager.GetDdmTextA(devmode, size, id, name, &length);
      benchmark::DoNotOptimize(name);
    }
    slots += benchsupport::ThreadNanoseconds() - start;
    start = benchsupport::ThreadNanoseconds();
    for (int i = 0; i < 60; ++i) {
      std::vector<Qvpf::FormRecord> list;
      Qvpf::GetFormRegistry(&manager)->CollectForms(list, Qvpf::kFormSelectAll, false);
      benchmark::DoNotOptimize(list.data());
    }
    fetches += benchsupport::ThreadNanoseconds() - start;
  }
  ReportAgainstGoal(state, slots, fetches, static_cast<double>(state.iterations()), 1.5, "slots");
}

BENCHMARK(BM_DdmFormSlots)->Unit(benchmark::kMicrosecond);

}  // namespace
