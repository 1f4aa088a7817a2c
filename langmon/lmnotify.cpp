// The notification thread of a printer node: it follows the manager's
// changes of the node's records and the named events of the maker's tools.
#include <cstdio>
#include <cstring>
#include <vector>

#include "langmon/lmnames.h"
#include "langmon/lmport.h"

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

PrinterNode* NodeOfThread(PortRecord* port) {
  const DWORD id = GetCurrentThreadId();
  for (PrinterNode* node = port->printers; node; node = node->next)
    if (node->threadId == id) return node;
  return nullptr;
}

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

bool ReadManagerPort(PrinterNode* node, PortRecord* port, bool* same) {
  BYTE buffer[516] = {};
  DWORD needed = 0;
  if (node->GetPrinterStatusW(node->manager, u"Port", buffer, sizeof(buffer), &needed) != 0) return false;
  DWORD named = 0;
  std::memcpy(&named, buffer, 4);
  const auto* name = reinterpret_cast<const WCHAR*>(buffer + 4);
  // The name is compared with this port's without regard to case.
  *same = !named || !name[0] || FindPortByName(port, name) == port;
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

DWORD PortNotificationThread(LPVOID parameter) {
  auto* port = static_cast<PortRecord*>(parameter);
  if (port->kind & PortShared) return 0;
  EnterMonitorLock(port);
  PrinterNode* node = NodeOfThread(port);
  if (!node || !node->SetNotificationEventExA || !node->GetPrinterStatusA || !node->KillNotificationEvent ||
      !node->GetPrinterStatusW) {
    LeaveMonitorLock(port);
    return 0;
  }
  char* printer = WideToAnsi(node->printerName);
  HANDLE events[kNotifyHandleCount] = {};
  events[kWaitClosing] = port->closingEvent;
  for (int i : {kWaitPortChanged, kWaitNameChanged, kWaitManagerEnding, kWaitExtChanged})
    events[i] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  events[kWaitDeletePrinter] = NamedPrinterEvent(kDeletePrinterEvent, printer, false);
  events[kWaitStartStatus] = NamedPrinterEvent(kStartStatusEvent, "", true);
  events[kWaitJobEvent] = NamedPrinterEvent(kJobEvent, printer, true);
  events[kWaitStop] = node->stopEvent;
  HeapFreeIfAny(printer);
  HANDLE registered[4] = {events[kWaitPortChanged], events[kWaitNameChanged], events[kWaitManagerEnding], events[kWaitExtChanged]};
  ULONGLONG registration = 0;
  bool ok = true;
  for (HANDLE event : events) ok = ok && event;
  ok = ok && node->SetNotificationEventExA(node->manager, 4, "Port;PrinterName;TerminateManager;PrinterExtStatus",
                                           registered, &registration) == 0;
  bool same = true;
  DWORD terminate = 0, needed = 0;
  if (ok) ok = ReadManagerPort(node, port, &same);
  if (ok && !same) SetEvent(events[kWaitPortChanged]);
  if (ok)
    ok = node->GetPrinterStatusA(node->manager, "TerminateManager", reinterpret_cast<BYTE*>(&terminate), 4,
                                 &needed) == 0;
  if (ok && terminate) {
    port->state |= ManagerChanged;
    SetEvent(events[kWaitManagerEnding]);
  }
  LeaveMonitorLock(port);

  bool removeNode = false, registrationLive = ok;
  while (ok) {
    const DWORD result = WaitForMultipleObjects(kNotifyHandleCount, events, FALSE, INFINITE);
    const DWORD index = result - WAIT_OBJECT_0;
    if (index == kWaitClosing || index == kWaitStop || index >= kNotifyHandleCount) break;
    EnterMonitorLock(port);
    node = NodeOfThread(port);
    if (!node) {  // removed meanwhile
      LeaveMonitorLock(port);
      registrationLive = false;
      break;
    }
    bool end = false;
    switch (index) {
      case kWaitPortChanged:
        if (!ReadManagerPort(node, port, &same)) end = true;
        else if (!same) end = removeNode = true;
        break;
      case kWaitNameChanged:
        break;  // the node keeps the spooler's name
      case kWaitManagerEnding:
        port->state |= ManagerChanged;
        end = removeNode = true;
        break;
      case kWaitDeletePrinter:
        end = removeNode = true;
        break;
      case kWaitStartStatus:
        if (node->CloseManager && node->manager) node->CloseManager(node->manager);
        node->manager = nullptr;
        registrationLive = false;
        end = removeNode = true;
        break;
      case kWaitJobEvent: {
        HANDLE printerHandle = node->printer;
        LeaveMonitorLock(port);
        HandleJobEvent(port, printerHandle);
        EnterMonitorLock(port);
        break;
      }
      case kWaitExtChanged: {
        DWORD returned = 0;
        std::u16string wake = u"Wake Up";
        LmGetPrinterDataFromPort(port, 0, wake.data(), nullptr, 0, nullptr, 0, &returned);
        break;
      }
      default:
        break;
    }
    LeaveMonitorLock(port);
    if (end) break;
  }

  EnterMonitorLock(port);
  node = NodeOfThread(port);
  if (node && registrationLive && node->manager && node->KillNotificationEvent)
    node->KillNotificationEvent(node->manager, registration);
  for (int i : {kWaitPortChanged, kWaitNameChanged, kWaitManagerEnding, kWaitExtChanged, kWaitDeletePrinter,
                kWaitStartStatus, kWaitJobEvent})
    if (events[i]) CloseHandle(events[i]);
  if (removeNode && node) RemovePrinterNode(node, port);
  LeaveMonitorLock(port);
  return 0;
}

}  // namespace qvlm
