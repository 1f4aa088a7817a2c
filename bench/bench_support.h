// What the benchmarks share: a system root of their own, and the sample
// model's files copied into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

#include "framework/constraint/csthandler.h"
#include "framework/description/devicedescription.h"
#include "framework/manager/devicemodelmgr.h"
#include "ui/docevent/printtime/printtimefacade.h"

namespace benchsupport {

// Every allocation of the benchmark program is counted (operator new is
// replaced in bench_support.cpp), except under the address sanitizer, whose
// own operators the shared libraries keep using: nothing is counted then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountingAllocations = false;
#else
inline constexpr bool kCountingAllocations = true;
#endif
// The allocations so far.
size_t AllocationCount();
// The calling thread's CPU time in nanoseconds: what the machine's other
// work does not add to.
double ThreadNanoseconds();
// The CPU time of all the process's threads in nanoseconds: the same, for
// work that other threads of the program do too.
double ProcessNanoseconds();
// The bytes in use through operator new now, and the most in use since
// ResetPeakBytes (0 when nothing is counted).
size_t LiveBytes();
void ResetPeakBytes();
size_t PeakBytes();

// The repetitions and the fixed iteration counts that a benchmark asks
// for, or 1 in a dry run (PRN_BENCH_DRY_RUN set in the environment), which
// only shows that every benchmark runs: the library's own flags reach
// neither.
int Repeats(int repetitions);
int64_t Rounds(int64_t iterations);

// Which side of its goal a benchmark's ratio must stay on: at most the goal
// (the subject's time over the reference's), or at least it (a speed over
// the reference's speed).
enum class GoalSide { kAtMost, kAtLeast };

// Every benchmark with a goal reports through this: the counters `ratio`
// and `goal`, and a ratio on the wrong side of the goal as the benchmark's
// error, "slower than the goal: ratio R (goal G)" and then `detail` (the
// figures behind the ratio) when given. The dry run's test tells a missed
// goal from a broken benchmark by the message's first word. A benchmark
// that has already reported an error keeps its own message. Returns
// whether the goal is met.
bool ReportGoal(benchmark::State& state, double ratio, double goal, GoalSide side = GoalSide::kAtMost,
                const std::string& detail = {});
// The library has reported a benchmark instance (all its runs): the next
// ReportGoal judges a new one. Called by the benchmarks' entry.
void EndOfBenchmarkInstance();
// For a benchmark that reports its repetitions' aggregates only: the least
// and the most of each counter over the repetitions besides the library's
// mean, median and spread, so that the `ratio` of every repetition is
// judged (a repetition's label, where a later miss is shown, is not in the
// aggregates). `->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread)`.
void WithSpread(benchmark::internal::Benchmark* benchmark);
// printf into a string, for ReportGoal's `detail`.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A fresh temporary folder made the system root (the platform reset to
// it, the framework's state of an older root dropped); removed with everything in it
// when the object goes, and also when the program ends on a signal (an
// abort, a crash, an interrupt). Declare it before whatever keeps files of
// it open.
class BenchRoot {
 public:
  // `name` begins the folder's name ("manager-bench").
  explicit BenchRoot(const std::string& name);
  ~BenchRoot();
  BenchRoot(const BenchRoot&) = delete;
  BenchRoot& operator=(const BenchRoot&) = delete;

  const std::string& Path() const { return root_; }

 private:
  std::string root_;
};

// The fixture of one benchmark, kept through its repetitions and the
// library's repeated calls of its function, so that it is set up once. The
// process holds one at a time: the first request of another benchmark (the
// key is its function's name, `__func__`), or a BenchRoot made outside a
// fixture, destroys the held one first, and with it its system root, its
// loaded modules and windows. No benchmark sees another's state, and a run
// of all of them measures what each run alone does.
void ReleaseFixture();
namespace detail {
struct HeldFixture {
  virtual ~HeldFixture() = default;
};
template <typename T>
struct HeldAs : HeldFixture {
  T value;
};
HeldFixture* HeldFor(const std::type_info& type, const char* benchmark);
void Hold(std::unique_ptr<HeldFixture> fixture, const std::type_info& type, const char* benchmark);
}  // namespace detail

template <typename T>
T& Fixture(const char* benchmark) {
  if (auto* held = static_cast<detail::HeldAs<T>*>(detail::HeldFor(typeid(T), benchmark))) return held->value;
  // The old fixture goes before the new one makes its root.
  ReleaseFixture();
  auto fixture = std::make_unique<detail::HeldAs<T>>();
  T& value = fixture->value;
  detail::Hold(std::move(fixture), typeid(T), benchmark);
  return value;
}

// Writes the bytes to a file of the system root; aborts on failure.
void WriteFile(const std::u16string& path, const std::string& text);

// Copies the sample model's files into C:\sample (made here) in name order
// and returns their paths; `descriptionBytes` receives the size of the
// description texts (.kwl and .kwi).
std::vector<std::u16string> CopySampleModel(size_t* descriptionBytes = nullptr);

// Copies the sample model into `driverFolder` as an installation does (the
// manifest stays out) and returns the dependent-file list of its driver:
// every file but the PPD, each ended by a zero, the list by one more.
std::u16string CopySampleModelTo(const std::u16string& driverFolder);

// The sample printer's name.
inline constexpr char16_t kSamplePrinter[] = u"QV Color MFP C4510 PS";

// Which of the sample driver's plug-ins are the built modules. The others
// are stand-in files (the description under their names), for benchmarks
// that never load them.
enum SamplePlugins : unsigned { kStandInPlugins = 0, kBuiltUi = 1, kBuiltRender = 2 };

// The sample printer installed in the system root as the installer leaves
// it: the model's files in the driver folder, the port USB001 and the
// printer kSamplePrinter. Returns the printer opened with all access, or
// null with `error` set.
HANDLE InstallSamplePrinter(unsigned builtPlugins, std::string& error);
// The same with the built language monitor over the port USB001, whose
// virtual USB device is `device` ("127.0.0.1:PORT"): the monitor's module
// and the status-monitor manager in the system folder, the monitor added,
// the driver naming it and the printer bidirectional, as an installation
// with the monitor leaves them.
HANDLE InstallMonitoredSamplePrinter(unsigned builtPlugins, const std::u16string& device, std::string& error);
// The same with stand-in plug-ins; aborts on failure.
HANDLE InstallSamplePrinter();
// The PCL sample printer "QV Mono Laser P4510 PCL" installed beside it (on
// its port, so after it), from the model's source folder, its GPD as the
// data file; aborts on failure.
HANDLE InstallPclSamplePrinter();

// The Unidrv core over the PCL sample printer's GPD in the driver folder,
// told the private size of the devmode section that `description` lays
// out, and its default devmode in `devmode` with that section's header
// written as the plug-in writes a new one. Returns the section; aborts on
// failure.
BYTE* OpenPclSampleCore(Qvpf::CDeviceDescription_PlugIn* description,
                        std::unique_ptr<prnhost::core::CoreDriver>& core, std::vector<BYTE>& devmode);

// A device model over the PCL sample core that OpenPclSampleCore opened:
// its printer, description, both devmodes and the core's Unidrv helper,
// initialised with `defaults`; aborts on failure.
void InitializePclSampleModel(Qvpf::CDeviceModelMgr& manager, HANDLE printer,
                              Qvpf::CDeviceDescription_PlugIn* description, prnhost::core::CoreDriver& core,
                              std::vector<BYTE>& devmode, BYTE* section, bool defaults);

// The built rendering plug-in of the sample printer's driver folder, loaded
// over a host PostScript core whose spooler writes go to the plug-in's
// WritePrinter (through `object`, which the caller keeps): the object made
// and published twice, the core told the plug-in's private size. False with
// `error` set when a step fails.
bool LoadRenderPlugin(HANDLE printer, HMODULE& module, std::unique_ptr<prnhost::core::CoreDriver>& core,
                      IPrintOemPS2*& object, std::string& error);

// The PostScript core over the driver folder's PPD and the built
// user-interface plug-in of the sample printer `printer`, started, with the
// plug-in's default devmode in `devmode`. False with `error` set when a
// step fails.
bool StartSampleUiPlugin(HANDLE printer, std::unique_ptr<prnhost::core::CoreDriver>& core,
                         std::unique_ptr<prnhost::core::UiPlugin>& plugin, std::vector<BYTE>& devmode,
                         std::string& error);

// The sample's description read from the copied model files `files`, its
// manager over a bare public devmode and the PostScript core of the sample's
// PPD, the constraint handler and the data manager the controls bind to, as
// the controls' benchmarks build their pages over them.
struct SampleFacade {
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  std::unique_ptr<Qvpf::CDeviceModelMgr> manager;
  std::unique_ptr<Qvpf::ICstHandler> constraints;
  std::unique_ptr<Qvpf::CPrintTimeFacade> facade;

  // (Re)builds everything over `files`; the core is opened once. False when
  // a step fails.
  bool Open(const std::vector<std::u16string>& files);
};

}  // namespace benchsupport
