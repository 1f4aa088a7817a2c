// "PrinterStatus" turned into the spooler's port status (SetPortW level 3)
// and the printer-status bits of each printer node.
#include <cstring>

#include "langmon/lmnames.h"
#include "langmon/lmport.h"
#include "platform/winspool.h"

namespace qvlm {
namespace {

// Printer-status bits the table uses beside those of the platform header.
constexpr DWORD kPsPaperOut = 0x00000010;
constexpr DWORD kPsPaperProblem = 0x00000040;
constexpr DWORD kPsOffline = 0x00000080;
constexpr DWORD kPsBusy = 0x00000200;
constexpr DWORD kPsPrinting = 0x00000400;
constexpr DWORD kPsOutputBinFull = 0x00000800;
constexpr DWORD kPsNotAvailable = 0x00001000;
constexpr DWORD kPsInitializing = 0x00008000;
constexpr DWORD kPsWarmingUp = 0x00010000;
constexpr DWORD kPsTonerLow = 0x00020000;
constexpr DWORD kPsNoToner = 0x00040000;
constexpr DWORD kPsUserIntervention = 0x00100000;
constexpr DWORD kPsOutOfMemory = 0x00200000;
constexpr DWORD kPsDoorOpen = 0x00400000;
constexpr DWORD kPsPaperJam = 0x00000008;

constexpr DWORD kErr = PORT_STATUS_TYPE_ERROR;
constexpr DWORD kWarn = PORT_STATUS_TYPE_WARNING;
constexpr DWORD kInfo = PORT_STATUS_TYPE_INFO;

// Each row gives a word index, a bit in that word, the printer-status bits, the port status and
// its severity. Row order is priority for the port status, because PortInfoOf stops at the first
// match, while PrinterStatusBitsOf gathers every match. With 0x28000 in word 2, the door row comes
// before the toner row: the port shows DOOR_OPEN as an error, and the printer bits are 0x420000.
// The row with bit 0 ends both loops and must stay last.
constexpr PortStatusRow kPortStatusRows[] = {
    {1, 0x100, kPsUserIntervention, 0, 0},
    {1, 0x200, kPsNotAvailable, 0, 0},
    {1, 0x80, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {2, 0x20, kPsInitializing, 0, 0},
    {0, 0x80, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {2, 0x8000, kPsDoorOpen, PORT_STATUS_DOOR_OPEN, kErr},
    {2, 0x2000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {0, 0x8000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {1, 0x80000000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {1, 0x1000000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {1, 0x4, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {2, 0x10000, kPsPaperJam, PORT_STATUS_PAPER_JAM, kErr},
    {2, 0x1000000, kPsOutputBinFull, PORT_STATUS_USER_INTERVENTION, kErr},
    {0, 0x8, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {1, 0x8, kPsPaperProblem, PORT_STATUS_PAPER_PROBLEM, kErr},
    {1, 0x10, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {2, 0x4000, kPsNoToner, PORT_STATUS_NO_TONER, kWarn},
    {2, 0x40000, kPsPaperProblem, PORT_STATUS_PAPER_PROBLEM, kErr},
    {2, 0x80000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {2, 0x100000, kPsOutOfMemory, PORT_STATUS_OUT_OF_MEMORY, kErr},
    {0, 0x1000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {2, 0x200000, kPsOutOfMemory, PORT_STATUS_OUT_OF_MEMORY, kErr},
    {2, 0x400000, kPsOutOfMemory, PORT_STATUS_OUT_OF_MEMORY, kErr},
    {0, 0x2000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {2, 0x40000000, kPsPaperOut, PORT_STATUS_PAPER_OUT, kErr},
    {2, 0x800000, kPsPaperOut, PORT_STATUS_PAPER_OUT, kErr},
    {2, 0x4000000, kPsPaperProblem, PORT_STATUS_PAPER_PROBLEM, kErr},
    {0, 0x10, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {0, 0x20, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {0, 0x100, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {2, 0x8000000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kErr},
    {2, 0x20000, kPsTonerLow, PORT_STATUS_TONER_LOW, kWarn},
    {1, 0x40000000, kPsUserIntervention, PORT_STATUS_OFFLINE, kErr},
    {2, 0x80000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {1, 0x200000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {0, 0x200, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {0, 0x4000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {2, 0x1000, kPsOffline, PORT_STATUS_OFFLINE, kErr},
    {2, 0x100, 0, 0, 0},
    {2, 0x8000000, kPsBusy, 0, 0},
    {2, 0x10000000, kPsBusy, 0, 0},
    {2, 0x200, kPsBusy, 0, 0},
    {2, 0x10, kPsWarmingUp, PORT_STATUS_WARMING_UP, kInfo},
    {1, 0x8000, kPsWarmingUp, PORT_STATUS_WARMING_UP, kInfo},
    {2, 0x8, kPsPrinting, 0, 0},
    {1, 0x4000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {2, 0x2, kPsTonerLow, PORT_STATUS_TONER_LOW, kWarn},
    {1, 0x800000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {1, 0x1000000, 0, 0, kWarn},
    {1, 0x20000, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {2, 0x800, kPsUserIntervention, PORT_STATUS_USER_INTERVENTION, kWarn},
    {2, 0x4, 0, 0, 0},
    {2, 0x40, 0, 0, 0},
    {2, 0x1, 0, 0, 0},
    {1, 0x10000, 0, 0, 0},
    {0, 0, 0, 0, 0},
};

// One shared bit is enough. A port whose device was not accepted has mask 0, so no node meets it.
bool ModelMeetsPort(const PrinterNode* node, const PortRecord* port) {
  return (node->modelMask & port->deviceModelMask) != 0;
}

}  // namespace

// The table is handed out without a count, so callers have to stop at the row whose bit is 0.
const PortStatusRow* PortStatusTable() { return kPortStatusRows; }

DWORD PrinterStatusBitsOf(const DWORD words[3]) {
  DWORD bits = 0;
  for (const PortStatusRow* row = kPortStatusRows; row->bit; ++row)
    if (words[row->word] & row->bit) bits |= row->printerStatus;
  return bits;
}

namespace {

// The port has one status however many printers use it, so the model test looks at the first node
// alone. Without a match, or with no printers, the result stays all zero, which carries no status
// and no severity.
PORT_INFO_3W PortInfoOf(const PortRecord* port, const DWORD words[3]) {
  PORT_INFO_3W info{};
  if (port->printers && ModelMeetsPort(port->printers, port)) {
    for (const PortStatusRow* row = kPortStatusRows; row->bit; ++row) {
      if (!(words[row->word] & row->bit)) continue;
      info.dwStatus = row->portStatus;
      info.dwSeverity = row->severity;
      // Later rows are ignored even when this one has port status 0, so a row placed early can
      // hide an error further down.
      break;
    }
  }
  return info;
}

}  // namespace

// Sets the status directly, without the mutex that ApplyPortStatus takes, and records the severity
// whatever SetPortW returns.
BOOL SetPortStatus(PortRecord* port, const DWORD words[3]) {
  PORT_INFO_3W info = PortInfoOf(port, words);
  port->portSeverity = info.dwSeverity;
  return SetPortW(nullptr, port->portName, 3, reinterpret_cast<LPBYTE>(&info));
}

// Works out the printer bits and port info without calling the spooler or changing the port or
// node, so the result can be applied later. Null words mean a clear: the copy stays zero, and so
// do the bits and the info. False means there is nothing to publish, and out is then left
// untouched.
bool PrepareNodePortStatus(PortRecord* port, PrinterNode* node, const DWORD* words, PreparedPortStatus* out) {
  if (!port || !node || !node->printer || !node->manager || !out) return false;
  DWORD copy[3] = {0, 0, 0};
  if (words) {
    if (words[0] & 0x80000) return false;
    std::memcpy(copy, words, sizeof(copy));
    // While readyFlag is clear, the whole of word 2 is replaced, so its other bits are dropped
    // too. For example, 0x20020 becomes 0x800, which the table reports as a user-intervention
    // warning instead of low toner.
    if ((copy[2] & (0x2 | 0x20000)) && !port->readyFlag) copy[2] = 0x800;
    else if ((copy[2] & 0x4000) && !port->readyFlag) copy[2] = 0x80000;
    // Turns a paper problem into paper out. It tests the copy after the replacement above, so a
    // word already rewritten there no longer has this bit.
    if ((copy[2] & 0x4000000) && port->idlePaperOut) copy[2] = 0x800000;
  }
  out->bits = PrinterStatusBitsOf(copy);
  // A node whose model does not fit the device shows only as not available, unless word 1 has a
  // bit within 0xF00; then the table's bits stand. A clear skips this test, so it really ends with
  // 0.
  if (words && !(copy[1] & 0xF00) && !ModelMeetsPort(node, port)) out->bits = kPsNotAvailable;
  out->info = PortInfoOf(port, copy);
  return true;
}

// FALSE covers a mutex that could not be created, one held elsewhere and a failed SetPortW alike;
// the caller cannot tell them apart.
BOOL ApplyPortStatus(PortRecord* port, const PreparedPortStatus* prepared) {
  // Tried, never waited for: a holder elsewhere keeps this change out and
  // the node keeps its bits until the next publication.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kOpenPrinterMutex);
  if (!mutex) return FALSE;
  BOOL set = FALSE;
  const DWORD wait = WaitForSingleObject(mutex, 0);
  // An abandoned mutex still passes to this thread, so it counts as acquired and must be released
  // like a normal one.
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
    // SetPortW takes a writable buffer, so it gets a local copy and the prepared status stays
    // const.
    PORT_INFO_3W info = prepared->info;
    set = SetPortW(nullptr, port->portName, 3, reinterpret_cast<LPBYTE>(&info));
    ReleaseMutex(mutex);
  }
  CloseHandle(mutex);
  return set;
}

BOOL PublishNodePortStatus(PortRecord* port, PrinterNode* node, const DWORD* words) {
  PreparedPortStatus prepared{};
  if (!PrepareNodePortStatus(port, node, words, &prepared)) return FALSE;
  if (!ApplyPortStatus(port, &prepared)) return FALSE;
  // The severity and the node's bits are stored only after the spooler took the change. After a
  // failure they still describe the last status that was set.
  port->portSeverity = prepared.info.dwSeverity;
  node->printerStatusBits = prepared.bits;
  return TRUE;
}

// Returns 1 when the record holds data and every node was queued; a port without printers also
// gives 1. The monitor lock is held from the look-up to the last queueing, so the row and the
// printer list are read under it.
int PublishPrinterStatusAll(PortRecord* port) {
  if (!port) return 0;
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("PrinterStatus", port->statusTable, port, false);
  int ok = 0;
  if (row && row->data) {
    DWORD words[3];
    // The words are copied out of the record, which must hold at least 12 bytes, so all nodes are
    // queued from the same values.
    std::memcpy(words, row->data, sizeof(words));
    ok = 1;
    // Set once the lock is let go (SetPortW reaches the registry).
    for (PrinterNode* node = port->printers; node; node = node->next)
      if (!QueueNodePortStatus(port, node, words)) ok = 0;
  }
  LeaveMonitorLock(port);
  return ok;
}

void PublishPrinterStatus(PortRecord* port) { PublishPrinterStatusAll(port); }

}  // namespace qvlm
