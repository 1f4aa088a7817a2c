// The status refresh (the device identifier on USB ports, the network form
// on Standard TCP/IP ports), the seeding of the error and supply records,
// and the job-status records the data path keeps.
#include <algorithm>
#include <cstring>

#include "langmon/lmnames.h"
#include "interfaces/statusrecords.h"
#include "langmon/lmport.h"

namespace qvlm {
namespace {

// The three masks line up with the words of PrinterStatusWords. SeedErrorRecords resets the named
// record only when no mask shares a bit with the present status, so a condition the device still
// reports keeps its record.
struct ResetRow {
  const char* name;
  DWORD word[3];
};
constexpr ResetRow kErrorResetTable[] = {
    {"ErrPaperJam", {0, 0x8, 0x1010000}},      {"ErrJamZone", {0, 0x8, 0x1010000}},
    {"ErrPaperSizeError", {0, 0, 0x40000}},    {"ErrNoPaper2", {0, 0, 0x4840000}},
    {"ErrCoverOpen", {0, 0, 0x8000}},          {"ErrHWError", {0, 0x80, 0}},
    {"ErrHWErrorDetail", {0, 0x80, 0}},        {"ErrSupplies", {0, 0x80000000, 0x26002}},
    {"ErrSupplies2", {0, 0x80000000, 0x26002}}, {"ErrBinError", {0, 0x40004010, 0}},
    {"ErrPeriodicChange", {0, 0, 0x80800}},    {"ErrConsumables", {0, 0, 0x80800}},
};

bool IsDeviceLeftRow(const char* name) {
  static const char* const kRows[] = {"ErrSupplies",    "ErrSupplies2", "ErrPeriodicChange",
                                      "ErrConsumables", "ErrHWError",   "ErrHWErrorDetail"};
  for (const char* row : kRows)
    if (std::strcmp(row, name) == 0) return true;
  return false;
}

// Three things count as silent: the busy flag, the 256 bit in the middle status word, and a model
// mask without a known model. A port whose model was not recognised is therefore seeded like one
// that does not answer.
bool PortUnknownOrSilent(PortRecord* port) {
  return (port->state & DeviceBusy) || (ReadPrinterStatus(port).word[1] & 256) ||
         !(port->deviceModelMask & kKnownModelsMask);
}

// The new words are stored first because both seeding functions read them back. DeviceSilent
// raises DeviceBusy only after this returns, so it is the 256 in the middle word that makes them
// see a silent port. With 256 the job bit (8 in the last word) is carried over; any other value
// drops it.
void MarkNotAnswering(PortRecord* port, DWORD word1) {
  const PrinterStatusWords old = ReadPrinterStatus(port);
  StorePrinterStatus(port, 0, word1, word1 == 256 ? (old.word[2] & 8) : 0);
  PublishStatusRecords(port);
  SeedErrorRecords(port, true);
  SeedSupplyRecords(port, true);
  PublishPrinterStatus(port);
}

// A device that is not answering (faults of a silent device): shown as
// such; the jobs stay with the spooler.
void DeviceSilent(PortRecord* port, DWORD word1) {
  if (port->statusExchange != 2) {
    HeapFreeIfAny(port->pendingData);
    port->pendingData = nullptr;
    port->pendingLength = 0;
  }
  // The flag still holds the result of the previous refresh here, so only the first failure in a
  // row stores and publishes the status. Setting DeviceBusy earlier would suppress that.
  if (!(port->state & DeviceBusy)) MarkNotAnswering(port, word1);
  port->state |= DeviceBusy;
  if (!(port->state & JobStarted)) port->portMode = 0;
  port->state &= ~DeviceReady;
}

int HandleIdentifier(PortRecord* port, const char* identifier, bool readNames) {
  // Cleared before anything is seeded, since PortUnknownOrSilent would otherwise still report the
  // port as silent after an answer.
  port->state &= ~DeviceBusy;
  if (CheckDeviceModel(port, identifier)) {
    if (!(port->state & DeviceReady)) {
      port->state |= DeviceReady;
      MarkStatusRecordsChanged(port->statusTable);
    }
    if (!ParseDeviceId(port, identifier)) {
      SeedErrorRecords(port, true);
      SeedSupplyRecords(port, true);
      PublishPrinterStatus(port);
    }
    return 1;
  }
  const PrinterStatusWords words = ReadPrinterStatus(port);
  // The status for a rejected model is 0, 512 and at most the job bit. Words of {0, 512, 8}
  // already match and nothing is published; {0, 512, 9} do not, and are stored again as {0, 512,
  // 8}.
  if (!(words.word[0] == 0 && words.word[1] == 512 && (words.word[2] & ~DWORD{8}) == 0)) {
    StorePrinterStatus(port, 0, 512, words.word[2] & 8);
    SeedErrorRecords(port, true);
    SeedSupplyRecords(port, true);
    PublishStatusRecords(port);
    PublishPrinterStatus(port);
  }
  if (readNames) ParseDeviceIdModel(identifier, port);
  if (port->holdOutput == -1) port->holdOutput = 0;
  port->state &= ~DeviceReady;
  return 0;
}

}  // namespace

// Returns 1 when the device is ready, or at once for a port without PortBidi, which is not asked;
// 0 otherwise. The callers in lmrequests.cpp take the I/O mutex first and look at DeviceBusy, not
// at the result.
int UpdatePrinterStatus(PortRecord* port) {
  if (!(port->kind & PortBidi)) return 1;
  if (port->kind & PortTcp) return QueryNetworkPrinterStatus(port);
  const bool openedHere = !(port->state & LowerJobOpen);
  if (openedHere && !OpenOwnLowerJob(port)) {
    DeviceSilent(port, 256);
    port->portMode = 0;
    return 0;
  }
  int attempts = 1;
  // A device just initialised or in a job gets three tries, with a second between them, others
  // one. The flag is used up here, so the next refresh outside a job asks once.
  if (port->deviceInitialised || (port->state & JobStarted)) attempts = 3;
  port->deviceInitialised = 0;
  char identifier[kDeviceIdBuffer + 1];
  DWORD returned = 0;
  bool answered = false;
  for (int attempt = 0; attempt < attempts && !answered; ++attempt) {
    if ((port->portMode & 2) && port->deviceReady) {
      port->deviceIdCached = 1;
      break;
    }
    if (port->portMode & 2) Sleep(200);
    std::memset(identifier, 0, sizeof(identifier));
    EnterMonitorLock(port);
    // A lower monitor without this entry counts as no answer. The buffer holds bytes in spite of
    // the cast, and has one more than the size passed, which leaves room for the terminator even
    // when it is filled.
    const BOOL ok = port->lowerMonitor.pfnGetPrinterDataFromPort &&
                    port->lowerMonitor.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_PAR_QUERY_DEVICE_ID, nullptr,
                                                                 nullptr, 0, reinterpret_cast<LPWSTR>(identifier),
                                                                 kDeviceIdBuffer, &returned);
    LeaveMonitorLock(port);
    answered = ok && returned > 0;
    if (!answered && attempt + 1 < attempts) Sleep(1000);
  }
  int result = 0;
  if (port->deviceIdCached) {
    result = (port->state & DeviceReady) ? 1 : 0;
  } else if (!answered) {
    DeviceSilent(port, 256);
  } else {
    identifier[std::min<DWORD>(returned, kDeviceIdBuffer)] = 0;
    // Complete only when it ends with ";" (trailing blanks allowed).
    size_t end = std::strlen(identifier);
    // Only the length is measured; the text itself is not cut. "MFG:A;\r\n" has 8 characters, end
    // drops to 6 and the character before it is the semicolon. Without that semicolon the device
    // is treated as silent.
    while (end > 0 && (identifier[end - 1] == ' ' || identifier[end - 1] == '\r' || identifier[end - 1] == '\n'))
      --end;
    if (end > 0 && identifier[end - 1] == ';') result = HandleIdentifier(port, identifier, true);
    else DeviceSilent(port, 256);
  }
  if (openedHere && (port->state & LowerJobOpen)) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
  }
  return result;
}

// A network printer is asked by SNMP for its identifier object, which
// carries the same fields and status block as its USB identifier.
int QueryNetworkPrinterStatus(PortRecord* port) {
  // A port without SNMP gives no status: the printer is neither busy nor
  // known to be ready, and nobody waits for an agent that is not asked.
  if (!SnmpEnabledForPort(port)) {
    port->state &= ~(DeviceBusy | DeviceReady);
    return 0;
  }
  char identifier[kDeviceIdBuffer + 1] = {};
  if (ReadNetworkIdentifier(port, identifier, sizeof(identifier))) {
    size_t end = std::strlen(identifier);
    while (end > 0 && (identifier[end - 1] == ' ' || identifier[end - 1] == '\r' || identifier[end - 1] == '\n'))
      --end;
    if (end > 0 && identifier[end - 1] == ';') return HandleIdentifier(port, identifier, false);
  }
  if (port->statusExchange != 2) {
    HeapFreeIfAny(port->pendingData);
    port->pendingData = nullptr;
    port->pendingLength = 0;
  }
  StorePrinterStatus(port, 0, 0x10000, 0);
  PublishStatusRecords(port);
  SeedErrorRecords(port, true);
  SeedSupplyRecords(port, true);
  PublishPrinterStatus(port);
  port->state |= DeviceBusy;
  if (!(port->state & JobStarted)) port->portMode = 0;
  port->state &= ~DeviceReady;
  return 0;
}

void SeedErrorRecords(PortRecord* port, bool publish) {
  const PrinterStatusWords status = ReadPrinterStatus(port);
  const bool silent = PortUnknownOrSilent(port);
  bool changed = false;
  for (const ResetRow& row : kErrorResetTable) {
    StatusRecord* record = FindStatusRecord(row.name, port->statusTable, port, true);
    if (!record) continue;
    if (!silent && IsDeviceLeftRow(row.name)) continue;
    // A shared bit means the condition still holds. With words {0, 0x8, 0} the paper jam row
    // matches on 0x8 and is kept, while ErrNoPaper2 shares nothing and is reset.
    if ((row.word[0] & status.word[0]) || (row.word[1] & status.word[1]) || (row.word[2] & status.word[2])) continue;
    BYTE reset[8];
    std::memset(reset, 0xFF, sizeof(reset));
    if (std::strcmp(row.name, "ErrCoverOpen") == 0 && !silent) continue;
    if (StoreStatusValue(record, reset, false)) {
      record->changed = 1;
      changed = true;
    }
  }
  // On a silent port these are reset whatever the status bits say: the loop above skips
  // ErrSupplies while 0x80000000 is set in the middle word, and this step still overwrites it.
  if (silent) {
    const DWORD none = 0xFFFFFFFF;
    for (const char* name : {"ErrCoverOpen", "ErrSupplies", "ErrSupplies2"})
      if (SetStatusValue(port, name, &none, 4)) changed = true;
  }
  if (publish && changed) PublishStatusRecords(port);
}

void SeedSupplyRecords(PortRecord* port, bool publish) {
  bool changed = false;
  if (PortUnknownOrSilent(port)) {
    const DWORD none = 0xFFFFFFFF;
    for (const char* name : {"IconState", "TonerRemain", "DrumRemain", "CRURemain"}) {
      if (StatusRecord* record = FindStatusRecord(name, port->statusTable, port, true);
          record && StoreStatusValue(record, &none, false)) {
        record->changed = 1;
        changed = true;
      }
    }
    BYTE empty[260] = {};
    for (const char* name : {"PrinterDisplay2", "PrinterDisplay"}) {
      StatusRecord* record = FindStatusRecord(name, port->statusTable, port, false);
      if (record && record->data && StoreStatusValue(record, empty, false)) {
        record->changed = 1;
        changed = true;
      }
    }
    // The default tray configuration: the multipurpose tray and trays 1 to 3.
    BYTE trays[4 + 4 * 12] = {};
    const DWORD count = 4;
    std::memcpy(trays, &count, 4);
    const WORD first[4] = {2001, 2001, 0xFFFF, 0};
    // Only six bytes are copied, so the fourth word of the array is not used; the byte after them
    // is set to 255 on its own. Number 2001 is above the limit CountTrays applies, which leaves
    // this entry out of its count.
    std::memcpy(trays + 4, first, 6);
    trays[4 + 6] = 255;
    const BYTE kinds[3] = {3, 9, 0xF9};
    // After the 4-byte count, entries 1 to 3 start at offsets 16, 28 and 40 and hold two words
    // each: 1 and 3, 2 and 9, 3 and 0xF9. Their other eight bytes stay zero.
    for (int i = 1; i < 4; ++i) {
      const WORD tray[2] = {static_cast<WORD>(i), kinds[i - 1]};
      std::memcpy(trays + 4 + 12 * i, tray, 4);
    }
    StatusRecord* bins = FindStatusRecord("PrinterBinConfig", port->statusTable, port, false);
    if (bins && StoreStatusValue(bins, trays, false)) {
      bins->changed = 1;
      changed = true;
    }
  }
  // Unlike SeedErrorRecords, either condition is enough: a change is published even when the
  // caller passed false, and true publishes even when nothing changed.
  if (publish || changed) PublishStatusRecords(port);
}

void ResetPrinterStatus(PortRecord* port, bool publish) {
  StorePrinterStatus(port, 0, (port->kind & PortBidi) ? 2048 : 1024, 0);
  if (StatusRecord* row = FindStatusRecord("PrinterStatus", port->statusTable, port, false)) row->changed = 1;
  if (publish) {
    PublishStatusRecords(port);
    PublishPrinterStatus(port);
  }
}

void SetExtStatusFromKind(PortRecord* port) {
  const DWORD value = (port->kind & PortBidi) ? 7 : 1;
  if (SetStatusValue(port, "PrinterExtStatus", &value, 4) && port->printers) PublishStatusRecords(port);
}

DWORD CountTrays(const BYTE* trayConfig, DWORD size) {
  if (!trayConfig || size < 4) return 0;
  DWORD count = 0;
  std::memcpy(&count, trayConfig, 4);
  DWORD trays = 0;
  // An entry counts only when it lies wholly inside size. With a count of 4 and 40 bytes, entries
  // end at 16, 28 and 40, the fourth would need 52, and the loop stops after three.
  for (DWORD i = 0; i < count && 4 + (i + 1) * 12 <= size; ++i) {
    WORD number = 0;
    std::memcpy(&number, trayConfig + 4 + i * 12, 2);
    if (number < 1000) ++trays;
  }
  return trays;
}

int UpdateJobPausedBit(PortRecord* port) {
  if (!port->currentPrinter || !port->currentPrinter->printer) return 0;
  DWORD needed = 0;
  // Called without a buffer only to learn the size. A size of zero means the spooler has nothing
  // for this job id.
  GetJobW(port->currentPrinter->printer, port->jobId, 1, nullptr, 0, &needed);
  if (!needed) return 0;
  auto* buffer = static_cast<BYTE*>(HeapAllocCleared(needed));
  if (!buffer) return 0;
  int result = 0;
  if (GetJobW(port->currentPrinter->printer, port->jobId, 1, buffer, needed, &needed)) {
    const bool paused = (reinterpret_cast<JOB_INFO_1W*>(buffer)->Status & JOB_STATUS_PAUSED) != 0;
    SetJobStatusBits(port, 2, paused && (port->state & JobStarted));
    result = 1;
  }
  HeapFreeIfAny(buffer);
  return result;
}

bool CurrentJobExists(PortRecord* port) {
  if (!port->currentPrinter || !port->currentPrinter->printer) return false;
  DWORD needed = 0;
  GetJobW(port->currentPrinter->printer, port->jobId, 1, nullptr, 0, &needed);
  return needed != 0;
}



// Reads the record, changes the given bits and writes it back; a missing row reads as 0. From 5,
// setting 2 gives 7, and setting it again returns 0 without publishing.
int SetJobStatusBits(PortRecord* port, DWORD bits, bool set) {
  DWORD old = 0;
  if (StatusRecord* row = FindStatusRecord("JobStatus", port->statusTable, port, false); row && row->data)
    std::memcpy(&old, row->data, 4);
  const DWORD value = set ? (old | bits) : (old & ~bits);
  if (value == old) return 0;
  if (SetStatusValue(port, "JobStatus", &value, 4)) PublishStatusRecords(port);
  return 1;
}

void SetPrinterStatusJobBit(PortRecord* port, bool on) {
  const PrinterStatusWords words = ReadPrinterStatus(port);
  const DWORD word2 = on ? (words.word[2] | 8) : (words.word[2] & ~DWORD{8});
  if (word2 == words.word[2]) return;
  StorePrinterStatus(port, words.word[0], words.word[1], word2);
  PublishStatusRecords(port);
}

// Fills only the two name fields, so the caller prepares the rest of info, which must be
// kSendingJobInfoSize bytes for PublishSendingJobInfo to copy. It uses a printer handle of its
// own, closed before returning.
bool ReadSendingJobNames(const WCHAR* printerName, DWORD jobId, BYTE* info) {
  HANDLE printer = nullptr;
  if (!info || !printerName || !OpenPrinterW(const_cast<WCHAR*>(printerName), &printer, nullptr)) return false;
  DWORD needed = 0;
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  auto* buffer = needed ? static_cast<BYTE*>(HeapAllocCleared(needed)) : nullptr;
  const bool read = buffer && GetJobW(printer, jobId, 1, buffer, needed, &needed);
  if (read) {
    const auto* job = reinterpret_cast<JOB_INFO_1W*>(buffer);
    // Cut on whole characters and terminated; never sent to the device.
    char* document = WideToAnsi(job->pDocument);
    char* user = WideToAnsi(job->pUserName);
    CopyNarrowCut(reinterpret_cast<char*>(info) + qvstatus::kJobDocument, qvstatus::kJobDocumentSize - 1, document);
    CopyNarrowCut(reinterpret_cast<char*>(info) + qvstatus::kJobUser, qvstatus::kJobUserSize - 1, user);
    HeapFreeIfAny(document);
    HeapFreeIfAny(user);
  }
  HeapFreeIfAny(buffer);
  ClosePrinter(printer);
  return read;
}

void PublishSendingJobInfo(PortRecord* port, bool starting, const BYTE* names) {
  BYTE info[qvstatus::kSendingJobInfoSize] = {};
  if (starting && names) std::memcpy(info, names, sizeof(info));
  std::memcpy(info + qvstatus::kJobId, &port->jobId, 4);
  if (StatusRecord* row = FindStatusRecord("SendingJobInfo", port->statusTable, port, false)) {
    // 0x100 marks a start and 0x200 an end; both are cleared first so that they cannot stand
    // together.
    row->flags = (row->flags & ~DWORD{0x300}) | (starting ? 0x100 : 0x200);
    if (StoreStatusValue(row, info, true)) row->changed = 1;
  }
  PublishStatusRecords(port);
}

void DrainDeviceInput(PortRecord* port) { ReadDeviceResponses(port, 0); }

}  // namespace qvlm
