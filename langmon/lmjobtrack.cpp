// Job tracking: the device's job messages (START, PAGE, END and the NAME
// that ties them to a job of the port's list) fill "PrintingJobInfo2", and
// a job the device has finished is reported printed to the spooler.
#include <cstring>

#include "langmon/lmport.h"

namespace qvlm {
namespace {

StatusRecord* JobInfoRecord(PortRecord* port) {
  return FindStatusRecord("PrintingJobInfo2", port->statusTable, port, false);
}

JobNode* JobNodeById(PortRecord* port, DWORD jobId) {
  for (JobNode* node = port->jobsHead; node; node = node->next)
    if (node->jobId == jobId) return node;
  return nullptr;
}

// A job the device has finished: reported printed once, when all its data
// reached the port, and taken off the list. With `awaitEnd`, a job whose
// data has not all reached the port yet (the device can finish a job before
// the port's end of document) stays on the list, marked, and the end of
// document reports it.
void FinishJobNode(PortRecord* port, JobNode* node, bool awaitEnd = false) {
  if (awaitEnd && !(node->flags & 0x20)) {
    node->flags |= 0x40;
    return;
  }
  if ((node->flags & 0x20) && !(node->flags & 0x10)) {
    ReportJobPrinted(port, node->printer ? node->printer : port->currentPrinter, node->jobId, 1);
    node->flags |= 0x10;
  }
  for (JobNode** link = &port->jobsHead; *link; link = &(*link)->next) {
    if (*link != node) continue;
    *link = node->next;
    if (port->jobsTail == node) {
      port->jobsTail = port->jobsHead;
      while (port->jobsTail && port->jobsTail->next) port->jobsTail = port->jobsTail->next;
    }
    HeapFreeIfAny(node);
    break;
  }
  if (!port->jobsHead) SetPrinterStatusJobBit(port, false);
}

// Publishes the job information held: the started value with the job and
// its pages; an ended one with both cleared.
void PublishJobInfo(PortRecord* port) {
  StatusRecord* row = JobInfoRecord(port);
  if (!row) return;
  BYTE value[320];
  std::memcpy(value, port->jobInfoValue, sizeof(value));
  if (port->jobInfoValueMarks & JobInfoEnded) std::memset(value + 288, 0, 8);
  StoreStatusValue(row, value, true);
  row->flags = (row->flags & ~(JobInfoStarted | JobInfoEnded | JobInfoQueued)) | port->jobInfoValueMarks;
  row->changed = 1;
  PublishStatusRecords(port);
}

}  // namespace

bool PollerFollowsJobs(const PortRecord* port) {
  if (!(port->state & PollerThread)) return false;
  if (port->kind & PortUsb) return port->statusBlockSeen != 0;
  // A network printer's job table, read by SNMP.
  return (port->kind & PortTcp) && port->snmpClient && port->statusBlockSeen;
}

void JobStartLine(PortRecord* port) {
  EnterMonitorLock(port);
  std::memset(port->jobInfo, 0, sizeof(port->jobInfo));
  port->jobInfoMarks = JobInfoStarted | JobInfoQueued;
  port->jobInfoPending = 1;
  LeaveMonitorLock(port);
}

void JobEndLine(PortRecord* port) {
  EnterMonitorLock(port);
  port->pageBaseline = 0;
  if (port->jobInfoHeld) {
    std::memcpy(port->jobInfo, port->jobInfoValue, sizeof(port->jobInfo));
    port->jobInfoMarks = (port->jobInfoValueMarks & JobInfoStarted) | JobInfoEnded;
  } else {
    if (!port->jobInfoPending) std::memset(port->jobInfo, 0, sizeof(port->jobInfo));
    port->jobInfoMarks = (port->jobInfoPending ? JobInfoStarted : 0) | JobInfoEnded;
  }
  port->jobInfoPending = 1;
  LeaveMonitorLock(port);
}

bool JobNameLine(PortRecord* port, const char* value, const char* end) {
  DWORD jobId = 0;
  bool found = false;
  JobNode* node = nullptr;
  const bool ended = (port->jobInfoMarks & JobInfoEnded) != 0;
  if (end - value >= 7 && std::memcmp(value, "\"MSJOB ", 7) == 0) {
    unsigned long long n = 0;
    const char* p = value + 7;
    while (p < end && *p >= '0' && *p <= '9' && n <= 0xFFFFFFFFull) n = n * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == value + 7 || n > 0xFFFFFFFFull) return true;  // no number that fits: the line changes nothing
    jobId = static_cast<DWORD>(n);
    found = true;
    node = JobNodeById(port, jobId);
  } else {
    if (value >= end || (*value != '"' && !(end - value >= 2 && value[0] == '0' && value[1] == '3'))) return false;
    const char* p = *value == '"' ? value + 1 : value;
    char name[25] = {};
    size_t n = 0;
    while (p < end && n < 24 && *p != '"' && *p != '\r' && *p != '\n') name[n++] = *p++;
    if (!n) return true;
    for (JobNode* candidate = port->jobsHead; candidate && !node; candidate = candidate->next) {
      const char* own = ended ? candidate->trailerName : candidate->headerName;
      if (std::strcmp(own, name) == 0) node = candidate;
    }
    if (!node) return true;
    jobId = node->jobId;
    found = true;
    if (!ended) node->headerName[0] = 0;
  }
  EnterMonitorLock(port);
  if (found && port->jobInfoPending) {
    std::memcpy(port->jobInfo + 288, &jobId, 4);
    std::memcpy(port->jobInfoValue, port->jobInfo, sizeof(port->jobInfoValue));
    port->jobInfoValueMarks = port->jobInfoMarks;
    port->jobInfoHeld = 1;
    PublishJobInfo(port);
    port->jobInfoPending = 0;
    port->pageBaseline = 0;
    if (ended) {
      // The device has finished the job.
      port->jobInfoHeld = 0;
      port->jobInfoValueMarks = 0;
      if (node) FinishJobNode(port, node, true);
    }
  }
  LeaveMonitorLock(port);
  return true;
}

void JobPageCount(PortRecord* port, DWORD pages) {
  EnterMonitorLock(port);
  if (port->jobInfoHeld && pages) {
    DWORD field = 0;
    std::memcpy(&field, port->jobInfoValue + 292, 4);
    if (field == 0) port->pageBaseline = 0;
    // A count below the baseline means the device's counter started again.
    if (pages < port->pageBaseline) port->pageBaseline = 0;
    if (pages != port->pageBaseline) {
      field += pages - port->pageBaseline;
      port->pageBaseline = pages;
      std::memcpy(port->jobInfoValue + 292, &field, 4);
    }
    PublishJobInfo(port);
  }
  LeaveMonitorLock(port);
}

void FinishTrackedJobs(PortRecord* port) {
  EnterMonitorLock(port);
  const DWORD head = port->jobsHead ? port->jobsHead->jobId : 0;
  while (port->jobsHead) FinishJobNode(port, port->jobsHead);
  const DWORD zero = 0;
  SetStatusValue(port, "PrinterQueue", &zero, 4);
  std::memset(port->jobInfoValue, 0, sizeof(port->jobInfoValue));
  std::memcpy(port->jobInfoValue + 288, &head, 4);
  port->jobInfoValueMarks = JobInfoEnded;
  PublishJobInfo(port);
  port->jobInfoHeld = 0;
  port->jobInfoValueMarks = 0;
  LeaveMonitorLock(port);
}

void ApplyDeviceStatusRules(PortRecord* port, DWORD status, BYTE) {
  // Status 4: the device holds the job; any other lifts that unless the
  // job's end is still awaited.
  if (status == 4) SetJobStatusBits(port, 4, true);
  else if (!(port->state & JobStarted)) SetJobStatusBits(port, 4, false);
}

}  // namespace qvlm
