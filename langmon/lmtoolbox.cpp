// The status tools' refresh request ("Refresh:"): the records the tool
// names in the manager's "RefreshStatus" are refreshed from the device, by
// PJL on USB ports and by SNMP on Standard TCP/IP ports.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "langmon/lmport.h"
#include "langmon/lmstatusdb.h"
#include "langmon/lmtcp.h"

namespace qvlm {
namespace {

// Serves tool requests that arrive as named records in a printer's status manager: a record's text
// goes to the device, and the answer and a result code go back as records. Requests other than the
// closing one begin with ToolStart, which finds the node to read and write through. TCP ports use
// a socket; other ports use the lower monitor, where a job opened by a request is also closed by
// it. TrelvixOpenExchange leaves its connection in port->tcpClient for TrelvixReadExchange, and
// TrelvixEndExchange closes it. RefreshStatusByPjl turns record names into group bits instead and
// reports through its return value alone.
constexpr LONG kToolNotDone = -19;
constexpr LONG kToolSilent = -37;
constexpr LONG kToolBusy = -38;
constexpr LONG kToolOtherModel = -80;
// The tools' request records are small; a larger one is not read.
constexpr DWORD kMaxRequestRecord = 8192;
constexpr const char* kToolUel = "\x1B%-12345X";

PrinterNode* NodeNamed(PortRecord* port, const char* printer) {
  // Names are compared exactly, case included, after conversion to ANSI; a node whose name cannot
  // be converted is passed over. The converted copy is freed before either way out of the loop
  // body.
  for (PrinterNode* node = port->printers; node; node = node->next) {
    char* name = WideToAnsi(node->printerName);
    const bool same = name && std::strcmp(name, printer) == 0;
    HeapFreeIfAny(name);
    if (same) return node;
  }
  return nullptr;
}

// A manager record of the tool's (two calls: its size, then its value).
bool ReadToolRecord(PrinterNode* node, const char* name, std::string& value) {
  if (!node->GetPrinterStatusA || !node->manager) return false;
  DWORD needed = 0;
  const LONG rc = node->GetPrinterStatusA(node->manager, name, nullptr, 0, &needed);
  // The sizing call counts as answered on -33, on -36 or when it sets a size, but a size of zero
  // or above the limit still ends the read.
  if (!(rc == -33 || rc == -36 || needed) || needed == 0 || needed > kMaxRequestRecord) return false;
  // The copy below is bounded by the size first reported: with 10 bytes announced and 20 claimed
  // by the second call, only 10 are taken.
  std::vector<BYTE> buffer(needed + 1, 0);
  if (node->GetPrinterStatusA(node->manager, name, buffer.data(), needed, &needed) != 0) return false;
  value.assign(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(needed, buffer.size() - 1));
  // Cutting at the first zero byte keeps a stored terminator out of the bytes later sent to the
  // device.
  value = value.substr(0, value.find('\0'));
  return true;
}

DWORD GroupsFor(const std::string& names, PrinterNode* node, PortRecord* port) {
  DWORD groups = 0;
  size_t start = 0;
  // For "A;B" the parts start at 0 and 2, and the next start of 4 is past the size 3, which ends
  // the loop. Empty parts are skipped, and names without a row add no bits.
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    if (!name.empty())
      if (StatusRecord* row = FindStatusRecordForMask(name.c_str(), port->statusTable, node->modelMask)) {
        // After a job has ended, these two rows are moved to group 0x2 before their bits are
        // collected; the change stays in the row.
        if ((name == "PrinterQueue" || name == "PrintingJobInfo2") && port->jobEnded) row->group = 0x2;
        groups |= row->group;
      }
    start = end + 1;
  }
  return groups;
}

bool JobConditions(PortRecord* port) { return port->jobsHead || (port->state & JobStarted) || port->docOpen; }

// The order of the tests decides which code is reported: with both the 0x100 bit of word[1] and
// the 0x8 bit of word[2] set, the result is -37, not -38.
LONG DeviceChecks(PortRecord* port, PrinterNode* node) {
  StatusRecord* status = FindStatusRecord("PrinterStatus", port->statusTable, port, false);
  if (!status || !status->data) return kToolNotDone;
  const PrinterStatusWords words = ReadPrinterStatus(port);
  if (words.word[1] & 0x100) return kToolSilent;
  // One shared bit is enough: masks 0x6 and 0x4 match, while a zero mask on either side never
  // does.
  if (!(node->modelMask & port->deviceModelMask)) return kToolOtherModel;
  if (words.word[2] & 0x8) return kToolBusy;
  return 0;
}

void StoreDisplayLanguage(PortRecord* port, DWORD language) {
  // Finding the row, storing the value and marking the change happen under one lock, so other
  // holders of the lock never see the value without its mark.
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("DisplayLang", port->statusTable, port, true);
  if (row && StoreStatusValue(row, &language, false)) row->changed = 1;
  LeaveMonitorLock(port);
}

// The start of every tool request: the printer's node with its manager.
PrinterNode* ToolStart(const char* printer, PortRecord* port) {
  // Cleared ahead of the checks, so a request that fails to start leaves the flag at zero too.
  port->refreshRequested = 0;
  if (!printer || !*printer || !port->statusTable) return nullptr;
  // The nodes are brought up to date and connected before the lookup, because the node handed back
  // must already have its manager.
  SyncPrinterNodes(port);
  ConnectStatusManagers(port);
  if (!(port->kind & PortBidi)) return nullptr;
  PrinterNode* node = NodeNamed(port, printer);
  return (node && node->GetPrinterStatusA && node->manager) ? node : nullptr;
}

// Gives kToolNotDone when there is nothing to write through, 1 when the manager refuses the value,
// and 0 when it is stored.
LONG WriteToolRecord(PrinterNode* node, const char* name, const void* data, DWORD size) {
  if (!node->UpdatePrinterStatusA || !node->manager) return kToolNotDone;
  return node->UpdatePrinterStatusA(node->manager, name, static_cast<const BYTE*>(data), size) == 0 ? 0 : 1;
}

void WriteResult(PrinterNode* node, LONG result) { WriteToolRecord(node, "RWResult", &result, sizeof(result)); }

// Writes the bytes to a device that is not on the network; pending output
// is written again while it shrinks. False when it did not all go out.
bool WriteToDevice(PortRecord* port, const std::string& data) {
  DWORD written = 0;
  if (!WritePortData(port, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()), &written,
                     true, false))
    return false;
  // Each pass must shrink the remainder. With 4000 bytes pending, a pass that leaves 1500
  // continues; if the next also leaves 1500, the rest is freed and the write fails, so a stalled
  // device cannot hold the loop.
  DWORD pending = port->pendingLength;
  while (port->pendingLength) {
    WritePortData(port, nullptr, 0, &written, false, false);
    if (port->pendingLength >= pending) {
      HeapFreeIfAny(port->pendingData);
      port->pendingData = nullptr;
      port->pendingLength = 0;
      return false;
    }
    pending = port->pendingLength;
  }
  return true;
}

// What the device sends, at most `size` bytes (the rest dropped).
void ReadDeviceAnswer(PortRecord* port, std::string& answer, size_t size, int reads) {
  BYTE block[1024];
  for (int i = 0; i < reads; ++i) {
    // Reads until the device gives nothing, then tries again after a pause. Five reads mean four
    // pauses, 1200 ms in all besides the reads themselves.
    for (;;) {
      DWORD got = 0;
      if (!port->lowerMonitor.pfnReadPort ||
          !port->lowerMonitor.pfnReadPort(port->lowerPort, block, sizeof(block), &got) || !got)
        break;
      got = std::min<DWORD>(got, sizeof(block));
      // With 8000 bytes held and a size of 8192, a full block adds only 192; later blocks are
      // still read, which empties the device's output.
      if (answer.size() < size) answer.append(reinterpret_cast<char*>(block), std::min<size_t>(got, size - answer.size()));
    }
    if (i + 1 < reads) Sleep(300);
  }
}

}  // namespace

// A nonzero `preset` skips the exchange and becomes the result. The first form still rewrites
// "QxValue" in that case, so the tool does not find an older answer there.
LONG TrelvixRequest(const char* printer, PortRecord* port, bool firstForm, LONG preset) {
  PrinterNode* node = ToolStart(printer, port);
  if (!node) return kToolNotDone;
  LONG result = preset;
  std::string answer;
  bool haveMutex = false;
  bool openedHere = false;
  if (!preset) {
    std::string data;
    if (!ReadToolRecord(node, firstForm ? "QxValue" : "QxValue2", data) || data.empty() || JobConditions(port)) {
      result = kToolNotDone;
    } else if (!(haveMutex = WaitIoMutex(port)) || JobConditions(port)) {
      // A job already present before the wait gives kToolNotDone; one that appears during the wait
      // gives this code. In that second case haveMutex is already true, so the release at the end
      // still runs.
      result = kToolBusy;
    } else {
      UpdatePrinterStatus(port);
      result = DeviceChecks(port, node);
    }
    if (result == 0 && (port->kind & PortTcp)) {
      char* address = GetTcpPortAddress(port);
      if (!address) {
        result = 1;
      } else if (firstForm) {
        std::vector<BYTE> buffer(kMaxRequestRecord);
        DWORD received = 0;
        // Bytes that arrived count as an answer even when the call itself reports failure, for
        // example after a receive that ended in an error.
        if (!TcpSendAndReceive(address, GetTcpRawPort(port), reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size()), buffer.data(), kMaxRequestRecord, &received) &&
            !received)
          result = 1;
        answer.assign(reinterpret_cast<char*>(buffer.data()), received);
      } else {
        TcpClient* client = nullptr;
        if (TcpOpen(&client, address, GetTcpRawPort(port), true) != 1 ||
            !TcpSend(client, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())))
          result = 1;
        // Needed after a failed TcpOpen as well, since the handle is set even then.
        TcpClose(client);
      }
      HeapFreeIfAny(address);
    } else if (result == 0) {
      // A lower job that was already open belongs to someone else and must stay open; only one
      // opened here is closed below.
      openedHere = !(port->state & LowerJobOpen);
      if (openedHere && !OpenOwnLowerJob(port)) {
        openedHere = false;
        result = kToolNotDone;
      } else {
        DrainDeviceInput(port);
        port->refreshRequested = 1;
        if (!WriteToDevice(port, data)) result = 1;
        else if (firstForm) ReadDeviceAnswer(port, answer, kMaxRequestRecord, 5);
      }
    }
  }
  LONG stored = 0;
  if (firstForm) {
    // The terminator is counted in the stored size, so an empty answer becomes one zero byte
    // rather than a record of no length.
    answer.push_back('\0');
    stored = WriteToolRecord(node, "QxValue", answer.data(), static_cast<DWORD>(answer.size()));
  }
  if (openedHere && (port->state & LowerJobOpen)) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
  }
  // The result goes in after the answer, so a tool that sees a new result can already read the
  // matching "QxValue". The mutex is held until both are written and the lower job is closed.
  WriteResult(node, result);
  if (haveMutex) ReleaseIoMutex(port);
  return result ? result : stored;
}

LONG TrelvixOpenExchange(const char* printer, PortRecord* port, LONG preset, bool machineCheck) {
  PrinterNode* node = ToolStart(printer, port);
  if (!node) return kToolNotDone;
  LONG result = preset;
  if (!result && JobConditions(port)) result = kToolBusy;
  if (!result) {
    UpdatePrinterStatus(port);
    if (machineCheck) result = DeviceChecks(port, node);
  }
  if (!result) {
    if (port->kind & PortTcp) {
      char* address = GetTcpPortAddress(port);
      // The earlier connection is closed first; overwriting the pointer alone would lose it.
      TcpClose(port->tcpClient);
      port->tcpClient = nullptr;
      if (!address || TcpOpen(&port->tcpClient, address, GetTcpRawPort(port), true) != 1) result = 1;
      HeapFreeIfAny(address);
    } else {
      // No connection is kept on these ports: this proves that a lower job can be opened, discards
      // old input and closes the job again if it was opened here.
      const bool openedHere = !(port->state & LowerJobOpen);
      if (openedHere && !OpenOwnLowerJob(port)) {
        result = 1;
      } else {
        DrainDeviceInput(port);
        if (openedHere) {
          LowerEndDocPort(port);
          port->state &= ~LowerJobOpen;
        }
      }
    }
  }
  WriteResult(node, result);
  return result;
}

LONG TrelvixReadExchange(const char* printer, PortRecord* port, LONG preset) {
  PrinterNode* node = ToolStart(printer, port);
  if (!node) return kToolNotDone;
  LONG result = preset;
  std::string text, answer;
  if (!result && !ReadToolRecord(node, "TrelvixUstatusRead", text)) result = kToolNotDone;
  if (!result && ((port->state & JobStarted) || port->jobsHead)) result = kToolBusy;
  if (!result) result = DeviceChecks(port, node);
  // Only a text that begins with "GetResponse" asks for a read; any other text is sent to the
  // device as it stands.
  const bool fetch = text.rfind("GetResponse", 0) == 0;
  bool openedHere = false;
  if (!result && (port->kind & PortTcp)) {
    if (!port->tcpClient) {
      result = 1;
    } else if (fetch) {
      std::vector<BYTE> buffer(kMaxRequestRecord);
      DWORD received = 0;
      TcpReceive(port->tcpClient, buffer.data(), kMaxRequestRecord, &received);
      if (!received) result = 1;
      answer.assign(reinterpret_cast<char*>(buffer.data()), received);
    } else if (!TcpSend(port->tcpClient, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()))) {
      result = 1;
    }
  } else if (!result) {
    openedHere = !(port->state & LowerJobOpen);
    if (openedHere && !OpenOwnLowerJob(port)) {
      openedHere = false;
      result = 1;
    } else if (fetch) {
      // There is no drain on this branch, because it would throw away the very answer being
      // fetched.
      ReadDeviceAnswer(port, answer, kMaxRequestRecord, 1);
    } else {
      DrainDeviceInput(port);
      port->refreshRequested = 1;
      if (!WriteToDevice(port, text)) result = 1;
    }
  }
  // "QxValue" is rewritten after a send or a failure too, then holding just the terminator.
  answer.push_back('\0');
  const LONG stored = WriteToolRecord(node, "QxValue", answer.data(), static_cast<DWORD>(answer.size()));
  if (openedHere && (port->state & LowerJobOpen)) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
  }
  WriteResult(node, result);
  return result ? result : stored;
}

LONG TrelvixEndExchange(const char* printer, PortRecord* port) {
  // Looks the node up directly, without syncing nodes or connecting managers. A null name is
  // searched as an empty one.
  PrinterNode* node = NodeNamed(port, printer ? printer : "");
  if (!node || !node->GetPrinterStatusA) return kToolNotDone;
  if (port->kind & PortTcp) {
    TcpClose(port->tcpClient);
    port->tcpClient = nullptr;
  }
  if (port->kind & PortBidi) WriteResult(node, 0);
  return 0;
}

LONG RefreshStatusByPjl(const char* printer, PortRecord* port) {
  PrinterNode* node = ToolStart(printer, port);
  if (!node) return kToolNotDone;
  std::string names;
  if (!ReadToolRecord(node, "RefreshStatus", names)) return kToolNotDone;
  const DWORD groups = GroupsFor(names, node, port);
  if (!groups) return kToolNotDone;
  // Groups 0x1 and 0x2 are left to the running poller: a request for 0x1 is refused while it runs,
  // but 0x5 goes on because bit 0x4 is set.
  if ((groups & 0x3) && !(groups & 0x4) && (port->state & PollerThread)) return kToolNotDone;
  if (JobConditions(port)) return kToolNotDone;
  if (!WaitIoMutex(port)) return kToolBusy;
  if (JobConditions(port)) {
    ReleaseIoMutex(port);
    return kToolNotDone;
  }
  UpdatePrinterStatus(port);
  if (port->kind & PortTcp) {
    // The display language by SNMP, stored when the tool asked for it.
    DWORD language = 0;
    port->displayLangStatus = ReadDisplayLangBySnmp(port, &language);
    if (port->displayLangStatus == ERROR_SUCCESS) {
      // The port's own copy is updated on each successful read; the "DisplayLang" record is
      // touched only if bit 0x20 was requested.
      port->displayLanguage = language;
      if (groups & 0x20) StoreDisplayLanguage(port, language);
      PublishStatusRecords(port);
    }
    ReleaseIoMutex(port);
    return 0;
  }
  LONG result = 0;
  if (groups & (0x8 | 0x10 | 0x20)) {
    result = DeviceChecks(port, node);
    const bool openedHere = !(port->state & LowerJobOpen);
    if (result == 0 && openedHere && !OpenOwnLowerJob(port)) result = kToolNotDone;
    if (result == 0) {
      DrainDeviceInput(port);
      // Groups of 0x28 produce the language inquiry and then the status inquiry, enclosed by the
      // two exit sequences that open and end the PJL part.
      std::string request = kToolUel;
      if (groups & 0x20) request += "@PJL DINQUIRE LANG\r\n";
      if (groups & 0x8) request += "@PJL INFO STATUS\r\n";
      if (groups & 0x10) request += "@PJL INFO ASSETPLATE\r\n";
      request += kToolUel;
      port->refreshRequested = 1;
      DWORD written = 0;
      if (WritePortData(port, reinterpret_cast<const BYTE*>(request.data()), static_cast<DWORD>(request.size()),
                        &written, false, false) &&
          written == request.size()) {
        // The answers may arrive late and in pieces, so they are collected in five rounds, 300 ms
        // apart.
        for (int i = 0; i < 5; ++i) {
          ReadDeviceResponses(port, 0);
          if (i < 4) Sleep(300);
        }
        PublishStatusRecords(port);
      } else {
        result = kToolBusy;
      }
      if (openedHere && (port->state & LowerJobOpen)) {
        LowerEndDocPort(port);
        port->state &= ~LowerJobOpen;
      }
    }
  } else if (groups & 0x2) {
    result = (ReadPrinterStatus(port).word[1] & 0x100) ? kToolSilent : 0;
  }
  if (!(port->state & PollerThread) && (groups & 0x1)) {
    port->refreshRequested = 1;
    ResetPortStatus(port);
  }
  ReleaseIoMutex(port);
  return result;
}

}  // namespace qvlm
