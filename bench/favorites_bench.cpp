// Saving a favorite of the sample printer against the plain registry writes
// it stands on, measured in the same run: the save dialog's order (the
// favorite emptied, then WriteValue of every stored feature with its current
// option, the defaults deleted rather than stored) against as many
// RegSetValueExW of REG_SZ values under one open key (goal: at most 3
// times). The header and footer check reads its values through one store,
// which the reads of CFavoriteFromReg measure beside it (reported). The
// favorites combo's changed marker, recomputed at every refresh of the PCL
// sample's Paper/Output tab (every stored feature's current option against
// the shown favorite's value), is measured against one RegQueryValueExW per
// stored feature under the favorite's open key (goal: at most 3 times). The
// edit dialog's content tree: a refresh whose selected entry did not change
// against a rebuild (every stored key set in the data manager from the
// favorite and put back, the nodes made from the layout; goal: at most one
// fiftieth). Importing a favorites file of 1,000, 4,000 and 20,000 feature
// sections: the check that it is this model's and the reading into an entry
// (goal: linear in the file, at most 50 microseconds a section, so 20,000
// sections within a second). The memory of that import of 20,000 sections:
// the most bytes in use through operator new while the file is checked and
// read, over the file's size (goal: at most 16 times the file; each section
// once held its name and every line as strings of their own, folded names
// and the profile functions' copy of every line, some 20 times). Run:
//   prnbench --benchmark_filter=Favorites
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "platform/internal.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/favoriteentry.h"
#include "ui/favorites/favoriteinifileinfo.h"
#include "ui/favorites/tree/treeview_favorite.h"
#include "ui/favorites/favoritefromreg.h"
#include "ui/favorites/uicmd_favorite.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::UiPlugin;

struct FavoritesBenchPrinter {
  benchsupport::BenchRoot root{"favorites-bench"};
  HANDLE printer = nullptr;
  std::unique_ptr<CoreDriver> core;
  std::unique_ptr<UiPlugin> plugin;
  std::vector<BYTE> devmode;
  Qvpf::CDeviceModelMgr manager;
  Qvpf::CDataMgr facade;
  std::string error;

  FavoritesBenchPrinter() {
    printer = benchsupport::InstallSamplePrinter(benchsupport::kBuiltUi, error);
    if (printer == nullptr) return;
    if (!benchsupport::StartSampleUiPlugin(printer, core, plugin, devmode, error)) return;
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
    // A favorite that differs from the defaults in a few settings.
    manager.SetOptionString("MultipleUp", "4Up");
    manager.SetOptionString("Copies", "3");
    manager.SetOptionString("SecurePrintPasscode", "1234");
  }
  ~FavoritesBenchPrinter() {
    facade.SetDeviceModelMgr(nullptr);
    plugin.reset();
    core.reset();
    if (printer != nullptr) ClosePrinter(printer);
  }
};

FavoritesBenchPrinter& TheFavoritesPrinter(const char* benchmark) { return benchsupport::Fixture<FavoritesBenchPrinter>(benchmark); }

bool SaveFavorite(Qvpf::CUICmd_Favorite& store, Qvpf::IDataMgr& facade, const std::u16string& name) {
  bool saved = store.ClearValues(name);
  for (const std::string& key : store.GetStoredFeatureKeys()) {
    std::u16string value;
    if (facade.GetOptionWide(key, value) < 0) continue;
    saved = store.WriteValue(name, key, value) && saved;
  }
  return saved;
}

void BM_FavoritesSave(benchmark::State& state) {
  FavoritesBenchPrinter& bench = TheFavoritesPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  Qvpf::CUICmd_Favorite store(&bench.facade);
  const std::u16string name = u"Bench";
  // The benchmark's function runs more than once on the same store.
  if ((!store.IsStored(name) && !store.AppendFavorite(name)) || !store.WriteComment(name, u"bench") || !SaveFavorite(store, bench.facade, name)) {
    state.SkipWithError("the favorite cannot be saved");
    return;
  }
  const size_t count = store.GetStoredFeatureKeys().size();
  std::vector<std::u16string> valueNames;
  for (size_t i = 0; i < count; ++i) valueNames.push_back(u"Value" + Qvpf::Utf8ToWide(std::to_string(i)));
  const std::u16string text = u"4Up";
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\FavoritesBench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    state.SkipWithError("the reference key cannot be made");
    return;
  }
  double saveTime = 0, writeTime = 0;
  bool saved = true;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    for (const std::u16string& valueName : valueNames)
      RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * 2));
    const double t1 = benchsupport::ThreadNanoseconds();
    saved = SaveFavorite(store, bench.facade, name) && saved;
    const double t2 = benchsupport::ThreadNanoseconds();
    writeTime += t1 - t0;
    saveTime += t2 - t1;
  }
  RegCloseKey(key);
  const double ratio = saveTime / writeTime;
  const double rounds = static_cast<double>(state.iterations());
  state.counters["features"] = static_cast<double>(count);
  state.counters["us/save"] = saveTime / rounds / 1000;
  state.counters["us/writes"] = writeTime / rounds / 1000;
  if (!saved) state.SkipWithError("a save failed");
  benchsupport::ReportGoal(state, ratio, 3);
}
BENCHMARK(BM_FavoritesSave)->Unit(benchmark::kMicrosecond);

// The 17 reads of the header and footer check through CFavoriteFromReg:
// one store for all of them.
void BM_FavoritesHeaderFooterReads(benchmark::State& state) {
  FavoritesBenchPrinter& bench = TheFavoritesPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  const std::u16string name = u"Bench";
  Qvpf::CUICmd_Favorite(&bench.facade).AppendFavorite(name);
  for (auto _ : state) {
    Qvpf::CFavoriteFromReg favorite(name, &bench.facade);
    std::u16string value;
    for (const std::string& feature : Qvpf::CUICmd_DefaultBase::HeaderFooterFeatures())
      benchmark::DoNotOptimize(favorite.GetValue(feature, value));
  }
}
BENCHMARK(BM_FavoritesHeaderFooterReads)->Unit(benchmark::kMicrosecond);

// The PCL sample printer over the host's Unidrv core, showing a user
// favorite that holds a few settings.
struct PclFavoritesFixture {
  // The PostScript sample first: its root, and the port the PCL one follows.
  FavoritesBenchPrinter sample;
  HANDLE printer = nullptr;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  std::unique_ptr<CoreDriver> core;
  std::vector<BYTE> devmode;
  Qvpf::CDeviceModelMgr manager;
  Qvpf::CDataMgr facade;

  PclFavoritesFixture() {
    printer = benchsupport::InstallPclSamplePrinter();
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo(printer));
    BYTE* section = benchsupport::OpenPclSampleCore(description.get(), core, devmode);
    benchsupport::InitializePclSampleModel(manager, printer, description.get(), *core, devmode, section, true);
    facade.SetDeviceModelMgr(&manager);
    facade.SetPrinterHandle(printer);
    manager.SetOptionString("Copies", "2");
  }
  ~PclFavoritesFixture() {
    facade.SetDeviceModelMgr(nullptr);
    core.reset();
    ClosePrinter(printer);
  }
};

void BM_FavoritesChangedMarker(benchmark::State& state) {
  PclFavoritesFixture& fixture = benchsupport::Fixture<PclFavoritesFixture>(__func__);
  Qvpf::CUICmd_Favorite store(&fixture.facade);
  const std::u16string name = u"Shown";
  if ((!store.IsStored(name) && !store.AppendFavorite(name)) || !store.WriteComment(name, u"bench") ||
      !SaveFavorite(store, fixture.facade, name) || fixture.facade.SetOptionWide("FavoriteCurrentSelName", name) < 0) {
    state.SkipWithError("the favorite cannot be saved");
    return;
  }
  const std::vector<std::string>& keys = store.GetStoredFeatureKeys();
  std::vector<std::u16string> valueNames;
  for (const std::string& key : keys) valueNames.push_back(Qvpf::Utf8ToWide(key));
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (store.KeyPath() + u"\\" + Qvpf::WideToHex4(name)).c_str(), 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    state.SkipWithError("the favorite's key cannot be opened");
    return;
  }
  double markerTime = 0, readTime = 0;
  bool changed = true;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    for (const std::u16string& valueName : valueNames) {
      char16_t data[256];
      DWORD type = 0, size = sizeof data;
      benchmark::DoNotOptimize(
          RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size));
    }
    const double t1 = benchsupport::ThreadNanoseconds();
    changed = Qvpf::RefreshFavoriteChanged(&fixture.facade, store) && changed;
    const double t2 = benchsupport::ThreadNanoseconds();
    readTime += t1 - t0;
    markerTime += t2 - t1;
  }
  RegCloseKey(key);
  const double ratio = markerTime / readTime;
  const double rounds = static_cast<double>(state.iterations());
  state.counters["features"] = static_cast<double>(keys.size());
  state.counters["us/marker"] = markerTime / rounds / 1000;
  state.counters["us/reads"] = readTime / rounds / 1000;
  if (changed) state.SkipWithError("the shown favorite counts as changed");
  benchsupport::ReportGoal(state, ratio, 3);
}
BENCHMARK(BM_FavoritesChangedMarker)->Unit(benchmark::kMicrosecond);

void BM_FavoritesTreeRefresh(benchmark::State& state) {
  PclFavoritesFixture& fixture = benchsupport::Fixture<PclFavoritesFixture>(__func__);
  Qvpf::CLayoutHandler layout;
  layout.Initialize(fixture.description.get(), &fixture.manager);
  fixture.facade.SetLayoutHandler(&layout);
  Qvpf::CUICmd_Favorite store(&fixture.facade);
  const std::u16string name = u"Tree";
  if ((!store.IsStored(name) && !store.AppendFavorite(name)) || !SaveFavorite(store, fixture.facade, name)) {
    state.SkipWithError("the favorite cannot be saved");
    fixture.facade.SetLayoutHandler(nullptr);
    return;
  }
  Qvpf::CFavoriteDataCache cache(&fixture.facade);
  Qvpf::CTreeView_Favorite tree(nullptr, &fixture.facade, nullptr, "TV_D048_FavoriteTreeView", &cache);
  Qvpf::CMsgInfo message(0, 0, 0, nullptr);
  const int32_t user = cache.IndexOf(name);
  double rebuildTime = 0, refreshTime = 0;
  for (auto _ : state) {
    // Another entry: the tree is rebuilt.
    cache.SetSelectedIndex(cache.GetSelectedIndex() == user ? 0 : user);
    const double t0 = benchsupport::ThreadNanoseconds();
    tree.OnRefresh(message);
    const double t1 = benchsupport::ThreadNanoseconds();
    // The same entry again: nothing to do.
    tree.OnRefresh(message);
    const double t2 = benchsupport::ThreadNanoseconds();
    rebuildTime += t1 - t0;
    refreshTime += t2 - t1;
  }
  fixture.facade.SetLayoutHandler(nullptr);
  const double rounds = static_cast<double>(state.iterations());
  const double ratio = refreshTime / rebuildTime;
  state.counters["rebuilds"] = static_cast<double>(tree.Rebuilds());
  state.counters["features"] = static_cast<double>(store.GetStoredFeatureKeys().size());
  state.counters["us/rebuild"] = rebuildTime / rounds / 1000;
  state.counters["us/refresh"] = refreshTime / rounds / 1000;
  if (tree.Rebuilds() != static_cast<unsigned>(state.iterations()))
    state.SkipWithError("a refresh of the same entry rebuilt the tree");
  benchsupport::ReportGoal(state, ratio, 1.0 / 50);
}
BENCHMARK(BM_FavoritesTreeRefresh)->Unit(benchmark::kMicrosecond);

void BM_FavoritesImport(benchmark::State& state) {
  FavoritesBenchPrinter& bench = TheFavoritesPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  const auto sections = static_cast<size_t>(state.range(0));
  const std::u16string path = u"C:\\favorites-bench.kvt";
  std::string text = "[Header]\r\nModel Name=QV Color MFP C4510 PS\r\nSel Name=Bench\r\n[Sel Comment]\r\nString1=\r\n";
  for (size_t i = 0; i < sections; ++i)
    text += "[BenchFeature" + std::to_string(i) + "]\r\nKeyword=" + std::to_string(i) + "\r\n";
  std::ofstream(qvplat::HostPath(path), std::ios::binary | std::ios::trunc) << text;
  double importTime = 0;
  bool read = true;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    Qvpf::CFavoriteINIFileInfo file(path, &bench.facade);
    Qvpf::FavoriteEntry entry;
    read = file.IsFileForThisModel() && file.ReadFavoriteFile(entry) && entry.values.size() == sections && read;
    importTime += benchsupport::ThreadNanoseconds() - t0;
  }
  const double rounds = static_cast<double>(state.iterations());
  const double perSection = importTime / rounds / 1000 / static_cast<double>(sections);
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["ms/import"] = importTime / rounds / 1e6;
  state.counters["us/section"] = perSection;
  if (!read) state.SkipWithError("the file does not read whole");
  // A goal in time: the ratio is the time a section over the 50 us allowed.
  benchsupport::ReportGoal(state, perSection / 50, 1, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.1f us a section (at most 50)", perSection));
}
BENCHMARK(BM_FavoritesImport)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_FavoritesImportMemory(benchmark::State& state) {
  FavoritesBenchPrinter& bench = TheFavoritesPrinter(__func__);
  if (!bench.error.empty()) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  if (!benchsupport::kCountingAllocations) {
    state.SkipWithError("allocations are not counted in this build");
    return;
  }
  constexpr size_t kSections = 20000;
  const std::u16string path = u"C:\\favorites-memory.kvt";
  std::string text = "[Header]\r\nModel Name=QV Color MFP C4510 PS\r\nSel Name=Bench\r\n[Sel Comment]\r\nString1=\r\n";
  for (size_t i = 0; i < kSections; ++i)
    text += "[BenchFeature" + std::to_string(i) + "]\r\nKeyword=Value" + std::to_string(i) + "\r\n";
  std::ofstream(qvplat::HostPath(path), std::ios::binary | std::ios::trunc) << text;
  size_t peak = 0;
  bool read = true;
  for (auto _ : state) {
    const size_t before = benchsupport::LiveBytes();
    benchsupport::ResetPeakBytes();
    {
      Qvpf::CFavoriteINIFileInfo file(path, &bench.facade);
      Qvpf::FavoriteEntry entry;
      read = file.IsFileForThisModel() && file.ReadFavoriteFile(entry) && entry.values.size() == kSections && read;
      // The entry as the import hands it over is part of what it costs.
      peak = std::max(peak, benchsupport::PeakBytes() - std::min(before, benchsupport::PeakBytes()));
    }
  }
  const double ratio = static_cast<double>(peak) / static_cast<double>(text.size());
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["peak MB"] = static_cast<double>(peak) / 1e6;
  if (!read) state.SkipWithError("the file does not read whole");
  benchsupport::ReportGoal(state, ratio, 16, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.1f MB at most in use for a file of %.1f MB",
                                                 static_cast<double>(peak) / 1e6,
                                                 static_cast<double>(text.size()) / 1e6));
}
BENCHMARK(BM_FavoritesImportMemory)->Unit(benchmark::kMillisecond);

}  // namespace
