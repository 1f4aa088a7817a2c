// Control requests the spooler passes for the port itself (a non-zero
// control code). A reset (IOCTL_PAR_SET_INFORMATION) and the control code 7
// cancel the port's jobs here and are not passed on; every other code goes
// to the port monitor beneath with the caller's arguments.
#include <cstring>

#include "langmon/lmport.h"

namespace qvlm {
namespace {

constexpr DWORD kControlCancel = 7;
constexpr DWORD kResendPauseMs = 4000;
constexpr DWORD kResendStatusClearMs = 60000;
constexpr DWORD kCreditIdentifierPauseMs = 200;
constexpr DWORD kAfterCancelPauseMs = 1000;

// While the device refuses the job's data, its last bytes are written
// again every few seconds until it takes them, turns busy or the port
// closes.
void ResendRefusedTail(PortRecord* port, bool* haveMutex) {
  const DWORD start = GetTickCount();
  bool statusCleared = false;
  while (port->writeFailed && port->lastWriteError != ERROR_CANCELLED && !(port->state & (DeviceBusy | Closing))) {
    if (*haveMutex) ReleaseIoMutex(port);
    Sleep(kResendPauseMs);
    *haveMutex = WaitIoMutex(port);
    if (port->state & DeviceBusy) break;
    DWORD written = 0;
    WriteToPort(port, port->tail, port->tailLength, &written);
    if (!statusCleared && GetTickCount() - start > kResendStatusClearMs) {
      SetJobStatusBits(port, 4, false);
      statusCleared = true;
    }
  }
}

// The end of a PostScript job cut short: end of transmission, the
// universal exit and the end of the job, with its name on status-giving
// ports; what the device does not take stays pending.
void WriteResetTrailer(PortRecord* port) {
  PjlHeaderOptions options;
  std::memset(&options, 0, sizeof(options));
  options.jobLine = 1;
  options.nameValue = 1;
  CopyNarrowCut(options.jobName, kJobNameLength, port->trailerName[0] ? port->trailerName : port->jobName);
  const DWORD keptEot = port->trailerWithEot;
  port->trailerWithEot = 1;
  char trailer[1024];
  const DWORD length = BuildPjlJobTrailer(trailer, options, port);
  port->trailerWithEot = keptEot;
  DWORD written = 0;
  if (length) WritePortData(port, reinterpret_cast<const BYTE*>(trailer), length, &written, true, false);
  JobNode* last = port->jobsTail;
  if (!last)
    for (last = port->jobsHead; last && last->next; last = last->next) {
    }
  if (last) CopyNarrowCut(last->trailerName, kJobNameLength, options.jobName);
}

}  // namespace

BOOL ControlRequest(PortRecord* port, DWORD control, LPWSTR valueName, LPWSTR in, DWORD inSize, LPWSTR out,
                    DWORD outSize, DWORD* returned) {
  bool haveMutex = WaitIoMutex(port);
  auto finish = [&](BOOL result) {
    if (haveMutex) ReleaseIoMutex(port);
    return result;
  };
  if (!port->lowerMonitor.pfnGetPrinterDataFromPort) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return finish(FALSE);
  }
  const bool cancels = control == kControlCancel || control == IOCTL_PAR_SET_INFORMATION;
  const bool duringJob = (port->state & JobStarted) != 0;
  if (cancels) {
    if (duringJob && port->docInfo) SetJobStatusBits(port, 4, true);
    port->state |= JobCancelled;
  }
  if (!(port->state & LowerJobOpen) && !OpenOwnLowerJob(port)) return finish(FALSE);
  if (control == kControlCancel && (port->kind & PortUsb)) ResendRefusedTail(port, &haveMutex);

  BOOL result = FALSE;
  const bool credit = (port->portMode & 2) != 0;
  if (credit && port->deviceReady && control == IOCTL_PAR_QUERY_DEVICE_ID) {
    // The device is taking a job: its identifier is not asked for now.
    port->deviceIdCached = 1;
    *returned = 1;
    result = TRUE;
  } else {
    port->deviceIdCached = 0;
    if (credit && control == IOCTL_PAR_QUERY_DEVICE_ID) Sleep(kCreditIdentifierPauseMs);
    EnterMonitorLock(port);
    if (cancels) {
      if (port->postScriptJob) WriteResetTrailer(port);
      ReleaseJobs(port, true);
      SetLastError(ERROR_SUCCESS);
      result = FALSE;
    } else {
      result = port->lowerMonitor.pfnGetPrinterDataFromPort(port->lowerPort, control, valueName, in, inSize, out,
                                                            outSize, returned);
    }
    const DWORD error = GetLastError();
    LeaveMonitorLock(port);
    if (control == IOCTL_PAR_SET_INFORMATION && (port->kind & PortUsb) && in && inSize >= 1 &&
        reinterpret_cast<const BYTE*>(in)[0] == 1)
      port->deviceInitialised = 1;
    SetLastError(error);
  }
  if (control == kControlCancel && duringJob) {
    const DWORD error = GetLastError();
    Sleep(kAfterCancelPauseMs);
    SetLastError(error);
  }
  return finish(result);
}

}  // namespace qvlm
