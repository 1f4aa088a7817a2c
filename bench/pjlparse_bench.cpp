// The reader of the device's PJL replies: a recorded 4 MiB stream of
// replies fed to ParsePjlResponses in 1,024-byte pieces, against a memchr
// split of the same bytes at their form feeds measured in the same run
// (goal: at most 10 times); and a 32 KiB reply fed in 64-byte pieces against
// the same reply in one piece (goal: at most 4 times). Each run reports
// "ratio". The stream's two sides are timed by the thread's processor time
// and in turns, pass by pass: the split takes a millisecond, so that one
// time slice lost to another program on the pinned cores moved the
// wall-clock ratio by several units. Run:
//   prnbench --benchmark_filter=PjlParse
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "langmon/lmport.h"

namespace {

double PjlSecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string RecordedStream() {
  const std::string replies[] = {
      "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"Ready\"\r\nONLINE=TRUE\r\n\f",
      "@PJL USTATUS PAGE\r\n3\r\n\f",
      "@PJL USTATUS DEVICE\r\nCODE=10023\r\nDISPLAY=\"Printing\"\r\nONLINE=TRUE\r\n\f",
      "@PJL INFO VARIABLES\r\nCOPIES=1 [2 RANGE]\r\n\t1\r\n\t999\r\nPOWERSAVETIME=30 [2 RANGE]\r\n\t1\r\n\t240\r\n"
      "PAPERTYPE=NORMAL [3 ENUMERATED]\r\n\tNORMAL\r\n\tHEAVY\r\n\tOHP\r\n\f",
      "@PJL INFO PAGECOUNT\r\nPAGECOUNT=1234\r\n\f",
  };
  std::string stream;
  for (size_t i = 0; stream.size() < (size_t{4} << 20); ++i) stream += replies[i % 5];
  return stream;
}

void Feed(qvlm::PortRecord* port, const std::string& bytes, size_t piece) {
  DWORD flags = 0;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const size_t length = std::min(piece, bytes.size() - at);
    size_t cursor = 0;
    int result = qvlm::PjlConsumed;
    do {
      result = qvlm::ParsePjlResponses(bytes.data() + at, length, &cursor, port, &flags, false);
    } while (result == qvlm::PjlConsumed && cursor < length);
  }
}

double PjlThreadSeconds() { return benchsupport::ThreadNanoseconds() * 1e-9; }

double SplitSeconds(const std::string& bytes, size_t piece, size_t* replies) {
  const double start = PjlThreadSeconds();
  size_t count = 0;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const char* p = bytes.data() + at;
    const char* end = p + std::min(piece, bytes.size() - at);
    while (const void* ff = std::memchr(p, '\f', static_cast<size_t>(end - p))) {
      ++count;
      p = static_cast<const char*>(ff) + 1;
    }
  }
  benchmark::DoNotOptimize(count);
  *replies = count;
  return PjlThreadSeconds() - start;
}

void BM_PjlParseStream(benchmark::State& state) {
  benchsupport::BenchRoot root("pjlparse-bench");
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB009", u"P");
  const std::string stream = RecordedStream();
  // One untimed pass of each first: the library's first run is of one
  // iteration, which alone decides when it misses the goal, and the first
  // pass over 4 MiB pays for the pages it touches first.
  Feed(port, stream, 1024);
  size_t warm = 0;
  SplitSeconds(stream, 1024, &warm);
  double parsed = 0, split = 0;
  for (auto _ : state) {
    const double start = PjlThreadSeconds();
    Feed(port, stream, 1024);
    const double seconds = PjlThreadSeconds() - start;
    size_t replies = 0;
    split += SplitSeconds(stream, 1024, &replies);
    parsed += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  const double passes = static_cast<double>(state.iterations());
  state.counters["split_ms"] = split * 1e3 / passes;
  benchsupport::ReportGoal(state, split > 0 ? parsed / split : 0, 10, benchsupport::GoalSide::kAtMost,
                           benchsupport::Printed("parsed in %.2f ms, split in %.2f ms a pass", parsed * 1e3 / passes,
                                                 split * 1e3 / passes));
  qvlm::FreePortRecord(port);
}
BENCHMARK(BM_PjlParseStream)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PjlParseLongReply(benchmark::State& state) {
  benchsupport::BenchRoot root("pjlparse-bench");
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB009", u"P");
  std::string reply = "@PJL INFO VARIABLES\r\n";
  while (reply.size() < 32 * 1024) reply += "POWERSAVETIME=30 [2 RANGE]\r\n\t1\r\n\t240\r\n";
  reply += "\f";
  double pieces = 0, whole = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 16; ++i) Feed(port, reply, 64);
    const double seconds = PjlSecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 16; ++i) Feed(port, reply, reply.size());
    whole += PjlSecondsSince(start);
    pieces += seconds;
    state.SetIterationTime(seconds);
  }
  benchsupport::ReportGoal(state, whole > 0 ? pieces / whole : 0, 4);
  qvlm::FreePortRecord(port);
}
BENCHMARK(BM_PjlParseLongReply)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
