#include "bench/bench_support.h"

#include <ftw.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/description/resourcehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/paper/form.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace {
std::atomic<size_t> g_benchAllocations{0};
// The bytes in use through operator new (as the C library counts a block:
// its usable size), and the most since the last ResetPeakBytes.
std::atomic<size_t> g_liveBytes{0};
std::atomic<size_t> g_peakBytes{0};

// Under AddressSanitizer the sanitizer's own allocator stays in place, and
// nothing is counted.
#if !defined(__SANITIZE_ADDRESS__)
void* Counted(void* p) {
  g_benchAllocations.fetch_add(1, std::memory_order_relaxed);
  const size_t live = g_liveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  size_t peak = g_peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  g_liveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}
#endif
}  // namespace

// The operators stay out of line, so that the compiler never pairs an
// inlined malloc with a delete expression.
#if !defined(__SANITIZE_ADDRESS__)
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return Counted(p);
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { Release(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { Release(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { Release(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { Release(p); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment) {
  const size_t a = std::max(static_cast<size_t>(alignment), sizeof(void*));
  if (void* p = std::aligned_alloc(a, (std::max<size_t>(size, 1) + a - 1) / a * a)) return Counted(p);
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
#endif

namespace benchsupport {

namespace {
bool DryRun() {
  const char* value = std::getenv("PRN_BENCH_DRY_RUN");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}
}  // namespace

int Repeats(int repetitions) { return DryRun() ? 1 : repetitions; }

int64_t Rounds(int64_t iterations) { return DryRun() ? 1 : iterations; }

void WithSpread(benchmark::internal::Benchmark* benchmark) {
  benchmark->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  benchmark->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

std::string Printed(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  return text;
}

namespace {
// The verdicts so far of the benchmark instance being run (reset by
// EndOfBenchmarkInstance when the library reports it, and when the place
// that reports or the goal changes within one). The library (1.7.1) computes a
// benchmark's aggregates over its repetitions and crashes (SIGSEGV, or
// SIGABRT on its own check of the iteration counts) when some of them ended
// with an error and at least two without: a goal missed in one repetition
// of three killed the run. Its runs never mix so: once a run has missed,
// every later run of the benchmark is an error too; once two have met it
// (trial runs of the library count, so this errs on the safe side), a later
// miss is shown in the label only.
struct GoalVerdicts {
  const void* site = nullptr;
  double goal = 0;
  bool missed = false;
  int met = 0;
};
GoalVerdicts g_verdicts;
}  // namespace

void EndOfBenchmarkInstance() { g_verdicts = GoalVerdicts{}; }

bool ReportGoal(benchmark::State& state, double ratio, double goal, GoalSide side, const std::string& detail) {
  state.counters["ratio"] = ratio;
  state.counters["goal"] = goal;
  // For the figures' tables (bench/figures.py): which side the goal is on.
  if (side == GoalSide::kAtLeast) state.counters["goal_at_least"] = 1;
  const void* site = __builtin_return_address(0);
  if (g_verdicts.site != site || g_verdicts.goal != goal) g_verdicts = GoalVerdicts{site, goal};
  // A ratio that is not a number (no reference time) meets no goal.
  const bool met = side == GoalSide::kAtMost ? ratio <= goal : ratio >= goal;
  if (state.error_occurred()) return met;
  char figures[64];
  std::snprintf(figures, sizeof(figures), "ratio %.3g (goal %s%g)", ratio, side == GoalSide::kAtLeast ? "at least " : "",
                goal);
  std::string message = std::string("slower than the goal: ") + figures;
  if (!detail.empty()) message += "; " + detail;
  if (met && !g_verdicts.missed) {
    ++g_verdicts.met;
    return true;
  }
  // The library's first run of a benchmark is of one iteration, and an
  // error there ends the benchmark: a miss in it (often a cold first pass)
  // is shown in the label and the library goes on to a longer run. It
  // counts as a met goal for the rule above (the run is reported when one
  // iteration took the whole minimum time). The dry run judges every run.
  if (!met && !g_verdicts.missed && state.iterations() == 1 && !DryRun()) {
    ++g_verdicts.met;
    state.SetLabel(message + " (one iteration: not judged)");
    return false;
  }
  if (g_verdicts.missed) {
    if (met) message = std::string("slower than the goal in an earlier repetition; this one ") + figures;
    state.SkipWithError(message.c_str());
  } else if (g_verdicts.met >= 2) {
    state.SetLabel(message);
  } else {
    g_verdicts.missed = true;
    state.SkipWithError(message.c_str());
  }
  return met;
}

size_t AllocationCount() { return g_benchAllocations.load(std::memory_order_relaxed); }

double ThreadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double ProcessNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

size_t LiveBytes() { return g_liveBytes.load(std::memory_order_relaxed); }

void ResetPeakBytes() { g_peakBytes.store(g_liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed); }

size_t PeakBytes() { return g_peakBytes.load(std::memory_order_relaxed); }

namespace fs = std::filesystem;

namespace {

// The held fixture and whose it is.
struct FixtureSlot {
  std::unique_ptr<detail::HeldFixture> fixture;
  const std::type_info* type = nullptr;
  std::string benchmark;
  ~FixtureSlot() {
    // At exit the fixture goes while the platform it stands on is there.
    fixture.reset();
  }
};
FixtureSlot& Slot() {
  static FixtureSlot slot;
  return slot;
}

// The roots alive, in fixed storage that the signal handler reads without
// allocating.
constexpr int kMaxRoots = 8;
constexpr size_t kRootPathSize = 512;
char g_roots[kMaxRoots][kRootPathSize];
volatile sig_atomic_t g_rootUsed[kMaxRoots];

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

void RemoveRoots() {
  for (int i = 0; i < kMaxRoots; ++i) {
    if (g_rootUsed[i] == 0) continue;
    g_rootUsed[i] = 0;
    nftw(g_roots[i], &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
}

// A benchmark that aborts or crashes ends the program without destructors:
// its folders are removed here, and the signal is delivered again with its
// default action so that the program still ends as it would have.
void OnFatalSignal(int signal) {
  RemoveRoots();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

const bool g_handlersInstalled = [] {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers end the program themselves after a report.
  __sanitizer_set_death_callback(&RemoveRoots);
#endif
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = &OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // A handler already in place is left alone (the address sanitizer's
    // reports the fault and ends the program through the callback above).
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_DFL) continue;
    sigaction(signal, &action, nullptr);
  }
  return true;
}();

// The framework's process-wide state that belongs to one system root: the
// loaded description, the resource DLLs' module map (the platform's reset
// invalidates every module handle in it, so a later benchmark would look
// for its dialogs in modules that are gone) and the forms registry (bound
// to the earlier root's printer). Dropped when a root is made and when it
// goes, as a new process would start without them.
void ForgetRootState() {
  Qvpf::CKWLSingleton::DiscardDescription();
  Qvpf::CResourceAccess::ReleaseShared();
  Qvpf::ReleaseFormRegistry();
}

// "udp", "tcp" or "unix" for a socket's inode, as the kernel's tables list it.
std::string SocketKind(const std::string& target) {
  if (target.rfind("socket:[", 0) != 0) return {};
  const std::string inode = target.substr(8, target.size() - 9);
  for (const char* table : {"udp", "tcp", "udp6", "tcp6", "unix"}) {
    std::ifstream in(std::string("/proc/self/net/") + table);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find(" " + inode + " ") != std::string::npos) return std::string("(") + table + ")";
    }
  }
  return {};
}

// What the process holds beyond its main thread: the threads (by name) and
// the child processes, and with `descriptors` the descriptors that are
// sockets, pipes or the kernel's timer, event and poll objects. Once an
// earlier benchmark's root and fixture are gone, none of its threads or
// children may be left: they would take the two cores of a pinned run from
// the benchmarks after it.
std::string Leftovers(bool descriptors) {
  std::string text;
  std::error_code ec;
  const pid_t self = getpid();
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    if (task.path().filename() == std::to_string(self)) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    text += " thread:" + name;
  }
  for (const auto& process : fs::directory_iterator("/proc", ec)) {
    std::ifstream stat(process.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self)
      text += " child:" + line.substr(0, close + 1);
  }
  if (!descriptors) return text;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:", 0) == 0 || target.rfind("pipe:", 0) == 0 || target.rfind("anon_inode:", 0) == 0)
      text += " fd" + fd.path().filename().string() + ":" + target + SocketKind(target);
  }
  return text;
}

// With PRN_BENCH_LEFTOVERS set, each new root prints what is there,
// descriptors too. In the dry run a thread or a child left is the earlier
// benchmark's error, which fails the run's test.
void ReportLeftovers(const std::string& root) {
  if (std::getenv("PRN_BENCH_LEFTOVERS") != nullptr)
    std::fprintf(stderr, "leftovers before %s:%s\n", root.c_str(), Leftovers(true).c_str());
  if (!DryRun()) return;
  const std::string left = Leftovers(false);
  if (!left.empty()) std::fprintf(stderr, "ERROR OCCURRED: 'left behind before %s:%s'\n", root.c_str(), left.c_str());
}

}  // namespace

void ReleaseFixture() {
  FixtureSlot& slot = Slot();
  slot.fixture.reset();
  slot.type = nullptr;
  slot.benchmark.clear();
}

namespace detail {

HeldFixture* HeldFor(const std::type_info& type, const char* benchmark) {
  FixtureSlot& slot = Slot();
  if (slot.fixture != nullptr && *slot.type == type && slot.benchmark == benchmark) return slot.fixture.get();
  return nullptr;
}

void Hold(std::unique_ptr<HeldFixture> fixture, const std::type_info& type, const char* benchmark) {
  FixtureSlot& slot = Slot();
  slot.fixture = std::move(fixture);
  slot.type = &type;
  slot.benchmark = benchmark;
}

}  // namespace detail

BenchRoot::BenchRoot(const std::string& name) {
  (void)g_handlersInstalled;
  // A root of its own: whatever another benchmark left goes first, while
  // the platform it was made on is still there.
  ReleaseFixture();
  root_ = fs::temp_directory_path().string() + "/" + name + "-XXXXXX";
  if (mkdtemp(root_.data()) == nullptr) std::abort();
  for (int i = 0; i < kMaxRoots; ++i) {
    if (g_rootUsed[i] != 0 || root_.size() >= kRootPathSize) continue;
    std::snprintf(g_roots[i], kRootPathSize, "%s", root_.c_str());
    g_rootUsed[i] = 1;
    break;
  }
  ForgetRootState();
  qvplat::test::ResetPlatform(root_);
  ReportLeftovers(name);
}

BenchRoot::~BenchRoot() {
  ForgetRootState();
  for (int i = 0; i < kMaxRoots; ++i) {
    if (g_rootUsed[i] != 0 && root_ == g_roots[i]) g_rootUsed[i] = 0;
  }
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void WriteFile(const std::u16string& path, const std::string& text) {
  Qvpf::CQvFile file;
  if (!file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite)) std::abort();
  if (file.Write(text.data(), static_cast<DWORD>(text.size())) != text.size()) std::abort();
}

std::vector<std::u16string> CopySampleModel(size_t* descriptionBytes) {
  const fs::path folder = fs::path(PRN_SOURCE_DIR) / "samples" / "qvc4510";
  CreateDirectoryW(u"C:\\sample", nullptr);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::u16string> paths;
  if (descriptionBytes) *descriptionBytes = 0;
  for (const auto& name : names) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string path = u"C:\\sample\\" + Qvpf::Utf8ToWide(name);
    WriteFile(path, bytes);
    paths.push_back(path);
    const bool description = name.find(".kwl") != std::string::npos || name.find(".kwi") != std::string::npos;
    if (descriptionBytes && description) *descriptionBytes += bytes.size();
  }
  return paths;
}

std::u16string CopySampleModelTo(const std::u16string& driverFolder) {
  std::u16string dependent;
  for (const std::u16string& path : CopySampleModel()) {
    const std::u16string name = path.substr(path.rfind(u'\\') + 1);
    if (name == u"model.ini") continue;
    CopyFileW(path.c_str(), (driverFolder + u"\\" + name).c_str(), FALSE);
    if (name != u"qvc4510.ppd") dependent += name + u'\0';
  }
  dependent += u'\0';
  return dependent;
}

namespace {
// The sample printer's language monitor, as the installer names it.
constexpr char16_t kSampleMonitor[] = u"Status Monitor Language Monitor for QV Color MFP C4510 PS";

HANDLE InstallSample(unsigned builtPlugins, const std::u16string* device, std::string& error) {
  const std::u16string driverFolder = qvplat::DriverFolder();
  fs::create_directories(qvplat::HostPath(driverFolder));
  std::u16string dependent = CopySampleModelTo(driverFolder);
  const struct {
    const char16_t* file;
    const char* module;
    unsigned built;
  } kPlugins[] = {{u"prnui.dll", "prnui.so", kBuiltUi}, {u"prnrender.dll", "prnrender.so", kBuiltRender}};
  for (const auto& plugin : kPlugins) {
    const std::u16string target = driverFolder + u"\\" + plugin.file;
    if ((builtPlugins & plugin.built) == 0) {
      CopyFileW(u"C:\\sample\\qvc4510.ppd", target.c_str(), FALSE);
      continue;
    }
    std::ifstream module(fs::path(PRN_PLUGIN_DIR) / plugin.module, std::ios::binary);
    WriteFile(target, std::string((std::istreambuf_iterator<char>(module)), std::istreambuf_iterator<char>()));
  }
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(kSamplePrinter);
  driver.pDriverPath = const_cast<LPWSTR>(u"prnrender.dll");
  driver.pDataFile = const_cast<LPWSTR>(u"qvc4510.ppd");
  driver.pConfigFile = const_cast<LPWSTR>(u"prnui.dll");
  driver.pDependentFiles = dependent.data();
  qvplat::SpoolerPort port;
  port.name = u"USB001";
  PRINTER_INFO_2W info = {};
  if (device != nullptr) {
    const std::string system = qvplat::HostPath(u"C:\\Windows\\System32");
    fs::create_directories(system);
    std::error_code ec;
    fs::copy_file(fs::path(PRN_PLUGIN_DIR) / "prnlangmon.so", system + "/prnlangmon.dll",
                  fs::copy_options::overwrite_existing, ec);
    fs::copy_file(QV_BENCH_STMGR_MODULE, system + "/QVSTMGR.DLL", fs::copy_options::overwrite_existing, ec);
    MONITOR_INFO_2W monitor{const_cast<LPWSTR>(kSampleMonitor), nullptr, const_cast<LPWSTR>(u"prnlangmon.dll")};
    if (ec || !AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor))) {
      error = "the language monitor cannot be added";
      return nullptr;
    }
    driver.pMonitorName = const_cast<LPWSTR>(kSampleMonitor);
    port.device = *device;
    info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  }
  info.pPrinterName = driver.pName;
  info.pPortName = const_cast<LPWSTR>(u"USB001");
  info.pDriverName = driver.pName;
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)) || !qvplat::AddSpoolerPort(port)) {
    error = "the sample driver cannot be added (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  if (HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) ClosePrinter(added);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(kSamplePrinter, &printer, &defaults)) {
    error = "the sample printer cannot be opened";
    return nullptr;
  }
  return printer;
}
}  // namespace

HANDLE InstallSamplePrinter(unsigned builtPlugins, std::string& error) {
  return InstallSample(builtPlugins, nullptr, error);
}

HANDLE InstallMonitoredSamplePrinter(unsigned builtPlugins, const std::u16string& device, std::string& error) {
  return InstallSample(builtPlugins, &device, error);
}

HANDLE InstallSamplePrinter() {
  std::string error;
  HANDLE printer = InstallSamplePrinter(kStandInPlugins, error);
  if (printer == nullptr) std::abort();
  return printer;
}

bool LoadRenderPlugin(HANDLE printer, HMODULE& module, std::unique_ptr<prnhost::core::CoreDriver>& core,
                      IPrintOemPS2*& object, std::string& error) {
  const std::u16string folder = qvplat::DriverFolder();
  module = LoadLibraryW((folder + u"\\prnrender.dll").c_str());
  auto getClassObject =
      module ? reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
  if (getClassObject == nullptr) {
    error = "the rendering plug-in cannot be loaded";
    return false;
  }
  core = prnhost::core::CoreDriver::OpenPostScript(qvplat::HostPath(folder + u"\\qvc4510.ppd"), error);
  if (core == nullptr) return false;
  core->SetSpoolWriter([&object](PDEVOBJ devobj, const void* data, DWORD size, DWORD* written) {
    return object->WritePrinter(devobj, const_cast<void*>(data), size, written);
  });
  IClassFactory* factory = nullptr;
  void* made = nullptr;
  if (getClassObject(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK ||
      factory->CreateInstance(nullptr, IID_IPrintOemPS2, &made) != S_OK) {
    error = "the rendering object cannot be made";
    return false;
  }
  factory->Release();
  object = static_cast<IPrintOemPS2*>(made);
  object->PublishDriverInterface(core->Published());
  object->PublishDriverInterface(core->Published());
  OEMDMPARAM p{};
  p.cbSize = sizeof(p);
  p.hPrinter = printer;
  object->DevMode(OEMDM_SIZE, &p);
  core->SetPluginPrivateSize(p.cbBufSize);
  return true;
}

// The PCL sample printer installed beside the PostScript one: the model's
// files in the driver folder, its GPD as the data file.
HANDLE InstallPclSamplePrinter() {
  const std::u16string driverFolder = qvplat::DriverFolder();
  const fs::path folder = fs::path(PRN_SOURCE_DIR) / "samples" / "qvp4510";
  std::u16string dependent;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "model.ini") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteFile(driverFolder + u"\\" + Qvpf::Utf8ToWide(name), bytes);
    if (name != "qvp4510.gpd") dependent += Qvpf::Utf8ToWide(name) + u'\0';
  }
  dependent += u'\0';
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(u"QV Mono Laser P4510 PCL");
  driver.pDriverPath = const_cast<LPWSTR>(u"prnrender.dll");
  driver.pDataFile = const_cast<LPWSTR>(u"qvp4510.gpd");
  driver.pConfigFile = const_cast<LPWSTR>(u"prnui.dll");
  driver.pDependentFiles = dependent.data();
  PRINTER_INFO_2W info = {};
  info.pPrinterName = driver.pName;
  info.pPortName = const_cast<LPWSTR>(u"USB001");
  info.pDriverName = driver.pName;
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) std::abort();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) std::abort();
  return printer;
}

BYTE* OpenPclSampleCore(Qvpf::CDeviceDescription_PlugIn* description,
                        std::unique_ptr<prnhost::core::CoreDriver>& core, std::vector<BYTE>& devmode) {
  std::string error;
  core = prnhost::core::CoreDriver::OpenUnidrv(qvplat::HostPath(qvplat::DriverFolder() + u"\\qvp4510.gpd"), error);
  if (description == nullptr || core == nullptr) std::abort();
  // The stand-in's log of calls is for the tests that check them; a core
  // keeps none, and the reads measured here must not pay for it.
  core->RecordCalls(false);
  std::vector<Qvpf::FeatureLayoutRecord> records;
  DWORD area = 0;
  Qvpf::ComputeFeatureLayout(description, Qvpf::kCategoryDevmode, records, &area);
  const DWORD sectionSize = Qvpf::kOemPrivateHeaderSize + area;
  core->SetPluginPrivateSize(sectionSize);
  devmode = core->DefaultDevmode(u"QV Mono Laser P4510 PCL");
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const size_t offset = size_t{dm->dmSize} + core->CorePrivateSize();
  if (offset + sectionSize > devmode.size()) std::abort();
  BYTE* section = devmode.data() + offset;
  Qvpf::WriteDefaultOemPrivateHeader(section, sectionSize, sectionSize, Qvpf::IsLocalePaperLetter());
  return section;
}

void InitializePclSampleModel(Qvpf::CDeviceModelMgr& manager, HANDLE printer,
                              Qvpf::CDeviceDescription_PlugIn* description, prnhost::core::CoreDriver& core,
                              std::vector<BYTE>& devmode, BYTE* section, bool defaults) {
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  core.SetCurrentDevmode(dm, static_cast<DWORD>(devmode.size()));
  manager.SetPrinterHandle(printer);
  manager.SetDeviceDescription(description);
  manager.SetPublicDevmode(dm);
  manager.SetPrivateDevmode(section);
  manager.SetCoreHelperUni(core.HelperUni());
  if (manager.Initialize(defaults) != S_OK) std::abort();
}

bool StartSampleUiPlugin(HANDLE printer, std::unique_ptr<prnhost::core::CoreDriver>& core,
                         std::unique_ptr<prnhost::core::UiPlugin>& plugin, std::vector<BYTE>& devmode,
                         std::string& error) {
  core = prnhost::core::CoreDriver::OpenPostScript(qvplat::HostPath(qvplat::DriverFolder() + u"\\qvc4510.ppd"),
                                                   error);
  if (core == nullptr) return false;
  plugin = prnhost::core::UiPlugin::Load(printer, error);
  if (plugin == nullptr) return false;
  DWORD size = 0;
  if (plugin->Start(*core) != S_OK || plugin->RequestSize(*core, printer, size) != S_OK ||
      plugin->RequestDefault(*core, printer, kSamplePrinter, devmode) != S_OK) {
    error = "the plug-in does not answer";
    return false;
  }
  return true;
}

bool SampleFacade::Open(const std::vector<std::u16string>& files) {
  facade.reset();
  constraints.reset();
  manager.reset();
  if (core == nullptr) {
    std::string error;
    core = prnhost::core::CoreDriver::OpenPostScript(std::string(PRN_SOURCE_DIR) + "/samples/qvc4510/qvc4510.ppd",
                                                     error);
    if (core == nullptr) return false;
  }
  description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo(files, u"Sample Model"));
  if (!description) return false;
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
  manager = std::make_unique<Qvpf::CDeviceModelMgr>();
  manager->SetDeviceDescription(description.get());
  manager->SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
  manager->SetCoreHelperPS(core->HelperPS());
  if (manager->Initialize(true) != S_OK) return false;
  constraints.reset(Qvpf::CreateConstraintHandler(description.get(), manager.get()));
  if (constraints == nullptr) return false;
  facade = std::make_unique<Qvpf::CPrintTimeFacade>(description.get(), *manager);
  facade->DataMgr()->SetCstHandler(constraints.get());
  return true;
}

}  // namespace benchsupport
