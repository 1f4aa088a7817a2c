// The status tools' refresh request ("Refresh:"): the records the tool
// names in the manager's "RefreshStatus" are refreshed from the device, by
// PJL on USB ports and by SNMP on Standard TCP/IP ports.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "langmon/lmport.h"
#include "langmon/lmstatusdb.h"

namespace qvlm {
namespace {

constexpr LONG kToolNotDone = -19;
constexpr LONG kToolSilent = -37;
constexpr LONG kToolBusy = -38;
constexpr LONG kToolOtherModel = -80;
// The tools' request records are small; a larger one is not read.
constexpr DWORD kMaxRequestRecord = 8192;
constexpr const char* kToolUel = "\x1B%-12345X";

PrinterNode* NodeNamed(PortRecord* port, const char* printer) {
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
  if (!(rc == -33 || rc == -36 || needed) || needed == 0 || needed > kMaxRequestRecord) return false;
  std::vector<BYTE> buffer(needed + 1, 0);
  if (node->GetPrinterStatusA(node->manager, name, buffer.data(), needed, &needed) != 0) return false;
  value.assign(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(needed, buffer.size() - 1));
  value = value.substr(0, value.find('\0'));
  return true;
}

DWORD GroupsFor(const std::string& names, PrinterNode* node, PortRecord* port) {
  DWORD groups = 0;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    if (!name.empty())
      if (StatusRecord* row = FindStatusRecordForMask(name.c_str(), port->statusTable, node->modelMask)) {
        if ((name == "PrinterQueue" || name == "PrintingJobInfo2") && port->jobEnded) row->group = 0x2;
        groups |= row->group;
      }
    start = end + 1;
  }
  return groups;
}

bool JobConditions(PortRecord* port) { return port->jobsHead || (port->state & JobStarted) || port->docOpen; }

LONG DeviceChecks(PortRecord* port, PrinterNode* node) {
  StatusRecord* status = FindStatusRecord("PrinterStatus", port->statusTable, port, false);
  if (!status || !status->data) return kToolNotDone;
  const PrinterStatusWords words = ReadPrinterStatus(port);
  if (words.word[1] & 0x100) return kToolSilent;
  if (!(node->modelMask & port->deviceModelMask)) return kToolOtherModel;
  if (words.word[2] & 0x8) return kToolBusy;
  return 0;
}

void StoreDisplayLanguage(PortRecord* port, DWORD language) {
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("DisplayLang", port->statusTable, port, true);
  if (row && StoreStatusValue(row, &language, false)) row->changed = 1;
  LeaveMonitorLock(port);
}

}  // namespace

LONG RefreshStatusByPjl(const char* printer, PortRecord* port) {
  port->refreshRequested = 0;
  if (!printer || !*printer || !port->statusTable) return kToolNotDone;
  SyncPrinterNodes(port);
  ConnectStatusManagers(port);
  if (!(port->kind & PortBidi)) return kToolNotDone;
  PrinterNode* node = NodeNamed(port, printer);
  if (!node || !node->GetPrinterStatusA || !node->manager) return kToolNotDone;
  std::string names;
  if (!ReadToolRecord(node, "RefreshStatus", names)) return kToolNotDone;
  const DWORD groups = GroupsFor(names, node, port);
  if (!groups) return kToolNotDone;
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
