// Measurements of the watermark preview. Run:
//   prnbench --benchmark_filter=WatermarkPreview
//
// WatermarkPreviewDrag: on A4 at 96 dpi with a text watermark in the
// editor's 240 x 240 preview, one drag step (the offsets recomputed, two
// settings written, shadow, paper and the ghost's window copied into the
// final picture) against one full painting (the surfaces cleared, the
// ghost rendered, the watermark drawn by the painter, the overlays, the
// picture composed and shown) in the same run (thread CPU time); `ratio`
// is the drag step's time over the painting's. Goal: at most 0.2.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/watermark_support.h"
#include "framework/datamgr/datamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "platform/gdi/gditest.h"
#include "platform/win32.h"
#include "platform/wingdi.h"
#include "platform/winwindow.h"
#include "ui/display/msginfo.h"
#include "ui/watermark/preview/bitmapctrl_watermarkpreview.h"

namespace {

constexpr int kPreviewItem = 41050;

// The settings of a centred text watermark, read as the painter's record
// reads them.
class PreviewBenchManager : public benchsupport::WatermarkSettingsManager {
 public:
  PreviewBenchManager()
      : WatermarkSettingsManager({{"wmType", "Text"},
                                  {"wmPosition", "Center"},
                                  {"wmBorder", "Square"},
                                  {"wmRepeatOnWholePage", "Off"},
                                  {"wmTimeFormat", ""}},
                                 FW_BOLD) {}
};

// The preview's settings and the A4 paper's attributes; the preview bound
// to item 41050.
class PreviewBenchDataMgr : public Qvpf::CDataMgr {
 public:
  std::map<std::string, std::string> options{
      {"wmName", "Draft"},          {"wmRepeatOnWholePage", "Off"}, {"wmPosition", "Center"},
      {"wmPreviewPaperSize", "A4"}, {"wmPreviewOrientation", "Portrait"}, {"wmPreviewInColor", "On"},
      {"Units", "Millimeter"},      {"PDLKind", "PS"},               {"SpecifyMargins", "Off"}};
  std::map<std::string, int32_t> numbers;
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    value = numbers[feature];
    return S_OK;
  }
  HRESULT SetOptionInt(const std::string& feature, int32_t value) override {
    numbers[feature] = value;
    return S_OK;
  }
  HRESULT GetOptionAttributeList(const std::string&, const std::string&, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    if (keyword == "PaperDimension") values = {"210000", "297000"};
    else if (keyword == "ImageableArea") values = {"292767", "4233", "205767", "4233"};
    else return E_FAIL;
    return S_OK;
  }
  bool GetResource(const std::string&, const std::string&, std::u16string& dll, UINT& id) override {
    dll.clear();
    id = kPreviewItem;
    return true;
  }
};

void WatermarkPreviewDrag(benchmark::State& state) {
  benchsupport::BenchRoot root("watermark-preview-bench");
  qvplat::test::SetScreenDpi(96);
  HWND dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
  HWND item = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 240, 240, dialog,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kPreviewItem)), nullptr, nullptr);
  if (item == nullptr) {
    state.SkipWithError("the window is missing");
    return;
  }
  PreviewBenchManager manager;
  PreviewBenchDataMgr dataMgr;
  dataMgr.SetDeviceModelMgr(&manager);
  double paintNs = 0, dragNs = 0;
  {
    Qvpf::CBitmapCtrl_WatermarkPreview preview(nullptr, &dataMgr, dialog, "BMP_D026_wmPreviewBitmap");
    preview.RebuildPicture();  // the surfaces are made once
    POINT centre{120, 120};
    ClientToScreen(item, &centre);
    Qvpf::CMsgInfo press(WM_LBUTTONDOWN, MK_LBUTTON, 0, dialog);
    Qvpf::CMsgInfo release(WM_LBUTTONUP, 0, 0, dialog);
    int step = 0;
    for (auto _ : state) {
      const double start = benchsupport::ThreadNanoseconds();
      preview.RebuildPicture();
      const double middle = benchsupport::ThreadNanoseconds();
      SetCursorPos(centre.x, centre.y);
      preview.WindowProc(press);
      SetCursorPos(centre.x + 1 + step++ % 20, centre.y - 3);
      const double before = benchsupport::ThreadNanoseconds();
      preview.OnDrag(press, false);
      const double end = benchsupport::ThreadNanoseconds();
      preview.WindowProc(release);
      paintNs += middle - start;
      dragNs += end - before;
    }
  }
  benchsupport::ReportGoal(state, paintNs > 0 ? dragNs / paintNs : 0, 0.2);
  state.counters["paint_us"] = paintNs / 1000.0 / static_cast<double>(state.iterations());
  state.counters["drag_us"] = dragNs / 1000.0 / static_cast<double>(state.iterations());
  dataMgr.SetDeviceModelMgr(nullptr);
  DestroyWindow(dialog);
}
BENCHMARK(WatermarkPreviewDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
