// The status poller: a thread per status-giving port that, while a job is
// followed or a tool asked for it, reads the device every few seconds,
// feeds the answers to the status records and keeps the spooler's port
// status in line; it holds ioMutex only for the device work of a cycle.
#include <chrono>
#include <cstring>
#include <thread>

#include "langmon/lmport.h"

namespace qvlm {
namespace {

constexpr DWORD kHeaderRefreshMs = 20000;
constexpr DWORD kPollerJoinMs = 60000;
constexpr DWORD kKeptOnReset = PollerRunning | PollerThread | LowerJobOpen | ManagerChanged | Closing;

// Waits for a thread's end on the real clock (a timed wait of the
// platform follows the test clock).
void PollerJoinWithin(HANDLE thread, DWORD limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SetExtStatusThreadBit(PortRecord* port, bool on) {
  EnterMonitorLock(port);
  if (StatusRecord* row = FindStatusRecord("PrinterExtStatus", port->statusTable, port, false); row && row->data) {
    DWORD ext = 0;
    std::memcpy(&ext, row->data, 4);
    ext = on ? (ext | 0x10) : (ext & ~DWORD{0x10});
    StoreStatusValue(row, &ext, true);
    row->changed = 1;
    PublishStatusRecords(port);
  }
  LeaveMonitorLock(port);
}

}  // namespace

// Starts the poller or the job watcher: they share the thread handle, the
// running marks and the wake event.
BOOL StartStatusThread(PortRecord* port, DWORD (*routine)(LPVOID)) {
  EnterMonitorLock(port);
  if (port->state & (PollerThread | Closing)) {
    LeaveMonitorLock(port);
    return TRUE;
  }
  HANDLE old = port->pollerThread;
  port->pollerThread = nullptr;
  LeaveMonitorLock(port);
  if (old) {
    PollerJoinWithin(old, kPollerJoinMs);
    CloseHandle(old);
  }
  EnterMonitorLock(port);
  if (!port->pollerWakeEvent) port->pollerWakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  BOOL started = FALSE;
  if (port->pollerWakeEvent) {
    ResetEvent(port->pollerIdleEvent);
    port->state |= PollerRunning | PollerThread;
    // The status tools (and a host that keeps the port open until the
    // status threads have ended) read the thread's mark in
    // "PrinterExtStatus": it is published before the thread starts, so that
    // it is there before the job that started the thread can be reported
    // printed, and before the thread can clear it at its end. The thread
    // marks it again once it has synchronised the port's printers.
    if (port->statusTable) SetExtStatusThreadBit(port, true);
    DWORD id = 0;
    port->pollerThread = CreateThread(nullptr, 16384, routine, port, 0, &id);
    started = port->pollerThread != nullptr;
    if (!started) {
      port->state &= ~(PollerRunning | PollerThread);
      if (port->statusTable) SetExtStatusThreadBit(port, false);
      SetEvent(port->pollerIdleEvent);
    }
  }
  LeaveMonitorLock(port);
  return started;
}

BOOL StartStatusPoller(PortRecord* port) {
  if (!(port->kind & (PortUsb | PortCom | PortTcp))) return FALSE;
  port->jobMark = 1;
  // Only a device whose identifier carries the status block is followed
  // by a poller: on USB through its messages, on the network through its
  // job table by SNMP.
  if (!port->statusBlockSeen) return TRUE;
  if (!(port->kind & PortUsb) && !((port->kind & PortTcp) && port->snmpClient)) return TRUE;
  return StartStatusThread(port, StatusPollerThread);
}

BOOL StartJobWatcher(PortRecord* port) {
  if (!(port->kind & (PortUsb | PortCom | PortTcp))) return FALSE;
  return StartStatusThread(port, JobWatcherThread);
}

void StopStatusPoller(PortRecord* port) {
  EnterMonitorLock(port);
  HANDLE thread = port->pollerThread;
  port->pollerThread = nullptr;
  port->state &= ~PollerRunning;
  if (port->pollerWakeEvent) SetEvent(port->pollerWakeEvent);
  LeaveMonitorLock(port);
  if (thread) {
    PollerJoinWithin(thread, kPollerJoinMs);
    CloseHandle(thread);
  }
}

BOOL PollerShouldStop(PortRecord* port) {
  if (port->suspendRequest) {
    if (!(port->state & JobStarted)) {
      port->wakeRequest = 0;
      port->jobMark = 0;
      std::memset(port->timing, 0, sizeof(port->timing));
      if ((port->kind & PortBidi) && port->jobsHead) port->statusOffRequest = 1;
      return TRUE;
    }
    port->suspendRequest = 0;
    port->statusOffRequest = 0;
    return FALSE;
  }
  return (port->wakeRequest || port->jobMark) ? FALSE : TRUE;
}

BOOL OpenStatusJob(PortRecord* port) {
  if ((port->state & LowerJobOpen) || !(port->kind & PortBidi)) return TRUE;
  if (!OpenOwnLowerJob(port)) return FALSE;
  port->openedForStatus = 1;
  return TRUE;
}

int PollOnce(PortRecord* port) {
  port->openedForStatus = 0;
  const bool recent = port->lastHeaderTick != -1 &&
                      GetTickCount() - static_cast<DWORD>(port->lastHeaderTick) < kHeaderRefreshMs;
  if (!recent) {
    port->lastHeaderTick = -1;
    if (port->kind & PortTcp) {
      // A network printer's jobs are followed in its job table.
      if (UpdatePrinterStatus(port) && port->jobsHead) ReadNetworkJobTable(port);
      return 1;
    }
    if (port->kind & PortBidi) {
      OpenStatusJob(port);
      UpdatePrinterStatus(port);
    }
  }
  // Output a job left pending goes out between jobs (not while the end of
  // document waits for a job's end); a USB device is treated as ready for it.
  if (port->pendingLength && !(port->state & (JobStarted | EndDocWaiting))) {
    OpenStatusJob(port);
    const bool lend = (port->kind & PortUsb) && !(port->portMode & 2);
    if (lend) {
      port->portMode |= 2;
      port->deviceReady = 1;
    }
    DWORD written = 0;
    WritePortData(port, nullptr, 0, &written, false, false);
    if (lend) {
      port->portMode &= ~DWORD{2};
      port->deviceReady = 0;
    }
  }
  if (port->jobsHead || (port->state & JobStarted)) {
    if (port->kind & PortBidi) OpenStatusJob(port);
    ReadDeviceResponses(port, 0);
    if (port->creditFree > 0) --port->creditFree;
  }
  if (port->openedForStatus) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
    port->openedForStatus = 0;
  }
  return 1;
}

BOOL SendStatusOff(PortRecord* port) {
  const PrinterStatusWords words = ReadPrinterStatus(port);
  if (!(port->state & DeviceReady) || (words.word[1] & 0x100) || (words.word[2] & (0x1000 | 0x200))) return TRUE;
  static const char kOff[] = "\x1B%-12345X@PJL USTATUSOFF\r\n\x1B%-12345X";
  const bool opened = !(port->state & LowerJobOpen);
  if (opened && !OpenOwnLowerJob(port)) return FALSE;
  DWORD written = 0;
  const BOOL ok = WritePortData(port, reinterpret_cast<const BYTE*>(kOff), sizeof(kOff) - 1, &written, false, false);
  if (ok) ++port->statusOffSent;
  HeapFreeIfAny(port->pendingData);
  port->pendingData = nullptr;
  port->pendingLength = 0;
  if (opened) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
  }
  return ok;
}

void FinishPolling(PortRecord* port) {
  if (port->suspendRequest && port->jobsHead) FinishTrackedJobs(port);
  if (port->statusOffRequest && !(port->kind & PortTcp)) {
    if (!(port->state & Closing)) SendStatusOff(port);
    port->statusOffRequest = 0;
  }
  if (port->statusTable) {
    if (!(port->state & Closing)) SyncPrinterNodes(port);
    SetExtStatusThreadBit(port, false);
  }
  port->suspendRequest = port->wakeRequest = port->jobMark = 0;
  std::memset(port->timing, 0, sizeof(port->timing));
}

void ResetPortStatus(PortRecord* port) {
  EnterMonitorLock(port);
  port->state &= kKeptOnReset;
  port->cycleCounter = 0;
  port->holdOutput = 0;
  port->readPending = 0;
  HeapFreeIfAny(port->pendingData);
  port->pendingData = nullptr;
  port->pendingLength = 0;
  SeedErrorRecords(port, true);
  const DWORD zero = 0;
  if (SetStatusValue(port, "JobStatus", &zero, 4)) PublishStatusRecords(port);
  SeedSupplyRecords(port, true);
  ResetPjlParseState(port, &port->pjl, true);
  port->jobInfoPending = port->jobInfoHeld = 0;
  port->jobInfoQueued = 0;
  port->dropNextJobName = 0;
  while (port->jobsHead) {
    JobNode* next = port->jobsHead->next;
    HeapFreeIfAny(port->jobsHead);
    port->jobsHead = next;
  }
  port->jobsTail = nullptr;
  if (!port->refreshRequested)
    for (PrinterNode* node = port->printers; node; node = node->next) QueueNodePortStatus(port, node, nullptr);
  port->docOpen = 0;
  LeaveMonitorLock(port);
}

DWORD CountWaitingJobs(PortRecord* port) {
  HANDLE printer = port->currentPrinter ? port->currentPrinter->printer : nullptr;
  bool own = false;
  if (!printer) {
    if (!port->printerName || !OpenPrinterW(port->printerName, &printer, nullptr)) return 0;
    own = true;
  }
  DWORD waiting = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD needed = 0, count = 0;
    EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
    if (!needed) break;  // an empty queue
    auto* buffer = static_cast<BYTE*>(HeapAllocCleared(needed));
    if (!buffer) break;
    const BOOL listed = EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer, needed, &needed, &count);
    if (listed) {
      const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer);
      for (DWORD i = 0; i < count; ++i)
        if (!(jobs[i].Status & Monitor().jobActiveMask)) ++waiting;
    }
    HeapFreeIfAny(buffer);
    if (listed) break;
  }
  if (own) ClosePrinter(printer);
  return waiting;
}

DWORD StatusPollerThread(LPVOID parameter) {
  auto* port = static_cast<PortRecord*>(parameter);
  port->cycleCounter = 0;
  const DWORD jobCycleMs = port->pollCycleMs = PollJobCycleMs();
  if (port->statusTable) {
    SyncPrinterNodes(port);
    SetExtStatusThreadBit(port, true);
  }
  bool haveMutex = false;
  for (;;) {
    while ((port->state & PollerRunning) && !PollerShouldStop(port)) {
      const bool sync = port->cycleCounter++ % 3 == 0;
      if (sync && port->cycleCounter > 1) SyncPrinterNodes(port);
      if (!port->printers) break;
      if (!WaitIoMutex(port)) continue;
      ConnectStatusManagers(port);
      if (port->state & JobStarted) UpdateJobPausedBit(port);
      if (!(port->state & JobStarted) && !port->jobsHead && port->jobMark) {
        port->jobMark = 0;
        port->deviceReady = 0;
      }
      if ((port->state & PollerRunning) && PollerShouldStop(port)) {
        ReleaseIoMutex(port);
        continue;
      }
      if (port->printers || port->jobsHead) PollOnce(port);
      if ((port->state & DeviceBusy) && !CurrentJobExists(port)) {
        EnterMonitorLock(port);
        ReleaseJobs(port, false);
        LeaveMonitorLock(port);
      }
      if (!(port->state & JobStarted) && !port->jobsHead && port->jobMark) {
        if (port->kind & PortBidi) port->statusOffRequest = 1;
        port->jobMark = 0;
        port->deviceReady = 0;
      }
      ReleaseIoMutex(port);
      if (!(port->state & PollerRunning) || !port->printers || PollerShouldStop(port)) continue;
      const bool busy = (port->state & JobStarted) || port->jobsHead;
      WaitForSingleObject(port->pollerWakeEvent, busy ? jobCycleMs : PollIdleCycleMs(jobCycleMs));
    }
    haveMutex = !(port->state & Closing) && WaitIoMutex(port);
    // A job that started while the last cycle ran (it waited for ioMutex)
    // found the poller still running and started none of its own: the
    // poller goes on and follows it, rather than reset the port's state
    // under the job (its header, its tracking) as it ends.
    if (!haveMutex || !(port->state & PollerRunning) || (port->state & Closing) || !port->printers ||
        PollerShouldStop(port))
      break;
    ReleaseIoMutex(port);
    haveMutex = false;
  }
  FinishPolling(port);
  if (!port->printers && (port->state & PollerRunning)) {
    SetExtStatusFromKind(port);
    ResetPrinterStatus(port, false);
    SeedErrorRecords(port, false);
  }
  ResetPortStatus(port);
  EnterMonitorLock(port);
  port->state &= ~(PollerRunning | PollerThread);
  SetEvent(port->pollerIdleEvent);
  LeaveMonitorLock(port);
  if (haveMutex) ReleaseIoMutex(port);
  return 0;
}

namespace {

// Whether a spooler job of the port's printers waits to be printed.
bool JobsWaiting(PortRecord* port) {
  bool waiting = false;
  for (PrinterNode* node = port->printers; node && !waiting; node = node->next) {
    if (!node->printer && node->printerName) OpenPrinterW(node->printerName, &node->printer, nullptr);
    if (!node->printer) continue;
    DWORD needed = 0, count = 0;
    EnumJobsW(node->printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
    if (!needed) continue;
    auto* buffer = static_cast<BYTE*>(HeapAllocCleared(needed));
    if (!buffer) continue;
    if (EnumJobsW(node->printer, 0, 0xFFFFFFFF, 1, buffer, needed, &needed, &count)) {
      const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer);
      for (DWORD i = 0; i < count; ++i)
        if (!(jobs[i].Status & Monitor().jobActiveMask)) waiting = true;
    }
    HeapFreeIfAny(buffer);
  }
  return waiting;
}

}  // namespace

// Refreshes the device's status while spooler jobs wait for the port, so
// that the status tools see the printer before the job starts.
DWORD JobWatcherThread(LPVOID parameter) {
  auto* port = static_cast<PortRecord*>(parameter);
  port->jobWatcherActive = 1;
  const DWORD cycleMs = port->pollCycleMs = PollJobCycleMs();
  if (port->statusTable) {
    SyncPrinterNodes(port);
    SetExtStatusThreadBit(port, true);
  }
  bool haveMutex = false;
  for (;;) {
    WaitForSingleObject(port->pollerWakeEvent, cycleMs);
    if (port->suspendRequest && (port->state & JobStarted)) {
      port->suspendRequest = 0;
      port->statusOffRequest = 0;
      break;
    }
    if (!(port->state & PollerRunning) || (port->state & (JobStarted | Closing))) break;
    if (!JobsWaiting(port)) break;
    if (port->kind & PortShared) {
      UpdatePrinterStatus(port);
      continue;
    }
    HANDLE handles[2] = {port->ioMutex, port->pollerWakeEvent};
    const DWORD waited = WaitForMultipleObjects(2, handles, FALSE, kIoMutexWaitMs);
    // Woken to end (a starting job hands itself the port): the wake is used up.
    if (!(port->state & PollerRunning) || (port->state & (JobStarted | Closing))) {
      if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED_0) haveMutex = true;
      break;
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED_0) continue;
    if (!(port->state & PollerRunning) || (port->state & JobStarted)) {
      haveMutex = true;
      break;
    }
    ConnectStatusManagers(port);
    UpdatePrinterStatus(port);
    ReleaseIoMutex(port);
  }
  if (!haveMutex && !(port->state & Closing)) haveMutex = WaitIoMutex(port);
  EnterMonitorLock(port);
  port->state &= ~(PollerRunning | PollerThread);
  port->suspendRequest = 0;
  LeaveMonitorLock(port);
  if (port->statusTable) {
    if (!(port->state & Closing)) SyncPrinterNodes(port);
    SetExtStatusThreadBit(port, false);
  }
  EnterMonitorLock(port);
  port->jobWatcherActive = 0;
  SetEvent(port->pollerIdleEvent);
  LeaveMonitorLock(port);
  if (haveMutex && !(port->kind & PortShared)) ReleaseIoMutex(port);
  return 0;
}

}  // namespace qvlm
