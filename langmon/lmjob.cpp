// The job data path: StartDocPort, WritePort, EndDocPort and ReadPort over
// the port monitor beneath, the PJL header and trailer of managed jobs, the
// retries of device output and the job list.
#include <cstdio>
#include <cstring>

#include "langmon/lmnames.h"
#include "interfaces/statusrecords.h"
#include "langmon/lmport.h"
#include "platform/winsock.h"

namespace qvlm {
namespace {

constexpr DWORD kWriteAttempts = 50;
constexpr DWORD kWriteAttemptPauseMs = 1000;
constexpr DWORD kJobEndWaitLimitMs = 60000;
constexpr DWORD kDeleteCheckIntervalMs = 250;
// The pauses of a device that takes nothing yet: the spooler writes again.
constexpr DWORD kBusyDevicePauseMs = 4000;
constexpr DWORD kBusyDeviceRetryMs = 10000;
constexpr DWORD kBusyEndedPauseMs = 2000;
constexpr DWORD kHeldOutputPauseMs = 1000;
constexpr DWORD kWriteTimeoutPauseMs = 1000;
constexpr DWORD kHeaderExchangeAgeMs = 20000;
constexpr char kJobUel[] = "\x1B%-12345X";

void SetUsbTimeouts(PortRecord* port, bool usb) {
  if (!port->lowerMonitor.pfnSetPortTimeOuts) return;
  COMMTIMEOUTS timeouts = usb ? COMMTIMEOUTS{0xFFFFFFFF, 0xFFFFFFFF, 10, 0, 10000} : COMMTIMEOUTS{10, 0, 100, 0, 0};
  const DWORD error = GetLastError();
  port->lowerMonitor.pfnSetPortTimeOuts(port->lowerPort, &timeouts, 0);
  SetLastError(error);
}

HANDLE PrinterHandleOf(PortRecord* port) {
  if (port->currentPrinter && port->currentPrinter->printer) return port->currentPrinter->printer;
  return nullptr;
}

DWORD JobStatusAtSpooler(PortRecord* port) {
  HANDLE printer = PrinterHandleOf(port);
  bool own = false;
  if (!printer) {
    if (!port->printerName || !OpenPrinterW(port->printerName, &printer, nullptr)) return 0;
    own = true;
  }
  DWORD needed = 0, status = 0;
  GetJobW(printer, port->jobId, 1, nullptr, 0, &needed);
  if (needed) {
    auto* buffer = static_cast<BYTE*>(HeapAllocCleared(needed));
    if (buffer && GetJobW(printer, port->jobId, 1, buffer, needed, &needed))
      status = reinterpret_cast<JOB_INFO_1W*>(buffer)->Status;
    HeapFreeIfAny(buffer);
  }
  if (own) ClosePrinter(printer);
  return status;
}

// The identifier a network printer's job table lists the job by, kept with
// the spooler's job before the printer can see it: a job whose sender dies
// after it reached the printer can then be found done there when it is
// sent again, instead of being printed twice.
void RecordJobClientId(PortRecord* port) {
  WCHAR* id = port->jobName[0] ? Utf8ToWide(port->jobName) : nullptr;
  if (!id) return;
  HANDLE printer = PrinterHandleOf(port);
  const bool own = !printer && port->printerName && OpenPrinterW(port->printerName, &printer, nullptr);
  if (printer) {
    PrintNamedProperty property{};
    property.propertyName = const_cast<WCHAR*>(kJobClientIdProperty);
    property.propertyValue.ePropertyType = kPropertyTypeString;
    property.propertyValue.value.propertyString = id;
    SetJobNamedProperty(printer, port->jobId, &property);
  }
  if (own) ClosePrinter(printer);
  HeapFreeIfAny(id);
}

JobNode* LastJobNode(PortRecord* port) {
  if (port->jobsTail) return port->jobsTail;
  JobNode* node = port->jobsHead;
  while (node && node->next) node = node->next;
  return node;
}

void AddJobNode(PortRecord* port, DWORD jobId) {
  auto* node = static_cast<JobNode*>(HeapAllocCleared(sizeof(JobNode)));
  if (!node) return;
  node->jobId = jobId;
  node->printer = port->currentPrinter;
  if (JobNode* last = LastJobNode(port)) last->next = node;
  else port->jobsHead = node;
  port->jobsTail = node;
}

void DropJobNode(PortRecord* port, JobNode* node) {
  for (JobNode** link = &port->jobsHead; *link; link = &(*link)->next) {
    if (*link != node) continue;
    *link = node->next;
    if (port->jobsTail == node) port->jobsTail = nullptr;
    HeapFreeIfAny(node);
    return;
  }
}

void SetLastJobNodeName(PortRecord* port, const char* text, int which) {
  JobNode* node = LastJobNode(port);
  if (!node) return;
  if (which & 1) CopyNarrowCut(node->headerName, kJobNameLength, text);
  if (which & 2) CopyNarrowCut(node->trailerName, kJobNameLength, text);
}

// Credit-counted mode: the port's mode asks for it and the device reports
// a receive credit (a device that reports none is written to as usual).
bool CreditMode(const PortRecord* port) { return (port->portMode & 2) && port->creditUnitKb != 0; }

bool CurrentPrinterHasManager(const PortRecord* port) {
  return port->currentPrinter && port->currentPrinter->manager;
}

// Whether the device's credit lets a write go out now: below the minimum
// the status is read once more after a pause.
bool CreditAllowsWrite(PortRecord* port) {
  const DWORD minimum = CurrentPrinterHasManager(port) ? 2 : 5;
  const DWORD unit = DWORD{port->creditUnitKb} * 1024;
  const DWORD credits = unit ? port->creditBytes / unit : 0;
  if (credits >= minimum && port->creditFree >= static_cast<signed char>(minimum)) return true;
  port->deviceReady = 0;
  Sleep(300);
  UpdatePrinterStatus(port);
  if (port->creditFree < static_cast<signed char>(minimum)) return false;
  port->deviceReady = 1;
  return true;
}

}  // namespace

// One lower write with the credit check of credit-counted mode.
BOOL WriteToPort(PortRecord* port, const BYTE* data, DWORD length, DWORD* written) {
  port->lastWriteError = 0;
  port->writeFailed = 0;
  *written = 0;
  if (CreditMode(port) && !CreditAllowsWrite(port)) {
    port->writeFailed = 1;
    SetLastError(0);
    return TRUE;
  }
  const BOOL ok = port->lowerMonitor.pfnWritePort(port->lowerPort, const_cast<BYTE*>(data), length, written);
  const DWORD error = GetLastError();
  if (!ok) {
    port->writeFailed = 1;
    port->lastWriteError = error;
    // The device cancelled what it was printing: the jobs sent before this
    // one are released.
    if ((port->kind & PortUsb) && error == ERROR_CANCELLED && (port->state & JobStarted) &&
        !(port->state & DeviceBusy) && IsNewerThanWindows2000()) {
      EnterMonitorLock(port);
      ReleaseJobs(port, false);
      LeaveMonitorLock(port);
    }
  }
  if ((port->portMode & 2) && (port->state & JobStarted) && (*written || error == ERROR_TIMEOUT))
    port->deviceReady = 1;
  if (CreditMode(port) && !CurrentPrinterHasManager(port))
    port->creditBytes = *written < port->creditBytes ? port->creditBytes - *written : 0;
  SetLastError(error);
  return ok;
}

namespace {

void KeepTail(PortRecord* port, const BYTE* data, DWORD length) {
  const DWORD window = length > 4096 ? 4096 : length;
  const DWORD keep = window > sizeof(port->tail) ? sizeof(port->tail) : window;
  std::memcpy(port->tail, data + window - keep, keep);
  port->tailLength = keep;
}

void FillHeaderOptions(PortRecord* port, PjlHeaderOptions* options, bool allStatus) {
  std::memset(options, 0, sizeof(*options));
  options->allStatus = allStatus;
  options->jobLine = 1;
  options->nameValue = 1;
  CopyNarrowCut(options->jobName, kJobNameLength, port->jobName);
  options->quantity = 0xFFFFFFFF;
  options->copies = 0xFFFFFFFF;
}

void ClearPerJobFields(PortRecord* port) {
  port->emulation = 0;
  std::memset(port->trailerName, 0, sizeof(port->trailerName));
  port->enterSeen = 0;
  port->uelSeen = 0;
  port->headerUelWritten = 0;
  port->postScriptJob = 0;
  port->jobEnded = 0;
  port->writeStarted = 0;
  port->carryPending = 0;
  port->carryByte = 0;
  port->carryLength = 0;
  port->deleteCount = 0;
  port->trailerWithEot = 0;
  port->deviceIdCached = 0;
  port->dataLost = 0;
  port->dataLostError = 0;
  port->jobManaged = 0;
  port->jobNameFromData = 0;
  port->deleteCheckTick = 0;
  port->jobEndMarkTick = 0;
}

// Errors after which retrying a write cannot help.
bool IsLostConnection(DWORD error) {
  return error == static_cast<DWORD>(WSAECONNRESET) || error == ERROR_PRINT_CANCELLED ||
         error == ERROR_DEVICE_NOT_CONNECTED;
}

void NoteLostData(PortRecord* port, DWORD error) {
  if (!port->dataLost) port->dataLostError = error ? error : ERROR_GEN_FAILURE;
  port->dataLost = 1;
}

// "PrintingPriority" of the monitor's own key (through the spooler's
// registry callbacks) becomes the calling spooler thread's priority for the
// job; the thread's own priority comes back at the job's end.
void RaiseJobThreadPriority(PortRecord* port) {
  const MONITORINIT* init = Monitor().init;
  if (!init || !init->pMonitorReg || !init->hckRegistryRoot || port->priorityThreadId) return;
  const MONITORREG& reg = *init->pMonitorReg;
  if (!reg.fpOpenKey || !reg.fpQueryValue || !reg.fpCloseKey) return;
  HANDLE key = nullptr;
  if (reg.fpOpenKey(init->hckRegistryRoot, WSTR(""), KEY_READ, &key, init->hSpooler) != ERROR_SUCCESS || !key) return;
  DWORD type = 0, value = 0, size = sizeof(value);
  const LONG rc = reg.fpQueryValue(key, WSTR("PrintingPriority"), &type, reinterpret_cast<BYTE*>(&value), &size,
                                   init->hSpooler);
  reg.fpCloseKey(key, init->hSpooler);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return;
  const int previous = GetThreadPriority(GetCurrentThread());
  if (previous == THREAD_PRIORITY_ERROR_RETURN) return;
  if (!SetThreadPriority(GetCurrentThread(), static_cast<int>(value))) return;
  port->savedThreadPriority = previous;
  port->priorityThreadId = GetCurrentThreadId();
}

void RestoreJobThreadPriority(PortRecord* port) {
  if (!port->priorityThreadId || port->priorityThreadId != GetCurrentThreadId()) return;
  SetThreadPriority(GetCurrentThread(), static_cast<int>(port->savedThreadPriority));
  port->priorityThreadId = 0;
}

}  // namespace

bool WaitIoMutex(PortRecord* port) {
  if (port->kind & PortShared) return true;
  const DWORD result = WaitForSingleObject(port->ioMutex, kIoMutexWaitMs);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void ReleaseIoMutex(PortRecord* port) {
  if (!(port->kind & PortShared)) ReleaseMutex(port->ioMutex);
}

BOOL LowerStartDocPort(PortRecord* port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  if (port->kind & PortCom) Sleep(100);
  const BOOL ok = port->lowerMonitor.pfnStartDocPort(port->lowerPort, printerName, jobId, level, docInfo);
  if (port->kind & PortUsb) SetUsbTimeouts(port, true);
  return ok;
}

BOOL LowerEndDocPort(PortRecord* port) {
  if (port->kind & PortCom) Sleep(100);
  const BOOL ok = port->lowerMonitor.pfnEndDocPort(port->lowerPort);
  const DWORD error = GetLastError();
  if (port->kind & PortCom) Sleep(100);
  SetLastError(error);
  return ok;
}

BOOL OpenOwnLowerJob(PortRecord* port) {
  if (port->state & LowerJobOpen) return TRUE;
  DOC_INFO_3W doc{};
  doc.pDocName = const_cast<LPWSTR>(kLowerDocName);
  if (!LowerStartDocPort(port, port->printerName, 0xFFFFFFFF, 3, reinterpret_cast<LPBYTE>(&doc))) return FALSE;
  port->state |= LowerJobOpen;
  return TRUE;
}

BOOL OpenLowerJobForDevice(PortRecord* port) {
  if (OpenOwnLowerJob(port)) return TRUE;
  if (port->kind & PortUsb) {
    port->state |= DeviceBusy;
    port->portMode = 0;
  }
  return FALSE;
}

// A lower job with the arguments of the spooler's StartDocPort.
BOOL StartSavedLowerJob(PortRecord* port) {
  if (!LowerStartDocPort(port, port->printerName, port->jobId, port->docInfoLevel ? port->docInfoLevel : 1,
                         reinterpret_cast<LPBYTE>(port->docInfo)))
    return FALSE;
  port->state |= LowerJobOpen;
  return TRUE;
}

bool JobIsManaged(PortRecord* port) {
  if (!(port->kind & PortBidi) || !port->supportedModel) return false;
  if ((port->kind & PortTcp) && !port->lastRefreshOk) return false;
  if (ReadPrinterStatus(port).word[0] & 0x80000) return false;
  return port->currentPrinter && port->currentPrinter->manager;
}

BOOL WritePortData(PortRecord* port, const BYTE* data, DWORD length, DWORD* written, bool keepUnwritten,
                   bool onlyWhenReady) {
  *written = 0;
  if (onlyWhenReady && !((port->kind & PortBidi) && (port->state & DeviceReady))) return FALSE;
  const bool openedHere = !(port->state & LowerJobOpen);
  if (openedHere && !OpenLowerJobForDevice(port)) return FALSE;
  BOOL result = TRUE;
  // Pending output goes first.
  if (port->holdOutput == 1) {
    if (keepUnwritten && length) AppendBytes(&port->pendingData, &port->pendingLength, data, length);
    result = FALSE;
  } else {
    for (DWORD attempt = 0; port->pendingLength && attempt < kWriteAttempts; ++attempt) {
      DWORD took = 0;
      WriteToPort(port, port->pendingData, port->pendingLength, &took);
      if (took) {
        DropLeadingBytes(&port->pendingData, &port->pendingLength, took);
        attempt = 0;
        continue;
      }
      if (IsLostConnection(port->lastWriteError)) break;
      Sleep(kWriteAttemptPauseMs);
    }
    if (port->pendingLength) {
      if (keepUnwritten && length) AppendBytes(&port->pendingData, &port->pendingLength, data, length);
      result = FALSE;
    } else if (length) {
      DWORD took = 0;
      DWORD error = 0;
      for (DWORD attempt = 0; attempt < kWriteAttempts; ++attempt) {
        WriteToPort(port, data, length, &took);
        error = port->lastWriteError;
        if (took || IsLostConnection(error)) break;
        Sleep(kWriteAttemptPauseMs);
      }
      *written = took;
      if (took && took < length) {
        AppendBytes(&port->pendingData, &port->pendingLength, data + took, length - took);
      } else if (!took) {
        if (keepUnwritten) AppendBytes(&port->pendingData, &port->pendingLength, data, length);
        SetLastError(error);
        result = FALSE;
      }
      if (took == 1) port->lastHeaderTick = static_cast<LONG>(GetTickCount());
    }
  }
  if (openedHere) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
  }
  return result;
}

BOOL LmStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<PortRecord*>(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (port->docOpen) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  auto takePrinterName = [&] {
    if (!pPrinterName || (port->printerName && WStringView(port->printerName) == pPrinterName)) return;
    EnterMonitorLock(port);
    HeapFreeIfAny(port->printerName);
    port->printerName = HeapCopyWideString(pPrinterName);
    LeaveMonitorLock(port);
  };
  const auto* doc1 = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  if (Level != 1 && (!doc1 || !doc1->pDocName)) {
    port->state |= DocumentProbe;
    takePrinterName();
    return TRUE;
  }
  bool haveMutex = WaitIoMutex(port);
  port->docOpen = 1;
  takePrinterName();
  if (port->state & JobStarted) {
    if (haveMutex) ReleaseIoMutex(port);
    port->docOpen = 0;
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  port->state |= JobStarted;
  ReadPortMode(port);
  if (port->state & LowerJobOpen) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
  }
  if (port->jobWatcherActive) haveMutex = HandOverFromJobWatcher(port, haveMutex);
  port->jobId = JobId;
  // A network printer is asked for its state before its data connection
  // opens, so that no connection stands idle through the SNMP wait.
  const bool refreshedFirst = (port->kind & PortTcp) && (port->kind & PortBidi);
  if (refreshedFirst) port->lastRefreshOk = static_cast<DWORD>(UpdatePrinterStatus(port));
  if (LowerStartDocPort(port, pPrinterName, JobId, Level, pDocInfo)) {
    if (!(port->kind & PortUsb)) SetUsbTimeouts(port, false);
    port->state |= LowerJobOpen;
  } else if (!(port->kind & PortUsb)) {
    const DWORD error = GetLastError();
    port->state &= ~JobStarted;
    if (haveMutex) ReleaseIoMutex(port);
    port->docOpen = 0;
    SetLastError(error);
    return FALSE;
  }
  port->state &= ~(HeaderSent | JobCancelled | DiscardData | JobCancelMark);
  // The saved arguments of later lower StartDocPort calls.
  HeapFreeIfAny(port->docInfo);
  port->docInfo = static_cast<DOC_INFO_2W*>(HeapAllocCleared(sizeof(DOC_INFO_2W)));
  port->docInfoLevel = Level;
  if (port->docInfo && doc1) {
    port->docInfo->pDocName = doc1->pDocName;
    port->docInfo->pOutputFile = doc1->pOutputFile;
    port->docInfo->pDatatype = doc1->pDatatype;
  }
  ClearPerJobFields(port);
  if (!(port->kind & PortBidi)) {
    if (haveMutex) ReleaseIoMutex(port);
    return TRUE;
  }
  if (!refreshedFirst) port->lastRefreshOk = static_cast<DWORD>(UpdatePrinterStatus(port));
  BYTE jobNames[qvstatus::kSendingJobInfoSize] = {};
  ReadSendingJobNames(port->printerName, JobId, jobNames);
  EnterMonitorLock(port);
  PrinterNode* node = FindPrinterNode(port->printerName, port);
  if (!node) node = CreatePrinterNode(port->printerName, port, true);
  port->currentPrinter = node;
  if (JobIsManaged(port)) {
    port->jobManaged = 1;
    port->statusExchange = 0;
    port->state |= HeaderPending;
    if ((port->kind & PortUsb) && !port->jobsHead) DrainDeviceInput(port);
    if (port->currentPrinter) StartStatusPoller(port);
    if (!port->jobsHead) SetPrinterStatusJobBit(port, true);
    AddJobNode(port, JobId);
    if (port->kind & PortTcp) CreateJobClientId(port->jobName, sizeof(port->jobName));
    else CreateHostJobName(port->jobName, sizeof(port->jobName));
    PublishSendingJobInfo(port, true, jobNames);
    SetJobStatusBits(port, 1, true);
    RaiseJobThreadPriority(port);
  }
  LeaveMonitorLock(port);
  if (haveMutex) ReleaseIoMutex(port);
  port->statusExchange = (port->state & HeaderPending) || (port->kind & PortShared) ? 0 : 1;
  port->state &= ~JobsReleased;
  if (!(port->state & DeviceReady)) port->holdOutput = 0;
  return TRUE;
}

BOOL LmWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<PortRecord*>(hPort);
  if (!port || !pcbWritten) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbWritten = 0;
  if (!(port->state & HeaderPending) && !(port->state & HeaderSent)) {
    // Unmanaged: the data passes byte for byte.
    port->writeStarted = 1;
    if (!(port->state & LowerJobOpen) && !StartSavedLowerJob(port)) return FALSE;
    const BOOL ok = WriteToPort(port, pBuffer, cbBuf, pcbWritten);
    if (!ok) NoteLostData(port, GetLastError());
    return ok;
  }
  if (!WaitIoMutex(port)) {
    SetLastError(0);
    return TRUE;
  }
  port->writeStarted = 1;
  // A job deleted at the spooler is dropped from here on.
  if (!(port->state & DiscardData) &&
      (port->deleteCheckTick == 0 || TickTimer(&port->deleteCheckTick, false, kDeleteCheckIntervalMs))) {
    TickTimer(&port->deleteCheckTick, true, 0);
    if (JobStatusAtSpooler(port) & JOB_STATUS_DELETING) port->state |= DiscardData;
  }
  port->carryPending = 0;
  if ((port->kind & PortUsb) && (port->state & DeviceBusy) && !(port->state & DiscardData)) {
    // A busy USB device: its status is read again after a pause, and the
    // spooler writes again after a longer one.
    Sleep(kBusyDevicePauseMs);
    UpdatePrinterStatus(port);
    ReleaseIoMutex(port);
    Sleep(kBusyDeviceRetryMs);
    SetLastError(0);
    return TRUE;
  }
  if ((port->kind & PortUsb) && !(port->state & LowerJobOpen) && !StartSavedLowerJob(port)) {
    ReleaseIoMutex(port);
    Sleep(4000);
    SetLastError(0);
    return TRUE;
  }
  if (port->emulation == 0) {
    DetectEmulation(port, pBuffer, cbBuf);
    SetLastJobNodeName(port, port->jobName, 1);
  }
  if (port->state & HeaderPending) {
    const bool busyBefore = (port->state & DeviceBusy) != 0;
    if (!(port->state & HeaderSent) || port->lastHeaderTick == -1 ||
        GetTickCount() - static_cast<DWORD>(port->lastHeaderTick) >= kHeaderExchangeAgeMs) {
      UpdatePrinterStatus(port);
      port->lastHeaderTick = -1;
    }
    if (busyBefore && !(port->state & DeviceBusy)) {
      ReleaseIoMutex(port);
      Sleep(kBusyEndedPauseMs);
      SetLastError(0);
      return TRUE;
    }
    if (port->state & DeviceReady) {
      if ((port->state & HeaderSent) && port->pendingLength) {
        // The rest of a header taken in part goes out before any data.
        DWORD none = 0;
        WritePortData(port, nullptr, 0, &none, false, false);
        if (port->pendingLength) {
          ReleaseIoMutex(port);
          if (port->holdOutput == 1) Sleep(kHeldOutputPauseMs);
          SetLastError(0);
          return TRUE;
        }
      }
      if (!(port->state & HeaderSent)) {
        PjlHeaderOptions options;
        FillHeaderOptions(port, &options, (port->kind & PortUsb) != 0);
        char header[1024];
        DWORD length = 0;
        // A job that brings its own identifier gets no header on TCP/IP.
        if (!((port->kind & PortTcp) && port->jobNameFromData)) length = BuildPjlJobHeader(header, options, port);
        if (port->kind & PortTcp) RecordJobClientId(port);
        DWORD written = 0;
        const BOOL ok =
            length ? WritePortData(port, reinterpret_cast<BYTE*>(header), length, &written, false, false) : TRUE;
        if (!ok && written < length && port->pendingLength) {
          ReleaseIoMutex(port);
          if (port->holdOutput == 1) Sleep(kHeldOutputPauseMs);
          SetLastError(0);
          return TRUE;
        }
        // A header that could not go out is given up; the job's data then
        // meets the same failure, and the job is not reported printed.
        if (!ok && written == 0) NoteLostData(port, port->lastWriteError ? port->lastWriteError : GetLastError());
        if (written && length >= 9 && std::memcmp(header, kJobUel, 9) == 0)
          port->headerUelWritten = 1;
        port->state |= HeaderSent;
        port->state &= ~JobsReleased;
        if (port->portMode & 2) port->deviceReady = 1;
        port->lastHeaderTick = written == 1 && length > 1 ? static_cast<LONG>(GetTickCount()) : -1;
        if (ok && written && written < length) {
          // Only part of the header went out: its rest is pending and
          // goes first at the next call.
          ReleaseIoMutex(port);
          SetLastError(0);
          return TRUE;
        }
      }
      port->state &= ~HeaderPending;
    } else if (!(port->state & DeviceBusy)) {
      port->state &= ~HeaderPending;
    } else {
      ReleaseIoMutex(port);
      SetLastError(0);
      return TRUE;
    }
    if (!(port->state & HeaderPending) && port->uelSeen && port->headerUelWritten && cbBuf >= 9 &&
        std::memcmp(pBuffer, kJobUel, 9) == 0) {
      // The job's own universal exit is replaced by the header's. Without
      // such a header (a job that brings its own identifier, a device that
      // is not ready) the job's bytes pass unchanged.
      *pcbWritten = 9;
      ReleaseIoMutex(port);
      return TRUE;
    }
  }
  if (port->state & DiscardData) {
    *pcbWritten = cbBuf;
    port->state &= ~HeaderPending;
    ReleaseIoMutex(port);
    return TRUE;
  }
  const BYTE* data = pBuffer;
  if (port->sniffCopy && port->sniffCopyLength == cbBuf) data = port->sniffCopy;
  // The credit writer sends at most 4,096 bytes a call and counts them off
  // the device's credit.
  const bool credit = CreditMode(port);
  BOOL ok = WriteToPort(port, data, credit && cbBuf > 4096 ? 4096 : cbBuf, pcbWritten);
  // (WriteToPort counts them when the current printer has no manager.)
  if (credit && CurrentPrinterHasManager(port))
    port->creditBytes = *pcbWritten < port->creditBytes ? port->creditBytes - *pcbWritten : 0;
  const DWORD error = GetLastError();
  if (data != pBuffer) {
    HeapFreeIfAny(port->sniffCopy);
    port->sniffCopy = nullptr;
    port->sniffCopyLength = 0;
  }
  KeepTail(port, pBuffer, cbBuf);
  const DWORD keptError = port->lastWriteError;
  const bool refused = port->writeFailed != 0;
  ReleaseIoMutex(port);
  // A device that is slow to take data is given a second.
  if (keptError == ERROR_TIMEOUT && ((port->kind & PortUsb) || (credit && port->deviceReady)))
    Sleep(kWriteTimeoutPauseMs);
  if (credit && refused) Sleep(kWriteTimeoutPauseMs);
  if (!ok) {
    if (IsLostConnection(error)) {
      NoteLostData(port, error);
      SetLastError(error);
      return FALSE;
    }
    // Another failure: what went out is reported and the spooler writes
    // the rest again.
    ok = TRUE;
  }
  if (*pcbWritten < cbBuf && (port->kind & PortUsb)) {
    port->carryPending = 1;
    port->carryByte = pBuffer[*pcbWritten];
    port->carryLength = cbBuf - *pcbWritten;
  }
  SetLastError(0);
  return ok;
}

void ReportJobPrinted(PortRecord* port, PrinterNode* printer, DWORD jobId, int times) {
  HANDLE handle = printer && printer->printer ? printer->printer : nullptr;
  bool own = false;
  if (!handle) {
    const WCHAR* name = printer ? printer->printerName : port->printerName;
    if (!name || !OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr)) return;
    own = true;
  }
  for (int i = 0; i < times; ++i) SetJobW(handle, jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
  if (own) ClosePrinter(handle);
}

BOOL ReleaseJobs(PortRecord* port, bool cancelCurrent) {
  bool cancelled = false;
  bool sendingCleared = false;
  JobNode* last = LastJobNode(port);
  if (cancelCurrent && (port->state & JobStarted) && (port->state & HeaderSent) && last) {
    port->state |= JobsReleased | JobCancelMark;
    cancelled = true;
    // The current job is deleted at the spooler.
    PrinterNode* printer = last->printer ? last->printer : port->currentPrinter;
    if (printer && printer->printer) SetJobW(printer->printer, last->jobId, 0, nullptr, JOB_CONTROL_DELETE);
    SetJobStatusBits(port, 4, true);
    if (port->currentPrinter) {
      PublishSendingJobInfo(port, false);
      sendingCleared = true;
    }
  }
  // The job the device is printing ends with the release.
  if (port->jobInfoHeld && port->jobsHead) {
    std::memset(port->jobInfoValue, 0, sizeof(port->jobInfoValue));
    std::memcpy(port->jobInfoValue + qvstatus::kJobId, &port->jobsHead->jobId, 4);
    port->jobInfoValueMarks = JobInfoEnded;
    if (StatusRecord* row = FindStatusRecord("PrintingJobInfo2", port->statusTable, port, false)) {
      BYTE value[qvstatus::kPrintingJobInfoSize] = {};
      StoreStatusValue(row, value, true);
      row->flags = (row->flags & ~(JobInfoStarted | JobInfoQueued)) | JobInfoEnded;
      row->changed = 1;
    }
    port->jobInfoHeld = 0;
    port->jobInfoValueMarks = 0;
    port->jobInfoQueued = 0;
    PublishStatusRecords(port);
    PublishPrinterStatus(port);
    port->state |= JobsReleased;
  }
  const DWORD zero = 0;
  SetStatusValue(port, "PrinterQueue", &zero, 4);
  Sleep(200);
  PublishStatusRecords(port);
  // Jobs are reported printed only when all their data reached the port.
  while (port->jobsHead) {
    JobNode* node = port->jobsHead;
    const bool current = node == last && (port->state & JobStarted);
    if (current) {
      // A started job whose sending record was cleared goes too, never
      // reported printed: it was cancelled.
      if (!sendingCleared) break;
      port->state |= JobsReleased;
      DropJobNode(port, node);
      break;
    }
    if ((node->flags & 0x20) && !(node->flags & 0x10)) ReportJobPrinted(port, node->printer, node->jobId, 1);
    port->state |= JobsReleased;
    DropJobNode(port, node);
  }
  if (!port->jobsHead) SetPrinterStatusJobBit(port, false);
  if (port->portMode & 2) port->deviceReady = 0;
  return cancelled ? TRUE : FALSE;
}

namespace {

// Whether the device's messages follow the job to its end, so that the job
// is reported printed when the device says it has finished it.
bool JobFollowedByStatus(const PortRecord* port) {
  return port->printers && (port->kind & PortBidi) && !(port->kind & PortShared) && port->writeStarted &&
         (port->state & HeaderSent) && (port->state & DeviceReady) && PollerFollowsJobs(port);
}

// The job list at the end of a managed job whose header did not go out, or
// of one the spooler wrote nothing of (under the port lock). Nothing of such
// a job is followed at the device: the monitor reports it itself
// (deleteCount) once its data has all gone out. The jobs queued before an
// empty one are reported printed when all their data reached the port.
void SettleJobList(PortRecord* port, bool headerSent) {
  const bool nothingWritten = !port->writeStarted;
  if (headerSent && !nothingWritten) return;
  const DWORD zero = 0;
  SetStatusValue(port, "PrinterQueue", &zero, 4);
  PublishStatusRecords(port);
  if (nothingWritten) {
    JobNode* last = LastJobNode(port);
    while (port->jobsHead && port->jobsHead != last) {
      JobNode* node = port->jobsHead;
      if ((node->flags & 0x20) && !(node->flags & 0x10)) ReportJobPrinted(port, node->printer, node->jobId, 1);
      DropJobNode(port, node);
    }
    if (last) DropJobNode(port, last);
    port->deleteCount += 255;
    SetPrinterStatusJobBit(port, false);
  }
  if (((port->state & JobsReleased) || !headerSent) && !(port->kind & PortTcp)) {
    if (!(port->state & JobsReleased)) ReleaseJobs(port, false);
    SetPrinterStatusJobBit(port, false);
  }
  port->state &= ~JobsReleased;
  if (!headerSent && !(port->kind & PortTcp))
    while (port->jobsHead) DropJobNode(port, port->jobsHead);
}

}  // namespace

BOOL LmEndDocPort(HANDLE hPort) {
  auto* port = static_cast<PortRecord*>(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (port->state & DocumentProbe) {
    port->state &= ~DocumentProbe;
    return TRUE;
  }
  const bool managed = port->jobManaged || (port->state & (HeaderSent | HeaderPending)) != 0;
  if (!managed) {
    BOOL ended = TRUE;
    DWORD error = 0;
    if (port->state & LowerJobOpen) {
      port->state &= ~LowerJobOpen;
      ended = LowerEndDocPort(port);
      error = GetLastError();
    } else if (StartSavedLowerJob(port)) {
      port->state &= ~LowerJobOpen;
      ended = LowerEndDocPort(port);
      error = GetLastError();
    } else {
      ended = FALSE;
      error = GetLastError();
    }
    port->state &= ~JobStarted;
    if (port->portMode & 2) {
      port->portMode &= ~DWORD{2};
      port->deviceReady = 0;
    }
    if (!ended) NoteLostData(port, error);
    const bool lost = port->dataLost != 0;
    const DWORD lostError = port->dataLostError;
    if (!lost) ReportJobPrinted(port, nullptr, port->jobId, 1);
    RestoreJobThreadPriority(port);
    port->docOpen = 0;
    HeapFreeIfAny(port->docInfo);
    port->docInfo = nullptr;
    port->docInfoLevel = 0;
    if (lost) {
      SetLastError(lostError);
      return FALSE;
    }
    return TRUE;
  }

  bool haveMutex = WaitIoMutex(port);
  if (!(port->state & LowerJobOpen)) OpenOwnLowerJob(port);
  if (JobStatusAtSpooler(port) & JOB_STATUS_DELETING) {
    SetJobStatusBits(port, 4, true);
    DWORD returned = 0;
    BYTE reset = 1;
    LmGetPrinterDataFromPort(port, IOCTL_PAR_SET_INFORMATION, nullptr, reinterpret_cast<LPWSTR>(&reset), 1, nullptr,
                             0, &returned);
    Sleep(1000);
    port->state |= JobCancelled | JobCancelMark;
    NoteLostData(port, ERROR_PRINT_CANCELLED);
    AwaitCancelledJobEnd(port, &haveMutex);
  } else if (!JobFollowedByStatus(port)) {
    // Nothing follows the job on the device here: the monitor reports the
    // job printed itself once it has all gone out. A job the poller follows
    // is reported when the device says it has finished.
    ++port->deleteCount;
  }
  if (!port->jobEnded) {
    const bool known = port->emulation == 1 || port->emulation == 2 || port->emulation == -1;
    // (A job whose device turned out another model goes without any PJL.)
    if (!(port->state & JobCancelled) &&
        (((port->state & HeaderSent) && !(port->state & DeviceBusy)) || (known && port->supportedModel))) {
      if (port->kind & PortTcp) {
        SetLastJobNodeName(port, port->jobName, 2);
      } else {
        if (!port->trailerName[0]) CreateHostJobName(port->trailerName, sizeof(port->trailerName));
        PjlHeaderOptions options;
        FillHeaderOptions(port, &options, false);
        CopyNarrowCut(options.jobName, kJobNameLength, port->trailerName);
        char trailer[1024];
        const DWORD length = BuildPjlJobTrailer(trailer, options, port);
        DWORD written = 0;
        // A rest that stays pending goes out below, within its bound.
        if (!WritePortData(port, reinterpret_cast<BYTE*>(trailer), length, &written, true, false) &&
            !port->pendingLength)
          NoteLostData(port, port->lastWriteError ? port->lastWriteError : ERROR_TIMEOUT);
        SetLastJobNodeName(port, port->trailerName, 2);
      }
    }
  }
  // In credit mode the device's credit is awaited before the lower job
  // ends, while the device reports one and within a bound.
  if ((port->state & LowerJobOpen) && !(port->kind & PortTcp) && CreditMode(port)) {
    const DWORD start = GetTickCount();
    bool refreshed = UpdatePrinterStatus(port) != 0;
    while (refreshed && CreditMode(port) && port->creditFree == 0 && GetTickCount() - start < kJobEndWaitLimitMs) {
      if (haveMutex) ReleaseIoMutex(port);
      Sleep(3000);
      if (haveMutex) WaitIoMutex(port);
      refreshed = UpdatePrinterStatus(port) != 0;
    }
  }
  if (port->state & LowerJobOpen) {
    port->state &= ~LowerJobOpen;
    if (!LowerEndDocPort(port)) NoteLostData(port, GetLastError());
  }
  HeapFreeIfAny(port->docInfo);
  port->docInfo = nullptr;
  port->docInfoLevel = 0;
  if (!(port->state & JobsReleased)) PublishSendingJobInfo(port, false);
  SetJobStatusBits(port, 0x11000107, false);
  EnterMonitorLock(port);
  SettleJobList(port, (port->state & HeaderSent) != 0);
  LeaveMonitorLock(port);
  port->lastJobEndTick = GetTickCount();
  port->state &= ~(JobStarted | HeaderSent | HeaderPending);
  port->docOpen = 0;
  // The rest of the job's end holds the device's mutex: once the job is no
  // longer started a status thread's cycle writes pending output and counts
  // idle reports from the job's end mark, so the pending output, the port
  // mode and the end mark below change under the mutex that cycle holds.
  // Pending output of a job without poller goes out now, or is dropped
  // after the bound; the mutex is let go while the device is waited for.
  for (DWORD start = GetTickCount(); port->pendingLength && GetTickCount() - start < kJobEndWaitLimitMs;) {
    DWORD written = 0;
    WritePortData(port, nullptr, 0, &written, false, false);
    if (!port->pendingLength) break;
    if (haveMutex) ReleaseIoMutex(port);
    Sleep(1000);
    if (haveMutex) haveMutex = WaitIoMutex(port);
  }
  if (port->pendingLength) {
    NoteLostData(port, ERROR_TIMEOUT);
    HeapFreeIfAny(port->pendingData);
    port->pendingData = nullptr;
    port->pendingLength = 0;
  }
  JobNode* last = LastJobNode(port);
  const bool lost = port->dataLost != 0;
  if (last && !lost) {
    EnterMonitorLock(port);
    last->flags |= 0x20;
    // The device finished the job while its last data was on the way.
    if ((last->flags & 0x40) && !(last->flags & 0x10)) {
      ReportJobPrinted(port, last->printer ? last->printer : port->currentPrinter, last->jobId, 1);
      last->flags |= 0x10;
    }
    LeaveMonitorLock(port);
  }
  if (port->deleteCount && !lost) {
    ReportJobPrinted(port, last ? last->printer : port->currentPrinter, port->jobId, 1);
    if (last) last->flags |= 0x10;
  }
  if (last && (last->flags & 0x10 || lost)) {
    EnterMonitorLock(port);
    DropJobNode(port, last);
    if (!port->jobsHead) SetPrinterStatusJobBit(port, false);
    LeaveMonitorLock(port);
  }
  port->state &= ~(JobCancelled | JobCancelMark);
  port->statusExchange = 0;
  port->portMode &= ~DWORD{2};
  // The status side finishes the jobs of a device that goes idle without
  // reporting their end. It counts the idle reports under the port lock,
  // which the mark takes too: the device's mutex is not held when its wait
  // ran out (a status thread held it past the bound).
  const DWORD now = GetTickCount();
  EnterMonitorLock(port);
  port->jobEndMarkTick = now ? now : 1;
  port->reportsSinceJobEnd = 0;
  port->jobEnded = 1;
  LeaveMonitorLock(port);
  const DWORD lostError = port->dataLostError;
  if (haveMutex) ReleaseIoMutex(port);
  RestoreJobThreadPriority(port);
  if (lost) {
    SetLastError(lostError);
    return FALSE;
  }
  return TRUE;
}

BOOL LmReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = static_cast<PortRecord*>(hPort);
  if (!port || !pcbRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbRead = 0;
  const bool haveMutex = WaitIoMutex(port);
  const bool openedHere = !(port->state & LowerJobOpen);
  if (openedHere && !OpenOwnLowerJob(port)) {
    if (haveMutex) ReleaseIoMutex(port);
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  BOOL ok = port->lowerMonitor.pfnReadPort(port->lowerPort, pBuffer, cbBuffer, pcbRead);
  if (ok && *pcbRead == 0) ok = port->lowerMonitor.pfnReadPort(port->lowerPort, pBuffer, cbBuffer, pcbRead);
  const DWORD error = GetLastError();
  // A failed read with no bytes is an empty read, never a full buffer.
  if (!ok && *pcbRead == 0 && error == ERROR_GEN_FAILURE && (port->kind & PortUsb)) ok = TRUE;
  if (openedHere && LowerEndDocPort(port)) port->state &= ~LowerJobOpen;
  if (haveMutex) ReleaseIoMutex(port);
  SetLastError(error);
  return ok;
}

}  // namespace qvlm
