// The port's publication queue. Status records and port status are built
// under the monitor lock and queued here; they reach the printers'
// status-monitor managers and the spooler once the lock is let go, since
// both may wait for the registry, which another thread may hold while it
// waits for the lock. One thread at a time sends the queue, in order, so
// every printer sees its publications in the order they were made.
#include <chrono>
#include <cstring>
#include <thread>

#include "langmon/lmport.h"

namespace qvlm {

struct StatusOutboxEntry {
  StatusOutboxEntry* next;
  PrinterNode* node;
  StatusRecord* row;  // the record to mark changed again when refused (none for snapshots)
  const char* name;   // a name of the status template (static)
  DWORD kind;         // 0: a record for the node's manager; 1: the node's port status
  DWORD size;
  DWORD words[3];
  DWORD hasWords;
  BYTE data[1];
};

namespace {

constexpr DWORD kOutboxRecord = 0;
constexpr DWORD kOutboxPortStatus = 1;
constexpr DWORD kOutboxIdleWaitMs = 60000;

void Append(PortRecord* port, StatusOutboxEntry* entry) {
  if (port->outboxTail) port->outboxTail->next = entry;
  else port->outboxHead = entry;
  port->outboxTail = entry;
}

StatusOutboxEntry* NewEntry(DWORD dataSize) {
  const size_t size = offsetof(StatusOutboxEntry, data) + (dataSize ? dataSize : 1);
  return static_cast<StatusOutboxEntry*>(HeapAllocCleared(size));
}

// A refused record is sent again, whole, at the next publication: the
// record is marked changed and, when it had gone with its publication,
// given back its value (a newer value stored meanwhile stands).
void MarkRefused(const StatusOutboxEntry* entry) {
  StatusRecord* row = entry->row;
  if (!row) return;
  if (!row->data) {
    row->data = static_cast<BYTE*>(HeapAllocCleared(entry->size));
    if (!row->data) return;
    std::memcpy(row->data, entry->data, entry->size);
  }
  row->changed = 1;
}

}  // namespace

bool QueueStatusRecord(PortRecord* port, PrinterNode* node, StatusRecord* row, const char* name, const BYTE* data,
                       DWORD size) {
  if (!port || !node || !name || !data || size == 0 || size == kCountedSize) return false;
  StatusOutboxEntry* entry = NewEntry(size);
  if (!entry) return false;
  entry->node = node;
  entry->row = row;
  entry->name = name;
  entry->kind = kOutboxRecord;
  entry->size = size;
  std::memcpy(entry->data, data, size);
  EnterMonitorLock(port);
  Append(port, entry);
  LeaveMonitorLock(port);
  return true;
}

bool QueueNodePortStatus(PortRecord* port, PrinterNode* node, const DWORD* words) {
  if (!port || !node) return false;
  StatusOutboxEntry* entry = NewEntry(0);
  if (!entry) return false;
  entry->node = node;
  entry->kind = kOutboxPortStatus;
  if (words) {
    std::memcpy(entry->words, words, sizeof(entry->words));
    entry->hasWords = 1;
  }
  EnterMonitorLock(port);
  Append(port, entry);
  LeaveMonitorLock(port);
  return true;
}

void FlushStatusOutbox(PortRecord* port) {
  if (!port || !port->lock) return;
  EnterMonitorLock(port);
  if (port->outboxFlusher) {  // that thread sends what is queued now too
    LeaveMonitorLock(port);
    return;
  }
  port->outboxFlusher = GetCurrentThreadId();
  PrinterNode* toFree = nullptr;
  while (StatusOutboxEntry* entry = port->outboxHead) {
    port->outboxHead = entry->next;
    if (!port->outboxHead) port->outboxTail = nullptr;
    PrinterNode* node = entry->node;
    // What the call needs is taken under the lock; the node stays allocated
    // while it is the one being published to (see RemovePrinterNode).
    port->outboxNode = node;
    const bool suspended = (node->flags & NodePublishSuspended) != 0;
    HANDLE manager = node->manager;
    UpdatePrinterStatusAFn update = node->UpdatePrinterStatusA;
    PreparedPortStatus prepared{};
    bool haveStatus = false;
    if (entry->kind == kOutboxPortStatus)
      haveStatus = PrepareNodePortStatus(port, node, entry->hasWords ? entry->words : nullptr, &prepared);
    LeaveMonitorLock(port);
    if (toFree) {
      FreePrinterNode(toFree);
      toFree = nullptr;
    }

    bool ok = false;
    if (entry->kind == kOutboxRecord) ok = suspended || (manager && update && update(manager, entry->name, entry->data, entry->size) == 0);
    else ok = haveStatus && ApplyPortStatus(port, &prepared);

    EnterMonitorLock(port);
    if (entry->kind == kOutboxRecord && !ok) MarkRefused(entry);
    if (entry->kind == kOutboxPortStatus && ok) {
      node->printerStatusBits = prepared.bits;
      port->portSeverity = prepared.info.dwSeverity;
    }
    // A manager the node let go of during the call is closed now that the
    // call is over.
    if (HANDLE closing = node->managerToClose) {
      node->managerToClose = nullptr;
      CloseManagerFn close = node->CloseManager;
      LeaveMonitorLock(port);
      if (close) close(closing);
      EnterMonitorLock(port);
    }
    port->outboxNode = nullptr;
    // Removed during the call, with no notification thread left to free it.
    if ((node->flags & NodeRetired) && !node->threadLive) toFree = node;
    HeapFreeIfAny(entry);
  }
  port->outboxFlusher = 0;
  LeaveMonitorLock(port);
  if (toFree) FreePrinterNode(toFree);
}

void DropStatusOutboxEntries(PortRecord* port, PrinterNode* node) {
  EnterMonitorLock(port);
  StatusOutboxEntry* kept = nullptr;
  StatusOutboxEntry** tail = &kept;
  StatusOutboxEntry* last = nullptr;
  for (StatusOutboxEntry* entry = port->outboxHead; entry;) {
    StatusOutboxEntry* next = entry->next;
    if (!node || entry->node == node) {
      HeapFreeIfAny(entry);
    } else {
      entry->next = nullptr;
      *tail = entry;
      tail = &entry->next;
      last = entry;
    }
    entry = next;
  }
  port->outboxHead = kept;
  port->outboxTail = last;
  LeaveMonitorLock(port);
}

bool NodeInPublication(const PortRecord* port, const PrinterNode* node) { return port->outboxNode == node; }

void FinishStatusOutbox(PortRecord* port) {
  // Another thread still sending is waited for on the real clock, within a
  // bound; what is left then is dropped with the port.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOutboxIdleWaitMs);
  for (;;) {
    EnterMonitorLock(port);
    const bool idle = port->outboxFlusher == 0 || port->outboxFlusher == GetCurrentThreadId();
    LeaveMonitorLock(port);
    if (idle || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  DropStatusOutboxEntries(port, nullptr);
}

}  // namespace qvlm
