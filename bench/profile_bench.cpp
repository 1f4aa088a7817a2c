// Measurements of the ICC profile page over the sample model. Run:
//   prnbench --benchmark_filter=Profile
//
// ProfileCheck: `CCommCheckICCProFile::Check` of a valid 132-byte monitor
// profile (the path limit read from the description, the file's
// attributes, open, one read of the header, the header's fields) against
// opening the same file with `CQvFile` and reading the same 132 bytes, in
// the same run. `ratio` is the check's time over the read's. Goal: at most 2.
//
// ProfileComboRefill: one refill of the monitor profile's combo box with a
// picked file (`CComboBox_ProFile`: the options with a name, then the
// file's name as the selected last item) against one refill of a plain
// `CComboBox` of the same options, in the same run. `ratio` is reported,
// not held to a goal.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/util/qvfile.h"
#include "platform/win32.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/msginfo.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"
#include "ui/tabs/profile/combobox_profile.h"
#include "ui/tabs/profile/profilecheck.h"

namespace {

constexpr char16_t kProfilePath[] = u"C:\\Profiles\\monitor.icm";
constexpr int kProfileItem = 5001;
constexpr int kPlainItem = 5002;

std::string ValidHeader() {
  std::string bytes(132, '\0');
  bytes.replace(12, 4, "mntr");
  bytes.replace(16, 4, "RGB ");
  bytes.replace(20, 4, "XYZ ");
  bytes.replace(36, 4, "acsp");
  return bytes;
}

struct ProfileModel {
  benchsupport::BenchRoot root{"profile-bench"};
  benchsupport::SampleFacade sample;
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  HWND page = nullptr;
  std::unique_ptr<Qvpf::CComboBox_ProFile> profileCombo;
  std::unique_ptr<Qvpf::CComboBox> plainCombo;
  bool ready = false;

  ProfileModel() {
    benchsupport::CopySampleModel();
    CreateDirectoryW(u"C:\\Profiles", nullptr);
    benchsupport::WriteFile(kProfilePath, ValidHeader());
    // Two combo boxes of the monitor profile: the page's class and the
    // plain one. The benchmark's manager has no private devmode section:
    // the profile and its path are kept as temporary settings here.
    benchsupport::WriteFile(u"C:\\sample\\bench_profiles.kwl",
                            "*Feature: ProfileMonitor\n{\n  *OEMDataType: TEMPORARY\n}\n"
                            "*Feature: MonitorICCSetting\n{\n  *OEMDataType: TEMPORARY\n}\n"
                            "*Tab: TAB_B002_Profiles\n{\n"
                            "  *ComboBox: CMB_B002_Profile\n  {\n    *Resource: RESDLL.LayoutRes.5001\n"
                            "    *Feature: ProfileMonitor\n  }\n"
                            "  *ComboBox: CMB_B002_Plain\n  {\n    *Resource: RESDLL.LayoutRes.5002\n"
                            "    *Feature: ProfileMonitor\n  }\n}\n");
    const std::vector<std::u16string> files = {u"C:\\sample\\qvc4510.kwl", u"C:\\sample\\qvc4510.kwlb",
                                               u"C:\\sample\\qvc4510.kwlt", u"C:\\sample\\bench_profiles.kwl"};
    if (!sample.Open(files)) return;
    Qvpf::IDataMgr* data = sample.facade->DataMgr();
    data->SetOptionWide("MonitorICCSetting", kProfilePath);
    data->SetOptionString("ProfileMonitor", "FileName");
    page = CreateWindowExW(0, u"Static", u"Page", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    for (int id : {kProfileItem, kPlainItem})
      CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                      10, 10 + 30 * (id - kProfileItem), 200, 200, page,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    profileCombo = std::make_unique<Qvpf::CComboBox_ProFile>(&owner, data, page, "CMB_B002_Profile");
    plainCombo = std::make_unique<Qvpf::CComboBox>(&owner, data, page, "CMB_B002_Plain");
    if (!profileCombo->Initialize(nullptr) || !plainCombo->Initialize(nullptr)) return;
    Qvpf::CMsgInfo message(0, 0, 0, page);
    profileCombo->OnRefresh(message);
    plainCombo->OnRefresh(message);
    ready = true;
  }
};

ProfileModel& ProfileSampleModel(const char* benchmark) { return benchsupport::Fixture<ProfileModel>(benchmark); }

void ProfileCheck(benchmark::State& state) {
  ProfileModel& m = ProfileSampleModel(__func__);
  if (!m.ready) {
    state.SkipWithError("the sample's description cannot be read");
    return;
  }
  Qvpf::IDataMgr* data = m.sample.facade->DataMgr();
  double checkNs = 0;
  double readNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    Qvpf::CCommCheckICCProFile check(data, "MonitorICCSetting", kProfilePath);
    const bool accepted = check.Check();
    const double checked = benchsupport::ThreadNanoseconds();
    unsigned char header[Qvpf::kProfileHeaderSize];
    DWORD read = 0;
    {
      Qvpf::CQvFile file;
      if (file.Open(kProfilePath, Qvpf::CQvFile::kModeRead)) read = file.Read(header, sizeof header);
    }
    const double done = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(header);
    if (!accepted || read != sizeof header) state.SkipWithError("the profile was not read");
    checkNs += checked - start;
    readNs += done - checked;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["check_us"] = checkNs / n / 1000;
  state.counters["read_us"] = readNs / n / 1000;
  benchsupport::ReportGoal(state, readNs > 0 ? checkNs / readNs : 0, 2);
}
BENCHMARK(ProfileCheck)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

void ProfileComboRefill(benchmark::State& state) {
  ProfileModel& m = ProfileSampleModel(__func__);
  if (!m.ready) {
    state.SkipWithError("the sample's description cannot be read");
    return;
  }
  double profileNs = 0;
  double plainNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    m.profileCombo->Update(Qvpf::kChangeOptionStates, true);
    const double middle = benchsupport::ThreadNanoseconds();
    m.plainCombo->Update(Qvpf::kChangeOptionStates, true);
    const double end = benchsupport::ThreadNanoseconds();
    profileNs += middle - start;
    plainNs += end - middle;
  }
  // The page's box holds the file's item after the named options.
  const LRESULT items = SendMessageW(GetDlgItem(m.page, kProfileItem), CB_GETCOUNT, 0, 0);
  if (items != 3) {
    std::u16string path;
    m.sample.facade->DataMgr()->GetOptionWide("MonitorICCSetting", path);
    std::string option;
    m.sample.facade->DataMgr()->GetOptionString("ProfileMonitor", option);
    state.SkipWithError(("the profile combo box lost the picked file's item: " + std::to_string(items) + " " + option +
                         " " + std::to_string(path.size())).c_str());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["profile_us"] = profileNs / n / 1000;
  state.counters["plain_us"] = plainNs / n / 1000;
  state.counters["ratio"] = plainNs > 0 ? profileNs / plainNs : 0;
}
BENCHMARK(ProfileComboRefill)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
