// The printers on a port and their binding to the status-monitor manager.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "langmon/lmnames.h"
#include "langmon/lmport.h"
#include "platform/wstring.h"

namespace qvlm {
namespace {

template <class Fn>
void BindEntry(HMODULE module, const char* name, Fn* slot) {
  *slot = reinterpret_cast<Fn>(GetProcAddress(module, name));
}

void BindManager(PrinterNode* node, bool all) {
  node->managerModule = LoadLibraryW(kManagerModule);
  if (!node->managerModule) return;
  HMODULE m = node->managerModule;
  BindEntry(m, "OpenManagerExW", &node->OpenManagerExW);
  BindEntry(m, "CloseManager", &node->CloseManager);
  BindEntry(m, "GetPrinterStatusA", &node->GetPrinterStatusA);
  BindEntry(m, "GetPrinterStatusW", &node->GetPrinterStatusW);
  BindEntry(m, "SetReqPrinterStatusEventA", &node->SetReqPrinterStatusEventA);
  BindEntry(m, "ResSetPrinterStatus", &node->ResSetPrinterStatus);
  BindEntry(m, "UpdatePrinterStatusA", &node->UpdatePrinterStatusA);
  BindEntry(m, "SetNotificationEventA", &node->SetNotificationEventA);
  BindEntry(m, "SetNotificationEventExA", &node->SetNotificationEventExA);
  BindEntry(m, "KillNotificationEvent", &node->KillNotificationEvent);
  if (all) {
    BindEntry(m, "SetNotificationCallbackExA", &node->SetNotificationCallbackExA);
    BindEntry(m, "KillNotificationCallback", &node->KillNotificationCallback);
  }
}

constexpr DWORD kNotificationJoinMs = 60000;

// Waits for a thread's end on the real clock (a timed wait of the platform
// follows the test clock, which would not wait at all).
void JoinThreadWithin(HANDLE thread, DWORD limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool SameNameNoCase(const WCHAR* a, const WCHAR* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    WCHAR x = a[i], y = b[i];
    if (x >= WCH('a') && x <= WCH('z')) x = static_cast<WCHAR>(x - 32);
    if (y >= WCH('a') && y <= WCH('z')) y = static_cast<WCHAR>(y - 32);
    if (x != y) return false;
    if (!x) return true;
  }
  return true;
}

void OpenNodePrinter(PrinterNode* node) {
  node->openPrinterEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OpenPrinterW(node->printerName, &node->printer, nullptr);
  if (node->openPrinterEvent) SetEvent(node->openPrinterEvent);
}

void AppendNode(PortRecord* port, PrinterNode* node) {
  PrinterNode** tail = &port->printers;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

enum class ManagerAnswer { Serves, OtherPort, Ending };

// Reads "Port" and "TerminateManager" (a manager that does not answer
// counts as serving another port). Changes nothing of the port: it is asked
// without the monitor lock.
ManagerAnswer AskManagerPort(const PrinterNode* node, const PortRecord* port) {
  BYTE portBuffer[516] = {};
  DWORD needed = 0, terminate = 0;
  if (!node->GetPrinterStatusW ||
      node->GetPrinterStatusW(node->manager, WSTR("Port"), portBuffer, sizeof(portBuffer), &needed) != 0)
    return ManagerAnswer::OtherPort;
  if (!node->GetPrinterStatusA ||
      node->GetPrinterStatusA(node->manager, "TerminateManager", reinterpret_cast<BYTE*>(&terminate), 4, &needed) != 0)
    return ManagerAnswer::OtherPort;
  if (terminate) return ManagerAnswer::Ending;
  DWORD named = 0;
  std::memcpy(&named, portBuffer, 4);
  if (!named) return ManagerAnswer::Serves;
  const auto* managerPort = reinterpret_cast<const WCHAR*>(portBuffer + 4);
  size_t length = 0;
  while (port->portName[length]) ++length;
  return SameNameNoCase(managerPort, port->portName, length) && managerPort[length] == 0 ? ManagerAnswer::Serves
                                                                                          : ManagerAnswer::OtherPort;
}

// Lets the calling thread's hold of the monitor lock go, however deep, for
// calls that reach the manager, the spooler or the registry (a thread of
// the process inside a registry transaction may be waiting for the lock),
// and takes it back as deep as before. The caller holds the lock.
class MonitorLockGap {
 public:
  explicit MonitorLockGap(PortRecord* port) : port_(port), depth_(port->lock ? port->lockDepth : 0) {
    for (DWORD i = 0; i < depth_; ++i) LeaveMonitorLock(port_);
  }
  ~MonitorLockGap() {
    for (DWORD i = 0; i < depth_; ++i) EnterMonitorLock(port_);
  }
  MonitorLockGap(const MonitorLockGap&) = delete;
  MonitorLockGap& operator=(const MonitorLockGap&) = delete;

 private:
  PortRecord* port_;
  DWORD depth_;
};

// Unlinks a node from the port (under the lock). Gives the node back when
// the caller is to free it (without the lock), null when one of its users
// frees it (its notification thread or a thread publishing to it) or the
// node is not on the port.
PrinterNode* UnlinkPrinterNode(PrinterNode* node, PortRecord* port, bool* found) {
  *found = false;
  for (PrinterNode** link = &port->printers; *link; link = &(*link)->next) {
    if (*link != node) continue;
    *found = true;
    *link = node->next;
    if (node->stopEvent) SetEvent(node->stopEvent);
    if (node->thread) {
      // Joined when the port closes (also when the node's own thread is the
      // caller: it still uses the port's lock on its way out).
      AppendBytes(&port->retiredThreads, &port->retiredThreadsLength, reinterpret_cast<const BYTE*>(&node->thread),
                  sizeof(HANDLE));
      node->thread = nullptr;
    }
    if (port->currentPrinter == node) port->currentPrinter = nullptr;
    for (JobNode* job = port->jobsHead; job; job = job->next)
      if (job->printer == node) job->printer = nullptr;
    // Nothing more is published to a removed node.
    DropStatusOutboxEntries(port, node);
    // A running notification thread may be inside a manager call with the
    // node's entry points: it frees the node itself on its way out; so does
    // a thread publishing to it now, once the notification thread is gone.
    if (node->threadLive || NodeInPublication(port, node)) {
      node->flags |= NodeRetired;
      return nullptr;
    }
    return node;
  }
  return nullptr;
}

// A node for the printer, bound to its manager when the printer is
// registered for status monitoring and the manager opens: made without the
// monitor lock and not yet linked to the port. Null for a printer of
// another model.
PrinterNode* PreparePrinterNode(const WCHAR* printerName, PortRecord* port, ManagerAnswer* answer) {
  *answer = ManagerAnswer::Serves;
  const std::uint64_t mask = LookupDriverModel(printerName);
  if (!mask) return nullptr;
  auto* node = static_cast<PrinterNode*>(HeapAllocCleared(sizeof(PrinterNode)));
  if (!node) return nullptr;
  node->modelMask = mask;
  node->port = port;
  node->printerName = HeapCopyWideString(printerName);
  if (!node->printerName) {
    HeapFreeIfAny(node);
    return nullptr;
  }
  if (IsPrinterRegistered(printerName)) BindManager(node, true);
  HANDLE manager = nullptr;
  if (node->OpenManagerExW && node->OpenManagerExW(printerName, kManagerClient, 1, &manager) == 0 && manager) {
    node->manager = manager;
    *answer = AskManagerPort(node, port);
  }
  // Without a manager the node still holds a printer handle; its jobs go
  // without PJL.
  if (*answer == ManagerAnswer::Serves) OpenNodePrinter(node);
  return node;
}

}  // namespace

void FreePrinterNode(PrinterNode* node) {
  if (node->managerToClose && node->CloseManager) node->CloseManager(node->managerToClose);
  if (node->manager && node->CloseManager) node->CloseManager(node->manager);
  if (node->managerModule) FreeLibrary(node->managerModule);
  if (node->printer) ClosePrinter(node->printer);
  if (node->openPrinterEvent) CloseHandle(node->openPrinterEvent);
  if (node->stopEvent) CloseHandle(node->stopEvent);
  HeapFreeIfAny(node->printerName);
  HeapFreeIfAny(node);
}

PrinterNode* FindPrinterNode(const WCHAR* printerName, PortRecord* port) {
  if (!printerName) return nullptr;
  for (PrinterNode* node = port->printers; node; node = node->next)
    if (WStringView(node->printerName) == printerName) return node;
  return nullptr;
}

// Called with the monitor lock held; lets it go while the node is bound
// (the manager, the spooler and the registry are called without it) and
// links the node under the lock again, unless another thread linked one for
// the printer meanwhile (that one is given back) or the port is closing.
// The node given back is valid while the caller holds the lock.
PrinterNode* CreatePrinterNode(const WCHAR* printerName, PortRecord* port, bool sendSnapshot) {
  if (!printerName || (port->kind & PortShared) || (port->state & ManagerChanged)) return nullptr;
  // The caller's name may be the port's own, replaced by another thread
  // while the lock is let go.
  WCHAR* name = HeapCopyWideString(printerName);
  if (!name) return nullptr;
  ManagerAnswer answer = ManagerAnswer::Serves;
  PrinterNode* node = nullptr;
  {
    MonitorLockGap gap(port);
    node = PreparePrinterNode(name, port, &answer);
  }
  if (answer == ManagerAnswer::Ending) port->state |= ManagerChanged;
  PrinterNode* linked = FindPrinterNode(name, port);
  if (node && (linked || answer != ManagerAnswer::Serves || (port->state & (Closing | ManagerChanged)))) {
    // Lost to another thread's node, refused by the manager, or too late.
    {
      MonitorLockGap gap(port);
      FreePrinterNode(node);
    }
    node = nullptr;
    linked = FindPrinterNode(name, port);
  }
  HeapFreeIfAny(name);
  if (!node) return linked;
  AppendNode(port, node);
  if (!node->manager) return node;
  if (sendSnapshot) SendStatusSnapshot(port, node);
  node->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  StartNotificationThread(port, node);
  node->printerStatusBits = 0;
  PublishPrinterStatus(port);
  return node;
}

void ConnectStatusManagers(PortRecord* port) {
  if (port->kind & PortShared) return;
  EnterMonitorLock(port);
  // The printers without a manager; each is bound without the lock and its
  // node looked up again (it may be gone or bound by another thread).
  std::vector<WString> names;
  for (PrinterNode* node = port->printers; node; node = node->next)
    if (!node->manager) names.emplace_back(node->printerName);
  for (const WString& name : names) {
    if (port->state & (ManagerChanged | Closing)) break;
    PrinterNode* node = FindPrinterNode(name.c_str(), port);
    if (!node || node->manager) continue;
    const bool bound = node->managerModule != nullptr;
    auto* binding = static_cast<PrinterNode*>(HeapAllocCleared(sizeof(PrinterNode)));
    if (!binding) break;
    ManagerAnswer answer = ManagerAnswer::OtherPort;
    {
      MonitorLockGap gap(port);
      // The module is loaded once more for the binding (the same entry
      // points as the node's when it has them already).
      if (bound || IsPrinterRegistered(name.c_str())) BindManager(binding, false);
      HANDLE manager = nullptr;
      if (binding->OpenManagerExW && binding->GetPrinterStatusA &&
          binding->OpenManagerExW(name.c_str(), kManagerClient, 1, &manager) == 0 && manager) {
        binding->manager = manager;
        answer = AskManagerPort(binding, port);
      }
    }
    PrinterNode* toFree = nullptr;
    node = FindPrinterNode(name.c_str(), port);
    if (binding->manager && answer == ManagerAnswer::Ending) port->state |= ManagerChanged;
    if (binding->manager && node && !node->manager && !(port->state & Closing)) {
      SeedErrorRecords(port, false);
      SeedSupplyRecords(port, false);
      if (answer != ManagerAnswer::Serves) {
        bool found = false;
        toFree = UnlinkPrinterNode(node, port, &found);
      } else {
        if (!node->managerModule) {
          // The node takes the binding's module and entry points.
          node->managerModule = binding->managerModule;
          binding->managerModule = nullptr;
          node->OpenManagerExW = binding->OpenManagerExW;
          node->CloseManager = binding->CloseManager;
          node->GetPrinterStatusA = binding->GetPrinterStatusA;
          node->GetPrinterStatusW = binding->GetPrinterStatusW;
          node->SetReqPrinterStatusEventA = binding->SetReqPrinterStatusEventA;
          node->ResSetPrinterStatus = binding->ResSetPrinterStatus;
          node->UpdatePrinterStatusA = binding->UpdatePrinterStatusA;
          node->SetNotificationEventA = binding->SetNotificationEventA;
          node->SetNotificationEventExA = binding->SetNotificationEventExA;
          node->KillNotificationEvent = binding->KillNotificationEvent;
        }
        node->manager = binding->manager;
        binding->manager = nullptr;
        SendStatusSnapshot(port, node);
        if (!node->stopEvent) node->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!node->thread) StartNotificationThread(port, node);
        node->printerStatusBits = 0;
        PublishPrinterStatus(port);
      }
    }
    {
      // The binding's manager (when not taken) and module go without the lock.
      MonitorLockGap gap(port);
      FreePrinterNode(binding);
      if (toFree) FreePrinterNode(toFree);
    }
  }
  LeaveMonitorLock(port);
}

BOOL RemovePrinterNode(PrinterNode* node, PortRecord* port) {
  bool found = false;
  if (PrinterNode* toFree = UnlinkPrinterNode(node, port, &found)) FreePrinterNode(toFree);
  return found ? TRUE : FALSE;
}

void StopNotificationThreads(PortRecord* port) {
  EnterMonitorLock(port);
  BYTE* handles = port->retiredThreads;
  DWORD length = port->retiredThreadsLength;
  port->retiredThreads = nullptr;
  port->retiredThreadsLength = 0;
  for (PrinterNode* node = port->printers; node; node = node->next) {
    if (!node->thread) continue;
    AppendBytes(&handles, &length, reinterpret_cast<const BYTE*>(&node->thread), sizeof(HANDLE));
    node->thread = nullptr;
    if (node->stopEvent) SetEvent(node->stopEvent);
  }
  LeaveMonitorLock(port);
  // Joined within a bound before the record's handles and memory go.
  for (DWORD at = 0; at + sizeof(HANDLE) <= length; at += sizeof(HANDLE)) {
    HANDLE thread = nullptr;
    std::memcpy(&thread, handles + at, sizeof(HANDLE));
    JoinThreadWithin(thread, kNotificationJoinMs);
    CloseHandle(thread);
  }
  HeapFreeIfAny(handles);
}

void StartNotificationThread(PortRecord* port, PrinterNode* node) {
  DWORD id = 0;
  node->port = port;
  HANDLE thread = CreateThread(nullptr, 16384, PortNotificationThread, node, CREATE_SUSPENDED, &id);
  if (!thread) return;
  node->threadId = id;
  node->thread = thread;
  node->threadLive = 1;
  ResumeThread(thread);
}

namespace {

struct PortPrinter {
  WString name;
  WString port;
  WString monitor;
  DWORD attributes = 0;
  bool readable = false;
};

// Level 2's port name and attributes and the driver's monitor name.
PortPrinter ReadPortPrinter(const WCHAR* name) {
  PortPrinter printer;
  printer.name = name;
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr)) return printer;
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed && GetPrinterW(handle, 2, info.data(), needed, &needed)) {
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    printer.port = p2->pPortName ? p2->pPortName : WSTR("");
    printer.attributes = p2->Attributes;
    needed = 0;
    GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> driver(needed);
    if (needed && GetPrinterDriverW(handle, nullptr, 3, driver.data(), needed, &needed)) {
      const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(driver.data());
      printer.monitor = d3->pMonitorName ? d3->pMonitorName : WSTR("");
      printer.readable = true;
    }
  }
  ClosePrinter(handle);
  return printer;
}

// The monitor name that the model's drivers give: the first model's when
// the port reports it, else the second's.
WString ReferenceMonitorOf(const PortRecord* port) {
  const ModelRow& row = port->deviceModelMask == kModelTable[0].mask ? kModelTable[0] : kModelTable[1];
  const std::string text = std::string(kReferenceMonitorPrefix) + row.driverName;
  return WString(text.begin(), text.end());
}

bool IsSharePath(const WString& port) {
  if (port.size() < 3 || port[0] != WCH('\\') || port[1] != WCH('\\')) return false;
  return std::count(port.begin() + 2, port.end(), WCH('\\')) == 1;
}

}  // namespace

void SyncPrinterNodes(PortRecord* port) {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed && !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count)) count = 0;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
  const WString portName(port->portName);
  std::vector<PortPrinter> found;
  WString reference;
  for (DWORD i = 0; i < count; ++i) {
    if (!port->printerName || WStringView(printers[i].pPrinterName) != port->printerName) continue;
    PortPrinter own = ReadPortPrinter(printers[i].pPrinterName);
    if (own.readable && own.port == portName) {
      reference = own.monitor;
      found.push_back(own);
    }
  }
  if (reference.empty()) reference = ReferenceMonitorOf(port);
  for (DWORD i = 0; i < count; ++i) {
    if (port->printerName && WStringView(printers[i].pPrinterName) == port->printerName) continue;
    PortPrinter other = ReadPortPrinter(printers[i].pPrinterName);
    if (other.readable && !IsSharePath(other.port) && other.port == portName && other.monitor == reference)
      found.push_back(other);
  }
  EnterMonitorLock(port);
  // Nodes for the printers that have none (bound without the lock), then
  // one locked pass over the port's nodes.
  for (const PortPrinter& printer : found) {
    if (FindPrinterNode(printer.name.c_str(), port)) continue;
    const bool bidi = (printer.attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    PrinterNode* node = CreatePrinterNode(printer.name.c_str(), port, bidi);
    // Before the lock goes again: nothing is published to a printer
    // without bidirectional support.
    if (node && !bidi) node->flags |= NodePublishSuspended;
  }
  for (const PortPrinter& printer : found) {
    const bool bidi = (printer.attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    PrinterNode* node = FindPrinterNode(printer.name.c_str(), port);
    if (!node) continue;
    if (bidi) node->flags &= ~NodePublishSuspended;
    else node->flags |= NodePublishSuspended;
    node->flags |= NodeSeen;
  }
  std::vector<PrinterNode*> removed;
  for (PrinterNode* node = port->printers; node;) {
    PrinterNode* next = node->next;
    bool found = false;
    if (!(node->flags & NodeSeen)) {
      if (PrinterNode* toFree = UnlinkPrinterNode(node, port, &found)) removed.push_back(toFree);
    } else {
      node->flags &= ~NodeSeen;
    }
    node = next;
  }
  if (port->printers && (!port->printerName || !FindPrinterNode(port->printerName, port))) {
    HeapFreeIfAny(port->printerName);
    port->printerName = HeapCopyWideString(port->printers->printerName);
  }
  LeaveMonitorLock(port);
  // Unlinked nodes that no other thread uses go without the lock (their
  // manager is closed).
  for (PrinterNode* node : removed) FreePrinterNode(node);
}

}  // namespace qvlm
