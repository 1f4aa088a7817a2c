// Raw jobs: a document written through a printer handle goes into its spool
// file C:\Windows\System32\spool\PRINTERS\<id>.SPL; the job's record (a
// sub-key of ...\Print\Jobs named by the five-digit id) keeps what
// GetJobW and EnumJobsW report, so that other processes see the job too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/registry/registry_dump.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/win32.h"

namespace qvplat::spooler {
namespace {

std::mutex& JobObserverLock() {
  static std::mutex lock;
  return lock;
}
qvplat::test::JobObserver& JobObserverSlot() {
  static qvplat::test::JobObserver observer;
  return observer;
}

void ObserveJob(qvplat::test::JobEvent::Kind kind, DWORD id, const std::u16string& document, DWORD priority,
                DWORD status) {
  qvplat::test::JobObserver observer;
  {
    std::lock_guard<std::mutex> guard(JobObserverLock());
    observer = JobObserverSlot();
  }
  if (!observer) return;
  qvplat::test::JobEvent event;
  event.kind = kind;
  event.jobId = id;
  event.document = document;
  event.priority = priority;
  event.status = status;
  observer(event);
}


std::u16string JobKeyName(DWORD id) {
  char text[16];
  std::snprintf(text, sizeof(text), "%05u", id);
  return FromUtf8(text);
}

std::u16string JobKeyPath(DWORD id) { return JoinKey(kJobsKey, JobKeyName(id)); }

}  // namespace

std::string SpoolHostPath(DWORD id) {
  const std::string folder = HostPath(kSpoolFolder);
  if (folder.empty()) return folder;
  char name[16];
  std::snprintf(name, sizeof(name), "/%05u.SPL", id);
  return folder + name;
}

namespace {

// Fault injection of WritePrinter and EndPagePrinter.
struct FaultState {
  std::mutex lock;
  test::WritePrinterFault fault;
  DWORD calls = 0;
  DWORD endPageError = 0;
  test::WritePrinterObserver observer;
  // Whether a fault or an observer is set: without one a WritePrinter takes
  // no lock of these hooks (a small write is a few hundred instructions
  // besides its write of the spool file).
  std::atomic<bool> armed{false};
  // Under `lock`.
  void Rearm() {
    armed.store(fault.failAtCall != 0 || fault.maxBytesPerCall != 0 || endPageError != 0 || observer != nullptr,
                std::memory_order_release);
  }
};
FaultState& Faults() {
  static FaultState state;
  return state;
}
const bool kFaultReset = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(Faults().lock);
    Faults().fault = test::WritePrinterFault();
    Faults().calls = 0;
    Faults().endPageError = 0;
    Faults().observer = nullptr;
    Faults().Rearm();
  });
  return true;
}();

// Jobs of this process that SetJobW cancelled: their writers stop at once.
struct CancelledState {
  std::mutex lock;
  std::vector<DWORD> ids;
  // ids.size(), written under `lock`: a writer of a job nobody cancelled
  // looks no further.
  std::atomic<size_t> count{0};
};
CancelledState& Cancelled() {
  static CancelledState state;
  return state;
}
const bool kCancelledReset = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(Cancelled().lock);
    Cancelled().ids.clear();
    Cancelled().count.store(0, std::memory_order_release);
  });
  return true;
}();
void MarkCancelled(DWORD id) {
  CancelledState& state = Cancelled();
  std::lock_guard<std::mutex> guard(state.lock);
  state.ids.push_back(id);
  state.count.store(state.ids.size(), std::memory_order_release);
}
bool TakeCancelled(DWORD id, bool remove) {
  CancelledState& state = Cancelled();
  if (state.count.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> guard(state.lock);
  auto& ids = state.ids;
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return false;
  if (remove) {
    ids.erase(it);
    state.count.store(ids.size(), std::memory_order_release);
  }
  return true;
}

// Everything a JOB_INFO level reports.
struct JobRecord {
  DWORD id = 0;
  std::u16string printer;
  std::u16string machine;
  std::u16string user;
  std::u16string document;
  std::u16string datatype;
  std::u16string statusText;
  std::u16string driver;
  std::u16string notifyName;
  DWORD status = 0;
  DWORD priority = DEF_PRIORITY;
  DWORD position = 0;
  DWORD pages = 0;
  DWORD pagesPrinted = 0;
  DWORD size = 0;
  SYSTEMTIME submitted = {};
  std::vector<BYTE> devmode;
};

bool SettleOrphanedJob(DWORD id, DWORD* status, std::u16string* statusText);

bool LoadJob(DWORD id, JobRecord* job) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), false);
  if (!key) return false;
  job->id = id;
  job->printer = key.String(u"Printer").value_or(u"");
  job->machine = key.String(u"Machine").value_or(u"");
  job->user = key.String(u"User").value_or(u"");
  job->notifyName = key.String(u"NotifyName").value_or(job->user);
  job->document = key.String(u"Document").value_or(u"");
  job->datatype = key.String(u"Datatype").value_or(std::u16string(kDefaultDatatype));
  job->statusText = key.String(u"StatusText").value_or(u"");
  job->driver = key.String(u"Driver").value_or(u"");
  job->status = key.Dword(u"Status").value_or(0);
  job->priority = key.Dword(u"Priority").value_or(DEF_PRIORITY);
  job->pages = key.Dword(u"Pages").value_or(0);
  job->pagesPrinted = key.Dword(u"PagesPrinted").value_or(0);
  job->size = key.Dword(u"Size").value_or(0);
  if (auto submitted = key.Binary(u"Submitted"); submitted && submitted->size() == sizeof(SYSTEMTIME))
    std::memcpy(&job->submitted, submitted->data(), sizeof(SYSTEMTIME));
  job->devmode = key.Binary(u"DevMode").value_or(std::vector<BYTE>());
  key = Key();
  if (!SettleOrphanedJob(id, &job->status, &job->statusText)) return false;
  if (job->status & JOB_STATUS_SPOOLING) {
    // While the document is written the size is that of its spool file.
    struct stat info;
    const std::string path = SpoolHostPath(id);
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) job->size = static_cast<DWORD>(info.st_size);
  }
  return true;
}

std::vector<DWORD> AllJobIds() {
  std::vector<DWORD> ids;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, kJobsKey, false);
  if (!key) return ids;
  for (const auto& name : key.SubKeys()) {
    DWORD id = 0;
    bool ok = !name.empty();
    for (char16_t c : name) {
      ok = ok && c >= u'0' && c <= u'9';
      if (ok) id = id * 10 + static_cast<DWORD>(c - u'0');
    }
    if (ok && id) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The job of the handle's printer, or false with ERROR_INVALID_PARAMETER.
// Its position is left unspecified: finding it would list every job of the
// root, on every GetJobW of a printing application (EnumJobsW gives it).
bool JobOfHandle(const PrinterHandle& handle, DWORD id, JobRecord* job) {
  if (!LoadJob(id, job) || !EqualNoCase(job->printer, handle.printerName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  job->position = JOB_POSITION_UNSPECIFIED;
  return true;
}

// The records that name the printer (a count made only where none is kept).
DWORD CountJobRecords(const std::u16string& printerName) {
  DWORD count = 0;
  for (DWORD id : AllJobIds()) {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), false);
    if (key && EqualNoCase(key.String(u"Printer").value_or(u""), printerName)) ++count;
  }
  return count;
}

// The printer's count of jobs moved by `delta` (the caller's transaction
// holds the change of the job record with it). A count not yet kept is
// made by counting the records, which already show the change.
void AdjustJobCount(const std::u16string& printerName, int delta) {
  if (printerName.empty()) return;
  Key printer = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printerName), true);
  if (!printer) return;
  DWORD count = 0;
  if (auto kept = printer.Dword(kJobCountValue))
    count = delta < 0 ? (*kept > 0 ? *kept - 1 : 0) : *kept + static_cast<DWORD>(delta);
  else
    count = CountJobRecords(printerName);
  printer.SetDword(kJobCountValue, count);
}

void RemoveJob(DWORD id) {
  const std::string path = SpoolHostPath(id);
  if (!path.empty()) ::unlink(path.c_str());
  qvplat::RegistryTransaction transaction;
  std::u16string printer;
  {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), false);
    if (!key) return;
    printer = key.String(u"Printer").value_or(u"");
  }
  if (DeleteTree(HKEY_LOCAL_MACHINE, JobKeyPath(id)) != ERROR_SUCCESS) return;
  AdjustJobCount(printer, -1);
  transaction.Commit();
}

// A job whose spooling or despooling process is gone, as the lock on its
// spool file tells, is settled the way the platform's spooler settles the
// jobs of a process that ended: a document that was being written goes away
// with its file; a job that was being sent is marked interrupted (an error,
// so that it can be sent again) instead of printing for ever. Returns false
// when the job is gone. The change is stored when the database can be
// written; a reader of a read-only root sees it all the same.
bool SettleOrphanedJob(DWORD id, DWORD* status, std::u16string* statusText) {
  if (!(*status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING))) return true;
  // Only a state that a locking writer or despooler set is settled.
  {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), false);
    if (!key) return false;
    const bool spooling = (*status & JOB_STATUS_SPOOLING) != 0;
    if (!key.Dword(spooling ? kWriterLockValue : kDespoolerLockValue)) return true;
  }
  if (SpoolFileLocked(id)) return true;
  if (*status & JOB_STATUS_SPOOLING) {
    RemoveJob(id);
    return false;
  }
  *status = (*status | JOB_STATUS_ERROR) & ~DWORD{JOB_STATUS_PRINTING};
  *statusText = kInterruptedText;
  if (Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), true)) {
    key.SetDword(u"Status", *status);
    key.SetString(u"StatusText", *statusText);
  }
  return true;
}

size_t JobFixedSize(DWORD level) { return level == 1 ? sizeof(JOB_INFO_1W) : level == 2 ? sizeof(JOB_INFO_2W) : 0; }

void PackJob(Packer& packer, size_t base, DWORD level, const JobRecord& j) {
  const std::u16string* statusText = j.statusText.empty() ? nullptr : &j.statusText;
  if (level == 1) {
    JOB_INFO_1W info = {};
    info.JobId = j.id;
    info.Status = j.status;
    info.Priority = j.priority;
    info.Position = j.position;
    info.TotalPages = j.pages;
    info.PagesPrinted = j.pagesPrinted;
    info.Submitted = j.submitted;
    packer.PutFixed(base, info);
    packer.String(base + offsetof(JOB_INFO_1W, pPrinterName), j.printer);
    packer.String(base + offsetof(JOB_INFO_1W, pMachineName), j.machine);
    packer.String(base + offsetof(JOB_INFO_1W, pUserName), j.user);
    packer.String(base + offsetof(JOB_INFO_1W, pDocument), j.document);
    packer.String(base + offsetof(JOB_INFO_1W, pDatatype), j.datatype);
    packer.String(base + offsetof(JOB_INFO_1W, pStatus), statusText);
    return;
  }
  JOB_INFO_2W info = {};
  info.JobId = j.id;
  info.Status = j.status;
  info.Priority = j.priority;
  info.Position = j.position;
  info.TotalPages = j.pages;
  info.Size = j.size;
  info.Submitted = j.submitted;
  info.PagesPrinted = j.pagesPrinted;
  packer.PutFixed(base, info);
  packer.String(base + offsetof(JOB_INFO_2W, pPrinterName), j.printer);
  packer.String(base + offsetof(JOB_INFO_2W, pMachineName), j.machine);
  packer.String(base + offsetof(JOB_INFO_2W, pUserName), j.user);
  packer.String(base + offsetof(JOB_INFO_2W, pDocument), j.document);
  packer.String(base + offsetof(JOB_INFO_2W, pNotifyName), j.notifyName);
  packer.String(base + offsetof(JOB_INFO_2W, pDatatype), j.datatype);
  packer.String(base + offsetof(JOB_INFO_2W, pPrintProcessor), std::u16string(kPrintProcessor));
  packer.String(base + offsetof(JOB_INFO_2W, pParameters), std::u16string());
  packer.String(base + offsetof(JOB_INFO_2W, pDriverName), j.driver);
  packer.Bytes(base + offsetof(JOB_INFO_2W, pDevMode), j.devmode.data(), j.devmode.size(), 8, true);
  packer.String(base + offsetof(JOB_INFO_2W, pStatus), statusText);
}

// Printed jobs of a printer that does not keep them. This spooler marks a
// job printed when its document ends and despools it only when asked (the
// tool's `send`, which spools a file and then sends that job), so a printed
// job goes with its spool file when the printer's next job begins, not at
// once: the job just printed can still be read, sent and reported by its
// printing process. The jobs waiting to go are listed in the printer's key.
constexpr std::u16string_view kPrintedJobsValue = u"PrintedJobs";

bool KeepsPrintedJobs(const Key& printer) {
  return (printer.Dword(u"Attributes").value_or(0) & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
}

std::vector<DWORD> PrintedJobList(const Key& printer) {
  const auto bytes = printer.Binary(kPrintedJobsValue).value_or(std::vector<BYTE>());
  std::vector<DWORD> ids(bytes.size() / sizeof(DWORD));
  if (!ids.empty()) std::memcpy(ids.data(), bytes.data(), ids.size() * sizeof(DWORD));
  return ids;
}

void SetPrintedJobList(const Key& printer, const std::vector<DWORD>& ids) {
  if (ids.empty()) {
    printer.DeleteValue(kPrintedJobsValue);
    return;
  }
  std::vector<BYTE> bytes(ids.size() * sizeof(DWORD));
  std::memcpy(bytes.data(), ids.data(), bytes.size());
  printer.SetBinary(kPrintedJobsValue, bytes);
}

void NotePrintedJob(const std::u16string& printerName, DWORD id) {
  qvplat::RegistryTransaction transaction;
  Key printer = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printerName), true);
  if (!printer || KeepsPrintedJobs(printer)) return;
  auto ids = PrintedJobList(printer);
  ids.push_back(id);
  SetPrintedJobList(printer, ids);
  transaction.Commit();
}

// A job that is printed and that nobody is sending, deleting, holding or
// still has to send again.
bool RemovableAsPrinted(DWORD status) {
  return (status & JOB_STATUS_PRINTED) &&
         !(status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_DELETING | JOB_STATUS_ERROR |
                     JOB_STATUS_PAUSED | JOB_STATUS_RETAINED));
}

// Removes the listed printed jobs of a printer that does not keep them; a
// job listed that is not done yet (sent again, held) stays listed.
void RemovePrintedJobs(const std::u16string& printerName) {
  std::vector<DWORD> ids;
  {
    Key printer = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printerName), false);
    if (!printer) return;
    ids = PrintedJobList(printer);
    if (ids.empty()) return;
    if (KeepsPrintedJobs(printer)) ids.clear();
  }
  std::vector<DWORD> left;
  for (DWORD id : ids) {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), false);
    if (!key || !EqualNoCase(key.String(u"Printer").value_or(u""), printerName)) continue;
    const DWORD status = key.Dword(u"Status").value_or(0);
    key = Key();
    if (RemovableAsPrinted(status))
      RemoveJob(id);
    else
      left.push_back(id);
  }
  qvplat::RegistryTransaction transaction;
  if (Key printer = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printerName), true)) {
    SetPrintedJobList(printer, left);
    transaction.Commit();
  }
}

bool KnownDatatype(std::u16string_view datatype) {
  static const char16_t* const kTypes[] = {u"RAW",          u"RAW [FF appended]", u"RAW [FF auto]",
                                           u"TEXT",         u"NT EMF 1.003",      u"NT EMF 1.006",
                                           u"NT EMF 1.007", u"NT EMF 1.008",      u"XPS2GDI"};
  for (const char16_t* t : kTypes)
    if (EqualNoCase(datatype, t)) return true;
  return false;
}

// Claims a free job id: its record key is created atomically, so two
// processes never get the same id. Ids count up from the last one given
// and, past the five digits of the record's name, begin again at 1, as the
// platform's spooler reuses the numbers of jobs that are gone; an id still
// in use is passed over, so that no number of kept jobs stops a new one.
// Only when the next id is taken are the records listed, once, to find the
// next free one.
bool CreateJobRecord(DWORD* id, Key* key) {
  constexpr DWORD kLastJobId = 99999;
  LONG rc = ERROR_SUCCESS;
  Key jobs = Key::Create(HKEY_LOCAL_MACHINE, kJobsKey, &rc);
  if (!jobs) return false;
  DWORD next = jobs.Dword(u"NextJobId").value_or(1);
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (next == 0 || next > kLastJobId) next = 1;
    bool created = false;
    Key job = Key::Create(jobs.get(), JobKeyName(next), &rc, &created);
    if (!job) return false;
    if (created) {
      jobs.SetDword(u"NextJobId", next + 1);
      *id = next;
      *key = std::move(job);
      return true;
    }
    // Taken: the first id after it that no record has, wrapping once.
    const auto ids = AllJobIds();
    if (ids.size() >= kLastJobId) return false;
    DWORD candidate = next;
    do {
      candidate = candidate >= kLastJobId ? 1 : candidate + 1;
    } while (std::binary_search(ids.begin(), ids.end(), candidate) && candidate != next);
    if (candidate == next) return false;
    next = candidate;
  }
  return false;
}

DWORD CurrentStatus(DWORD id) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), false);
  if (!key) return JOB_STATUS_DELETED;
  return key.Dword(u"Status").value_or(0);
}

void UpdateJob(DWORD id, DWORD setBits, DWORD clearBits, const ActiveJob* active) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), true);
  if (!key) return;
  DWORD status = key.Dword(u"Status").value_or(0);
  key.SetDword(u"Status", (status | setBits) & ~clearBits);
  if (active) {
    key.SetDword(u"Size", static_cast<DWORD>(std::min<ULONGLONG>(active->bytes, 0xFFFFFFFFull)));
    key.SetDword(u"Pages", active->pages);
  }
}

std::shared_ptr<PrinterHandle> PrinterHandleFor(HANDLE hPrinter) {
  auto handle = GetPrinterHandle(hPrinter);
  if (handle && handle->server) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return handle;
}

}  // namespace

std::vector<DWORD> JobsOfPrinter(const std::u16string& printerName) {
  std::vector<DWORD> out;
  for (DWORD id : AllJobIds()) {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), false);
    if (!key || !EqualNoCase(key.String(u"Printer").value_or(u""), printerName)) continue;
    DWORD status = key.Dword(u"Status").value_or(0);
    std::u16string text;
    key = Key();
    if (SettleOrphanedJob(id, &status, &text)) out.push_back(id);
  }
  return out;
}

DWORD JobCountOfPrinter(const Key& printerKey, const std::u16string& printerName) {
  if (auto count = printerKey.Dword(kJobCountValue)) return *count;
  return CountJobRecords(printerName);
}

void DeleteJobsOfPrinter(const std::u16string& printerName) {
  for (DWORD id : JobsOfPrinter(printerName)) RemoveJob(id);
}

// Open-file-description locks: they belong to the open file, so they part
// two handles of one process as they part two processes, and they end with
// the descriptor, whatever way its process ends.
bool LockSpoolFile(int fd, bool wait) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool SpoolFileLocked(DWORD id) {
  const std::string path = SpoolHostPath(id);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

}  // namespace qvplat::spooler

using namespace qvplat::spooler;

namespace {
// The jobs this process is writing, by id: a caller that asks for a job's
// spool file to read it gets every byte taken so far, the gathered writes
// too.
struct WritingJobs {
  std::mutex lock;
  std::unordered_map<DWORD, std::weak_ptr<PrinterHandle>> handles;
};
WritingJobs& Writing() {
  static WritingJobs* jobs = new WritingJobs;
  return *jobs;
}
void NoteWriting(DWORD id, const std::shared_ptr<PrinterHandle>& handle) {
  std::lock_guard<std::mutex> guard(Writing().lock);
  Writing().handles[id] = handle;
}
void NoteEnded(DWORD id) {
  std::lock_guard<std::mutex> guard(Writing().lock);
  Writing().handles.erase(id);
}
}  // namespace

std::u16string qvplat::SpoolFilePath(DWORD jobId) {
  std::shared_ptr<PrinterHandle> writer;
  {
    std::lock_guard<std::mutex> guard(Writing().lock);
    auto it = Writing().handles.find(jobId);
    if (it != Writing().handles.end()) {
      writer = it->second.lock();
      if (!writer) Writing().handles.erase(it);
    }
  }
  if (writer) {
    std::lock_guard<std::mutex> guard(writer->lock);
    DWORD error = 0;
    if (writer->job && writer->job->id == jobId) FlushPendingWrites(*writer->job, error);
  }
  return JoinKey(kSpoolFolder, JobKeyName(jobId) + u".SPL");
}

void qvplat::test::SetWritePrinterFault(const WritePrinterFault& fault) {
  std::lock_guard<std::mutex> guard(Faults().lock);
  Faults().fault = fault;
  Faults().calls = 0;
  Faults().Rearm();
}

void qvplat::test::SetEndPagePrinterFault(DWORD error) {
  std::lock_guard<std::mutex> guard(Faults().lock);
  Faults().endPageError = error;
  Faults().Rearm();
}

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return 0;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pDocInfo) return Fail(ERROR_INVALID_PARAMETER);
  const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  std::lock_guard<std::mutex> guard(handle->lock);
  if (handle->job) return Fail(ERROR_INVALID_PRINTER_STATE);

  Key printer = OpenPrinterKey(*handle, false);
  if (!printer) return 0;
  std::u16string datatype;
  if (doc->pDatatype && *doc->pDatatype)
    datatype = doc->pDatatype;
  else if (!handle->datatype.empty())
    datatype = handle->datatype;
  else
    datatype = printer.String(u"Datatype").value_or(std::u16string(kDefaultDatatype));
  if (!KnownDatatype(datatype)) return Fail(ERROR_INVALID_DATATYPE);

  // The printed jobs that the printer does not keep go now.
  RemovePrintedJobs(handle->printerName);
  // The spool folder, then the job's record and its file.
  std::error_code ec;
  const std::string folder = qvplat::HostPath(kSpoolFolder);
  if (folder.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  std::filesystem::create_directories(folder, ec);
  DWORD id = 0;
  Key key;
  if (!CreateJobRecord(&id, &key)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  const std::string path = SpoolHostPath(id);
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The writer's lock lasts as long as the descriptor: a process that dies
  // while it spools leaves a job that the next reader can tell is orphaned.
  if (fd >= 0 && !LockSpoolFile(fd, true)) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    key = Key();
    RemoveJob(id);
    return Fail(ERROR_ACCESS_DENIED);
  }
  SYSTEMTIME now = {};
  GetSystemTime(&now);
  const std::u16string user = qvplat::UserName();
  // Once it names its printer the record counts among the printer's jobs:
  // the record and the count change together.
  qvplat::RegistryTransaction transaction;
  key.SetString(u"Printer", handle->printerName);
  key.SetString(u"Document", doc->pDocName ? std::u16string(doc->pDocName) : std::u16string());
  key.SetString(u"User", user);
  key.SetString(u"NotifyName", user);
  key.SetString(u"Machine", u"\\\\" + qvplat::ComputerName());
  key.SetString(u"Datatype", datatype);
  key.SetString(u"Driver", printer.String(u"Printer Driver").value_or(u""));
  key.SetDword(u"Priority", DEF_PRIORITY);
  key.SetDword(u"Pages", 0);
  key.SetDword(u"PagesPrinted", 0);
  key.SetDword(u"Size", 0);
  key.Write(u"Submitted", REG_BINARY, &now, sizeof(now));
  std::vector<BYTE> devmode = handle->devmode;
  if (devmode.empty()) devmode = PerUserDevMode(handle->printerName);
  if (devmode.empty()) devmode = GlobalDevMode(handle->printerName);
  if (!devmode.empty()) key.SetBinary(u"DevMode", devmode);
  if (doc->pOutputFile && *doc->pOutputFile) key.SetString(u"OutputFile", doc->pOutputFile);
  key.SetDword(kWriterLockValue, 1);
  // The status comes last: a record with status is complete.
  key.SetDword(u"Status", JOB_STATUS_SPOOLING);
  AdjustJobCount(handle->printerName, +1);
  transaction.Commit();

  auto job = std::make_unique<ActiveJob>();
  job->id = id;
  job->fd = fd;
  if (doc->pOutputFile) job->outputFile = doc->pOutputFile;
  handle->job = std::move(job);
  NoteWriting(id, handle);
  ObserveJob(qvplat::test::JobEvent::kStarted, id, doc->pDocName ? std::u16string(doc->pDocName) : std::u16string(),
             DEF_PRIORITY, JOB_STATUS_SPOOLING);
  return id;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  std::lock_guard<std::mutex> guard(handle->lock);
  if (!handle->job) return Fail(ERROR_SPL_NO_STARTDOC);
  handle->job->pageOpen = true;
  ++handle->job->pages;
  return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  std::lock_guard<std::mutex> guard(handle->lock);
  if (!handle->job) return Fail(ERROR_SPL_NO_STARTDOC);
  if (FaultState& faults = Faults(); faults.armed.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> faultGuard(faults.lock);
    if (faults.endPageError != 0) return Fail(faults.endPageError);
  }
  handle->job->pageOpen = false;
  // A page ended is in the file, for a reader that prints while it spools.
  DWORD error = 0;
  const bool flushed = FlushPendingWrites(*handle->job, error);
  UpdateJob(handle->job->id, 0, 0, handle->job.get());
  return flushed ? TRUE : Fail(error);
}

void qvplat::test::SetWritePrinterObserver(WritePrinterObserver observer) {
  std::lock_guard<std::mutex> guard(Faults().lock);
  Faults().observer = std::move(observer);
  Faults().Rearm();
}

static BOOL WritePrinterCall(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const BOOL result = WritePrinterCall(hPrinter, pBuf, cbBuf, pcWritten);
  if (!Faults().armed.load(std::memory_order_acquire)) return result;
  qvplat::test::WritePrinterObserver observer;
  {
    std::lock_guard<std::mutex> guard(Faults().lock);
    observer = Faults().observer;
  }
  if (observer) {
    const DWORD error = GetLastError();
    observer(hPrinter, cbBuf, pcWritten != nullptr ? *pcWritten : 0, result);
    SetLastError(error);
  }
  return result;
}

static BOOL WritePrinterCall(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  if (!pcWritten || (!pBuf && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
  *pcWritten = 0;
  std::lock_guard<std::mutex> guard(handle->lock);
  ActiveJob* job = handle->job.get();
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  // A job cancelled by anyone (SetJobW, from this process or another)
  // takes no more data. The record is read again only now and then: a
  // registry read on every small write would slow a large job down.
  if (TakeCancelled(job->id, false)) return Fail(ERROR_PRINT_CANCELLED);
  const auto now = std::chrono::steady_clock::now();
  if (now - job->statusChecked >= std::chrono::milliseconds(kStatusCheckMs)) {
    job->statusChecked = now;
    if (CurrentStatus(job->id) & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) {
      MarkCancelled(job->id);
      return Fail(ERROR_PRINT_CANCELLED);
    }
  }

  DWORD limit = cbBuf;
  if (FaultState& faults = Faults(); faults.armed.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> faultGuard(faults.lock);
    ++faults.calls;
    if (faults.fault.failAtCall && faults.calls == faults.fault.failAtCall) return Fail(faults.fault.error);
    if (faults.fault.maxBytesPerCall) limit = std::min(limit, faults.fault.maxBytesPerCall);
  }
  const BYTE* bytes = static_cast<const BYTE*>(pBuf);
  DWORD error = 0;
  if (job->pending.size() + limit > kSpoolWriteCache && !FlushPendingWrites(*job, error)) return Fail(error);
  if (limit < kSpoolWriteCache) {
    if (job->pending.capacity() < kSpoolWriteCache) job->pending.reserve(kSpoolWriteCache);
    job->pending.insert(job->pending.end(), bytes, bytes + limit);
    job->bytes += limit;
    *pcWritten = limit;
    return TRUE;
  }
  DWORD written = 0;
  while (written < limit) {
    ssize_t n = ::write(job->fd, bytes + written, limit - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      job->bytes += written;
      *pcWritten = written;
      return Fail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    }
    written += static_cast<DWORD>(n);
  }
  job->bytes += written;
  *pcWritten = written;
  return TRUE;
}

bool qvplat::spooler::FlushPendingWrites(ActiveJob& job, DWORD& error) {
  size_t written = 0;
  const size_t size = job.pending.size();
  while (written < size) {
    ssize_t n = ::write(job.fd, job.pending.data() + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
      job.bytes -= size - written;
      job.pending.clear();
      return false;
    }
    written += static_cast<size_t>(n);
  }
  job.pending.clear();
  return true;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  std::lock_guard<std::mutex> guard(handle->lock);
  if (!handle->job) return Fail(ERROR_SPL_NO_STARTDOC);
  // A document whose last bytes the file does not take is not ended: the
  // caller is told, and may abort it.
  if (DWORD error = 0; !FlushPendingWrites(*handle->job, error)) return Fail(error);
  std::unique_ptr<ActiveJob> job = std::move(handle->job);
  NoteEnded(job->id);
  // The writer's lock goes with its descriptor, closed only once the job's
  // state has changed: no reader sees a spooling job without its writer.
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { ::close(fd); }
  } closer{job->fd};
  job->fd = -1;
  TakeCancelled(job->id, true);
  const DWORD status = CurrentStatus(job->id);
  if (status & JOB_STATUS_DELETING) {
    // Cancelled while it was written: the job goes away now.
    RemoveJob(job->id);
    ObserveJob(qvplat::test::JobEvent::kEnded, job->id, {}, 0, JOB_STATUS_DELETED);
    return TRUE;
  }
  if (!job->outputFile.empty()) {
    // Printing to a file: the document's bytes are copied there.
    std::error_code ec;
    const std::string target = qvplat::HostPath(job->outputFile);
    const std::string source = SpoolHostPath(job->id);
    if (target.empty() ||
        !std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec)) {
      UpdateJob(job->id, JOB_STATUS_ERROR, JOB_STATUS_SPOOLING, job.get());
      ObserveJob(qvplat::test::JobEvent::kEnded, job->id, {}, 0, CurrentStatus(job->id));
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  // The document is complete; its spool file stays with the job until the
  // printer's next job, or for good where the printer keeps printed jobs.
  UpdateJob(job->id, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE, JOB_STATUS_SPOOLING, job.get());
  if (Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(job->id), true)) key.SetDword(u"PagesPrinted", job->pages);
  NotePrintedJob(handle->printerName, job->id);
  ObserveJob(qvplat::test::JobEvent::kEnded, job->id, {}, 0, CurrentStatus(job->id));
  return TRUE;
}

BOOL AbortPrinter(HANDLE hPrinter) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  std::lock_guard<std::mutex> guard(handle->lock);
  std::unique_ptr<ActiveJob> job = std::move(handle->job);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  NoteEnded(job->id);
  ::close(job->fd);
  job->fd = -1;
  TakeCancelled(job->id, true);
  // As the platform's spooler does, the aborted job goes away with its
  // file: nothing of it is left to be listed, counted or sent.
  RemoveJob(job->id);
  ObserveJob(qvplat::test::JobEvent::kEnded, job->id, {}, 0, JOB_STATUS_DELETED);
  return TRUE;
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  const size_t fixed = JobFixedSize(Level);
  if (!fixed) return Fail(ERROR_INVALID_LEVEL);
  JobRecord job;
  if (!JobOfHandle(*handle, JobId, &job)) return FALSE;
  Packer packer(fixed);
  PackJob(packer, 0, Level, job);
  return FinishPacked(packer, pJob, cbBuf, pcbNeeded);
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded,
               LPDWORD pcReturned) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  const size_t fixed = JobFixedSize(Level);
  if (!fixed) return Fail(ERROR_INVALID_LEVEL);
  const auto ids = JobsOfPrinter(handle->printerName);
  std::vector<JobRecord> jobs;
  for (size_t i = FirstJob; i < ids.size() && jobs.size() < NoJobs; ++i) {
    JobRecord job;
    if (!LoadJob(ids[i], &job)) continue;
    job.position = static_cast<DWORD>(i + 1);
    jobs.push_back(std::move(job));
  }
  Packer packer(fixed * jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) PackJob(packer, i * fixed, Level, jobs[i]);
  if (!FinishPacked(packer, pJob, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(jobs.size());
  return TRUE;
}

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return FALSE;
  JobRecord job;
  if (!JobOfHandle(*handle, JobId, &job)) return FALSE;
  // The job's owner may control it; others need the right to administer.
  if (!EqualNoCase(job.user, qvplat::UserName()) && !CanAdminister(*handle)) return Fail(ERROR_ACCESS_DENIED);
  if (Level > 2 || (Level != 0 && !pJob)) return Fail(Level > 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);

  Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(JobId), true);
  if (!key) return Fail(ERROR_INVALID_PARAMETER);
  if (Level == 1 || Level == 2) {
    DWORD priority = 0;
    LPCWSTR document = nullptr;
    LPCWSTR statusText = nullptr;
    if (Level == 1) {
      const auto* info = reinterpret_cast<const JOB_INFO_1W*>(pJob);
      priority = info->Priority;
      document = info->pDocument;
      statusText = info->pStatus;
    } else {
      const auto* info = reinterpret_cast<const JOB_INFO_2W*>(pJob);
      priority = info->Priority;
      document = info->pDocument;
      statusText = info->pStatus;
    }
    if (priority < MIN_PRIORITY || priority > MAX_PRIORITY) return Fail(ERROR_INVALID_PRIORITY);
    key.SetDword(u"Priority", priority);
    ObserveJob(qvplat::test::JobEvent::kPriority, JobId, {}, priority, 0);
    if (document) key.SetString(u"Document", document);
    key.SetString(u"StatusText", statusText ? std::u16string(statusText) : std::u16string());
  }
  DWORD status = key.Dword(u"Status").value_or(0);
  switch (Command) {
    case 0:
      if (Level == 0) return Fail(ERROR_INVALID_PARAMETER);
      return TRUE;
    case JOB_CONTROL_PAUSE:
      status |= JOB_STATUS_PAUSED;
      break;
    case JOB_CONTROL_RESUME:
      status &= ~DWORD{JOB_STATUS_PAUSED};
      break;
    case JOB_CONTROL_RESTART:
      status = (status & ~DWORD{JOB_STATUS_PRINTED | JOB_STATUS_ERROR}) | JOB_STATUS_RESTART;
      break;
    case JOB_CONTROL_SENT_TO_PRINTER:
      status |= JOB_STATUS_COMPLETE;
      break;
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      status = (status | JOB_STATUS_PRINTED) & ~DWORD{JOB_STATUS_PRINTING};
      break;
    case JOB_CONTROL_RETAIN:
      status |= JOB_STATUS_RETAINED;
      break;
    case JOB_CONTROL_RELEASE:
      status &= ~DWORD{JOB_STATUS_RETAINED};
      break;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      if (status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) {
        // Still being written or sent to its port: marked, and removed when
        // its writer (or the despooler) ends it.
        status |= JOB_STATUS_DELETING;
        MarkCancelled(JobId);
        break;
      }
      key = Key();
      RemoveJob(JobId);
      return TRUE;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  key.SetDword(u"Status", status);
  return TRUE;
}

namespace {

// A job's named properties: one value each in the job's "Properties" key,
// the property's type (4 bytes) and then its value's bytes, so that they go
// with the job's record.
constexpr size_t kMaxPropertyName = 255;
constexpr DWORD kMaxPropertyBytes = 65536;

std::u16string PropertiesKeyPath(DWORD id) { return JoinKey(JobKeyPath(id), u"Properties"); }

bool ValidPropertyName(PCWSTR name) {
  if (!name || !*name) return false;
  size_t length = 0;
  while (name[length] && length <= kMaxPropertyName) ++length;
  return length <= kMaxPropertyName;
}

// The value's bytes behind its type; false for a type not kept or a value
// too large.
bool PropertyBytes(const PrintPropertyValue& value, std::vector<BYTE>* out, DWORD* error) {
  const DWORD type = static_cast<DWORD>(value.ePropertyType);
  out->assign(reinterpret_cast<const BYTE*>(&type), reinterpret_cast<const BYTE*>(&type) + sizeof(type));
  auto append = [&](const void* data, size_t size) {
    if (size > kMaxPropertyBytes) return false;
    if (size) out->insert(out->end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    return true;
  };
  *error = ERROR_INVALID_PARAMETER;
  switch (value.ePropertyType) {
    case kPropertyTypeString: {
      const WCHAR* text = value.value.propertyString;
      if (!text) return false;
      size_t length = 0;
      while (text[length] && length * sizeof(WCHAR) <= kMaxPropertyBytes) ++length;
      return append(text, length * sizeof(WCHAR));
    }
    case kPropertyTypeInt32:
      return append(&value.value.propertyInt32, sizeof(LONG));
    case kPropertyTypeInt64:
      return append(&value.value.propertyInt64, sizeof(LONGLONG));
    case kPropertyTypeByte:
      return append(&value.value.propertyByte, 1);
    case kPropertyTypeBuffer:
      if (!value.value.propertyBlob.pBuf && value.value.propertyBlob.cbBuf) return false;
      return append(value.value.propertyBlob.pBuf, value.value.propertyBlob.cbBuf);
    default:
      *error = ERROR_NOT_SUPPORTED;
      return false;
  }
}

// The job of the handle's printer that the caller may control: its owner,
// or a handle with the right to administer.
DWORD CheckPropertyJob(HANDLE hPrinter, DWORD jobId, bool write) {
  auto handle = PrinterHandleFor(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  JobRecord job;
  if (!JobOfHandle(*handle, jobId, &job)) return ERROR_INVALID_PARAMETER;
  if (write && !EqualNoCase(job.user, qvplat::UserName()) && !CanAdminister(*handle)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

}  // namespace

DWORD SetJobNamedProperty(HANDLE hPrinter, DWORD JobId, const PrintNamedProperty* pProperty) {
  if (!pProperty || !ValidPropertyName(pProperty->propertyName)) return ERROR_INVALID_PARAMETER;
  if (const DWORD error = CheckPropertyJob(hPrinter, JobId, true); error != ERROR_SUCCESS) return error;
  std::vector<BYTE> bytes;
  DWORD error = ERROR_SUCCESS;
  if (!PropertyBytes(pProperty->propertyValue, &bytes, &error)) return error;
  LONG rc = ERROR_SUCCESS;
  Key key = Key::Create(HKEY_LOCAL_MACHINE, PropertiesKeyPath(JobId), &rc);
  if (!key) return rc != ERROR_SUCCESS ? static_cast<DWORD>(rc) : ERROR_WRITE_FAULT;
  return static_cast<DWORD>(key.SetBinary(pProperty->propertyName, bytes));
}

DWORD GetJobNamedPropertyValue(HANDLE hPrinter, DWORD JobId, PCWSTR pszName, PrintPropertyValue* pValue) {
  if (!pValue || !ValidPropertyName(pszName)) return ERROR_INVALID_PARAMETER;
  *pValue = PrintPropertyValue();
  if (const DWORD error = CheckPropertyJob(hPrinter, JobId, false); error != ERROR_SUCCESS) return error;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, PropertiesKeyPath(JobId), false);
  if (!key) return ERROR_NOT_FOUND;
  const auto bytes = key.Binary(pszName);
  // A value that is not one this spooler wrote is no property of the job.
  if (!bytes || bytes->size() < sizeof(DWORD) || bytes->size() > sizeof(DWORD) + kMaxPropertyBytes)
    return ERROR_NOT_FOUND;
  DWORD type = 0;
  std::memcpy(&type, bytes->data(), sizeof(type));
  const BYTE* data = bytes->data() + sizeof(type);
  const size_t size = bytes->size() - sizeof(type);
  PrintPropertyValue value{};
  value.ePropertyType = static_cast<EPrintPropertyType>(type);
  switch (type) {
    case kPropertyTypeString: {
      if (size % sizeof(WCHAR)) return ERROR_NOT_FOUND;
      auto* text = new (std::nothrow) WCHAR[size / sizeof(WCHAR) + 1];
      if (!text) return ERROR_NOT_ENOUGH_MEMORY;
      if (size) std::memcpy(text, data, size);
      text[size / sizeof(WCHAR)] = 0;
      value.value.propertyString = text;
      break;
    }
    case kPropertyTypeInt32:
      if (size != sizeof(LONG)) return ERROR_NOT_FOUND;
      std::memcpy(&value.value.propertyInt32, data, size);
      break;
    case kPropertyTypeInt64:
      if (size != sizeof(LONGLONG)) return ERROR_NOT_FOUND;
      std::memcpy(&value.value.propertyInt64, data, size);
      break;
    case kPropertyTypeByte:
      if (size != 1) return ERROR_NOT_FOUND;
      value.value.propertyByte = data[0];
      break;
    case kPropertyTypeBuffer: {
      auto* buffer = new (std::nothrow) BYTE[size ? size : 1];
      if (!buffer) return ERROR_NOT_ENOUGH_MEMORY;
      if (size) std::memcpy(buffer, data, size);
      value.value.propertyBlob.cbBuf = static_cast<DWORD>(size);
      value.value.propertyBlob.pBuf = buffer;
      break;
    }
    default:
      return ERROR_NOT_FOUND;
  }
  *pValue = value;
  return ERROR_SUCCESS;
}

void FreePrintPropertyValue(PrintPropertyValue* pValue) {
  if (!pValue) return;
  if (pValue->ePropertyType == kPropertyTypeString) delete[] pValue->value.propertyString;
  if (pValue->ePropertyType == kPropertyTypeBuffer) delete[] static_cast<BYTE*>(pValue->value.propertyBlob.pBuf);
  *pValue = PrintPropertyValue();
}

bool qvplat::spooler::SetJobState(DWORD id, DWORD setBits, DWORD clearBits, const std::u16string* statusText) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), true);
  if (!key) return false;
  const DWORD status = key.Dword(u"Status").value_or(0);
  key.SetDword(u"Status", (status | setBits) & ~clearBits);
  if (statusText) key.SetString(u"StatusText", *statusText);
  return true;
}

bool qvplat::spooler::ReadJobSummary(DWORD id, JobSummary* summary) {
  JobRecord job;
  if (!LoadJob(id, &job)) return false;
  summary->printer = job.printer;
  summary->document = job.document;
  summary->datatype = job.datatype;
  summary->status = job.status;
  summary->size = job.size;
  summary->statusText = job.statusText;
  return true;
}

void qvplat::spooler::RemoveJobRecord(DWORD id) { RemoveJob(id); }

void qvplat::spooler::MarkDespoolerLock(DWORD id) {
  if (Key key = Key::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id), true)) key.SetDword(kDespoolerLockValue, 1);
}

namespace qvplat::test {

void SetJobObserver(JobObserver observer) {
  std::lock_guard<std::mutex> guard(qvplat::spooler::JobObserverLock());
  qvplat::spooler::JobObserverSlot() = std::move(observer);
}

}  // namespace qvplat::test
