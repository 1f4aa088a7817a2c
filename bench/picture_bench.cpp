// Measurements of the pictures. Run:
//   prnbench --benchmark_filter=Picture
//
// PicturePaint/96 and /144: one paint of the sample's 160 x 120 picture
// with its mask (loaded from the resource DLL, mask made, background
// copied, layers blended, copied to the window) at 96 and at 144 DPI,
// against one BitBlt of the same bitmap into the same window DC in the
// same run (thread CPU time); the counter `ratio` is the paint's time over
// BitBlt's. Goal: at most 6 at 96 DPI; at 144 DPI the paint covers 2.25
// times the pixels of the BitBlt (240 x 180), so at most 6 x 2.25 = 13.5.
// PictureNupCode: the N-up picture code composed from the settings and
// looked up in the layout table, against a std::map find of the same code
// in the same table; `ratio` as above. Goal: at most 3.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/tabs/layout/nupbookletables.h"

namespace {

constexpr int32_t kBenchPicture = 3193;  // 160 x 120 in the sample's resource DLL

// A single picture over a window of its own, its picture from the module.
class BenchPicture : public Qvpf::CBitmapCtrl {
 public:
  BenchPicture(Qvpf::IDataMgr* dataMgr, HWND dialog, HWND item, HMODULE module)
      : CBitmapCtrl(nullptr, dataMgr, dialog, "BMP_Bench"), m_module(module) {
    m_controlWindow = item;
  }
  uint32_t GetImageId() override { return kBenchPicture; }
  HMODULE FindImageModule(int32_t) override { return m_module; }
  bool IsMixedImage() override { return false; }

 private:
  HMODULE m_module;
};

void PicturePaint(benchmark::State& state) {
  benchsupport::BenchRoot root("picture-bench");
  qvplat::test::SetScreenDpi(static_cast<int>(state.range(0)));
  const std::string file = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
  HMODULE module = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HWND dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
  HWND item = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 160, 120, dialog, nullptr, nullptr,
                              nullptr);
  if (module == nullptr || item == nullptr) {
    state.SkipWithError("the sample's resource DLL or the window is missing");
    return;
  }
  Qvpf::CDataMgr dataMgr;
  BenchPicture picture(&dataMgr, dialog, item, module);
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(kBenchPicture), IMAGE_BITMAP, 0, 0, 0));
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, bitmap);
  HDC dc = GetDC(item);
  const std::vector<Qvpf::BitmapLayer> layers{{kBenchPicture, 0, 0, 1}};
  picture.Paint(dc, layers);  // the background is taken once
  double paintNs = 0, bltNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    picture.Paint(dc, layers);
    const double middle = benchsupport::ThreadNanoseconds();
    BitBlt(dc, 0, 0, 160, 120, source, 0, 0, SRCCOPY);
    const double end = benchsupport::ThreadNanoseconds();
    paintNs += middle - start;
    bltNs += end - middle;
  }
  // The goal of 6 for as many pixels as the BitBlt, times the area the
  // scaled picture covers over the BitBlt's.
  const double scale = static_cast<double>(state.range(0)) / 96.0;
  benchsupport::ReportGoal(state, bltNs > 0 ? paintNs / bltNs : 0, 6 * scale * scale);
  state.counters["paint_us"] = paintNs / 1000.0 / static_cast<double>(state.iterations());
  state.counters["bitblt_us"] = bltNs / 1000.0 / static_cast<double>(state.iterations());
  ReleaseDC(item, dc);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
  DestroyWindow(dialog);
  FreeLibrary(module);
  qvplat::test::SetScreenDpi(96);
}
BENCHMARK(PicturePaint)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

void PictureNupCode(benchmark::State& state) {
  std::map<std::string, uint32_t> table;
  for (const Qvpf::LayoutCodeEntry& entry : Qvpf::kLayoutCodes) table.emplace(entry.code, entry.id);
  Qvpf::LayoutSettings s;
  s.outputColor = "Auto";
  s.multipleUp = "4Up";
  s.orientation = "Portrait";
  s.imageOrder = "Converse_Horz";
  s.imageRotation = "Off";
  s.drawOutlines = "On";
  const std::string fixed = Qvpf::NupCode(s);
  double codeNs = 0, findNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    for (int n = 0; n < 100; ++n) {
      auto it = table.find(Qvpf::NupCode(s));
      benchmark::DoNotOptimize(it);
    }
    const double middle = benchsupport::ThreadNanoseconds();
    for (int n = 0; n < 100; ++n) {
      auto it = table.find(fixed);
      benchmark::DoNotOptimize(it);
    }
    const double end = benchsupport::ThreadNanoseconds();
    codeNs += middle - start;
    findNs += end - middle;
  }
  benchsupport::ReportGoal(state, findNs > 0 ? codeNs / findNs : 0, 3);
  state.counters["code_ns"] = codeNs / 100.0 / static_cast<double>(state.iterations());
  state.counters["find_ns"] = findNs / 100.0 / static_cast<double>(state.iterations());
}
BENCHMARK(PictureNupCode);

}  // namespace
