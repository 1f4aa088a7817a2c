// Measurements of GDI. Run:
//   prnbench --benchmark_filter=Gdi
//
// GdiBitBltCopy: BitBlt SRCCOPY of a 1024 x 768 32-bpp bitmap into another,
// against memcpy of the same bytes; the counter `ratio` is memcpy's time over
// BitBlt's. Goal: at least 0.5.
// GdiDrawTextLine: DrawTextW of a 60-character line in the 8-point dialog
// font into a 32-bpp bitmap with a warm glyph cache, a hundred calls an
// iteration (so that the library's short first runs, which are judged, are
// not a handful of calls). Goal: under 20 microseconds a call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "platform/win32.h"

namespace {

void GdiBitBltCopy(benchmark::State& state) {
  benchsupport::BenchRoot root("gdi-bench");
  constexpr int kWidth = 1024, kHeight = 768;
  HDC src = CreateCompatibleDC(nullptr);
  HDC dst = CreateCompatibleDC(nullptr);
  HBITMAP a = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HBITMAP b = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ oldA = SelectObject(src, a);
  HGDIOBJ oldB = SelectObject(dst, b);
  std::vector<char> from(static_cast<size_t>(kWidth) * kHeight * 4, 1), to(from.size());
  double bltNs = 0, copyNs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY);
    auto middle = std::chrono::steady_clock::now();
    memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    auto end = std::chrono::steady_clock::now();
    bltNs += std::chrono::duration<double, std::nano>(middle - start).count();
    copyNs += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  benchsupport::ReportGoal(state, bltNs > 0 ? copyNs / bltNs : 0, 0.5, benchsupport::GoalSide::kAtLeast);
  state.counters["bitblt_us"] = bltNs / 1000.0 / static_cast<double>(state.iterations());
  state.counters["memcpy_us"] = copyNs / 1000.0 / static_cast<double>(state.iterations());
  SelectObject(src, oldA);
  SelectObject(dst, oldB);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(src);
  DeleteDC(dst);
}
BENCHMARK(GdiBitBltCopy)->Unit(benchmark::kMicrosecond);

void GdiDrawTextLine(benchmark::State& state) {
  benchsupport::BenchRoot root("gdi-bench");
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(600, 20, 1, 32, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  LOGFONTW lf{};
  lf.lfHeight = -11;
  const char16_t face[] = u"MS Shell Dlg";
  std::copy(face, face + 12, lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const char16_t text[] = u"The quick brown fox jumps over the lazy dog while it sleeps.";
  static_assert(sizeof(text) / sizeof(text[0]) - 1 == 60);
  RECT box{0, 0, 600, 20};
  DrawTextW(dc, text, 60, &box, DT_SINGLELINE | DT_LEFT);  // warms the glyph cache
  constexpr int kCalls = 100;
  const double start = benchsupport::ThreadNanoseconds();
  for (auto _ : state) {
    for (int n = 0; n < kCalls; ++n) {
      RECT r = box;
      benchmark::DoNotOptimize(DrawTextW(dc, text, 60, &r, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX));
    }
  }
  const double perCall =
      (benchsupport::ThreadNanoseconds() - start) / static_cast<double>(state.iterations() * kCalls);
  // A goal in time: the ratio is the time of a call over the 20 us allowed.
  benchsupport::ReportGoal(state, perCall / 20e3, 1, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("%.1f us a call (at most 20)", perCall / 1e3));
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(GdiDrawTextLine)->Unit(benchmark::kMillisecond);

}  // namespace
