// Job tracking: the device's job messages (START, PAGE, END and the NAME
// that ties them to a job of the port's list) fill "PrintingJobInfo2", and
// a job the device has finished is reported printed to the spooler.
#include <cstring>

#include "interfaces/statusrecords.h"
#include "langmon/lmport.h"

namespace qvlm {
namespace {

constexpr DWORD kJobInfoPauseMs = 150;
constexpr DWORD kJobInfoCommitPauseMs = 100;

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
  BYTE value[qvstatus::kPrintingJobInfoSize];
  std::memcpy(value, port->jobInfoValue, sizeof(value));
  // An ended value goes out without its job (and, when it also started,
  // without its pages).
  if (port->jobInfoValueMarks & JobInfoEnded) {
    std::memset(value + qvstatus::kJobId, 0, 4);
    if (port->jobInfoValueMarks & JobInfoStarted) std::memset(value + qvstatus::kJobPages, 0, 4);
  }
  StoreStatusValue(row, value, true);
  const DWORD queued = port->jobInfoQueued ? JobInfoQueued : 0;
  row->flags = (row->flags & ~(JobInfoStarted | JobInfoEnded | JobInfoQueued)) | port->jobInfoValueMarks | queued;
  row->changed = 1;
  PublishStatusRecords(port);
}

// A value of the job-information record for one job (zero but for its
// identifier) published to the manager as it is.
void PublishJobValue(PortRecord* port, DWORD jobId) {
  StatusRecord* row = JobInfoRecord(port);
  if (!row) return;
  BYTE value[qvstatus::kPrintingJobInfoSize] = {};
  std::memcpy(value + qvstatus::kJobId, &jobId, 4);
  StoreStatusValue(row, value, true);
  row->changed = 1;
  PublishStatusRecords(port);
}

// The jobs of the list before `node`, which the device has finished without
// saying so: each is published as printing and then as done, and taken off
// the list (reported printed).
void CatchUpJobsBefore(PortRecord* port, JobNode* node, bool ended) {
  bool first = true;
  bool any = false;
  while (port->jobsHead && port->jobsHead != node) {
    JobNode* earlier = port->jobsHead;
    const bool suspended = earlier->printer && (earlier->printer->flags & NodePublishSuspended);
    const bool onlyEnd = suspended || (first && (ended || (earlier->flags & 0x1)));
    if (!onlyEnd) PublishJobValue(port, earlier->jobId);
    PublishJobValue(port, 0);
    first = false;
    any = true;
    FinishJobNode(port, earlier, true);
    // A job kept for its end of document stays: the catch-up ends there.
    if (port->jobsHead == earlier) break;
  }
  if (ended && any) PublishJobValue(port, node->jobId);
}

// Publishes the value held (kind 2): the jobs before its job are caught up,
// an ended value that had started moves the queue on, and a job the device
// finished leaves the list.
void PublishHeldJobInfo(PortRecord* port) {
  for (;;) {
    DWORD jobId = 0;
    std::memcpy(&jobId, port->jobInfoValue + qvstatus::kJobId, 4);
    JobNode* node = JobNodeById(port, jobId);
    if (!node) return;
    const DWORD marks = port->jobInfoValueMarks;
    const bool started = (marks & JobInfoStarted) != 0, ended = (marks & JobInfoEnded) != 0;
    if (started && node != port->jobsHead) CatchUpJobsBefore(port, node, ended);
    if (started && ended) Sleep(kJobInfoPauseMs);
    PublishJobInfo(port);
    if (started) node->flags |= 0x1;
    if (!ended) return;
    if (!started) {
      port->jobInfoValueMarks &= ~JobInfoEnded;
      return;
    }
    port->jobInfoValueMarks = 0;
    port->jobInfoHeld = 0;
    // The device has finished the job: the head leaves the list, on a USB
    // port with the nodes of the same job after it.
    if (node == port->jobsHead) {
      const bool usb = (port->kind & PortUsb) != 0;
      FinishJobNode(port, node, true);
      while (usb && port->jobsHead && port->jobsHead->jobId == jobId && !(port->jobsHead->flags & 0x40))
        FinishJobNode(port, port->jobsHead, true);
    }
    if (!port->jobInfoQueued) return;
    // The job queued behind it is published at once.
    std::memcpy(port->jobInfoValue, port->jobInfoQueue[0], sizeof(port->jobInfoValue));
    port->jobInfoValueMarks = port->jobInfoQueueMarks[0];
    port->jobInfoHeld = 1;
    --port->jobInfoQueued;
    std::memmove(port->jobInfoQueue[0], port->jobInfoQueue[1], sizeof(port->jobInfoQueue[0]) * port->jobInfoQueued);
    std::memmove(port->jobInfoQueueMarks, port->jobInfoQueueMarks + 1, sizeof(DWORD) * port->jobInfoQueued);
    Sleep(kJobInfoPauseMs);
  }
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
    // A job cancelled or failed on the device names its job once more.
    if (port->dropNextJobName) {
      port->dropNextJobName = 0;
      return true;
    }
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
    std::memcpy(port->jobInfo + qvstatus::kJobId, &jobId, 4);
    const DWORD marks = port->jobInfoMarks;
    const DWORD held = port->jobInfoHeld ? port->jobInfoValueMarks : 0;
    const bool opens = (marks & JobInfoStarted) && !(marks & JobInfoEnded);
    DWORD heldJob = 0;
    std::memcpy(&heldJob, port->jobInfoValue + qvstatus::kJobId, 4);
    // (A held job no longer on the list holds nothing up.)
    const bool printing =
        port->jobInfoHeld && (held & JobInfoStarted) && !(held & JobInfoEnded) && JobNodeById(port, heldJob);
    port->jobInfoPending = 0;
    port->pageBaseline = 0;
    if (opens && printing) {
      // A later job starts while the device prints an earlier one: it waits
      // behind it (a full queue keeps what it has).
      if (port->jobInfoQueued < kJobInfoQueueLength) {
        std::memcpy(port->jobInfoQueue[port->jobInfoQueued], port->jobInfo, sizeof(port->jobInfo));
        port->jobInfoQueueMarks[port->jobInfoQueued] = marks;
        ++port->jobInfoQueued;
      }
    } else {
      const bool endsHeld = port->jobInfoHeld && (marks & JobInfoEnded);
      if (!endsHeld) port->jobInfoQueued = 0;
      std::memcpy(port->jobInfoValue, port->jobInfo, sizeof(port->jobInfoValue));
      port->jobInfoValueMarks = marks;
      port->jobInfoHeld = 1;
      if (endsHeld) Sleep(kJobInfoCommitPauseMs);
      PublishHeldJobInfo(port);
    }
  }
  LeaveMonitorLock(port);
  return true;
}

void JobPageCount(PortRecord* port, DWORD pages) {
  // The reader of the replies calls this with the port's lock held: taking
  // it again (the thread's id, the mutex) cost a fifth of a page reply.
  const bool lock = !port->pjl.lockHeld;
  if (lock) EnterMonitorLock(port);
  if (port->jobInfoHeld && pages) {
    DWORD field = 0;
    std::memcpy(&field, port->jobInfoValue + qvstatus::kJobPages, 4);
    if (field == 0) port->pageBaseline = 0;
    // A count below the baseline means the device's counter started again.
    if (pages < port->pageBaseline) port->pageBaseline = 0;
    if (pages != port->pageBaseline) {
      field += pages - port->pageBaseline;
      port->pageBaseline = pages;
      std::memcpy(port->jobInfoValue + qvstatus::kJobPages, &field, 4);
    }
    PublishJobInfo(port);
  }
  if (lock) LeaveMonitorLock(port);
}

void JobResultLine(PortRecord* port, const char* value, const char* end) {
  static const char kHostCancelled[] = "HOST_CANCELED";
  const size_t length = sizeof(kHostCancelled) - 1;
  if (value >= end) {
    if (port->postScriptJob) port->dropNextJobName = 1;
    return;
  }
  if (static_cast<size_t>(end - value) < length || std::memcmp(value, kHostCancelled, length) != 0) return;
  // The host cancelled the job: its end is reported, and the jobs are
  // released with the current one cancelled.
  EnterMonitorLock(port);
  port->jobEndReported = 1;
  ReleaseJobs(port, true);
  LeaveMonitorLock(port);
}

void FinishTrackedJobs(PortRecord* port) {
  EnterMonitorLock(port);
  const DWORD head = port->jobsHead ? port->jobsHead->jobId : 0;
  while (port->jobsHead) FinishJobNode(port, port->jobsHead);
  const DWORD zero = 0;
  SetStatusValue(port, "PrinterQueue", &zero, 4);
  std::memset(port->jobInfoValue, 0, sizeof(port->jobInfoValue));
  std::memcpy(port->jobInfoValue + qvstatus::kJobId, &head, 4);
  port->jobInfoValueMarks = JobInfoEnded;
  PublishJobInfo(port);
  port->jobInfoHeld = 0;
  port->jobInfoValueMarks = 0;
  LeaveMonitorLock(port);
}

void ApplyDeviceStatusRules(PortRecord* port, DWORD status, BYTE mode) {
  // An idle device: the job's end is reported; jobs the end of document
  // left to the status side are finished once the device has been idle
  // for a while after it (not at the first report), and jobs still listed
  // after three idle reports between jobs are released.
  const bool idle = status == 49 || status == 50 || status == 55 || status == 56 || status == 58;
  const bool started = (port->state & JobStarted) != 0;
  // During a job only the end of document's wait for a cancelled job's end
  // takes the report.
  if (idle && (!started || (port->state & EndDocWaiting))) port->jobEndReported = 1;
  if (idle && !started) {
    if (port->jobEndMarkTick) {
      ++port->reportsSinceJobEnd;
      if (!port->pollerWakeEvent ||
          (port->reportsSinceJobEnd > 1 &&
           GetTickCount() - port->jobEndMarkTick >= (port->pollCycleMs ? port->pollCycleMs : kPollJobCycleMs))) {
        port->jobEndMarkTick = 0;
        FinishTrackedJobs(port);
      }
    }
  }
  if (idle && port->jobsHead && !started) {
    if (++port->idleReports >= 3) {
      port->idleReports = 0;
      EnterMonitorLock(port);
      ReleaseJobs(port, false);
      LeaveMonitorLock(port);
    }
  } else {
    port->idleReports = 0;
  }
  // The device says the job is over.
  if (status == 7 || (mode == 2 && status != 46 && !port->jobsHead)) port->jobEndReported = 1;
  // Status 4: the device holds the job; any other lifts that unless the
  // job's end is still awaited.
  if (status == 4) SetJobStatusBits(port, 4, true);
  else if (!(port->state & JobStarted)) SetJobStatusBits(port, 4, false);
}

}  // namespace qvlm
