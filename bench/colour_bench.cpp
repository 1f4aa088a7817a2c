// Measurements of the colour controls. Run:
//   prnbench --benchmark_filter=Colour
//
// ColourTableAdjust: the image-settings preview's 256-colour table adjusted
// for the image, text and graphics ranges (each with its own lightness,
// contrast and saturation, colour output), against a copy of the same
// 1,064 bytes of header and table, in the same run (thread CPU time).
// `ratio` is the adjustment's time over the copy's. Goal: at most 50.
//
// ColourImageTypeRefresh: one refresh of the image-type preview (the key
// from the settings, the picture map, the paint of the sample's 64 x 48
// preview with its mask) against one BitBlt of the same picture into the
// same window DC in the same run; `ratio` as above. Goal: at most 6.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "ui/tabs/color/bitmapctrl_imagesettingspreview.h"
#include "ui/tabs/color/paletteadjust.h"
#include "ui/tabs/graphics/bitmapctrl_imagetypepreview.h"

namespace {

constexpr int kRounds = 100;

void ColourTableAdjust(benchmark::State& state) {
  BYTE resource[Qvpf::kPreviewTableBytes];
  for (size_t i = 0; i < sizeof resource; ++i) resource[i] = static_cast<BYTE>(i * 7);
  const Qvpf::ColourAdjustment adjustments[3] = {{20, -30, 40}, {-50, 10, -20}, {5, 60, 100}};
  BYTE working[Qvpf::kPreviewTableBytes];
  double adjustNs = 0, copyNs = 0;
  for (auto _ : state) {
    // A hundred of each between two clock readings, which cost more than
    // one copy.
    const double start = benchsupport::ThreadNanoseconds();
    for (int n = 0; n < kRounds; ++n) {
      std::memcpy(working, resource, sizeof working);
      auto* table = reinterpret_cast<RGBQUAD*>(working + sizeof(BITMAPINFOHEADER));
      for (size_t entry = 1; entry < 4; ++entry) {
        const Qvpf::ImageAdjustmentEntry& range = Qvpf::kImageAdjustmentEntries[entry];
        Qvpf::AdjustPaletteRange(table, Qvpf::kPreviewColours, range.first, range.last, adjustments[entry - 1], false);
      }
      benchmark::DoNotOptimize(working);
    }
    const double middle = benchsupport::ThreadNanoseconds();
    for (int n = 0; n < kRounds; ++n) {
      std::memcpy(working, resource, sizeof working);
      benchmark::DoNotOptimize(working);
      benchmark::ClobberMemory();
    }
    const double end = benchsupport::ThreadNanoseconds();
    adjustNs += middle - start;
    copyNs += end - middle;
  }
  benchsupport::ReportGoal(state, copyNs > 0 ? adjustNs / copyNs : 0, 50);
  state.counters["adjust_ns"] = adjustNs / kRounds / static_cast<double>(state.iterations());
  state.counters["copy_ns"] = copyNs / kRounds / static_cast<double>(state.iterations());
}
BENCHMARK(ColourTableAdjust)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

// The settings the key is made from.
class PreviewSettings : public Qvpf::CDataMgr {
 public:
  std::map<std::string, std::string> options = {{"PDLKind", "PS"},         {"OutputColor", "Auto"},
                                                {"GraphicsMode", "Expert"}, {"RGBColorCorrection", "Saturation"},
                                                {"ImageType", "Photo"},    {"ImageQuality", "HighResolution"}};
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = options.find(feature);
    option = it != options.end() ? it->second : std::string();
    return it != options.end() ? S_OK : E_FAIL;
  }
};

// The preview over a window of its own, its pictures from the module.
class BenchPreview : public Qvpf::CBitmapCtrl_ImageTypePreview {
 public:
  BenchPreview(Qvpf::IDataMgr* dataMgr, HWND dialog, HWND item, HMODULE module)
      : CBitmapCtrl_ImageTypePreview(nullptr, dataMgr, dialog, "BMP_Bench"), m_module(module) {
    m_controlWindow = item;
  }
  HMODULE FindImageModule(int32_t) override { return m_module; }
  bool IsMixedImage() override { return false; }

 private:
  HMODULE m_module;
};

void ColourImageTypeRefresh(benchmark::State& state) {
  benchsupport::BenchRoot root("colour-bench");
  const std::string file = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
  HMODULE module = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HWND dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
  HWND item = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 64, 48, dialog, nullptr, nullptr,
                              nullptr);
  PreviewSettings settings;
  BenchPreview preview(&settings, dialog, item, module);
  const auto id = static_cast<int32_t>(preview.GetImageId());
  HBITMAP bitmap = module != nullptr ? static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0))
                                     : nullptr;
  if (item == nullptr || bitmap == nullptr) {
    state.SkipWithError("the sample's preview picture or the window is missing");
    if (module != nullptr) FreeLibrary(module);
    return;
  }
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, bitmap);
  HDC dc = GetDC(item);
  // The background is taken at the first paint.
  preview.Paint(dc, {{id, 0, 0, 1}});
  double refreshNs = 0, bltNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    const std::vector<Qvpf::BitmapLayer> layers{{static_cast<int32_t>(preview.GetImageId()), 0, 0, 1}};
    preview.Paint(dc, layers);
    const double middle = benchsupport::ThreadNanoseconds();
    BitBlt(dc, 0, 0, 64, 48, source, 0, 0, SRCCOPY);
    const double end = benchsupport::ThreadNanoseconds();
    refreshNs += middle - start;
    bltNs += end - middle;
  }
  benchsupport::ReportGoal(state, bltNs > 0 ? refreshNs / bltNs : 0, 6);
  state.counters["refresh_us"] = refreshNs / 1000.0 / static_cast<double>(state.iterations());
  state.counters["bitblt_us"] = bltNs / 1000.0 / static_cast<double>(state.iterations());
  ReleaseDC(item, dc);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
  DestroyWindow(dialog);
  FreeLibrary(module);
}
BENCHMARK(ColourImageTypeRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
