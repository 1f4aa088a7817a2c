// Measurements of the finishing preview. Run:
//   prnbench --benchmark_filter=Finishing
//
// FinishingRefreshUnchanged: a refresh of the preview whose settings have
// not changed (the settings record read and compared, nothing drawn)
// against the record's 33 option reads alone, in the same run (thread CPU
// time); `ratio` is the refresh's time over the reads'. Goal: at most 2.
// FinishingPaintBusy: one paint of a busy preview (2-up, long-edge duplex,
// staples, punched holes, all six icons: layers, mask and the composite
// over the background pattern) against one SRCCOPY BitBlt of 203 x 132
// pixels, the pictures already prepared by an untimed first paint; `ratio`
// as above. Goal: at most 40.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "ui/display/finishing/finishingbitmap.h"
#include "ui/display/msginfo.h"

namespace {

// Options from a table; the pictures from the sample's resource DLL.
class BenchFinishingDataMgr : public Qvpf::CDataMgr {
 public:
  std::map<std::string, std::string> options;
  HMODULE module = nullptr;
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT GetOptionWide(const std::string&, std::u16string& option) override {
    option.clear();
    return S_OK;
  }
  bool QueryResourceOption(const std::string&, std::u16string& name) override {
    name = u"QVC4510R.DLL";
    return true;
  }
  HMODULE FindResourceModule(const std::u16string&, DWORD, LPCWSTR) override { return module; }
};

class BenchFinishing : public Qvpf::CFinishingBitmap {
 public:
  BenchFinishing(Qvpf::IDataMgr* dataMgr, HWND dialog, HWND item, HMODULE module)
      : CFinishingBitmap(nullptr, dataMgr, dialog, "BMP_Bench"), m_module(module) {
    m_controlWindow = item;
  }
  HMODULE FindImageModule(int32_t) override { return m_module; }
  Qvpf::FinishingPreviewState ReadPreviewState() override {
    if (!busy) return CFinishingBitmap::ReadPreviewState();
    Qvpf::FinishingPreviewState s = CFinishingBitmap::ReadPreviewState();
    s.staplePosition = 1;
    s.punchPosition = 1;
    s.imageRotation = 3;
    s.insertsEnabled = 1;
    s.separators = 1;
    s.watermark = 1;
    s.mixedSize = 1;
    s.folding = 2;
    return s;
  }
  bool busy = false;

 private:
  HMODULE m_module;
};

struct Preview {
  explicit Preview(bool busy) : root("finishing-bench") {
    const std::string file = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
    module = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                             nullptr);
    item = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 203, 132, dialog, nullptr, nullptr,
                           nullptr);
    dataMgr.module = module;
    dataMgr.options = {{"PDLKind", "PS"},         {"Orientation", "Portrait"}, {"NupOrientation", "Auto"},
                       {"Collate", "On"},         {"Duplex", busy ? "DuplexLongEdge" : "None"},
                       {"MultipleUp", busy ? "2Up" : "None"}, {"ImageOrder", "Regular_Horz"},
                       {"PageLayout", "None"},    {"ColorMode", "Color"},      {"EnableMixSizePrint", "False"}};
    picture = std::make_unique<BenchFinishing>(&dataMgr, dialog, item, module);
    picture->busy = busy;
  }
  ~Preview() {
    picture.reset();
    if (dialog != nullptr) DestroyWindow(dialog);
    if (module != nullptr) FreeLibrary(module);
  }
  benchsupport::BenchRoot root;
  HMODULE module = nullptr;
  HWND dialog = nullptr;
  HWND item = nullptr;
  BenchFinishingDataMgr dataMgr;
  std::unique_ptr<BenchFinishing> picture;
};

// The option reads of the settings record, by name.
constexpr const char* kRecordReads[33] = {
    "NupOrientation", "Orientation", "Orientation", "Collate", "Duplex", "ColorMode", "OHPInsertEnabled",
    "MultipleUp", "ImageOrder", "PageLayout", "PosterMode", "PosterCropMarks", "wmName", "StapleInMenu",
    "PunchHoleInMenu", "BindEdge", "Divide", "ImageRotation", "OHPInsertPrint", "PunchHoleInMenu",
    "BookletFinishing", "BannerSheet", "AddFrontCover", "PrintOnFrontCover", "PrintOnFrontCover", "AddBackCover",
    "InsertSeparators", "FormOverlay", "EnableMixSizePrint", "FoldingType", "ZFoldHalfSheetOrientation",
    "FoldingType", "HFUserNameToPrint"};

void FinishingRefreshUnchanged(benchmark::State& state) {
  Preview preview(false);
  if (preview.module == nullptr || preview.item == nullptr) {
    state.SkipWithError("the sample's resource DLL or the window is missing");
    return;
  }
  Qvpf::CMsgInfo message(0, 0, 0, preview.dialog);
  preview.picture->OnRefresh(message);
  double refreshNs = 0, readNs = 0;
  std::string option;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    preview.picture->OnRefresh(message);
    const double middle = benchsupport::ThreadNanoseconds();
    for (const char* feature : kRecordReads) benchmark::DoNotOptimize(preview.dataMgr.GetOptionString(feature, option));
    const double end = benchsupport::ThreadNanoseconds();
    refreshNs += middle - start;
    readNs += end - middle;
  }
  benchsupport::ReportGoal(state, readNs > 0 ? refreshNs / readNs : 0, 2);
  state.counters["refresh_us"] = refreshNs / 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(FinishingRefreshUnchanged);

void FinishingPaintBusy(benchmark::State& state) {
  Preview preview(true);
  if (preview.module == nullptr || preview.item == nullptr) {
    state.SkipWithError("the sample's resource DLL or the window is missing");
    return;
  }
  Qvpf::CMsgInfo message(0, 0, 0, preview.dialog);
  preview.picture->OnRefresh(message);
  HDC dc = GetDC(preview.item);
  HDC source = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 203, 132);
  HGDIOBJ old = SelectObject(source, bitmap);
  preview.picture->ClearLayers();
  preview.picture->BuildMixedLayers();
  state.counters["layers"] = static_cast<double>(preview.picture->GetLayers().size());
  // One paint and one BitBlt untimed: the first paint loads and prepares
  // the pictures (their masks), which every later paint finds ready, and
  // the library's first run, which is judged, is of a few iterations.
  preview.picture->Paint(dc, preview.picture->GetLayers());
  BitBlt(dc, 0, 0, 203, 132, source, 0, 0, SRCCOPY);
  double paintNs = 0, bltNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    preview.picture->ClearLayers();
    preview.picture->BuildMixedLayers();
    preview.picture->Paint(dc, preview.picture->GetLayers());
    const double middle = benchsupport::ThreadNanoseconds();
    BitBlt(dc, 0, 0, 203, 132, source, 0, 0, SRCCOPY);
    const double end = benchsupport::ThreadNanoseconds();
    paintNs += middle - start;
    bltNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  benchsupport::ReportGoal(state, bltNs > 0 ? paintNs / bltNs : 0, 40, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("paint %.1f us, BitBlt %.2f us", paintNs / n / 1e3, bltNs / n / 1e3));
  state.counters["paint_us"] = paintNs / 1000.0 / n;
  SelectObject(source, old);
  DeleteObject(bitmap);
  DeleteDC(source);
  ReleaseDC(preview.item, dc);
}
BENCHMARK(FinishingPaintBusy);

}  // namespace
