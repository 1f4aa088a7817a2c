// The printers on a port and their binding to the status-monitor manager.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "langmon/lmnames.h"
#include "langmon/lmport.h"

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
    if (x >= u'a' && x <= u'z') x = static_cast<WCHAR>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<WCHAR>(y - 32);
    if (x != y) return false;
    if (!x) return true;
  }
  return true;
}

// Reads "Port" and "TerminateManager": false when the manager serves
// another port, is ending or does not answer.
bool ManagerServesPort(PrinterNode* node, PortRecord* port) {
  BYTE portBuffer[516] = {};
  DWORD needed = 0, terminate = 0;
  if (!node->GetPrinterStatusW ||
      node->GetPrinterStatusW(node->manager, u"Port", portBuffer, sizeof(portBuffer), &needed) != 0)
    return false;
  if (!node->GetPrinterStatusA ||
      node->GetPrinterStatusA(node->manager, "TerminateManager", reinterpret_cast<BYTE*>(&terminate), 4, &needed) != 0)
    return false;
  if (terminate) {
    port->state |= ManagerChanged;
    return false;
  }
  DWORD named = 0;
  std::memcpy(&named, portBuffer, 4);
  if (!named) return true;
  const auto* managerPort = reinterpret_cast<const WCHAR*>(portBuffer + 4);
  size_t length = 0;
  while (port->portName[length]) ++length;
  return SameNameNoCase(managerPort, port->portName, length) && managerPort[length] == 0;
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

}  // namespace

void FreePrinterNode(PrinterNode* node) {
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
    if (std::u16string_view(node->printerName) == printerName) return node;
  return nullptr;
}

PrinterNode* CreatePrinterNode(const WCHAR* printerName, PortRecord* port, bool sendSnapshot) {
  if (!printerName || (port->kind & PortShared) || (port->state & ManagerChanged)) return nullptr;
  const std::uint64_t mask = LookupDriverModel(printerName);
  if (!mask) return nullptr;
  auto* node = static_cast<PrinterNode*>(HeapAllocCleared(sizeof(PrinterNode)));
  if (!node) return nullptr;
  node->modelMask = mask;
  node->port = port;
  node->printerName = HeapCopyWideString(printerName);
  if (IsPrinterRegistered(printerName)) BindManager(node, true);
  HANDLE manager = nullptr;
  if (!node->OpenManagerExW || node->OpenManagerExW(printerName, kManagerClient, 1, &manager) != 0 || !manager) {
    // Without a manager the node still holds a printer handle; its jobs go
    // without PJL.
    AppendNode(port, node);
    OpenNodePrinter(node);
    return node;
  }
  node->manager = manager;
  if (!ManagerServesPort(node, port)) {
    FreePrinterNode(node);
    return nullptr;
  }
  AppendNode(port, node);
  OpenNodePrinter(node);
  if (sendSnapshot) SendStatusSnapshot(port, node);
  node->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  StartNotificationThread(port, node);
  node->printerStatusBits = 0;
  PublishPrinterStatus(port);
  return node;
}

void ConnectStatusManagers(PortRecord* port) {
  if (port->kind & PortShared) return;
  for (PrinterNode* node = port->printers; node && !(port->state & ManagerChanged);) {
    PrinterNode* next = node->next;
    if (!node->manager) {
      if (!node->managerModule && IsPrinterRegistered(node->printerName)) BindManager(node, false);
      HANDLE manager = nullptr;
      if (node->OpenManagerExW && node->GetPrinterStatusA &&
          node->OpenManagerExW(node->printerName, kManagerClient, 1, &manager) == 0 && manager) {
        node->manager = manager;
        SeedErrorRecords(port, false);
        SeedSupplyRecords(port, false);
        if (!ManagerServesPort(node, port)) {
          RemovePrinterNode(node, port);
        } else {
          SendStatusSnapshot(port, node);
          if (!node->stopEvent) node->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
          if (!node->thread) StartNotificationThread(port, node);
          node->printerStatusBits = 0;
          PublishPrinterStatus(port);
        }
      }
    }
    node = next;
  }
}

BOOL RemovePrinterNode(PrinterNode* node, PortRecord* port) {
  for (PrinterNode** link = &port->printers; *link; link = &(*link)->next) {
    if (*link != node) continue;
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
    // A running notification thread may be inside a manager call with the
    // node's entry points: it frees the node itself on its way out.
    if (node->threadLive) node->flags |= NodeRetired;
    else FreePrinterNode(node);
    return TRUE;
  }
  return FALSE;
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
  std::u16string name;
  std::u16string port;
  std::u16string monitor;
  DWORD attributes = 0;
  bool readable = false;
};

// Level 2's port name and attributes and the driver's monitor name.
PortPrinter ReadPortPrinter(const WCHAR* name) {
  PortPrinter printer;
  printer.name = name;
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name, &handle, nullptr)) return printer;
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed && GetPrinterW(handle, 2, info.data(), needed, &needed)) {
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    printer.port = p2->pPortName ? p2->pPortName : u"";
    printer.attributes = p2->Attributes;
    needed = 0;
    GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> driver(needed);
    if (needed && GetPrinterDriverW(handle, nullptr, 3, driver.data(), needed, &needed)) {
      const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(driver.data());
      printer.monitor = d3->pMonitorName ? d3->pMonitorName : u"";
      printer.readable = true;
    }
  }
  ClosePrinter(handle);
  return printer;
}

// The monitor name that the model's drivers give: the first model's when
// the port reports it, else the second's.
std::u16string ReferenceMonitorOf(const PortRecord* port) {
  const ModelRow& row = port->deviceModelMask == kModelTable[0].mask ? kModelTable[0] : kModelTable[1];
  const std::string text = std::string(kReferenceMonitorPrefix) + row.driverName;
  return std::u16string(text.begin(), text.end());
}

bool IsSharePath(const std::u16string& port) {
  if (port.size() < 3 || port[0] != u'\\' || port[1] != u'\\') return false;
  return std::count(port.begin() + 2, port.end(), u'\\') == 1;
}

}  // namespace

void SyncPrinterNodes(PortRecord* port) {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed && !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count)) count = 0;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
  const std::u16string portName(port->portName);
  std::vector<PortPrinter> found;
  std::u16string reference;
  for (DWORD i = 0; i < count; ++i) {
    if (!port->printerName || std::u16string_view(printers[i].pPrinterName) != port->printerName) continue;
    PortPrinter own = ReadPortPrinter(printers[i].pPrinterName);
    if (own.readable && own.port == portName) {
      reference = own.monitor;
      found.push_back(own);
    }
  }
  if (reference.empty()) reference = ReferenceMonitorOf(port);
  for (DWORD i = 0; i < count; ++i) {
    if (port->printerName && std::u16string_view(printers[i].pPrinterName) == port->printerName) continue;
    PortPrinter other = ReadPortPrinter(printers[i].pPrinterName);
    if (other.readable && !IsSharePath(other.port) && other.port == portName && other.monitor == reference)
      found.push_back(other);
  }
  EnterMonitorLock(port);
  for (const PortPrinter& printer : found) {
    const bool bidi = (printer.attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    PrinterNode* node = FindPrinterNode(printer.name.c_str(), port);
    if (!node) node = CreatePrinterNode(printer.name.c_str(), port, bidi);
    if (!node) continue;
    if (bidi) node->flags &= ~NodePublishSuspended;
    else node->flags |= NodePublishSuspended;
    node->flags |= NodeSeen;
  }
  for (PrinterNode* node = port->printers; node;) {
    PrinterNode* next = node->next;
    if (!(node->flags & NodeSeen)) RemovePrinterNode(node, port);
    else node->flags &= ~NodeSeen;
    node = next;
  }
  if (port->printers && (!port->printerName || !FindPrinterNode(port->printerName, port))) {
    HeapFreeIfAny(port->printerName);
    port->printerName = HeapCopyWideString(port->printers->printerName);
  }
  LeaveMonitorLock(port);
}

}  // namespace qvlm
