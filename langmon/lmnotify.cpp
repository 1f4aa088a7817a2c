// The notification thread of a printer node: it follows the manager's
// changes of the node's records and the named events of the maker's tools.
#include <cstdio>
#include <cstring>
#include <vector>

#include "langmon/lmnames.h"
#include "langmon/lmport.h"
#include "platform/qvplat.h"
#include "platform/wstring.h"

namespace qvlm {
namespace {

constexpr DWORD kNotifyIoWaitMs = 30000;

enum NotifyIndex {
  kWaitClosing,
  kWaitPortChanged,
  kWaitNameChanged,
  kWaitManagerEnding,
  kWaitDeletePrinter,
  kWaitStartStatus,
  kWaitJobEvent,
  kWaitExtChanged,
  kWaitStop,
  kNotifyHandleCount
};

// A named event built from a prefix and the printer name. A name that does
// not fit is skipped, never cut into another printer's; so is a name held
// by an object of another type. A skipped event is an unnamed one that no
// one sets.
HANDLE NamedPrinterEvent(const char* prefix, const char* printer, bool openFirst) {
  char name[MAX_PATH + 1];
  const size_t length = std::strlen(prefix) + std::strlen(printer ? printer : "");
  HANDLE event = nullptr;
  if (length < MAX_PATH) {
    std::snprintf(name, sizeof(name), "%s%s", prefix, printer ? printer : "");
    if (openFirst) event = OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
    if (!event) event = CreateEventA(nullptr, FALSE, FALSE, name);
  }
  return event ? event : CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Called without the monitor lock: the manager may reach the spooler and
// the registry, which other threads may hold while they wait for the lock.
bool ReadManagerPort(PrinterNode* node, PortRecord* port, bool* same) {
  BYTE buffer[516] = {};
  DWORD needed = 0;
  if (node->GetPrinterStatusW(node->manager, WSTR("Port"), buffer, sizeof(buffer), &needed) != 0) return false;
  DWORD named = 0;
  std::memcpy(&named, buffer, 4);
  auto* name = reinterpret_cast<WCHAR*>(buffer + 4);
  name[255] = 0;
  // The name is compared with this port's without regard to case.
  *same = !named || !name[0] || WideEqualNoCase(name, port->portName);
  return true;
}

// The job event: a held job in the queue starts a refresh.
void HandleJobEvent(PortRecord* port, HANDLE printer) {
  if ((port->state & JobStarted) || (port->state & PollerThread) || !printer) return;
  DWORD needed = 0, count = 0;
  EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (!needed || !EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count)) return;
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  bool waiting = false;
  for (DWORD i = 0; i < count; ++i)
    if (!(jobs[i].Status & Monitor().jobActiveMask)) waiting = true;
  if (!waiting) return;
  if (WaitForSingleObject(port->ioMutex, kNotifyIoWaitMs) == WAIT_TIMEOUT) return;
  if (!(port->state & JobStarted) && !(port->state & PollerThread)) {
    UpdatePrinterStatus(port);
    if (!port->jobWatcherActive) StartJobWatcher(port);
  }
  ReleaseMutex(port->ioMutex);
}

}  // namespace

// The node stays allocated while this thread runs (a removed node is only
// marked retired and left to it), so its entry points and manager handle
// can be used between the locked steps. Every manager call and every entry
// of the monitor is made without the monitor lock.
DWORD PortNotificationThread(LPVOID parameter) {
  auto* node = static_cast<PrinterNode*>(parameter);
  PortRecord* port = node->port;
  HANDLE events[kNotifyHandleCount] = {};
  ULONGLONG registration = 0;
  bool ok = false, removeNode = false, registrationLive = false;

  EnterMonitorLock(port);
  const bool usable = !(node->flags & NodeRetired) && !(port->kind & PortShared) && node->manager &&
                      node->SetNotificationEventExA && node->GetPrinterStatusA && node->KillNotificationEvent &&
                      node->GetPrinterStatusW;
  if (usable) {
    char* printer = WideToAnsi(node->printerName);
    events[kWaitClosing] = port->closingEvent;
    for (int i : {kWaitPortChanged, kWaitNameChanged, kWaitManagerEnding, kWaitExtChanged})
      events[i] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    events[kWaitDeletePrinter] = NamedPrinterEvent(kDeletePrinterEvent, printer, false);
    events[kWaitStartStatus] = NamedPrinterEvent(kStartStatusEvent, "", true);
    events[kWaitJobEvent] = NamedPrinterEvent(kJobEvent, printer, true);
    events[kWaitStop] = node->stopEvent;
    HeapFreeIfAny(printer);
    ok = true;
    for (HANDLE event : events) ok = ok && event;
  }
  LeaveMonitorLock(port);

  HANDLE registered[4] = {events[kWaitPortChanged], events[kWaitNameChanged], events[kWaitManagerEnding],
                          events[kWaitExtChanged]};
  ok = ok && node->SetNotificationEventExA(node->manager, 4, "Port;PrinterName;TerminateManager;PrinterExtStatus",
                                           registered, &registration) == 0;
  registrationLive = ok;
  bool same = true;
  DWORD terminate = 0, needed = 0;
  if (ok) ok = ReadManagerPort(node, port, &same);
  if (ok) ok = node->GetPrinterStatusA(node->manager, "TerminateManager", reinterpret_cast<BYTE*>(&terminate), 4,
                                       &needed) == 0;
  if (ok && !same) SetEvent(events[kWaitPortChanged]);
  if (ok && terminate) {
    EnterMonitorLock(port);
    port->state |= ManagerChanged;
    LeaveMonitorLock(port);
    SetEvent(events[kWaitManagerEnding]);
  }

  while (ok) {
    const DWORD result = WaitForMultipleObjects(kNotifyHandleCount, events, FALSE, INFINITE);
    const DWORD index = result - WAIT_OBJECT_0;
    if (index == kWaitClosing || index == kWaitStop || index >= kNotifyHandleCount) break;
    EnterMonitorLock(port);
    const bool retired = (node->flags & NodeRetired) != 0;
    HANDLE printerHandle = node->printer;
    HANDLE closedManager = nullptr;
    if (!retired && index == kWaitManagerEnding) port->state |= ManagerChanged;
    if (!retired && index == kWaitStartStatus) {
      // The status tools restarted: the node lets go of its manager (closed
      // by the thread publishing to it, when one is in a call with it).
      if (NodeInPublication(port, node)) node->managerToClose = node->manager;
      else closedManager = node->manager;
      node->manager = nullptr;
    }
    LeaveMonitorLock(port);
    if (retired) break;
    bool end = false;
    switch (index) {
      case kWaitPortChanged:
        if (!ReadManagerPort(node, port, &same)) end = true;
        else if (!same) end = removeNode = true;
        break;
      case kWaitNameChanged:
        break;  // the node keeps the spooler's name
      case kWaitManagerEnding:
      case kWaitDeletePrinter:
        end = removeNode = true;
        break;
      case kWaitStartStatus:
        if (closedManager && node->CloseManager) node->CloseManager(closedManager);
        registrationLive = false;
        end = removeNode = true;
        break;
      case kWaitJobEvent:
        HandleJobEvent(port, printerHandle);
        break;
      case kWaitExtChanged: {
        DWORD returned = 0;
        WString wake = WSTR("Wake Up");
        LmGetPrinterDataFromPort(port, 0, wake.data(), nullptr, 0, nullptr, 0, &returned);
        break;
      }
      default:
        break;
    }
    if (end) break;
  }

  // The manager handle is only closed by this thread or, once the thread
  // has ended, by the node's freeing, so it is still open here.
  if (registrationLive && node->manager) node->KillNotificationEvent(node->manager, registration);
  for (int i : {kWaitPortChanged, kWaitNameChanged, kWaitManagerEnding, kWaitExtChanged, kWaitDeletePrinter,
                kWaitStartStatus, kWaitJobEvent})
    if (events[i]) CloseHandle(events[i]);
  EnterMonitorLock(port);
  // Unlinked here (the node is still live, so only marked retired), freed
  // below without the lock.
  if (removeNode && !(node->flags & NodeRetired)) RemovePrinterNode(node, port);
  node->threadLive = 0;
  // A node being published to is freed by the publishing thread.
  const bool freeNode = (node->flags & NodeRetired) != 0 && !NodeInPublication(port, node);
  LeaveMonitorLock(port);
  if (freeNode) FreePrinterNode(node);
  return 0;
}

}  // namespace qvlm
