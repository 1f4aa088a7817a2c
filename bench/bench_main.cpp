// The benchmarks' entry: the library's own run, with its display reporter
// chosen by its flags, seen through a reporter that tells the goal
// verdicts where one benchmark instance ends. The library reports an
// instance once, after all of its runs (the trial runs that size its
// iteration count and its repetitions), so the verdicts of one instance
// never reach the next: the argument /1 of a benchmark is judged on its
// own runs, not on those of /0 before it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"

namespace {

class InstanceBoundaryReporter : public benchmark::BenchmarkReporter {
 public:
  explicit InstanceBoundaryReporter(benchmark::BenchmarkReporter* display) : m_display(display) {}

  bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& report) override {
    benchsupport::EndOfBenchmarkInstance();
    m_display->ReportRuns(report);
  }
  void Finalize() override { m_display->Finalize(); }

 private:
  benchmark::BenchmarkReporter* m_display;  // the library's, kept by it
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  InstanceBoundaryReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
