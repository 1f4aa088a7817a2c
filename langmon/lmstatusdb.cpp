// The status database: the template, the look-up, store and publication of
// a port's status records, and the printers that take part in status
// monitoring.
#include "langmon/lmstatusdb.h"

#include <cstring>
#include <string>
#include <vector>

#include "interfaces/statusrecords.h"
#include "langmon/lmnames.h"
#include "langmon/lmport.h"

namespace qvlm {
namespace {

// Keeps a port's status as a table of named records and passes changed values on to the printers
// that use the port. The table is a copy of a constant template and ends at the row whose name is
// null. A value is stored in the record found by name and model mask, the record is marked
// changed, and a later publication queues it. The record's kind decides which printers receive it;
// its flags decide whether the value outlives publication and joins the snapshot sent to one
// printer. Publication and snapshot take the monitor lock; look-up and store take none of their
// own.
constexpr std::uint64_t kAllModels = ~0ull;
// Bits 32 to 35 are clear, so a port whose model mask holds nothing but those bits does not find a
// row with this mask: 0x100000000 & kNotC4520Mask is 0.
constexpr std::uint64_t kNotC4520Mask = 0xFFFFFFF0FFFFFFFFull;
// A snapshot can send only what is still stored, so rows meant for it also keep their value after
// publication.
constexpr DWORD SK = StatusSnapshot | StatusKeep;

// The value pointer starts null and the changed mark 0, so a record is neither published nor put
// in a snapshot until something is stored. elementSize matters only for rows of kCountedSize.
constexpr StatusRecord Row(const char* name, DWORD size, DWORD kind, DWORD group, DWORD flags,
                           std::uint64_t mask = kAllModels, DWORD elementSize = 0) {
  return StatusRecord{name, mask, nullptr, size, elementSize, kind, 0, {}, group, flags};
}

// Records are published in this order. A counted row holds a 4-byte count and then its entries:
// three options of "PrinterOptConfig" take 4 + 3 * 8 = 28 bytes.
const StatusRecord kStatusTemplate[kStatusRecordCount + 1] = {
    Row("ErrPeriodicChange", 4, 1, 0, SK),
    Row("ErrConsumables", 4, 1, 0, SK),
    Row("TonerRemain", 4, 1, 0x1, SK),
    Row("DrumRemain", 4, 1, 0x1, SK),
    Row("CRURemain", 4, 1, 0x1, SK),
    Row("ErrBinError", 4, 1, 0, SK),
    Row("ErrHWError", 4, 1, 0x2, SK),
    Row("ErrHWErrorDetail", 4, 1, 0x2, SK),
    Row("ErrSupplies", 4, 1, 0, SK),
    Row("ErrSupplies2", 4, 1, 0, SK),
    Row("ErrPaperJam", 4, 1, 0, SK),
    Row("ErrJamZone", 4, 1, 0, SK),
    Row("ErrPaperSizeError", 4, 1, 0, SK),
    Row("ErrNoPaper2", qvstatus::kNoPaperSize, 1, 0, SK),
    Row("ErrCoverOpen", 4, 1, 0x1, SK),
    Row("PowerSaveEnd", 4, 1, 0x2, SK),
    Row("CurrentFeeder", 4, 1, 0x2, SK),
    Row("PrinterBinConfig", kCountedSize, 1, 0x2, SK, kAllModels, qvstatus::kBinEntrySize),
    Row("PrinterExtConfig", 4, 1, 0x1, SK),
    Row("PrinterStatus", 12, 8, 0x1, SK),
    Row("FWStatus", 4, 8, 0x1, SK),
    Row("PrinterDisplay2", 260, 1, 0x8, SK),
    Row("PrinterDisplay", 132, 1, 0x8, SK),
    Row("AssetPlate", 32, 9, 0x10, SK),
    Row("DisplayLang", 4, 9, 0x20, SK),
    Row("PrinterExtStatus", 4, 1, 0x1, SK),
    Row("PrinterManufacturer", 32, 1, 0x2, SK),
    Row("PrinterModel", 64, 1, 0x2, SK),
    Row("JobStatus", 4, 6, 0, SK),
    Row("SendingJobInfo", qvstatus::kSendingJobInfoSize, 2, 0, 0),
    Row("PrintingJobInfo2", qvstatus::kPrintingJobInfoSize, 2, 0, 0),
    Row("PrinterQueue", 4, 5, 0, 0),
    Row("PrinterOptConfig", kCountedSize, 9, 0x2, SK, kAllModels, 8),
    Row("PrinterMemory", 4, 9, 0x2, SK),
    Row("EmulationInfo", kCountedSize, 9, 0x2, SK, kAllModels, 4),
    Row("PageCount", 4, 9, 0, SK),
    Row("PrinterName", 0, 0, 0, 0),
    Row("Port", 0, 0, 0, 0),
    Row("OppPowerSaveTime", 4, 9, 0x4, SK),
    Row("OppPowerSaveTime2", 4, 9, 0x4, SK, kNotC4520Mask),
    Row("OppPaperType", 4, 9, 0x4, SK),
    Row("OppPaperType1", 4, 9, 0x4, SK),
    Row("OppPaperType2", 4, 9, 0x4, SK),
    Row("OppPaperType3", 4, 9, 0x4, SK),
    Row("OppPaperType4", 4, 9, 0x4, SK),
    Row("OppPaperType5", 4, 9, 0x4, SK, kNotC4520Mask),
    Row("OppIntrayMTDir", 4, 9, 0x4, SK),
    Row("OppPaperSort", 4, 9, 0x4, SK),
    Row("OppOuttray", 4, 9, 0x4, SK),
    Row("SpooledFileInfo", 300, 6, 0, SK),
    Row("CurrentStatus", 0, 0, 0x1, 0),
    Row("PrinterStatusEx", 0, 0, 0x1, 0),
    Row("PortEx", 0, 0, 0x1, 0),
    Row("IconState", 4, 1, 0x2, SK),
    StatusRecord{},
};
// 54 records and the end row make 55 * 56 = 3080 bytes, the amount CopyStatusTemplate copies. A
// new row needs a higher kStatusRecordCount and a new total here.
static_assert(sizeof(kStatusTemplate) == kStatusTemplateBytes && kStatusTemplateBytes == 3080);

// A record for all models matches even mask 0, which FindStatusRecord uses when it has no port;
// other records need a bit in common.
bool MaskApplies(std::uint64_t recordMask, std::uint64_t mask) { return recordMask == kAllModels || (recordMask & mask); }

bool NodeMeetsPort(const PrinterNode* node, const PortRecord* port) {
  return (node->modelMask & port->deviceModelMask) != 0;
}

// Queues one record for a node's manager (sent once the lock is let go);
// a node whose printer has bidirectional support switched off accepts
// without a call. False when the node cannot take it.
bool SendToNode(PortRecord* port, PrinterNode* node, StatusRecord* row, const BYTE* data, DWORD size) {
  // Reporting success lets PublishRow finish with the record; a false here would keep it pending
  // for as long as the printer stays suspended.
  if (node->flags & NodePublishSuspended) return true;
  if (!node->manager || !node->UpdatePrinterStatusA) return false;
  return QueueStatusRecord(port, node, row, row->name, data, size);
}

// PublishRow calls this with retry set, so the record goes along with the queued value; the
// snapshot passes null in its place.
bool SendPrinterStatusToNode(PortRecord* port, PrinterNode* node, StatusRecord& row, DWORD size, bool retry) {
  StatusRecord* mark = retry ? &row : nullptr;
  // A printer of another model reads the status as not available, unless
  // word 1 says why the device cannot be read.
  if (!NodeMeetsPort(node, port)) {
    const DWORD word1 = size >= 8 ? reinterpret_cast<const DWORD*>(row.data)[1] : 0;
    // The mask covers bits 8 to 12 and bit 16 of word 1. With word 1 at 0x200 the test gives 0x200
    // and the real status is sent; with 0x80 it gives 0 and the substitute is sent.
    if (!(word1 & 0x11F00)) {
      const DWORD substitute[3] = {0, 0x200, 0};
      if (node->flags & NodePublishSuspended) return true;
      if (!node->manager || !node->UpdatePrinterStatusA) return false;
      // The size is capped at the substitute's 12 bytes. "FWStatus" has 4 bytes and no word 1, so
      // a printer of another model gets just the first substitute word, 0.
      return QueueStatusRecord(port, node, mark, row.name, reinterpret_cast<const BYTE*>(substitute),
                               size >= 12 ? 12 : size);
    }
  }
  if (node->flags & NodePublishSuspended) return true;
  if (!node->manager || !node->UpdatePrinterStatusA) return false;
  return QueueStatusRecord(port, node, mark, row.name, row.data, size);
}

// Queues a record for the printers it goes to; false leaves it changed for
// the next publication.
bool PublishRow(PortRecord* port, StatusRecord& row) {
  const DWORD size = StatusRecordSize(&row);
  switch (row.kind) {
    case 1:
    case 8:
    case 9: {
      // With no printer on the port the record stays changed and waits for one.
      if (!port->printers) return false;
      bool ok = true;
      for (PrinterNode* node = port->printers; node; node = node->next) {
        // A skipped printer is no failure: if no printer shares a model bit, the record still
        // counts as published.
        if (row.kind == 9 && !NodeMeetsPort(node, port)) continue;
        const bool sent = row.kind == 8 ? SendPrinterStatusToNode(port, node, row, size, true)
                                        : SendToNode(port, node, &row, row.data, size);
        // One refusal does not stop the loop, but it keeps the record changed, so the next
        // publication queues it again for the printers that had accepted it as well.
        ok = ok && sent;
      }
      return ok;
    }
    case 5: {
      // Checked before any printer is marked, so this early return leaves no NodePassMark behind.
      // An empty job list passes both loops and counts as published.
      for (JobNode* job = port->jobsHead; job; job = job->next)
        if (!job->printer) return false;
      bool ok = true;
      for (JobNode* job = port->jobsHead; job && ok; job = job->next) {
        // The mark lets a printer with several jobs receive the record once per publication.
        if (job->printer->flags & NodePassMark) continue;
        job->printer->flags |= NodePassMark;
        ok = SendToNode(port, job->printer, &row, row.data, size);
      }
      // Marks are cleared through the port's printer list, also after a failed send. A job's
      // printer has to be in that list, or its mark would stay and the next pass would skip it.
      for (PrinterNode* node = port->printers; node; node = node->next) node->flags &= ~NodePassMark;
      return ok;
    }
    case 6:
    // Without a current printer the record stays changed until there is one.
    case 2:
      // Job information goes to the job's printer.
      return port->currentPrinter && SendToNode(port, port->currentPrinter, &row, row.data, size);
    default:
      return false;
  }
}

}  // namespace

const StatusRecord* StatusRecordTemplate() { return kStatusTemplate; }

// The copy shares the template's name strings, which is why FreeStatusTable releases the values
// and the table but not the names.
StatusRecord* CopyStatusTemplate() {
  auto* table = static_cast<StatusRecord*>(HeapAllocCleared(kStatusTemplateBytes));
  if (table) std::memcpy(static_cast<void*>(table), kStatusTemplate, kStatusTemplateBytes);
  return table;
}

void FreeStatusTable(StatusRecord* table) {
  if (!table) return;
  for (StatusRecord* row = table; row->name; ++row) {
    HeapFreeIfAny(row->data);
    row->data = nullptr;
  }
  HeapFreeIfAny(table);
}

StatusRecord* FindStatusRecordForMask(const char* name, StatusRecord* table, std::uint64_t mask) {
  // Refusing an empty name also means index 1 can be read below, where the first two characters
  // are compared before strcmp is called.
  if (!name || !name[0] || !table) return nullptr;
  for (StatusRecord* row = table; row->name; ++row)
    if ((row->name == name || (row->name[0] == name[0] && row->name[1] == name[1] && std::strcmp(row->name, name) == 0)) &&
        MaskApplies(row->modelMask, mask))
      return row;
  return nullptr;
}

// With create, a record without a value gets a zeroed buffer of its fixed size. Rows of size 0 or
// kCountedSize give no length to allocate and return null. Without create the row may come back
// with null data, which callers have to test.
StatusRecord* FindStatusRecord(const char* name, StatusRecord* table, const PortRecord* port, bool create) {
  const std::uint64_t mask = port ? static_cast<std::uint64_t>(port->deviceModelMask) : 0;
  StatusRecord* row = FindStatusRecordForMask(name, table, mask);
  if (!row || !create || row->data) return row;
  if (row->size == 0 || row->size == kCountedSize) return nullptr;
  row->data = static_cast<BYTE*>(HeapAllocCleared(row->size));
  return row->data ? row : nullptr;
}

DWORD StatusRecordSize(const StatusRecord* record) {
  if (!record) return 0;
  if (record->size != kCountedSize) return record->size;
  // Without data there is no count to read, so the marker itself is returned; it is not a length
  // to copy.
  if (!record->data) return kCountedSize;
  DWORD count = 0;
  std::memcpy(&count, record->data, 4);
  // Two "EmulationInfo" entries of 4 bytes give 4 * 2 + 4 = 12.
  return record->elementSize * count + 4;
}

// Returns true when the record took the value, false when it was refused or equal to the stored
// one. The first value counts as new even if it is all zeros.
bool StoreStatusValue(StatusRecord* record, const void* value, bool always) {
  if (!record || !value) return false;
  DWORD size = record->size;
  if (size == kCountedSize) {
    DWORD count = 0;
    std::memcpy(&count, value, 4);
    size = record->elementSize * count + 4;
    // A counted array whose length changed needs another buffer: going from two options to three
    // takes 28 bytes instead of 20. Dropping the old one leads to the allocation below, so memcmp
    // compares only arrays of equal length.
    if (record->data && StatusRecordSize(record) != size) {
      HeapFreeIfAny(record->data);
      record->data = nullptr;
    }
  }
  if (size == 0) return false;
  if (!record->data) {
    record->data = static_cast<BYTE*>(HeapAllocCleared(size));
    if (!record->data) return false;
    std::memcpy(record->data, value, size);
    return true;
  }
  // Equal bytes return false, so SetStatusValue does not mark the record and nothing is published
  // twice.
  if (!always && !(record->flags & StatusAlways) && std::memcmp(record->data, value, size) == 0) return false;
  std::memcpy(record->data, value, size);
  return true;
}

// The size argument is ignored. The value must supply as many bytes as the record states, 12 for
// "PrinterStatus", or a count with that many entries.
bool SetStatusValue(PortRecord* port, const char* name, const void* value, DWORD) {
  StatusRecord* row = FindStatusRecord(name, port->statusTable, port, false);
  if (!row || !StoreStatusValue(row, value, false)) return false;
  row->changed = 1;
  return true;
}

// The records are queued under the lock and reach the managers once it is
// let go (a caller holding the lock sends them when it lets go).
int PublishStatusRecords(PortRecord* port) {
  if (!port || !port->statusTable) return 0;
  EnterMonitorLock(port);
  int published = 0;
  for (StatusRecord* row = port->statusTable; row->name; ++row) {
    if (!row->changed || !row->data || row->size == 0) continue;
    // PublishRow has no case for these kinds.
    if (row->kind == 0 || row->kind == 4 || row->kind == 7) continue;
    if (!PublishRow(port, *row)) continue;  // tried again at the next publication (also when refused)
    row->changed = 0;
    // Records without StatusKeep, such as "PrinterQueue", lose their value here, so the next store
    // counts as a change even with the same bytes.
    if (!(row->flags & StatusKeep)) {
      HeapFreeIfAny(row->data);
      row->data = nullptr;
    }
    ++published;
  }
  LeaveMonitorLock(port);
  return published;
}

// Returns the number of records accepted, or -1 when an argument or the table is missing. The
// changed marks are left alone, so a pending publication still takes place.
int SendStatusSnapshot(PortRecord* port, PrinterNode* node) {
  if (!port || !port->statusTable || !node) return -1;
  EnterMonitorLock(port);
  int accepted = 0;
  for (StatusRecord* row = port->statusTable; row->name; ++row) {
    if (!(row->flags & StatusSnapshot) || !row->data || row->size == 0) continue;
    // Its flags and its kind 6 would otherwise let this record into the snapshot.
    if (std::strcmp(row->name, "SpooledFileInfo") == 0) continue;
    const DWORD size = StatusRecordSize(row);
    bool ok = false;
    // A snapshot record the manager refuses is not sent again.
    if (node->flags & NodePublishSuspended) ok = true;
    else if (!node->manager || !node->UpdatePrinterStatusA) ok = false;
    else if (row->kind == 1 || row->kind == 6) ok = QueueStatusRecord(port, node, nullptr, row->name, row->data, size);
    else if (row->kind == 8) ok = SendPrinterStatusToNode(port, node, *row, size, false);
    else if (row->kind == 9 && NodeMeetsPort(node, port))
      ok = QueueStatusRecord(port, node, nullptr, row->name, row->data, size);
    // A suspended printer counts each eligible record as accepted. A record of kind 9 for another
    // model is not counted.
    if (ok) ++accepted;
  }
  LeaveMonitorLock(port);
  return accepted;
}

void MarkStatusRecordsChanged(StatusRecord* table) {
  if (!table) return;
  // The bit test passes kinds 1, 5, 8 and 9 and leaves out the job kinds 2 and 6: 5 & 9 is 1,
  // while 6 & 9 is 0.
  for (StatusRecord* row = table; row->name; ++row)
    if (row->data && (row->kind & 0x9)) row->changed = 1;
}

// Takes the printer's driver name from the spooler and looks for a registry key under that name,
// or under the name without its registration prefix.
bool IsPrinterRegistered(const WCHAR* printerName) {
  if (!printerName) return false;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return false;
  DWORD needed = 0;
  // Called without a buffer to learn the size; needed stays 0 if the printer cannot be read, and
  // the second call is then skipped.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  WString driver;
  if (needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (info->pDriverName) driver = info->pDriverName;
  }
  ClosePrinter(printer);
  if (driver.empty()) return false;
  WString candidates[2] = {driver, WString()};
  const std::string narrowPrefix(kRegistrationPrefix, kRegistrationPrefixLength);
  const WString prefix(narrowPrefix.begin(), narrowPrefix.end());
  if (driver.compare(0, prefix.size(), prefix) == 0) candidates[1] = driver.substr(prefix.size());
  for (const auto& name : candidates) {
    // The second candidate is empty when the driver name lacks the prefix or consists of nothing
    // else; a path built from it would not name a printer.
    if (name.empty()) continue;
    const WString path =
        WString(kStatusPrintersKey) + WSTR("\\") + name + WSTR("\\") + WString(kStatusVariablesKey);
    HKEY key = nullptr;
    // Only the key's existence counts, so it is closed at once and no value is read.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
  return false;
}

PrinterStatusWords ReadPrinterStatus(PortRecord* port) {
  // The words stay zero when no status has been stored, so a caller cannot tell that case from a
  // stored status of zeros.
  PrinterStatusWords words{};
  StatusRecord* row = FindStatusRecord("PrinterStatus", port->statusTable, port, false);
  if (row && row->data) std::memcpy(words.word, row->data, 12);
  return words;
}

void StorePrinterStatus(PortRecord* port, DWORD w0, DWORD w1, DWORD w2) {
  const DWORD words[3] = {w0, w1, w2};
  // Storing the same three words again leaves the record unmarked.
  SetStatusValue(port, "PrinterStatus", words, 12);
}

}  // namespace qvlm
