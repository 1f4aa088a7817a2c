// Network printers by SNMP: the port's client kept in line with its address
// and community, the identifier object with its community fallbacks, the
// printer's job table and its display language.
#include <cstdio>
#include <cstring>
#include <string>

#include "langmon/lmport.h"
#include "langmon/lmsnmp.h"
#include "platform/wstring.h"

namespace qvlm {
namespace {

constexpr LONG kJobPrinted = 17;
constexpr LONG kJobCompleted = 14;
constexpr DWORD kStatusNoLanguage = 1906;

// ASCII letters only are folded. Null equals only null. The loop ends at the shorter text, so the
// last comparison tells a prefix from a full match: "ab" and "abc" differ there.
bool SameTextNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// A null community is stored as empty, which SyncSnmpClient takes as not yet set. Text longer than
// the field is cut to fit.
void SetCommunity(PortRecord* port, const char* community) {
  std::snprintf(port->community, sizeof(port->community), "%s", community ? community : "");
}

// The client is built from the address and community it is given, so a change of either takes
// effect only through here. Without an address the port is left with no client.
void Recreate(PortRecord* port) {
  FreeSnmpClient(port->snmpClient);
  port->snmpClient = port->address ? CreateSnmpClient(port->address, port->community[0] ? port->community : nullptr)
                                   : nullptr;
}

bool IsFinishedState(LONG state) { return state == kJobPrinted || state == kJobCompleted; }

// Commits the job information being assembled with the job's identifier.
void CommitJob(PortRecord* port, DWORD jobId) {
  char value[32];
  // The quotes are part of the value. At most 18 characters are written (two quotes, "MSJOB " and
  // ten digits), so n stays inside the buffer and marks the end passed on.
  const int n = std::snprintf(value, sizeof(value), "\"MSJOB %lu\"", static_cast<unsigned long>(jobId));
  JobNameLine(port, value, value + n);
}

void StartJob(PortRecord* port, JobNode* node) {
  JobStartLine(port);
  // An empty header name marks the job as started: the job table search walks past such jobs, and
  // the closing loop does not start them again.
  node->headerName[0] = 0;
  CommitJob(port, node->jobId);
}

}  // namespace

// Gives 0 for every failure, so callers need to check for it.
WORD GetTcpRawPort(PortRecord* port) {
  const WString xcv = WSTR(",XcvPort ") + WString(port->portName);
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(const_cast<LPWSTR>(xcv.c_str()), &handle, &defaults)) return 0;
  DWORD number = 0, needed = 0, status = 0;
  // XcvDataW's own result tells only that the call went through; the port monitor's result is in
  // status. The size check refuses a reply that is not a full DWORD.
  const bool read = XcvDataW(handle, WSTR("PortNumber"), nullptr, 0, reinterpret_cast<BYTE*>(&number), sizeof(number),
                             &needed, &status) &&
                    status == ERROR_SUCCESS && needed == sizeof(number);
  ClosePrinter(handle);
  // The range is checked before the cast, which would turn 65537 into 1.
  return (read && number > 0 && number < 65536) ? static_cast<WORD>(number) : 0;
}

bool SnmpEnabledForPort(PortRecord* port) {
  const WString xcv = WSTR(",XcvPort ") + WString(port->portName);
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  // A port that can't be opened this way counts as enabled; only a complete reply of zero gives
  // false.
  if (!OpenPrinterW(const_cast<LPWSTR>(xcv.c_str()), &handle, &defaults)) return true;
  DWORD enabled = 1, needed = 0, status = 0;
  const bool read = XcvDataW(handle, WSTR("SNMPEnabled"), nullptr, 0, reinterpret_cast<BYTE*>(&enabled), sizeof(enabled),
                             &needed, &status) &&
                    status == ERROR_SUCCESS && needed == sizeof(enabled);
  ClosePrinter(handle);
  // A port monitor that does not say asks by SNMP, as before.
  return !read || enabled != 0;
}

// Takes and releases the lock itself; the readers below call it before they take the lock for
// their queries.
bool SyncSnmpClient(PortRecord* port) {
  EnterMonitorLock(port);
  char* address = GetTcpPortAddress(port);
  bool changed = false;
  if (address && !SameTextNoCase(address, port->address)) {
    HeapFreeIfAny(port->address);
    // The port takes over the new text. An address that is null or unchanged goes to the other
    // branch, so a failed lookup keeps the old address.
    port->address = address;
    changed = true;
  } else {
    HeapFreeIfAny(address);
  }
  char* settings = ReadSnmpCommunity();
  if (!port->community[0]) {
    SetCommunity(port, settings ? settings : "public");
    // A port on "public" is left there even when the settings differ, because
    // ReadNetworkIdentifier may have fallen back to it. With "abc" in the settings, "old" becomes
    // "abc" but "public" stays.
    changed = true;
  } else if (settings && std::strcmp(port->community, "public") != 0 && std::strcmp(port->community, settings) != 0) {
    SetCommunity(port, settings);
    changed = true;
  }
  HeapFreeIfAny(settings);
  if (changed || !port->snmpClient) Recreate(port);
  const bool have = port->snmpClient != nullptr;
  LeaveMonitorLock(port);
  return have;
}

bool ReadNetworkIdentifier(PortRecord* port, char* out, size_t outSize) {
  if (!out || !outSize) return false;
  out[0] = 0;
  if (!SyncSnmpClient(port)) return false;
  EnterMonitorLock(port);
  // An empty answer counts as none and leads to the second community.
  bool answered = SnmpGet(port->snmpClient, out, outSize, kSnmpIdentifierObject) && out[0];
  if (!answered) {
    char* settings = ReadSnmpCommunity();
    const char* next = nullptr;
    // The settings' community is tried first, then "public", each only if it differs from the one
    // that just failed. The choice stays on the port even if the retry fails, so the next call can
    // try the other one.
    if (settings && std::strcmp(port->community, settings) != 0) next = settings;
    else if (std::strcmp(port->community, "public") != 0) next = "public";
    if (next) {
      // The printer takes another community: that one is kept.
      SetCommunity(port, next);
      Recreate(port);
      answered = port->snmpClient && SnmpGet(port->snmpClient, out, outSize, kSnmpIdentifierObject) && out[0];
    }
    HeapFreeIfAny(settings);
  }
  LeaveMonitorLock(port);
  if (!answered) out[0] = 0;
  return answered;
}

void ReadNetworkJobTable(PortRecord* port) {
  if (!SyncSnmpClient(port)) return;
  EnterMonitorLock(port);
  SnmpClient* client = port->snmpClient;
  SnmpWalk(client, kSnmpJobNameColumn);
  const std::string column = kSnmpJobNameColumn;
  char name[256], objectId[256];
  bool stopped = false;
  while (SnmpNextResult(client, name, nullptr, nullptr, objectId)) {
    if (stopped || !name[0]) continue;
    // Names longer than the job list's are cut to its length.
    name[kJobNameLength] = 0;
    JobNode* node = nullptr;
    bool byHeader = false;
    for (JobNode* candidate = port->jobsHead, *before = nullptr; candidate; before = candidate, candidate = candidate->next) {
      // The walk passes started jobs only and ends with the first job not yet started, so a row
      // can't start a job ahead of an earlier one.
      if (before && before->headerName[0]) break;
      if (std::strcmp(candidate->headerName, name) == 0) byHeader = true;
      else if (std::strcmp(candidate->trailerName, name) != 0) continue;
      node = candidate;
      break;
    }
    if (!node) continue;
    // Column 9 of the same row holds the job's state.
    std::string stateId = objectId;
    if (stateId.compare(0, column.size(), column) != 0) continue;
    // Only the column's last character is replaced, so the column's final number must be a single
    // digit. A row X.c.5 of column X.c becomes X.9.5.
    stateId = column.substr(0, column.size() - 1) + "9" + stateId.substr(column.size());
    LONG state = 0;
    // A state that can't be read counts as unfinished.
    if (!SnmpGet(client, &state, stateId.c_str())) state = 0;
    if (byHeader) {
      StartJob(port, node);
      // The job just started is still in progress, so the remaining rows are read but no longer
      // matched.
      if (!IsFinishedState(state)) stopped = true;
    }
    if (IsFinishedState(state)) node->flags |= 0x8;
  }
  SnmpClearResults(client);
  LeaveMonitorLock(port);
  // Every job up to the last one finished: started when not yet, then ended.
  JobNode* last = nullptr;
  for (JobNode* node = port->jobsHead; node; node = node->next)
    if (node->flags & 0x8) last = node;
  while (last && port->jobsHead) {
    JobNode* node = port->jobsHead;
    // Taken before the calls below, since ending the job can remove the node; the identifier is
    // copied for the same reason. With jobs 4, 5 and 6 listed and 5 marked finished, 4 and 5 are
    // ended and 6 stays.
    const bool wasLast = node == last;
    last = wasLast ? nullptr : last;
    const DWORD jobId = node->jobId;
    if (node->headerName[0]) StartJob(port, node);
    JobEndLine(port);
    CommitJob(port, jobId);
    // The job's end takes it off the list; a job the end could not report
    // (its data did not all reach the port) stays with the spooler.
    if (wasLast || (port->jobsHead && port->jobsHead->jobId == jobId)) break;
  }
}

// The language is written only on success.
DWORD ReadDisplayLangBySnmp(PortRecord* port, DWORD* language) {
  if (!language || !SyncSnmpClient(port)) return kStatusNoLanguage;
  EnterMonitorLock(port);
  LONG value = 0;
  bool read = SnmpGet(port->snmpClient, &value, kSnmpDisplayLanguage) != 0;
  if (!read) {
    // The column without an instance: its first instance.
    char next[256] = {};
    // A get-next can run on into another object, so the name found must continue the requested one
    // with a dot; a bare prefix match would also accept a number such as 10 for 1.
    read = SnmpGetNext(port->snmpClient, kSnmpDisplayLanguage, next, sizeof(next), nullptr, 0, nullptr) &&
           std::strncmp(next, kSnmpDisplayLanguage, std::strlen(kSnmpDisplayLanguage)) == 0 &&
           next[std::strlen(kSnmpDisplayLanguage)] == '.' && SnmpGet(port->snmpClient, &value, next);
  }
  LeaveMonitorLock(port);
  if (!read || value < 0) return kStatusNoLanguage;
  *language = static_cast<DWORD>(value);
  return ERROR_SUCCESS;
}

}  // namespace qvlm
