// The installed options of "PrinterOptConfig" and the tray entries of
// "PrinterBinConfig": counted arrays kept in their records.
#include <cstring>

#include "langmon/lmport.h"

namespace qvlm {
namespace {

// Edits two counted arrays in a port's status table: the installed options, inserted in order of
// id, and the type of each tray. The public functions hold the monitor lock from look-up to store.
// Options are read into a local array, changed there and written back through StoreStatusValue,
// which replaces the buffer when the count changes; a tray type is overwritten in place because
// the length stays the same. A change marks the record for the next publication.
struct OptionEntry {
  WORD id;
  WORD value;
  DWORD flag;
};
static_assert(sizeof(OptionEntry) == 8);

// The options as stored: a count and that many entries, read within the
// record's size.
DWORD ReadOptions(const StatusRecord* row, OptionEntry* out, DWORD capacity) {
  // A missing record reads as no options, so HasPrinterOption can pass its look-up result on
  // untested.
  if (!row || !row->data) return 0;
  DWORD count = 0;
  std::memcpy(&count, row->data, 4);
  if (count > capacity) count = capacity;
  std::memcpy(out, row->data + 4, count * sizeof(OptionEntry));
  return count;
}

// The local buffer has room for kMaxPrinterOptions entries, and callers must not pass a higher
// count.
bool StoreOptions(StatusRecord* row, const OptionEntry* entries, DWORD count) {
  BYTE value[4 + kMaxPrinterOptions * sizeof(OptionEntry)] = {};
  std::memcpy(value, &count, 4);
  std::memcpy(value + 4, entries, count * sizeof(OptionEntry));
  if (!StoreStatusValue(row, value, false)) return false;
  row->changed = 1;
  return true;
}

}  // namespace

bool AddPrinterOption(WORD id, WORD value, DWORD flag, PortRecord* port) {
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("PrinterOptConfig", port->statusTable, port, false);
  bool changed = false;
  if (row) {
    OptionEntry entries[kMaxPrinterOptions + 1] = {};
    DWORD count = ReadOptions(row, entries, kMaxPrinterOptions);
    bool present = false;
    // The flag is not compared: adding a stored id and value with another flag changes nothing and
    // returns false.
    for (DWORD i = 0; i < count; ++i) present = present || (entries[i].id == id && entries[i].value == value);
    if (!present && count < kMaxPrinterOptions) {
      DWORD at = 0;
      while (at < count && entries[at].id <= id) ++at;
      // The new entry goes behind those with the same id. Adding id 3 to 1, 3, 3, 5 gives at = 3,
      // and one entry moves up.
      std::memmove(entries + at + 1, entries + at, (count - at) * sizeof(OptionEntry));
      entries[at] = OptionEntry{id, value, flag};
      changed = StoreOptions(row, entries, count + 1);
    }
  }
  LeaveMonitorLock(port);
  return changed;
}

bool RemovePrinterOption(WORD id, WORD value, PortRecord* port) {
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("PrinterOptConfig", port->statusTable, port, false);
  bool changed = false;
  if (row) {
    OptionEntry entries[kMaxPrinterOptions] = {};
    const DWORD count = ReadOptions(row, entries, kMaxPrinterOptions);
    DWORD kept = 0;
    for (DWORD i = 0; i < count; ++i)
      if (!(entries[i].id == id && entries[i].value == value)) entries[kept++] = entries[i];
    // A record without data yet takes an empty array, which counts as a
    // change.
    if (!row->data || kept != count) changed = StoreOptions(row, entries, kept);
  }
  LeaveMonitorLock(port);
  return changed;
}

bool HasPrinterOption(WORD id, WORD value, PortRecord* port) {
  EnterMonitorLock(port);
  OptionEntry entries[kMaxPrinterOptions] = {};
  const DWORD count =
      ReadOptions(FindStatusRecord("PrinterOptConfig", port->statusTable, port, false), entries, kMaxPrinterOptions);
  bool present = false;
  for (DWORD i = 0; i < count; ++i) present = present || (entries[i].id == id && entries[i].value == value);
  LeaveMonitorLock(port);
  return present;
}

bool SetPrinterBinType(WORD tray, WORD type, PortRecord* port) {
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("PrinterBinConfig", port->statusTable, port, false);
  bool changed = false;
  if (row && row->data) {
    DWORD count = 0;
    std::memcpy(&count, row->data, 4);
    const DWORD stored = StatusRecordSize(row);
    // An entry takes 12 bytes, with the tray in its first word and the type in its second. Entry 1
    // lies at bytes 16 to 27, so it needs a stored size of at least 28.
    for (DWORD i = 0; i < count && 4 + (i + 1) * 12 <= stored; ++i) {
      BYTE* entry = row->data + 4 + i * 12;
      WORD number = 0, old = 0;
      std::memcpy(&number, entry, 2);
      std::memcpy(&old, entry + 2, 2);
      // The loop goes on after a match, so repeated entries for a tray are all updated.
      if (number != tray || old == type) continue;
      std::memcpy(entry + 2, &type, 2);
      changed = true;
    }
    // StoreStatusValue is not involved here, so the mark is set by hand.
    if (changed) row->changed = 1;
  }
  LeaveMonitorLock(port);
  return changed;
}

}  // namespace qvlm
