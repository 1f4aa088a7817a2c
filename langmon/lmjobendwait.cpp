// The end of document of a job deleted at the spooler while it was being
// sent: after the reset request the device is given time to end the job,
// and the end of document waits, round by round, for the status side to
// report that end.
#include "langmon/lmport.h"

namespace qvlm {
namespace {

constexpr DWORD kCancelledJobEndRoundMs = 4000;
// However the device behaves, the wait ends after this long.
constexpr DWORD kCancelledJobEndLimitMs = 60000;

// Under the monitor lock: whether the wait is over (the device reported
// the job's end, is busy, the poller stopped or the port is closing).
bool CancelledJobEndSeen(PortRecord* port) {
  EnterMonitorLock(port);
  const bool over = port->jobEndReported || (port->state & (DeviceBusy | Closing)) || !(port->state & PollerRunning);
  LeaveMonitorLock(port);
  return over;
}

}  // namespace

void AwaitCancelledJobEnd(PortRecord* port, bool* haveMutex) {
  EnterMonitorLock(port);
  port->jobEndReported = 0;
  port->state |= EndDocWaiting;
  LeaveMonitorLock(port);
  const DWORD start = GetTickCount();
  while (!CancelledJobEndSeen(port) && GetTickCount() - start < kCancelledJobEndLimitMs) {
    // The status side reads the device meanwhile.
    if (*haveMutex) ReleaseIoMutex(port);
    Sleep(kCancelledJobEndRoundMs);
    *haveMutex = WaitIoMutex(port);
  }
  EnterMonitorLock(port);
  port->state &= ~EndDocWaiting;
  LeaveMonitorLock(port);
}

}  // namespace qvlm
