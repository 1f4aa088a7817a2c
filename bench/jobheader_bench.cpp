// Measurements of the job header, each against a reference in the same run:
//
// - MakeHeader + MakeTrailer of the sample's secure PostScript job against
//   the option and attribute reads that they make, replayed straight
//   against the manager (recorded once through a forwarding manager). Goal:
//   a ratio of at most 2. The job's type and user are put into the block
//   (the manager has no private devmode here to keep them).
// - The same for a PCL job on the PCL sample printer (the host's core
//   stand-in over its GPD), with settings under which the account, held-job,
//   paper, finishing, output, image-quality, screen, colour-processing and
//   rendering-mode items all write their lines. Goal: a ratio of at most 2.
// - Serialize + Deserialize of a filled job-information block against a
//   memcpy of the 29,882-byte block. Goal: a ratio of at most 3.
//
// Each benchmark times the subject and the reference in alternating blocks
// and reports "ratio" (subject / reference) and "goal". Run:
//   prnbench --benchmark_filter=JobHeader
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/constraint/cstmacro.h"
#include "framework/description/devicedescription.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "jobheader/jclmaker.h"
#include "jobheader/jobinfo.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/framework/manager/fake_core_helper.h"
#include "tests/support/fake_devicemodelmgr.h"

namespace {

// One read the maker made: which call and its arguments.
struct RecordedRead {
  enum Kind { kOption, kOptionWide, kGlobal, kOptionList, kFeatureList } kind;
  std::string a, b, c;
};

// Forwards the reads the items make to the manager and records them.
class RecordingManager : public prntest::FakeDeviceModelMgr {
 public:
  explicit RecordingManager(Qvpf::IDeviceModelMgr* target) : target_(target) {}
  std::vector<RecordedRead> reads;

  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    reads.push_back({RecordedRead::kOption, feature, "", ""});
    return target_->GetOptionString(feature, option);
  }
  HRESULT GetOptionWide(const std::string& feature, std::u16string& option) override {
    reads.push_back({RecordedRead::kOptionWide, feature, "", ""});
    return target_->GetOptionWide(feature, option);
  }
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override {
    reads.push_back({RecordedRead::kGlobal, keyword, "", ""});
    return target_->GetGlobalAttributeString(keyword, value);
  }
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    reads.push_back({RecordedRead::kOptionList, feature, option, keyword});
    return target_->GetOptionAttributeList(feature, option, keyword, values);
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    reads.push_back({RecordedRead::kFeatureList, feature, keyword, ""});
    return target_->GetFeatureAttributeList(feature, keyword, values);
  }

 private:
  Qvpf::IDeviceModelMgr* target_;
};

void ReplayReads(Qvpf::IDeviceModelMgr& manager, const std::vector<RecordedRead>& reads) {
  std::string text;
  std::u16string wide;
  std::vector<std::string> values;
  for (const RecordedRead& read : reads) {
    switch (read.kind) {
      case RecordedRead::kOption:
        manager.GetOptionString(read.a, text);
        break;
      case RecordedRead::kOptionWide:
        manager.GetOptionWide(read.a, wide);
        break;
      case RecordedRead::kGlobal:
        manager.GetGlobalAttributeString(read.a, text);
        break;
      case RecordedRead::kOptionList:
        manager.GetOptionAttributeList(read.a, read.b, read.c, values);
        break;
      case RecordedRead::kFeatureList:
        manager.GetFeatureAttributeList(read.a, read.b, values);
        break;
    }
    benchmark::DoNotOptimize(text);
  }
}

// The sample printer's manager as the rendering side holds it, and a
// secure job's filled job-information block.
struct JobHeaderFixture {
  benchsupport::BenchRoot root{"jobheader-bench"};
  prntest::FakeCoreHelper core{prntest::FakeCoreHelper::SampleFeatures()};
  std::vector<BYTE> devmode;
  HANDLE printer = nullptr;
  Qvpf::CDeviceModelMgr manager;
  std::unique_ptr<Qvpf::CJobInfo> info;

  JobHeaderFixture() {
    printer = benchsupport::InstallSamplePrinter();
    Qvpf::CDeviceDescription_PlugIn* description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer);
    if (description == nullptr) std::abort();
    devmode.assign(sizeof(DEVMODEW), 0);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    manager.SetPrinterHandle(printer);
    manager.SetDeviceDescription(description);
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    manager.SetCoreHelperPS(&core);
    if (manager.Initialize(false) != S_OK) std::abort();
    // The time stands still, so that every header is the same.
    SYSTEMTIME at = {};
    at.wYear = 2026;
    at.wMonth = 3;
    at.wDay = 5;
    qvplat::test::UseTestClock(at);
    info = std::make_unique<Qvpf::CJobInfo>(&manager);
    info->SetDword(Qvpf::kJobId, 7);
    info->Fill(printer);
    info->SetStringA(Qvpf::kJobTypeName, "SecurePrint");
    info->SetStringA(Qvpf::kSecureUserId, "ann");
    info->SetStringA(Qvpf::kDocumentName, "Quarterly report");
  }
  ~JobHeaderFixture() { ClosePrinter(printer); }
};

JobHeaderFixture& TheJobHeaderFixture(const char* benchmark) { return benchsupport::Fixture<JobHeaderFixture>(benchmark); }

// The PCL sample's manager as the rendering side holds it, over the host's
// Unidrv core stand-in and a description of its own (the process keeps
// the PostScript sample's), and a job's block, with settings under which
// the header's items write.
struct PclJobHeaderFixture {
  // The PostScript sample first: its root, and the port the PCL one follows.
  JobHeaderFixture sample;
  HANDLE printer = nullptr;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::vector<BYTE> devmode;
  Qvpf::CDeviceModelMgr manager;
  std::unique_ptr<Qvpf::CJobInfo> info;
  Qvpf::JclPageInfo page{4, 3};

  PclJobHeaderFixture() {
    Qvpf::InstallConstraintMacroEvaluator();
    printer = benchsupport::InstallPclSamplePrinter();
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo(printer));
    BYTE* section = benchsupport::OpenPclSampleCore(description.get(), core, devmode);
    benchsupport::InitializePclSampleModel(manager, printer, description.get(), *core, devmode, section, false);
    static const char* const kSettings[][2] = {
        {"AccountingSystem", "Standard"}, {"AccountMode", "Administrator"},
        {"SpecifyJobOwnerName_Admin", "EnterName"}, {"JobOwnerName_Admin", "Boss"},
        {"JobOwnerNamePassword_Admin", "pw"}, {"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1234"},
        {"Duplex", "DuplexLongEdge"}, {"Finisher", "AFinisher"}, {"StapleInMenu", "Staple2"},
        {"PunchHoleInMenu", "2Hole"}, {"FoldingType", "BiFoldMutiple"}, {"PageLayout", "Booklet"},
        {"BookletFinishing", "On"}, {"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "5"},
        {"Copies", "3"}, {"PJLCollate", "Off"}, {"PJLOutputBin", "SIDETRAY"}, {"PageOrder", "BackToFront"},
        {"TabMarginShift", "ShiftLeft"}, {"OutputOption", "FaceUp"}, {"BookletTrim", "Off"},
        {"SquareFold", "On"}, {"pfsst_ManualDuplex", "True"}, {"ManualDuplex", "False"},
        {"PaperColor", "Blue"}, {"SkipBlankPages", "On"}, {"pfsst_ImagerType", "BelmoraZRC"},
        {"pfsst_DevicePF", "Belmora"}, {"ImageAdjustmentMode", "Recommended"}, {"OutputColor", "Auto"},
        {"ImageType", "Photo"}, {"Screen", "Auto"}, {"AdjustColorBalance", "On"},
    };
    for (const auto& setting : kSettings) manager.SetOptionString(setting[0], setting[1]);
    info = std::make_unique<Qvpf::CJobInfo>(&manager);
    info->SetDword(Qvpf::kJobId, 8);
    info->Fill(printer);
    info->SetStringA(Qvpf::kJobTypeName, "SecurePrint");
    info->SetStringA(Qvpf::kSecurePasscode, "1234");
    info->SetStringA(Qvpf::kSecureUserId, "ann");
    info->SetStringA(Qvpf::kDocumentName, "Quarterly report");
  }
  ~PclJobHeaderFixture() { ClosePrinter(printer); }
};

PclJobHeaderFixture& ThePclJobHeaderFixture(const char* benchmark) { return benchsupport::Fixture<PclJobHeaderFixture>(benchmark); }

// Runs `subject` and `reference` in alternating blocks of `block` calls and
// reports their ratio.
template <typename Subject, typename Reference>
void CompareWithReference(benchmark::State& state, double goal, int block, Subject subject, Reference reference) {
  using Clock = std::chrono::steady_clock;
  Clock::duration subjectTime{}, referenceTime{};
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < block; ++i) subject();
    auto middle = Clock::now();
    for (int i = 0; i < block; ++i) reference();
    referenceTime += Clock::now() - middle;
    subjectTime += middle - start;
  }
  const double ratio = referenceTime.count() > 0 ? static_cast<double>(subjectTime.count()) /
                                                       static_cast<double>(referenceTime.count())
                                                 : 0.0;
  benchsupport::ReportGoal(state, ratio, goal);
  state.counters["subject_us"] = benchmark::Counter(
      std::chrono::duration<double, std::micro>(subjectTime).count() / block, benchmark::Counter::kAvgIterations);
  state.counters["reference_us"] = benchmark::Counter(
      std::chrono::duration<double, std::micro>(referenceTime).count() / block, benchmark::Counter::kAvgIterations);
}

void BM_JobHeaderMakeAgainstItsReads(benchmark::State& state) {
  JobHeaderFixture& fixture = TheJobHeaderFixture(__func__);
  auto make = [&fixture](Qvpf::IDeviceModelMgr* manager) {
    Qvpf::CJclMaker maker(manager, fixture.info.get());
    std::string job;
    maker.MakeHeader(job);
    maker.MakeTrailer(job);
    return job;
  };
  RecordingManager recorder(&fixture.manager);
  const std::string recorded = make(&recorder);
  const std::string direct = make(&fixture.manager);
  if (recorded != direct || recorded.find("USERNAME=\"ann\"") == std::string::npos) {
    state.SkipWithError("the recorded header differs from the manager's");
    return;
  }
  state.counters["reads"] = static_cast<double>(recorder.reads.size());
  state.counters["header_bytes"] = static_cast<double>(recorded.size());
  CompareWithReference(
      state, 2.0, 10, [&] { benchmark::DoNotOptimize(make(&fixture.manager)); },
      [&] { ReplayReads(fixture.manager, recorder.reads); });
}

void BM_JobHeaderPclMakeAgainstItsReads(benchmark::State& state) {
  PclJobHeaderFixture& fixture = ThePclJobHeaderFixture(__func__);
  Qvpf::CDeviceModelMgr& manager = fixture.manager;
  auto make = [&fixture](Qvpf::IDeviceModelMgr* target) {
    Qvpf::CJclMaker maker(target, fixture.info.get());
    maker.SetPageInfo(&fixture.page);
    std::string job;
    maker.MakeHeader(job);
    maker.MakeTrailer(job);
    return job;
  };
  RecordingManager recorder(&manager);
  const std::string recorded = make(&recorder);
  const std::string direct = make(&manager);
  // The fixture's booklet is kept with the document: it is stapled through
  // its fold, so the header has the finishing and booklet lines and no
  // staple line of its own.
  if (recorded.find("@PJL SET FINISH=ON\n") == std::string::npos ||
      recorded.find("@BKLT=MANUALDIVIDE") == std::string::npos ||
      recorded.find("@PJL ENTER LANGUAGE=PCLXL\n") == std::string::npos) {
    state.SkipWithError("the PCL header lacks its item lines");
    return;
  }
  state.counters["reads"] = static_cast<double>(recorder.reads.size());
  state.counters["header_bytes"] = static_cast<double>(direct.size());
  CompareWithReference(
      state, 2.0, 10, [&] { benchmark::DoNotOptimize(make(&manager)); }, [&] { ReplayReads(manager, recorder.reads); });
}

void BM_JobHeaderBlockRoundTripAgainstMemcpy(benchmark::State& state) {
  JobHeaderFixture& fixture = TheJobHeaderFixture(__func__);
  std::vector<BYTE> blob(Qvpf::kJobInfoBlockSize);
  Qvpf::CJobInfo received(&fixture.manager);
  std::vector<BYTE> copy(Qvpf::kJobInfoBlockSize);
  const DWORD size = fixture.info->Serialize(blob.data(), static_cast<DWORD>(blob.size()));
  state.counters["serialized_bytes"] = size;
  CompareWithReference(
      state, 3.0, 100,
      [&] {
        const DWORD n = fixture.info->Serialize(blob.data(), static_cast<DWORD>(blob.size()));
        benchmark::DoNotOptimize(received.Deserialize(blob.data(), n));
      },
      [&] {
        std::memcpy(copy.data(), fixture.info->Block(), Qvpf::kJobInfoBlockSize);
        benchmark::ClobberMemory();
      });
}

BENCHMARK(BM_JobHeaderMakeAgainstItsReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobHeaderBlockRoundTripAgainstMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobHeaderPclMakeAgainstItsReads)->Unit(benchmark::kMicrosecond);

}  // namespace
