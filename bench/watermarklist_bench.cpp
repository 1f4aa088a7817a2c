// The names of the sample printer's watermark list with 20 user watermarks
// stored, against the registry reads they need, measured in the same run: a
// walk that enumerates the 20 sub-keys and reads each "Order" with
// RegQueryValueExW (goal: at most 2 times). The store keeps no cache, and the
// menus and tab activations ask for the names every time. Run:
//   prnbench --benchmark_filter=WatermarkList
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "platform/winreg.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/watermarkuserdef.h"

namespace {

constexpr size_t kUserWatermarks = 20;

// The sample printer's settings behind a data manager, and the store of
// its model filled with user watermarks by hand (the sample's places hold
// four; the names do not check the capacity).
struct WatermarkListBench {
  benchsupport::BenchRoot root{"watermarklist-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::unique_ptr<prnhost::core::UiPlugin> plugin;
  std::vector<BYTE> devmode;
  Qvpf::CDeviceModelMgr manager;
  Qvpf::CDataMgr facade;
  Qvpf::CWaterMarkList* list = nullptr;
  std::string error;

  WatermarkListBench() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltUi, error);
    if (printer == nullptr || !benchsupport::StartSampleUiPlugin(printer, core, plugin, devmode, error)) return;
    manager.SetPrinterHandle(printer);
    manager.SetDeviceDescription(Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer));
    manager.SetCoreHelperPS(core->HelperPS());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    manager.SetPrivateDevmode(devmode.data() + sizeof(DEVMODEW) + core->CorePrivateSize());
    if (manager.Initialize(true) != S_OK) {
      error = "the manager does not start";
      return;
    }
    facade.SetDeviceModelMgr(&manager);
    facade.SetPrinterHandle(printer);
    list = Qvpf::CWaterMarkList::GetInstance(&facade);
    if (list == nullptr) {
      error = "the watermark list cannot be made";
      return;
    }
    const std::u16string store = list->GetUserDef()->KeyPath();
    for (size_t i = 0; i < kUserWatermarks; ++i) {
      const std::u16string name = u"User watermark " + Qvpf::Utf8ToWide(std::to_string(i));
      Qvpf::CCurrentUserRegAccess key(store + u"\\" + Qvpf::WideToHex4(name));
      if (!key.WriteDword(u"Order", static_cast<DWORD>(i)) || !key.WriteString(u"wmType", u"Text") ||
          !key.WriteString(u"wmText", name)) {
        error = "the user watermarks cannot be stored";
        return;
      }
    }
  }
  ~WatermarkListBench() {
    facade.SetDeviceModelMgr(nullptr);
    plugin.reset();
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }
};

WatermarkListBench& TheWatermarkListBench(const char* benchmark) { return benchsupport::Fixture<WatermarkListBench>(benchmark); }

// What the names cannot do without: every sub-key enumerated, opened and
// its "Order" read.
size_t WalkOrders(const std::u16string& keyPath) {
  HKEY store = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &store) != ERROR_SUCCESS) return 0;
  size_t read = 0;
  char16_t name[255];
  for (DWORD index = 0;; ++index) {
    DWORD chars = 255;
    if (RegEnumKeyExW(store, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(store, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    DWORD order = 0, type = 0, size = sizeof order;
    if (RegQueryValueExW(sub, u"Order", nullptr, &type, reinterpret_cast<BYTE*>(&order), &size) == ERROR_SUCCESS)
      ++read;
    RegCloseKey(sub);
  }
  RegCloseKey(store);
  return read;
}

void BM_WatermarkListNames(benchmark::State& state) {
  WatermarkListBench& bench = TheWatermarkListBench(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  const std::u16string keyPath = bench.list->GetUserDef()->KeyPath();
  std::vector<std::u16string> names;
  if (bench.list->GetNames(names) != S_OK || names.size() != bench.list->GetCount() ||
      WalkOrders(keyPath) != kUserWatermarks) {
    state.SkipWithError("the stored watermarks are not all listed");
    return;
  }
  double namesTime = 0, walkTime = 0;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(WalkOrders(keyPath));
    const double t1 = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(bench.list->GetNames(names));
    const double t2 = benchsupport::ThreadNanoseconds();
    walkTime += t1 - t0;
    namesTime += t2 - t1;
  }
  const double ratio = namesTime / walkTime;
  const double rounds = static_cast<double>(state.iterations());
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["us/names"] = namesTime / rounds / 1000;
  state.counters["us/walk"] = walkTime / rounds / 1000;
  benchsupport::ReportGoal(state, ratio, 2);
}
BENCHMARK(BM_WatermarkListNames)->Unit(benchmark::kMicrosecond);

}  // namespace
