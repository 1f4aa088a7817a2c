// Monitors in the spooler: the records of AddMonitorW, the process's loaded
// monitors, the stack of a language monitor over a port's port monitor, and
// the despooling of a kept job through that stack.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/registry/registry_dump.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace qvplat::spooler {
namespace {

BOOL MonitorFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

constexpr std::u16string_view kSystemFolderPath = u"C:\\Windows\\System32\\";

// The built-in port monitors: name as EnumPortsW reports it, key name.
struct BuiltinMonitor {
  const char16_t* dll;
  const char16_t* name;
};
constexpr BuiltinMonitor kBuiltinMonitors[] = {
    {u"localspl.dll", u"Local Port"},
    {u"TCPMON.DLL", u"Standard TCP/IP Port"},
    {u"USBMON.DLL", u"USB Monitor"},
};

// A monitor loaded in this process: its module, function table and handle,
// and for a language monitor the MONITORINIT it was given (which it keeps).
struct LoadedMonitor {
  std::u16string name;
  HMODULE module = nullptr;
  MONITOR2 table{};
  HANDLE handle = nullptr;
  HKEY key = nullptr;
  MONITORREG reg{};
  MONITORINIT init{};
};

// A port opened through its stack, once per process.
struct OpenPortStack {
  LoadedMonitor* lower = nullptr;
  LoadedMonitor* language = nullptr;  // null: the port monitor alone
  HANDLE port = nullptr;              // the top monitor's port handle
  std::mutex jobLock;                 // one despooled job at a time
  std::atomic<bool> inJob{false};     // between StartDocPort and EndDocPort
};

// `lock` guards the two maps and is held for nothing else: no registry call
// and no monitor call is made under it. Opening a port (which loads its
// monitors and reads the registry, and whose monitors read the registry
// under their own locks) is serialised by `openLock`, which a thread holding
// the registry's lock never waits for: a thread inside a registry
// transaction that asks a monitor for printer data waited for the opener,
// while the opener waited for the registry.
struct MonitorState {
  std::recursive_mutex lock;
  std::recursive_mutex openLock;
  std::map<std::u16string, std::unique_ptr<LoadedMonitor>> monitors;  // by folded name
  std::map<std::u16string, std::unique_ptr<OpenPortStack>> ports;     // by folded port name
};

MonitorState& Monitors() {
  static MonitorState* state = new MonitorState;
  return *state;
}

// The registry callbacks: the key handles are registry keys.
LONG MonRegCreateKey(HANDLE hcKey, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM samDesired, LPVOID, PHANDLE phckResult,
                     PDWORD pdwDisposition, HANDLE) {
  HKEY result = nullptr;
  const LONG rc = RegCreateKeyExW(static_cast<HKEY>(hcKey), pszSubKey, 0, nullptr, dwOptions, samDesired, nullptr,
                                  &result, pdwDisposition);
  if (phckResult) *phckResult = result;
  return rc;
}
LONG MonRegOpenKey(HANDLE hcKey, LPCWSTR pszSubKey, REGSAM samDesired, PHANDLE phkResult, HANDLE) {
  HKEY result = nullptr;
  const LONG rc = RegOpenKeyExW(static_cast<HKEY>(hcKey), pszSubKey, 0, samDesired, &result);
  if (phkResult) *phkResult = result;
  return rc;
}
LONG MonRegCloseKey(HANDLE hcKey, HANDLE) { return RegCloseKey(static_cast<HKEY>(hcKey)); }
LONG MonRegDeleteKey(HANDLE hcKey, LPCWSTR pszSubKey, HANDLE) {
  return RegDeleteKeyW(static_cast<HKEY>(hcKey), pszSubKey);
}
LONG MonRegEnumKey(HANDLE hcKey, DWORD dwIndex, LPWSTR pszName, PDWORD pcchName, PFILETIME pft, HANDLE) {
  return RegEnumKeyExW(static_cast<HKEY>(hcKey), dwIndex, pszName, pcchName, nullptr, nullptr, nullptr, pft);
}
LONG MonRegQueryInfoKey(HANDLE hcKey, PDWORD pcSubKeys, PDWORD pcbKey, PDWORD pcValues, PDWORD pcbValue,
                        PDWORD pcbData, PDWORD pcbSecurity, PFILETIME pft, HANDLE) {
  return RegQueryInfoKeyW(static_cast<HKEY>(hcKey), nullptr, nullptr, nullptr, pcSubKeys, pcbKey, nullptr, pcValues,
                          pcbValue, pcbData, pcbSecurity, pft);
}
LONG MonRegSetValue(HANDLE hcKey, LPCWSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData, HANDLE) {
  return RegSetValueExW(static_cast<HKEY>(hcKey), pszValue, 0, dwType, pData, cbData);
}
LONG MonRegDeleteValue(HANDLE hcKey, LPCWSTR pszValue, HANDLE) {
  return RegDeleteValueW(static_cast<HKEY>(hcKey), pszValue);
}
LONG MonRegEnumValue(HANDLE hcKey, DWORD dwIndex, LPWSTR pszValue, PDWORD pcbValue, PDWORD pType, PBYTE pData,
                     PDWORD pcbData, HANDLE) {
  return RegEnumValueW(static_cast<HKEY>(hcKey), dwIndex, pszValue, pcbValue, nullptr, pType, pData, pcbData);
}
LONG MonRegQueryValue(HANDLE hcKey, LPCWSTR pszValue, PDWORD pType, PBYTE pData, PDWORD pcbData, HANDLE) {
  return RegQueryValueExW(static_cast<HKEY>(hcKey), pszValue, nullptr, pType, pData, pcbData);
}

std::u16string MonitorKeyPath(std::u16string_view name) { return JoinKey(kMonitorsKey, name); }

// Loads a monitor once per process: the module, its InitializePrintMonitor2
// with a MONITORINIT over the monitor's own key, and the table it returns.
LoadedMonitor* LoadMonitor(const std::u16string& name, const std::u16string& modulePath, bool language) {
  MonitorState& state = Monitors();
  const std::u16string folded = FoldCase(name);
  {
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    if (auto it = state.monitors.find(folded); it != state.monitors.end()) return it->second.get();
  }
  auto monitor = std::make_unique<LoadedMonitor>();
  monitor->name = name;
  monitor->module = LoadLibraryW(modulePath.c_str());
  if (!monitor->module) return nullptr;
  auto initialize =
      reinterpret_cast<InitializePrintMonitor2Fn>(GetProcAddress(monitor->module, "InitializePrintMonitor2"));
  if (!initialize) {
    FreeLibrary(monitor->module);
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    return nullptr;
  }
  HKEY key = nullptr;
  if (language)
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, MonitorKeyPath(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
  monitor->key = key;
  monitor->reg = {sizeof(MONITORREG), MonRegCreateKey, MonRegOpenKey,  MonRegCloseKey,
                  MonRegDeleteKey,    MonRegEnumKey,   MonRegQueryInfoKey, MonRegSetValue,
                  MonRegDeleteValue,  MonRegEnumValue, MonRegQueryValue};
  monitor->init.cbSize = sizeof(MONITORINIT);
  monitor->init.hSpooler = monitor.get();
  monitor->init.hckRegistryRoot = key;
  monitor->init.pMonitorReg = &monitor->reg;
  monitor->init.bLocal = TRUE;
  HANDLE handle = nullptr;
  LPMONITOR2 table = initialize(&monitor->init, &handle);
  if (!table || table->cbSize < sizeof(MONITOR2)) {
    const DWORD error = GetLastError();
    if (key) RegCloseKey(key);
    FreeLibrary(monitor->module);
    SetLastError(error ? error : ERROR_INVALID_PRINT_MONITOR);
    return nullptr;
  }
  monitor->table = *table;
  monitor->handle = handle;
  LoadedMonitor* result = monitor.get();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  state.monitors[folded] = std::move(monitor);
  return result;
}

// The language monitor's module as AddMonitorW recorded it, if any.
std::optional<std::u16string> LanguageMonitorModule(const std::u16string& name) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, MonitorKeyPath(name), false);
  if (!key) return std::nullopt;
  auto driver = key.String(u"Driver");
  if (!driver || driver->empty()) return std::nullopt;
  if (driver->find(u'\\') != std::u16string::npos) return driver;
  return std::u16string(kSystemFolderPath) + *driver;
}

struct PrinterFacts {
  std::u16string port;
  std::u16string monitorName;  // the driver's language monitor
  bool bidi = false;
};

bool ReadPrinterFacts(const std::u16string& printer, PrinterFacts* facts) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  bool ok = needed && GetPrinterW(handle, 2, buffer.data(), needed, &needed);
  if (ok) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    facts->port = info->pPortName ? info->pPortName : u"";
    facts->bidi = (info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    needed = 0;
    GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> driver(needed);
    if (needed && GetPrinterDriverW(handle, nullptr, 3, driver.data(), needed, &needed)) {
      const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(driver.data());
      if (d3->pMonitorName) facts->monitorName = d3->pMonitorName;
    }
  }
  ClosePrinter(handle);
  return ok;
}

// The port's stack when it is open in this process.
OpenPortStack* FindStack(const std::u16string& port) {
  MonitorState& state = Monitors();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  auto it = state.ports.find(FoldCase(port));
  return it == state.ports.end() ? nullptr : it->second.get();
}

// Opens the port through its stack (once per port and process), under the
// opening lock.
OpenPortStack* OpenStack(const std::u16string& printer, const PrinterFacts& facts, std::u16string* monitorShown) {
  MonitorState& state = Monitors();
  const std::u16string folded = FoldCase(facts.port);
  if (auto* stack = FindStack(facts.port)) {
    *monitorShown = stack->language ? stack->language->name : stack->lower->name;
    return stack;
  }
  PortRecordInfo info;
  if (!ReadPortRecord(facts.port, &info)) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return nullptr;
  }
  auto stack = std::make_unique<OpenPortStack>();
  stack->lower = LoadMonitor(info.monitorName, info.monitorName, false);
  if (!stack->lower) return nullptr;
  if (facts.bidi && !facts.monitorName.empty()) {
    if (auto module = LanguageMonitorModule(facts.monitorName)) {
      stack->language = LoadMonitor(facts.monitorName, *module, true);
      if (!stack->language) return nullptr;
    }
  }
  std::u16string port = info.name, printerName = printer;
  BOOL opened = FALSE;
  if (stack->language) {
    opened = stack->language->table.pfnOpenPortEx &&
             stack->language->table.pfnOpenPortEx(stack->language->handle, stack->lower->handle, port.data(),
                                                  printerName.data(), &stack->port, &stack->lower->table);
  } else {
    opened = stack->lower->table.pfnOpenPort &&
             stack->lower->table.pfnOpenPort(stack->lower->handle, port.data(), &stack->port);
  }
  if (!opened) return nullptr;
  *monitorShown = stack->language ? stack->language->name : stack->lower->name;
  OpenPortStack* result = stack.get();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  state.ports[folded] = std::move(stack);
  return result;
}

// Despooler locks. A job's spool file is locked by the process that sends
// it from the first byte until the process ends (or closes its monitors): a
// job the language monitor still follows on the device stays that process's
// job. Another despooler, in this process or another, is refused; a job
// whose lock is gone while it is printing was left by a process that died.
struct DespoolerLocks {
  std::mutex lock;
  std::set<DWORD> sending;     // jobs between StartDocPort and EndDocPort here
  std::map<DWORD, int> held;   // the locked spool files of this process
};
DespoolerLocks& Despoolers() {
  static DespoolerLocks* locks = new DespoolerLocks;
  return *locks;
}

// Claims the job for this thread's despool.
enum class Claim { kClaimed, kBusy, kNoFile };
Claim ClaimJob(DWORD id) {
  DespoolerLocks& locks = Despoolers();
  std::lock_guard<std::mutex> guard(locks.lock);
  if (locks.sending.count(id)) return Claim::kBusy;
  if (!locks.held.count(id)) {
    const std::string path = SpoolHostPath(id);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return Claim::kNoFile;
    if (!LockSpoolFile(fd, false)) {
      ::close(fd);
      return Claim::kBusy;
    }
    locks.held[id] = fd;
    MarkDespoolerLock(id);
  }
  locks.sending.insert(id);
  return Claim::kClaimed;
}

void EndSending(DWORD id) {
  DespoolerLocks& locks = Despoolers();
  std::lock_guard<std::mutex> guard(locks.lock);
  locks.sending.erase(id);
}

void ReleaseDespoolerLocks() {
  DespoolerLocks& locks = Despoolers();
  std::lock_guard<std::mutex> guard(locks.lock);
  for (const auto& [id, fd] : locks.held) ::close(fd);
  locks.held.clear();
}

// The port's lock across processes: one despooled job at a time on a port,
// as the stack's own lock keeps it within a process. A file in the spool
// folder named by the port's folded name in hexadecimal (port names may hold
// any character); taken within the despool's time limit.
class PortLock {
 public:
  PortLock(const std::u16string& port, std::chrono::steady_clock::time_point deadline) {
    std::u16string name = u"PORT_";
    static const char16_t kHex[] = u"0123456789ABCDEF";
    for (char16_t c : FoldCase(port))
      for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(c >> shift) & 0xF];
    const std::string path = HostPath(JoinKey(kSpoolFolder, name + u".LCK"));
    fd_ = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      missing_ = true;
      return;
    }
    while (!LockSpoolFile(fd_, false)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    locked_ = true;
  }
  ~PortLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;
  bool Locked() const { return locked_; }
  // The lock file could not be made (a spool folder that cannot be written).
  bool Missing() const { return missing_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
  bool missing_ = false;
};

// Why a job cannot be sent, or empty when it can: only a whole job goes out.
std::u16string WhyNotSendable(DWORD jobId, const JobSummary& job) {
  if (job.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return u"the job is being deleted";
  if (job.status & JOB_STATUS_SPOOLING) return u"the job is still being spooled";
  if ((job.status & JOB_STATUS_ERROR) && !(job.status & JOB_STATUS_COMPLETE)) return u"the job was not spooled whole";
  const std::string path = SpoolHostPath(jobId);
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return u"its spool file is missing";
  if (static_cast<ULONGLONG>(info.st_size) < job.size) {
    char text[128];
    std::snprintf(text, sizeof(text), "its spool file holds %llu of its %u bytes",
                  static_cast<unsigned long long>(info.st_size), job.size);
    return FromUtf8(text);
  }
  return {};
}

std::u16string ErrorStatusText(const char* call, DWORD error) {
  char text[96];
  std::snprintf(text, sizeof(text), "%s failed: error %u", call, error);
  return FromUtf8(text);
}

}  // namespace

std::chrono::steady_clock::time_point& DespoolDeadline() {
  thread_local std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  return deadline;
}

DWORD WaitWithinDespool(DWORD ms) {
  const auto deadline = DespoolDeadline();
  if (deadline == std::chrono::steady_clock::time_point::max()) return ms;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const DWORD bound = left.count() <= 1 ? 1 : static_cast<DWORD>(std::min<long long>(left.count(), 0xFFFFFFF0ll));
  return ms == 0 ? bound : std::min(ms, bound);
}

void CloseMonitorsOfProcess() {
  MonitorState& state = Monitors();
  // Taken out under the lock, closed without it: a monitor's ClosePort waits
  // for its status threads, which may wait for the registry.
  std::map<std::u16string, std::unique_ptr<LoadedMonitor>> monitors;
  std::map<std::u16string, std::unique_ptr<OpenPortStack>> ports;
  {
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    monitors.swap(state.monitors);
    ports.swap(state.ports);
  }
  for (auto& [name, stack] : ports) {
    const MONITOR2& table = stack->language ? stack->language->table : stack->lower->table;
    if (table.pfnClosePort) table.pfnClosePort(stack->port);
  }
  ports.clear();
  for (auto& [name, monitor] : monitors) {
    if (monitor->table.pfnShutdown) monitor->table.pfnShutdown(monitor->handle);
    if (monitor->key) RegCloseKey(monitor->key);
    FreeLibrary(monitor->module);
  }
  monitors.clear();
  ReleaseDespoolerLocks();
}

}  // namespace qvplat::spooler

using namespace qvplat::spooler;

BOOL AddMonitorW(LPCWSTR pName, DWORD Level, LPBYTE pMonitors) {
  if (pName && *pName) return MonitorFail(ERROR_INVALID_NAME);
  if (Level != 2) return MonitorFail(ERROR_INVALID_LEVEL);
  if (!pMonitors) return MonitorFail(ERROR_INVALID_PARAMETER);
  const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors);
  if (!info->pName || !*info->pName || !info->pDLLName || !*info->pDLLName) return MonitorFail(ERROR_INVALID_PARAMETER);
  if (info->pEnvironment && *info->pEnvironment && !EqualNoCase(info->pEnvironment, kEnvironment))
    return MonitorFail(ERROR_INVALID_ENVIRONMENT);
  if (!UserIsAdministrator()) return MonitorFail(ERROR_ACCESS_DENIED);
  const std::u16string name(info->pName);
  if (name.size() > 255 || name.find(u'\\') != std::u16string::npos) return MonitorFail(ERROR_INVALID_PARAMETER);
  for (const auto& builtin : kBuiltinMonitors)
    if (EqualNoCase(name, builtin.name)) return MonitorFail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  LONG rc = ERROR_SUCCESS;
  bool created = false;
  Key key = Key::Create(HKEY_LOCAL_MACHINE, JoinKey(kMonitorsKey, name), &rc, &created);
  if (!key) return MonitorFail(static_cast<DWORD>(rc));
  if (!created && key.String(u"Driver")) return MonitorFail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  key.SetString(u"Driver", info->pDLLName);
  return TRUE;
}

BOOL EnumMonitorsW(LPCWSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return MonitorFail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (pName && *pName) return MonitorFail(ERROR_INVALID_NAME);
  if (Level != 1 && Level != 2) return MonitorFail(ERROR_INVALID_LEVEL);
  std::vector<std::pair<std::u16string, std::u16string>> entries;  // name, module
  for (const auto& builtin : kBuiltinMonitors) entries.emplace_back(builtin.name, builtin.dll);
  if (Key key = Key::Open(HKEY_LOCAL_MACHINE, kMonitorsKey, false)) {
    for (const auto& sub : key.SubKeys()) {
      Key monitor = Key::Open(key.get(), sub, false);
      auto driver = monitor ? monitor.String(u"Driver") : std::nullopt;
      if (driver) entries.emplace_back(sub, *driver);
    }
  }
  const size_t fixed = Level == 1 ? sizeof(MONITOR_INFO_1W) : sizeof(MONITOR_INFO_2W);
  Packer packer(fixed * entries.size());
  const std::u16string environment(kEnvironment);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t base = i * fixed;
    packer.String(base + offsetof(MONITOR_INFO_2W, pName), entries[i].first);
    if (Level == 2) {
      packer.String(base + offsetof(MONITOR_INFO_2W, pEnvironment), environment);
      packer.String(base + offsetof(MONITOR_INFO_2W, pDLLName), entries[i].second);
    }
  }
  if (!FinishPacked(packer, pMonitors, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(entries.size());
  return TRUE;
}

void qvplat::ShutdownMonitors() { CloseMonitorsOfProcess(); }

void qvplat::UseMonitorDataRouter() {
  SetPrinterDataRouter([](const PortDataRequest& request, PortDataAnswer* answer) {
    // A port already open in this process answers at once (the spooler
    // has checked the printer's bidirectional support).
    OpenPortStack* stack = FindStack(request.portName);
    if (!stack) {
      PrinterFacts facts;
      if (!ReadPrinterFacts(request.printerName, &facts) || !facts.bidi || facts.monitorName.empty()) return false;
      MonitorState& state = Monitors();
      std::unique_lock<std::recursive_mutex> opening(state.openLock, std::defer_lock);
      // Another thread that opens a port now may be waiting for the registry
      // this thread holds: the monitor cannot be reached before this thread
      // lets the registry go, and the registry answers.
      if (!RegistryHeldByThisThread())
        opening.lock();
      else if (!opening.try_lock())
        return false;
      std::u16string shown;
      stack = OpenStack(request.printerName, facts, &shown);
    }
    if (!stack || !stack->language || !stack->language->table.pfnGetPrinterDataFromPort) return false;
    std::u16string name = request.valueName;
    DWORD returned = 0;
    SetLastError(ERROR_SUCCESS);
    const BOOL ok = stack->language->table.pfnGetPrinterDataFromPort(
        stack->port, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(request.data), request.data ? request.size : 0,
        &returned);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!ok && error == ERROR_INVALID_PARAMETER && returned == 0) return false;
    answer->error = error;
    answer->type = REG_BINARY;
    answer->returned = returned;
    return true;
  });
}

bool qvplat::DespoolJob(const std::u16string& printer, DWORD jobId, const DespoolOptions& options,
                        DespoolResult* result) {
  DespoolResult local;
  DespoolResult& out = result ? *result : local;
  out = DespoolResult();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeLimitMs);
  JobSummary job;
  if (!ReadJobSummary(jobId, &job) || !EqualNoCase(job.printer, printer)) {
    out.error = ERROR_INVALID_PARAMETER;
    out.statusText = u"no such job";
    return false;
  }
  auto refuse = [&](DWORD error, std::u16string text) {
    out.error = error;
    out.statusText = std::move(text);
    out.refused = true;
    return false;
  };
  if (auto why = WhyNotSendable(jobId, job); !why.empty()) return refuse(ERROR_INVALID_PARAMETER, why);
  PrinterFacts facts;
  if (!ReadPrinterFacts(job.printer, &facts)) {
    out.error = ERROR_INVALID_PRINTER_NAME;
    out.statusText = u"no such printer";
    return false;
  }
  out.port = facts.port;
  const Claim claim = ClaimJob(jobId);
  if (claim == Claim::kNoFile) return refuse(ERROR_ACCESS_DENIED, u"its spool file cannot be opened for sending");
  if (claim == Claim::kBusy) return refuse(ERROR_BUSY, u"job " + FromUtf8(std::to_string(jobId)) + u" is being printed");
  struct Sending {
    DWORD id;
    ~Sending() { EndSending(id); }
  } sending{jobId};
  // The lock may have been won from a despooler that ended just now.
  if (!ReadJobSummary(jobId, &job)) return refuse(ERROR_INVALID_PARAMETER, u"no such job");
  if (auto why = WhyNotSendable(jobId, job); !why.empty()) return refuse(ERROR_INVALID_PARAMETER, why);
  // A job whose sender died may have reached the printer whole: asked
  // first, so that a printer that has printed it does not print it twice.
  if (options.printedOnDevice && (job.status & JOB_STATUS_ERROR) && !(job.status & JOB_STATUS_PRINTED) &&
      job.statusText == kInterruptedText && options.printedOnDevice(jobId, facts.port)) {
    const std::u16string text(kJobDoneOnPrinterText);
    SetJobState(jobId, JOB_STATUS_PRINTED, JOB_STATUS_ERROR | JOB_STATUS_PRINTING, &text);
    out.statusText = text;
    out.printed = true;
    out.doneOnPrinter = true;
    return true;
  }
  MonitorState& state = Monitors();
  std::unique_lock<std::recursive_mutex> opening(state.openLock);
  OpenPortStack* stack = OpenStack(job.printer, facts, &out.monitor);
  opening.unlock();
  if (!stack) {
    out.error = GetLastError() ? GetLastError() : ERROR_INVALID_PRINT_MONITOR;
    out.statusText = ErrorStatusText("OpenPort", out.error);
    SetJobState(jobId, JOB_STATUS_ERROR, 0, &out.statusText);
    return false;
  }
  std::lock_guard<std::mutex> jobGuard(stack->jobLock);
  PortLock portLock(facts.port, deadline);
  if (!portLock.Locked()) {
    out.error = portLock.Missing() ? ERROR_ACCESS_DENIED : ERROR_BUSY;
    out.statusText = portLock.Missing() ? u"the port's lock file cannot be made in the spool folder"
                                        : u"the port " + facts.port + u" stayed busy with another job";
    return false;
  }
  const MONITOR2& table = stack->language ? stack->language->table : stack->lower->table;
  const std::u16string none;
  SetJobState(jobId, JOB_STATUS_PRINTING, JOB_STATUS_PRINTED | JOB_STATUS_ERROR, &none);
  // The port monitors end their waits by the despool's time limit.
  struct DeadlineScope {
    explicit DeadlineScope(std::chrono::steady_clock::time_point when) { DespoolDeadline() = when; }
    ~DeadlineScope() { DespoolDeadline() = std::chrono::steady_clock::time_point::max(); }
  } deadlineScope(deadline);

  auto fail = [&](const char* call, DWORD error) {
    out.error = error ? error : ERROR_GEN_FAILURE;
    out.statusText = ErrorStatusText(call, out.error);
    // A call that timed out, or failed once the time limit had passed,
    // failed because the printer took nothing more in time.
    if (out.error == ERROR_TIMEOUT || std::chrono::steady_clock::now() >= deadline) {
      out.error = ERROR_TIMEOUT;
      out.statusText = std::u16string(kStoppedTakingDataText);
    }
    // Whatever a monitor reported, the job did not go out whole.
    SetJobState(jobId, JOB_STATUS_ERROR, JOB_STATUS_PRINTING | JOB_STATUS_PRINTED, &out.statusText);
    return false;
  };

  std::u16string document = job.document, datatype = job.datatype, printerName = job.printer;
  DOC_INFO_1W doc{};
  doc.pDocName = document.data();
  doc.pDatatype = datatype.data();
  SetLastError(0);
  if (!table.pfnStartDocPort(stack->port, printerName.data(), jobId, 1, reinterpret_cast<LPBYTE>(&doc)))
    return fail("StartDocPort", GetLastError());
  stack->inJob = true;

  const std::string spool = SpoolHostPath(jobId);
  FILE* file = spool.empty() ? nullptr : std::fopen(spool.c_str(), "rb");
  std::vector<BYTE> chunk(options.chunkSize ? options.chunkSize : 65536);
  bool writeFailed = false;
  DWORD writeError = 0;
  // The job is what was spooled: the recorded size, not what a file that
  // grew since may hold.
  ULONGLONG left = job.size;
  if (!file) {
    writeFailed = true;
    writeError = ERROR_FILE_NOT_FOUND;
  }
  while (file && !writeFailed && left > 0) {
    const size_t got = std::fread(chunk.data(), 1, static_cast<size_t>(std::min<ULONGLONG>(chunk.size(), left)), file);
    if (got == 0) {
      writeFailed = true;
      writeError = ERROR_HANDLE_EOF;
      break;
    }
    left -= got;
    DWORD offset = 0;
    while (offset < got) {
      DWORD written = 0;
      SetLastError(0);
      if (!table.pfnWritePort(stack->port, chunk.data() + offset, static_cast<DWORD>(got - offset), &written)) {
        writeFailed = true;
        writeError = GetLastError();
        break;
      }
      offset += std::min<DWORD>(written, static_cast<DWORD>(got) - offset);
      out.bytesSent += written;
      if (written == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
          writeFailed = true;
          writeError = ERROR_TIMEOUT;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options.retryPauseMs));
      }
    }
  }
  if (file) std::fclose(file);
  SetLastError(0);
  stack->inJob = false;
  const BOOL ended = table.pfnEndDocPort(stack->port);
  const DWORD endError = GetLastError();
  if (writeFailed) return fail("WritePort", writeError);
  if (!ended) return fail("EndDocPort", endError);

  JobSummary after;
  const bool exists = ReadJobSummary(jobId, &after);
  if (exists && (after.status & JOB_STATUS_DELETING)) {
    RemoveJobRecord(jobId);
    out.statusText = u"deleted";
    return true;
  }
  // Without a language monitor the port monitor's end is the job's end.
  if (exists && !stack->language) SetJobState(jobId, JOB_STATUS_PRINTED, 0, nullptr);
  out.printed = exists && ReadJobSummary(jobId, &after) && (after.status & JOB_STATUS_PRINTED);
  // A job the language monitor follows on the device stays printing until
  // the monitor reports its last page ejected.
  if (out.printed || !stack->language) SetJobState(jobId, 0, JOB_STATUS_PRINTING, nullptr);
  return true;
}

BOOL ReadPrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pNoBytesRead) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (!pNoBytesRead || (!pBuf && cbBuf)) return MonitorFail(ERROR_INVALID_PARAMETER);
  *pNoBytesRead = 0;
  PrinterFacts facts;
  if (handle->server || !ReadPrinterFacts(handle->printerName, &facts)) return MonitorFail(ERROR_INVALID_HANDLE);
  // Only while a job of this process is despooled through the port: the
  // port's top monitor reads what the printer sent.
  // The monitors' lock is not held across the monitor's read, which waits
  // for the device's mutex, whose holder may wait for the registry.
  OpenPortStack* found = FindStack(facts.port);
  if (!found || !found->inJob) return MonitorFail(ERROR_NOT_SUPPORTED);
  OpenPortStack& stack = *found;
  const MONITOR2& table = stack.language ? stack.language->table : stack.lower->table;
  if (!table.pfnReadPort) return MonitorFail(ERROR_NOT_SUPPORTED);
  return table.pfnReadPort(stack.port, static_cast<LPBYTE>(pBuf), cbBuf, pNoBytesRead);
}

BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE, DWORD, PBYTE pOutputData, DWORD cbOutputData,
              PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  auto handle = GetPrinterHandle(hXcv);
  if (!handle || handle->xcvPort.empty()) return MonitorFail(ERROR_INVALID_HANDLE);
  if (!pszDataName || !pcbOutputNeeded || !pdwStatus) return MonitorFail(ERROR_INVALID_PARAMETER);
  *pcbOutputNeeded = 0;
  PortRecordInfo info;
  if (!ReadPortRecord(handle->xcvPort, &info) || info.kind != PortRecordInfo::kTcp) {
    *pdwStatus = ERROR_INVALID_PARAMETER;
    return TRUE;
  }
  const std::u16string name(pszDataName);
  std::vector<BYTE> answer;
  if (name == u"IPAddress") {
    answer.resize((info.address.size() + 1) * sizeof(WCHAR));
    std::memcpy(answer.data(), info.address.c_str(), answer.size());
  } else if (name == u"PortNumber") {
    answer.resize(sizeof(DWORD));
    std::memcpy(answer.data(), &info.portNumber, sizeof(DWORD));
  } else if (name == u"SNMPEnabled") {
    answer.resize(sizeof(DWORD));
    std::memcpy(answer.data(), &info.snmpEnabled, sizeof(DWORD));
  } else {
    *pdwStatus = ERROR_INVALID_PARAMETER;
    return TRUE;
  }
  *pcbOutputNeeded = static_cast<DWORD>(answer.size());
  if (!pOutputData || cbOutputData < answer.size()) {
    *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
    return TRUE;
  }
  std::memcpy(pOutputData, answer.data(), answer.size());
  *pdwStatus = ERROR_SUCCESS;
  return TRUE;
}
