// What the spooler's source files share: the registry layout of its records,
// the handle object, the rights, a small registry helper and the packer that
// lays out the variable-length answers of the Get/Enum calls.
#pragma once

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal.h"
#include "platform/winspool.h"

namespace qvplat::spooler {

// Sets the calling thread's last error and returns FALSE, as a failing call
// of the spooler does.
inline BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A caller's string; a null pointer is the empty string.
inline std::u16string ToString(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Registry layout below HKEY_LOCAL_MACHINE, as the platform keeps it.
inline constexpr std::u16string_view kPrintKey = u"SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kDriversKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr std::u16string_view kFormsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
inline constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
// Jobs are records of this system's own choosing: one sub-key per job id.
inline constexpr std::u16string_view kJobsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Jobs";
// Per-user devmodes (PRINTER_INFO_9) below HKEY_CURRENT_USER: one value per printer.
inline constexpr std::u16string_view kPerUserDevModeKey = u"Printers\\DevModePerUser";

inline constexpr std::u16string_view kEnvironment = u"Windows x64";
inline constexpr std::u16string_view kDriverDirectory = u"C:\\Windows\\System32\\spool\\drivers\\x64";
inline constexpr std::u16string_view kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
inline constexpr std::u16string_view kSpoolFolder = u"C:\\Windows\\System32\\spool\\PRINTERS";
inline constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";
inline constexpr std::u16string_view kPrintProcessor = u"winprint";
inline constexpr std::u16string_view kDefaultDatatype = u"RAW";

// Longest printer name the spooler accepts, and the longest form name.
inline constexpr size_t kMaxPrinterName = 220;
inline constexpr size_t kMaxFormName = 63;

// Letter case: names of printers, forms, drivers and values compare without
// regard to case (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
std::u16string FoldCase(std::u16string_view text);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// Built-in forms (spooler_formtable.cpp).
struct BuiltinForm {
  const char16_t* name;
  LONG width;
  LONG height;
};
inline constexpr DWORD kBuiltinFormCount = 118;
const BuiltinForm* BuiltinForms();

// The registry helper: an open key that closes itself.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY key) : key_(key) {}
  ~Key();
  Key(Key&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  Key& operator=(Key&& other) noexcept;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // Opens an existing key (error ERROR_FILE_NOT_FOUND when it is missing).
  static Key Open(HKEY root, std::u16string_view path, bool write, LONG* error = nullptr);
  // Opens or creates a key with its missing parents; *created tells which.
  static Key Create(HKEY root, std::u16string_view path, LONG* error = nullptr, bool* created = nullptr);

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

  // The whole value: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND or another error.
  LONG Read(std::u16string_view name, DWORD* type, std::vector<BYTE>* data) const;
  std::optional<std::u16string> String(std::u16string_view name) const;
  std::optional<DWORD> Dword(std::u16string_view name) const;
  std::optional<std::vector<BYTE>> Binary(std::u16string_view name) const;
  std::vector<std::u16string> MultiString(std::u16string_view name) const;

  LONG Write(std::u16string_view name, DWORD type, const void* data, DWORD size) const;
  LONG SetString(std::u16string_view name, std::u16string_view value) const;
  LONG SetDword(std::u16string_view name, DWORD value) const;
  LONG SetBinary(std::u16string_view name, const std::vector<BYTE>& value) const;
  LONG SetMultiString(std::u16string_view name, const std::vector<std::u16string>& values) const;
  LONG DeleteValue(std::u16string_view name) const;

  // Sub-key names and values, in the registry's (creation) order.
  std::vector<std::u16string> SubKeys() const;
  struct Value {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
  };
  std::vector<Value> Values() const;

 private:
  HKEY key_ = nullptr;
};

// Deletes a key with everything below it.
LONG DeleteTree(HKEY root, std::u16string_view path);
std::u16string JoinKey(std::u16string_view a, std::u16string_view b);

// Rights of the current user (the test hook of winspool.h).
bool UserIsAdministrator();
bool UsersManageForms();

// A job being written through a printer handle.
struct ActiveJob {
  DWORD id = 0;
  int fd = -1;  // the open spool file
  bool pageOpen = false;
  DWORD pages = 0;
  ULONGLONG bytes = 0;
  std::u16string outputFile;
  // When WritePrinter last read the job's status from its record (a job
  // cancelled by another process is seen within kStatusCheckMs).
  std::chrono::steady_clock::time_point statusChecked;
  // Written bytes not yet in the file: small writes are gathered here, as
  // the platform's spooler writes through the system's file cache, and go
  // to the file when the cache is full, at each page's end and at the
  // document's end. A write as large as the cache goes straight through.
  std::vector<BYTE> pending;
};
inline constexpr int kStatusCheckMs = 50;
inline constexpr size_t kSpoolWriteCache = 64 * 1024;
// Writes the job's pending bytes to its file; false with the error when the
// file takes them not (the bytes it did not take are dropped).
bool FlushPendingWrites(ActiveJob& job, DWORD& error);

// A printer or server handle.
struct PrinterHandle : KernelObject {
  ~PrinterHandle() override;
  bool server = false;
  std::u16string printerName;  // as recorded (its case), empty for the server
  ACCESS_MASK access = 0;
  std::u16string datatype;    // from PRINTER_DEFAULTS, empty for the printer's own
  std::vector<BYTE> devmode;  // from PRINTER_DEFAULTS, empty for the printer's own
  std::mutex lock;
  std::unique_ptr<ActiveJob> job;  // the document between StartDocPrinter and EndDocPrinter
  std::u16string xcvPort;          // a port's transceive object (",XcvPort <port>")
};
// The handle's object, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<PrinterHandle> GetPrinterHandle(HANDLE handle);
bool CanAdminister(const PrinterHandle& handle);

// Printer records.
std::u16string PrinterKeyName(std::u16string_view printerName);  // "\" becomes ","
std::u16string PrinterKeyPath(std::u16string_view printerName);
// The recorded name of a printer (its case), if the printer exists.
std::optional<std::u16string> FindPrinter(std::u16string_view name);
std::vector<std::u16string> ListPrinters();
// Opens the printer's key; sets ERROR_INVALID_PRINTER_NAME when the printer
// is gone (deleted since the handle was opened).
Key OpenPrinterKey(const PrinterHandle& handle, bool write);

// Devmodes: a devmode is dmSize + dmDriverExtra bytes.
bool DevModeBytes(const DEVMODEW* devmode, std::vector<BYTE>* out);
std::vector<BYTE> GlobalDevMode(const std::u16string& printerName);
std::vector<BYTE> PerUserDevMode(const std::u16string& printerName);

// Ports.
bool PortExists(std::u16string_view name);
// What the port monitors need of a port's record.
struct PortRecordInfo {
  enum Kind { kLocal, kTcp, kUsb } kind = kLocal;
  std::u16string name;  // as recorded
  std::u16string address;
  DWORD portNumber = 9100;
  std::u16string device;  // a USB port's virtual device, "host:port"
  DWORD transmissionTimeoutMs = 0;
  DWORD snmpEnabled = 1;  // a TCP port's "SNMP Enabled"
  std::u16string monitorName;  // as EnumPortsW reports it
};
bool ReadPortRecord(std::u16string_view name, PortRecordInfo* info);
// Job states of despooling (spooler_jobs.cpp): sets and clears status bits
// and, when given, the status text.
bool SetJobState(DWORD id, DWORD setBits, DWORD clearBits, const std::u16string* statusText);
// The job's printer, document, data type and spool file size.
struct JobSummary {
  std::u16string printer;
  std::u16string document;
  std::u16string datatype;
  DWORD status = 0;
  DWORD size = 0;  // the bytes spooled, as recorded when the document ended
  std::u16string statusText;
};
bool ReadJobSummary(DWORD id, JobSummary* summary);
// The lock on a job's spool file: its writer holds it while the document is
// spooled, its despooler while the job is sent. LockSpoolFile takes it on a
// descriptor open for writing (false when another holder has it and `wait`
// is not set); SpoolFileLocked tells whether anyone holds it.
bool LockSpoolFile(int fd, bool wait);
// Set in a job's record when its writer, or its first despooler, took the
// lock: only then does a free lock tell that the process is gone.
inline constexpr std::u16string_view kWriterLockValue = u"WriterLocks";
inline constexpr std::u16string_view kDespoolerLockValue = u"DespoolerLocks";
void MarkDespoolerLock(DWORD id);
bool SpoolFileLocked(DWORD id);
// The status text of a job whose despooling process ended before the job
// was printed.
inline constexpr std::u16string_view kInterruptedText = kJobInterruptedText;
// The host path of a job's spool file: the spool folder's, then the file's
// name as this spooler makes it. Its own names need no look-up without
// regard to case, which reads the whole folder for a file not (or no
// longer) there, a cost that grows with every job kept.
std::string SpoolHostPath(DWORD id);
// Removes a job with its spool file.
void RemoveJobRecord(DWORD id);
// Closes the ports the process opened through their monitors, shuts the
// monitors down and gives up the process's despooler locks
// (spooler_monitors.cpp).
void CloseMonitorsOfProcess();
// The end of the despool that runs on this thread (time_point::max() while
// none does); WaitWithinDespool bounds a port monitor's wait of `ms` (0: no
// limit) by it, so that no single call outlasts the despool's time limit.
std::chrono::steady_clock::time_point& DespoolDeadline();
DWORD WaitWithinDespool(DWORD ms);
// Why a despool ended at its time limit.
inline constexpr std::u16string_view kStoppedTakingDataText = u"the printer stopped taking data";
// Jobs (spooler_jobs.cpp).
std::vector<DWORD> JobsOfPrinter(const std::u16string& printerName);
// The printer's count of job records: its key's value, which every writer
// of a job record keeps within the write's own transaction, so that no
// reader of the printer opens a job. A root from before the count (the
// value missing) has its jobs counted, without a write.
inline constexpr std::u16string_view kJobCountValue = u"JobCount";
DWORD JobCountOfPrinter(const Key& printerKey, const std::u16string& printerName);
void DeleteJobsOfPrinter(const std::u16string& printerName);

// Lays out the answer of a Get/Enum call: an array of fixed-size structures
// followed by the strings and blocks they point to. The layout is built in
// a scratch buffer; CopyTo moves it into the caller's buffer and sets the
// pointers to the copied strings.
class Packer {
 public:
  explicit Packer(size_t fixedSize) : buffer_(fixedSize, 0) {}

  template <class T>
  void PutFixed(size_t offset, const T& value) {
    std::memcpy(buffer_.data() + offset, &value, sizeof(T));
  }
  // A wide string (with its NUL) for the pointer at fieldOffset; a null
  // string leaves the pointer null.
  void String(size_t fieldOffset, const std::u16string* text);
  void String(size_t fieldOffset, const std::u16string& text) { String(fieldOffset, &text); }
  // A double-NUL list of wide strings (null pointer for an empty list when
  // nullWhenEmpty).
  void MultiString(size_t fieldOffset, const std::vector<std::u16string>& texts, bool nullWhenEmpty);
  // Narrow text, already converted.
  void Narrow(size_t fieldOffset, const std::string* text);
  void NarrowMulti(size_t fieldOffset, const std::vector<std::string>& texts, bool nullWhenEmpty);
  // A block of bytes aligned to `align`; a null block when empty and
  // nullWhenEmpty.
  void Bytes(size_t fieldOffset, const void* data, size_t size, size_t align, bool nullWhenEmpty);

  DWORD Size() const { return static_cast<DWORD>(buffer_.size()); }
  void CopyTo(BYTE* out) const;

 private:
  size_t Append(const void* data, size_t size, size_t align);
  std::vector<BYTE> buffer_;
  struct Fixup {
    size_t field;
    size_t target;
  };
  std::vector<Fixup> fixups_;
};

// Finishes a Get/Enum call: with room, copies the answer and returns TRUE;
// without room (or no buffer), sets ERROR_INSUFFICIENT_BUFFER and returns
// FALSE. *pcbNeeded always receives the size.
BOOL FinishPacked(const Packer& packer, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded);

}  // namespace qvplat::spooler
