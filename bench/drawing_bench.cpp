// Measurements of the drawing layer's PostScript image block. Run:
//   prnbench --benchmark_filter=Drawing
//
// DrawingPsImage: CXDriverPS::DrawImage of a 1,500 x 1,500 24-bit image into
// a fresh spool buffer, against memcpy of the same pixel bytes in the same
// run (thread CPU time); the counter `ratio` is memcpy's time over DrawImage's (goal: at
// least 0.2), `reallocations` the block allocations one DrawImage makes of
// an empty buffer (the growth rule gives one for the block). With the
// argument 1 the spool buffer is made once and emptied before each call (its
// block already grown), so that the figure leaves out the kernel's first
// touch of a fresh 8 MiB block.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "ui/drawing/bytebuffer.h"
#include "ui/drawing/xdriverps.h"

namespace {

void DrawingPsImage(benchmark::State& state) {
  constexpr int kSide = 1500;
  const size_t stride = (3 * static_cast<size_t>(kSide) + 3) / 4 * 4;
  std::vector<uint8_t> block(44 + stride * kSide);
  BITMAPINFOHEADER header{40, kSide, kSide, 1, 24, BI_RGB, static_cast<DWORD>(stride * kSide), 0, 0, 0, 0};
  std::memcpy(block.data(), &header, 40);
  // A picture with few zero groups, as photographs have.
  for (size_t i = 44; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
  const Qvpf::ImageRef image{reinterpret_cast<BITMAPINFOHEADER*>(block.data()), block.data() + 44};
  const RECT rect{0, 0, 4800, 4800};
  std::vector<uint8_t> copy(stride * kSide);
  double drawNs = 0, copyNs = 0;
  uint64_t allocations = 0;
  const bool reuse = state.range(0) == 1;
  Qvpf::CXSpooler kept;
  Qvpf::ByteBuffer::Create(kept.buffer);
  for (auto _ : state) {
    Qvpf::CXSpooler fresh;
    Qvpf::CXSpooler& spooler = reuse ? kept : fresh;
    Qvpf::ByteBuffer::Create(spooler.buffer);
    // The kept buffer is emptied: its block stays as large as it grew.
    spooler.buffer->used = 0;
    Qvpf::CXDriverPS driver;
    driver.SetOutput(&spooler);
    const uint64_t before = Qvpf::bytebuffer_test::AllocationCount();
    const double start = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(driver.DrawImage(nullptr, &rect, &image, 0, SRCCOPY));
    const double middle = benchsupport::ThreadNanoseconds();
    std::memcpy(copy.data(), image.bits, copy.size());
    benchmark::DoNotOptimize(copy.data());
    const double end = benchsupport::ThreadNanoseconds();
    allocations = Qvpf::bytebuffer_test::AllocationCount() - before;
    drawNs += middle - start;
    copyNs += end - middle;
  }
  const double rounds = static_cast<double>(state.iterations());
  benchsupport::ReportGoal(state, drawNs > 0 ? copyNs / drawNs : 0, 0.2, benchsupport::GoalSide::kAtLeast,
                           benchsupport::Printed("DrawImage %.3f ms, memcpy %.3f ms", drawNs / 1e6 / rounds,
                                                 copyNs / 1e6 / rounds));
  state.counters["drawimage_ms"] = drawNs / 1e6 / static_cast<double>(state.iterations());
  state.counters["memcpy_ms"] = copyNs / 1e6 / static_cast<double>(state.iterations());
  state.counters["reallocations"] = static_cast<double>(allocations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(copy.size()));
}
BENCHMARK(DrawingPsImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
