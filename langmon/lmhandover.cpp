// The hand-over of the port from the job watcher to a starting job.
#include <chrono>
#include <thread>

#include "langmon/lmport.h"

namespace qvlm {
namespace {

constexpr DWORD kWatcherHandOverMs = 4000;

}  // namespace

bool HandOverFromJobWatcher(PortRecord* port, bool haveMutex) {
  // The watcher needs the device's mutex on its way out.
  if (haveMutex) ReleaseIoMutex(port);
  EnterMonitorLock(port);
  port->state &= ~PollerRunning;
  HANDLE wake = port->pollerWakeEvent;
  LeaveMonitorLock(port);
  if (wake) SetEvent(wake);
  // On the real clock (a timed wait of the platform follows the test
  // clock, which would not wait at all).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWatcherHandOverMs);
  while (WaitForSingleObject(port->pollerIdleEvent, 0) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return WaitIoMutex(port);
}

}  // namespace qvlm
