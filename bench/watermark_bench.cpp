// Measurements of the watermark job of one page. Run:
//   prnbench --benchmark_filter=Watermark
//
// WatermarkProcedurePage: a later page of a text watermark drawn through the
// procedure: its blocks made, each cut into its 65,548-byte records (zero
// filled) and each record stored as the renderer stores a snippet, against
// memset plus memcpy of the same 196,644 bytes in the same run; `ratio` is
// the job's time over the reference's (goal: at most 3).
// WatermarkTiledInline: the inline drawing of a tiled text watermark (20
// tiles over the page) through the PostScript driver; pages per second and
// `outline_share`, the share of one glyph-outline recording of the text in
// the drawing's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/watermark_support.h"
#include "framework/manager/devicemodelmgr.h"
#include "platform/prcomoem.h"
#include "platform/wingdi.h"
#include "framework/plugin/privateescapes.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/gdiobjects.h"
#include "ui/drawing/graphics.h"
#include "ui/drawing/xdriver.h"
#include "ui/watermark/watermarkinfo.h"
#include "ui/watermark/watermarkpageinfo.h"
#include "ui/watermark/watermarkpainter.h"
#include "ui/watermark/watermarkrecords.h"
#include "ui/watermark/wmjobgenerator.h"

namespace {

// Settings source for both benchmarks: narrow options come from the map passed here, and a feature
// absent from it fails with E_FAIL in the base's GetOptionString. The map is a public member, so
// the tiled benchmark changes two entries before it draws.
class WatermarkBenchManager : public benchsupport::WatermarkSettingsManager {
 public:
  WatermarkBenchManager()
      : WatermarkSettingsManager({{"PDLKind", "PS"},
                                  {"MultipleUp", "None"},
                                  {"wmRepeatOnWholePage", "Off"},
                                  {"wmType", "Text"},
                                  {"WatermarkOptions", "Background"},
                                  {"EnableMixSizePrint", "False"},
                                  {"wmPosition", "Center"},
                                  {"wmBorder", "Square"},
                                  {"WatermarkFirstPageOnly", "Off"},
                                  {"ImageRotation", "Off"},
                                  {"MirroringImage", "False"}},
                                 FW_NORMAL) {}
  // Fails for every feature without writing the output pointer, so a caller must check the result
  // before using it.
  HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char*, const char**) override { return E_FAIL; }
};

// Portrait A4 at 600 dpi. Paper sizes in a DEVMODEW are tenths of a millimetre, so 2100 x 2970 is
// 210 x 297 mm.
DEVMODEW BenchDevmode() {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmPrintQuality = 600;
  dm.dmOrientation = 1;
  dm.dmPaperWidth = 2100;
  dm.dmPaperLength = 2970;
  return dm;
}

void WatermarkProcedurePage(benchmark::State& state) {
  WatermarkBenchManager manager;
  DEVMODEW dm = BenchDevmode();
  std::vector<BYTE> record(Qvpf::kWatermarkChunkSize);
  // The renderer's snippet stores, one for each injection point.
  std::vector<std::string> snippets(3);
  std::vector<BYTE> reference(3 * Qvpf::kWatermarkChunkSize);
  // The fill writes every byte of the source before timing starts, so the first memcpy does not
  // pay for touching fresh memory.
  std::vector<BYTE> source(3 * Qvpf::kWatermarkChunkSize, 1);
  double jobNs = 0, refNs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Qvpf::WatermarkPageInfo page;
    // The box keeps 4200 free on each side of a 210000 x 297000 sheet: 210000 - 205800 and 297000
    // - 292800 both give 4200.
    page.Init(&manager, &dm, {4200, 4200, 205800, 292800}, nullptr, 1);
    // The index into this array also picks the block's maker and the snippet slot, so the order
    // must match the tests on i below. Index 1 has no maker, and its empty block is still handed
    // to the cutter.
    const WORD points[3] = {PSINJECT_ENDPAGESETUP, PSINJECT_ENDSETUP, PSINJECT_SHOWPAGE};
    for (int i = 0; i < 3; ++i) {
      std::string block;
      if (i == 0) page.MakePageSetupBlock(block);
      if (i == 2) page.MakeShowPageBlock(block);
      // The one record buffer is reused for every cut, so the callback has to copy the text out
      // before it returns. A continuation of 0 starts a snippet and drops the text of the previous
      // iteration; any other value appends. strnlen bounds the read when the text fills its field
      // with no terminator.
      Qvpf::CutWatermarkBlock(record.data(), points[i], block, 1, [&](const BYTE* r) {
        uint32_t continuation = 0;
        std::memcpy(&continuation, r, 4);
        const char* text = reinterpret_cast<const char*>(r + Qvpf::kWatermarkTextOffset);
        if (continuation == 0) snippets[static_cast<size_t>(i)].clear();
        snippets[static_cast<size_t>(i)].append(text, strnlen(text, Qvpf::kWatermarkRecordText));
      });
    }
    benchmark::DoNotOptimize(snippets.data());
    auto middle = std::chrono::steady_clock::now();
    std::memset(reference.data(), 0, reference.size());
    std::memcpy(reference.data(), source.data(), reference.size());
    benchmark::DoNotOptimize(reference.data());
    auto end = std::chrono::steady_clock::now();
    jobNs += std::chrono::duration<double, std::nano>(middle - start).count();
    refNs += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  // A job of 30 us against a reference of 10 us gives 3, just at the goal. The test on refNs
  // avoids a division by zero.
  benchsupport::ReportGoal(state, refNs > 0 ? jobNs / refNs : 0, 3);
  state.counters["job_us"] = jobNs / 1e3 / static_cast<double>(state.iterations());
  state.counters["reference_us"] = refNs / 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(WatermarkProcedurePage)->Unit(benchmark::kMicrosecond);

void WatermarkTiledInline(benchmark::State& state) {
  benchsupport::BenchRoot root("watermark-bench");
  WatermarkBenchManager manager;
  manager.options["wmRepeatOnWholePage"] = "On";
  manager.options["wmBorder"] = "Off";
  DEVMODEW dm = BenchDevmode();
  HDC memoryDc = CreateCompatibleDC(nullptr);
  Qvpf::CWMJobGenerator<Qvpf::CDeviceModelMgr> generator;
    const Qvpf::WatermarkSize paper{210000, 297000};
  const Qvpf::WatermarkBox area{0, 0, 210000, 297000};
  double drawNs = 0, outlineNs = 0;
  size_t bytes = 0;
  int32_t columns = 0, rows = 0;
  {
    // Tiles are counted once, outside the timed loop, on A4 at 96 dpi (210 / 25.4 * 96 is about
    // 794 pixels). If the watermark data cannot be read, both counts stay 0 and so does the tiles
    // counter.
    Qvpf::CPrintDC dc(memoryDc, &manager, &dm);
    Qvpf::CGraphics graphics(dc);
    Qvpf::CWatermarkPainter painter(graphics, memoryDc, SIZE{794, 1123}, RECT{0, 0, 794, 1123}, RECT{0, 0, 0, 0});
    Qvpf::CWatermarkInfo info(&manager);
    if (info.GetWatermarkData(painter.data)) painter.TileCounts(painter.RotatedBox(), columns, rows);
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string drawing = generator.MakeDrawingOnDC(&manager, paper, area, memoryDc, &dm);
    auto middle = std::chrono::steady_clock::now();
    {
      Qvpf::CPrintDC dc(memoryDc, &manager, &dm);
      Qvpf::CGraphics graphics(dc);
      LOGFONTW scaled = manager.font;
      // 62 points at 96 dpi: 62 * 96 / 72 rounds to 83. The negative sign asks for character
      // height instead of cell height.
      scaled.lfHeight = -MulDiv(62, 96, 72);
      Qvpf::CFont font(scaled);
      // The clock starts after the DC and font exist, so only building the path and recording the
      // text are counted.
      auto outlineStart = std::chrono::steady_clock::now();
      Qvpf::CPath path;
      path.AddString(u"DRAFT", font, POINT{0, 0});
      outlineNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - outlineStart).count();
    }
    // Stops at middle, which keeps the separate outline recording out of the drawing time. The
    // benchmark's own time covers both, so the rate below is computed from drawNs.
    drawNs += std::chrono::duration<double, std::nano>(middle - start).count();
    bytes = drawing.size();
  }
  // The objects built on this DC in the scopes above are already destroyed here.
  DeleteDC(memoryDc);
  state.counters["pages_per_s"] = drawNs > 0 ? 1e9 * static_cast<double>(state.iterations()) / drawNs : 0;
  state.counters["outline_share"] = drawNs > 0 ? outlineNs / drawNs : 0;
  state.counters["tiles"] = static_cast<double>(columns * rows);
  state.counters["drawing_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WatermarkTiledInline)->Unit(benchmark::kMillisecond);

}  // namespace
