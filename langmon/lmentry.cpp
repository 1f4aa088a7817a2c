// The monitor entry: the monitor-wide state, the function table, the port
// records and the opening and closing of ports.
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/util/edgeguard.h"
#include "langmon/lmnames.h"
#include "langmon/lmport.h"
#include "langmon/lmsnmp.h"
#include "langmon/lmtcp.h"
#include "platform/qvplat.h"
#include "platform/winsock.h"

namespace qvlm {

namespace {
// Null until the first Monitor() call and again after DestroyMonitorState.
MonitorState* monitorState = nullptr;
}  // namespace

// Made at process attach, before any other thread calls the monitor.
MonitorState& Monitor() {
  if (!monitorState) {
    auto* s = new MonitorState{};
    InitializeCriticalSection(&s->lock);
    monitorState = s;
  }
  return *monitorState;
}

void DestroyMonitorState() {
  // At module unload: no port is open any more and no call is under way.
  if (!monitorState) return;
  DeleteCriticalSection(&monitorState->lock);
  delete monitorState;
  monitorState = nullptr;
}

// A null port selects the monitor-wide lock, a record its own. Critical sections are recursive, so
// a nested entry by the same thread only raises the depth. The count is changed only while the
// lock is held.
void EnterMonitorLock(PortRecord* port) {
  if (port) {
    // A record without a lock passes through unlocked. LeaveMonitorLock makes the same test, so
    // the pair stays balanced.
    if (!port->lock) return;
    EnterCriticalSection(port->lock);
    ++port->lockDepth;
    return;
  }
  EnterCriticalSection(&Monitor().lock);
  ++Monitor().lockDepth;
}

void LeaveMonitorLock(PortRecord* port) {
  if (port) {
    if (!port->lock) return;
    // The last release sends what was queued for publication under the
    // lock (unless a thread is sending already: it takes these too).
    const bool send = --port->lockDepth == 0 && port->outboxHead && !port->outboxFlusher;
    // The decision to send is taken under the lock, the sending comes after its release. A nested
    // release (depth 2 to 1) sends nothing; the outer one (1 to 0) does when the outbox holds
    // something.
    LeaveCriticalSection(port->lock);
    if (send) FlushStatusOutbox(port);
    return;
  }
  --Monitor().lockDepth;
  LeaveCriticalSection(&Monitor().lock);
}

namespace {

// Null counts as length 0, so a missing printer name passes the length check in LmOpenPortEx.
size_t WideLength(const WCHAR* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

// The longest port and printer names the platform takes.
constexpr size_t kMaxPortNameLength = 255;
constexpr size_t kMaxPrinterNameLength = 220;

}  // namespace

// Folds only a to z, so "lpt1:" equals "LPT1:" while accented letters must match exactly. Neither
// pointer may be null.
bool WideEqualNoCase(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    WCHAR x = *a, y = *b;
    if (x >= WCH('a') && x <= WCH('z')) x = static_cast<WCHAR>(x - 32);
    if (y >= WCH('a') && y <= WCH('z')) y = static_cast<WCHAR>(y - 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

PortRecord* FindPortByName(PortRecord* list, const WCHAR* name) {
  for (PortRecord* port = list; port; port = port->next)
    if (WideEqualNoCase(port->portName, name)) return port;
  return nullptr;
}

// Compares addresses and never reads through the argument, so LmClosePort can ask about a handle
// whose record is already gone.
bool IsListedPort(PortRecord* port) {
  for (PortRecord* p = Monitor().ports; p; p = p->next)
    if (p == port) return true;
  return false;
}

// Builds a record and appends it to the port list; the caller holds the monitor lock. Record and
// port name share one block: "LPT1:" has 5 characters, so (5 + 1) * 2 = 12 bytes follow the
// record, terminator included.
PortRecord* CreatePortRecord(const WCHAR* portName, const WCHAR* printerName) {
  const size_t nameBytes = (WideLength(portName) + 1) * sizeof(WCHAR);
  const size_t size = sizeof(PortRecord) + nameBytes;
  void* block = HeapAllocCleared(size);
  if (!block) return nullptr;
  auto* port = static_cast<PortRecord*>(block);
  port->portName = reinterpret_cast<WCHAR*>(static_cast<BYTE*>(block) + sizeof(PortRecord));
  std::memcpy(port->portName, portName, nameBytes);
  port->tag = kPortRecordTag;
  port->recordSize = static_cast<DWORD>(size);
  port->lowerMonitor.cbSize = sizeof(MONITOR2);
  if (printerName && *printerName) port->printerName = HeapCopyWideString(printerName);
  // -1 means that no header tick is held; LmWritePort then reads the printer status afresh. Zero
  // would pass for a real tick count.
  port->lastHeaderTick = -1;
  ResetPjlParseState(port, &port->pjl, false);
  port->ioMutex = CreateMutexW(nullptr, FALSE, nullptr);
  // Manual reset: once LmClosePort sets it, it stays signalled for every waiter.
  port->closingEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  port->statusTable = CopyStatusTemplate();
  port->statusCompanion = static_cast<BYTE*>(HeapAllocCleared(kStatusCompanionBytes));
  port->lock = static_cast<CRITICAL_SECTION*>(HeapAllocCleared(sizeof(CRITICAL_SECTION)));
  if (port->lock) InitializeCriticalSection(port->lock);
  port->pollerIdleEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Checked together after all have been tried. FreePortRecord skips the handles and the lock that
  // are null, so it can take a partly built record that is not on the list yet.
  if (!port->ioMutex || !port->closingEvent || !port->statusTable || !port->lock || !port->pollerIdleEvent) {
    FreePortRecord(port);
    return nullptr;
  }
  // Appended to the end of the port list.
  PortRecord** tail = &Monitor().ports;
  while (*tail) tail = &(*tail)->next;
  *tail = port;
  SeedErrorRecords(port, false);
  const DWORD zero = 0;
  SetStatusValue(port, "JobStatus", &zero, 4);
  SeedSupplyRecords(port, false);
  port->deviceModelMask = 0;
  port->driverModelMask = LookupDriverModel(port->printerName);
  return port;
}

// Unlinks the record, stops its threads and only then frees what they use. The caller holds the
// monitor lock. The result tells whether the record was on the list, not whether the freeing
// worked.
BOOL FreePortRecord(PortRecord* port) {
  if (!port) return FALSE;
  bool listed = false;
  for (PortRecord** link = &Monitor().ports; *link; link = &(*link)->next) {
    if (*link == port) {
      *link = port->next;
      listed = true;
      break;
    }
  }
  // Every thread that uses the record has been joined by now.
  StopStatusPoller(port);
  StopNotificationThreads(port);
  FinishStatusOutbox(port);
  while (port->printers) RemovePrinterNode(port->printers, port);
  while (port->jobsHead) {
    JobNode* next = port->jobsHead->next;
    HeapFreeIfAny(port->jobsHead);
    port->jobsHead = next;
  }
  FreeStatusTable(port->statusTable);
  HeapFreeIfAny(port->statusCompanion);
  HeapFreeIfAny(port->printerName);
  HeapFreeIfAny(port->docInfo);
  HeapFreeIfAny(port->pendingData);
  HeapFreeIfAny(port->responseCarry);
  FreePjlParseState(&port->pjl);
  HeapFreeIfAny(port->address);
  FreeSnmpClient(port->snmpClient);
  port->snmpClient = nullptr;
  TcpClose(port->tcpClient);
  port->tcpClient = nullptr;
  HeapFreeIfAny(port->sniffCopy);
  HeapFreeIfAny(port->retiredThreads);
  if (port->ioMutex) CloseHandle(port->ioMutex);
  if (port->closingEvent) CloseHandle(port->closingEvent);
  if (port->pollerWakeEvent) CloseHandle(port->pollerWakeEvent);
  if (port->pollerIdleEvent) CloseHandle(port->pollerIdleEvent);
  if (port->lock) {
    DeleteCriticalSection(port->lock);
    HeapFreeIfAny(port->lock);
  }
  // The port name lies in this same block and must not be freed by itself.
  HeapFreeIfAny(port);
  return listed ? TRUE : FALSE;
}

// The monitor lock is held from the name check to the end of the setup, so two threads cannot both
// open the same name. On success the handle given to the spooler is the record itself.
BOOL LmOpenPortEx(HANDLE, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                  MONITOR2* pMonitor2) {
  if (!pPortName || !pHandle || !pMonitor2 || !pMonitor2->pfnOpenPort) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The lengths leave out the terminator: a port name of 255 characters passes, one of 256 is
  // refused.
  if (WideLength(pPortName) > kMaxPortNameLength || WideLength(pPrinterName) > kMaxPrinterNameLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An exact comparison, case included: "NE00:" goes on.
  if (WStringView(pPortName) == WSTR("NExx:")) {
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    return FALSE;
  }
  EnterMonitorLock(nullptr);
  // A port being closed stays listed until FreePortRecord, so its name is busy until the close is
  // complete.
  if (FindPortByName(Monitor().ports, pPortName)) {
    LeaveMonitorLock(nullptr);
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  // Read before CreatePortRecord, which appends to the list and would make this false every time.
  const bool first = Monitor().ports == nullptr;
  PortRecord* port = CreatePortRecord(pPortName, pPrinterName);
  if (!port) {
    LeaveMonitorLock(nullptr);
    return FALSE;
  }
  if (!pMonitor2->pfnOpenPort(hMonitorPort, pPortName, &port->lowerPort)) {
    // Kept because the cleanup and the unlocking may change the thread's last error; the caller
    // gets the lower monitor's own.
    const DWORD error = GetLastError();
    FreePortRecord(port);
    LeaveMonitorLock(nullptr);
    SetLastError(error);
    return FALSE;
  }
  *pHandle = port;
  // Winsock starts with the first port and ends in LmClosePort with the last. A failed start does
  // not fail the open; the flag stays clear and no cleanup is made for it.
  if (first) {
    WSADATA data{};
    if (WSAStartup(0x0101, &data) == 0) Monitor().winsockStarted = 1;
  }
  // A lower monitor of an older spooler gives a shorter table: what it
  // lacks stays null.
  port->lowerMonitor = MONITOR2{};
  // A cbSize of 0 counts as a full table, and a larger one is cut to this structure's size, so the
  // copy cannot run past the field.
  std::memcpy(&port->lowerMonitor, pMonitor2,
              std::min<size_t>(pMonitor2->cbSize ? pMonitor2->cbSize : sizeof(MONITOR2), sizeof(MONITOR2)));
  ClassifyPort(port);
  SetExtStatusFromKind(port);
  ResetPrinterStatus(port, true);
  LeaveMonitorLock(nullptr);
  return TRUE;
}

// Works in three stages: mark the record under the monitor lock, wind it down without that lock,
// since this includes waits, then free it under the lock again. An unknown handle or a second
// close returns TRUE and does nothing.
BOOL LmClosePort(HANDLE hPort) {
  if (!hPort) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* port = static_cast<PortRecord*>(hPort);
  EnterMonitorLock(nullptr);
  // The list is searched first, so the state is read only from a live record. Test and mark share
  // one hold of the lock, so only one of two closing threads goes on.
  const bool listed = IsListedPort(port) && !(port->state & Closing);
  if (listed) port->state |= Closing;
  LeaveMonitorLock(nullptr);
  if (!listed) return TRUE;

  // The status side finishes and drops listed jobs under the port lock.
  EnterMonitorLock(port);
  const bool jobsListed = port->jobsHead != nullptr;
  LeaveMonitorLock(port);
  if (jobsListed) {
    char* printer = WideToAnsi(port->printerName);
    char name[300];
    const size_t prefix = std::strlen(kClosePortEvent);
    // A name that does not fit is skipped, never cut into another's.
    if (printer && prefix + std::strlen(printer) < MAX_PATH) {
      std::snprintf(name, sizeof(name), "%s%s", kClosePortEvent, printer);
      // Opens an existing event and never creates one; when there is none, the close simply
      // continues.
      if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(event);
        CloseHandle(event);
      }
    }
    HeapFreeIfAny(printer);
    // The port lock is free during this wait, so other threads can still finish and drop jobs
    // before the rest are released.
    Sleep(1000);
    EnterMonitorLock(port);
    // With true, a started job whose header has gone out is also deleted at the spooler.
    ReleaseJobs(port, true);
    LeaveMonitorLock(port);
  }
  SetEvent(port->closingEvent);
  // The poller ends first, without switching the device's messages off.
  StopStatusPoller(port);
  StopNotificationThreads(port);
  EnterMonitorLock(port);
  if (port->lowerMonitor.pfnClosePort) port->lowerMonitor.pfnClosePort(port->lowerPort);
  DWORD ext = 0;
  if (StatusRecord* row = FindStatusRecord("PrinterExtStatus", port->statusTable, port, false); row && row->data) {
    std::memcpy(&ext, row->data, 4);
    // Clears the three lowest bits and keeps the others: 0x17 becomes 0x10.
    ext &= ~DWORD{7};
    if (StoreStatusValue(row, &ext, false) && port->printers) {
      row->changed = 1;
      PublishStatusRecords(port);
    }
  }
  LeaveMonitorLock(port);
  EnterMonitorLock(nullptr);
  // Stops the poller and the notification threads a second time, so both stop functions must bear
  // being called again.
  FreePortRecord(port);
  // Comes after FreePortRecord, which closes the port's TCP client while Winsock is still up.
  if (!Monitor().ports && Monitor().winsockStarted) {
    WSACleanup();
    Monitor().winsockStarted = 0;
  }
  LeaveMonitorLock(nullptr);
  return TRUE;
}

// Frees only the small block made by LmInitializePrintMonitor2, not the MONITORINIT it points to;
// the monitor state stays until DestroyMonitorState.
void LmShutdown(HANDLE hMonitor) { HeapFreeIfAny(hMonitor); }

// The spooler calls the monitor's functions through the table: an
// exception must not unwind into it. Each entry runs its function under the
// edge guard and fails (FALSE) when it throws.
template <auto Function>
struct Guarded;
// Takes the function's type apart, so that Call has the same parameters and result and fits the
// table's slot. For a BOOL function Result{} is FALSE.
template <class Result, class... Args, Result (*Function)(Args...)>
struct Guarded<Function> {
  static Result Call(Args... args) noexcept {
    if constexpr (std::is_void_v<Result>) {
      Qvpf::GuardEdgeVoid("the language monitor", [&] { Function(args...); });
    } else {
      return Qvpf::GuardEdge("the language monitor", Result{}, [&] { return Function(args...); });
    }
  }
};

LPMONITOR2 LmInitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  if (!pMonitorInit || !pMonitorInit->pMonitorReg || !pMonitorInit->hckRegistryRoot || !pMonitorInit->hSpooler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto** handle = static_cast<MONITORINIT**>(HeapAllocCleared(sizeof(MONITORINIT*)));
  if (!handle) return nullptr;
  *handle = pMonitorInit;
  // RaiseJobThreadPriority later reads the registry through this pointer, so the structure must
  // outlive this call.
  Monitor().init = pMonitorInit;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (GetVersionExW(&version)) {
    Monitor().osMajor = version.dwMajorVersion;
    Monitor().osMinor = version.dwMinorVersion;
  }
  Monitor().jobActiveMask = IsNewerThanWindows2000() ? 4501 : 405;
  // Built once, at the first call; later calls return the same table. Entries not set here stay
  // null, pfnOpenPort among them: ports open through pfnOpenPortEx, which receives the lower
  // monitor's table.
  static MONITOR2 table = [] {
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnOpenPortEx = Guarded<LmOpenPortEx>::Call;
    t.pfnStartDocPort = Guarded<LmStartDocPort>::Call;
    t.pfnWritePort = Guarded<LmWritePort>::Call;
    t.pfnReadPort = Guarded<LmReadPort>::Call;
    t.pfnEndDocPort = Guarded<LmEndDocPort>::Call;
    t.pfnClosePort = Guarded<LmClosePort>::Call;
    t.pfnGetPrinterDataFromPort = Guarded<LmGetPrinterDataFromPort>::Call;
    t.pfnShutdown = Guarded<LmShutdown>::Call;
    return t;
  }();
  if (phMonitor) *phMonitor = handle;
  return &table;
}

}  // namespace qvlm
