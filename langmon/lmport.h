// The monitor's records: the monitor-wide state, one PortRecord per open
// port, the printers on a port (PrinterNode) and the jobs sent through it
// (JobNode), with the operations the monitor's parts call on each other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "interfaces/statusmanager.h"
#include "interfaces/statusrecords.h"
#include "langmon/lmpjlparse.h"
#include "langmon/lmstatusdb.h"
#include "langmon/lmutil.h"
#include "platform/qvplat.h"
#include "platform/win32.h"

namespace qvlm {

// Port kind flags.
inline constexpr DWORD PortOpen = 0x001;
inline constexpr DWORD PortUsb = 0x002;
inline constexpr DWORD PortBidi = 0x004;
inline constexpr DWORD PortCom = 0x010;
inline constexpr DWORD PortPlain = 0x020;
inline constexpr DWORD PortShared = 0x040;
inline constexpr DWORD PortTcp = 0x100;

// Port state flags.
inline constexpr DWORD JobStarted = 0x00000001;
inline constexpr DWORD PollerRunning = 0x00000002;
inline constexpr DWORD PollerThread = 0x00000004;
inline constexpr DWORD HeaderSent = 0x00000008;
inline constexpr DWORD HeaderPending = 0x00000010;
inline constexpr DWORD LowerJobOpen = 0x00000020;
inline constexpr DWORD DeviceReady = 0x00000040;
inline constexpr DWORD DocumentProbe = 0x00000080;
inline constexpr DWORD DeviceBusy = 0x00000100;
inline constexpr DWORD JobsReleased = 0x00000200;
inline constexpr DWORD DiscardData = 0x00000400;
inline constexpr DWORD JobCancelled = 0x00000800;
inline constexpr DWORD JobCancelMark = 0x00001000;
inline constexpr DWORD JobEndMark = 0x00002000;
inline constexpr DWORD ManagerChanged = 0x00004000;
inline constexpr DWORD Closing = 0x00008000;
// The end of document waits for the device to end a cancelled job.
inline constexpr DWORD EndDocWaiting = 0x00010000;

// The port's state flags as the record keeps them. The job's thread, the
// status threads and the notification threads change them, not all under
// one lock (a notification thread holds neither the port lock nor ioMutex
// when it asks the monitor for a wake-up), so each change is one atomic
// read-modify-write: a plain `|=` or `&=` reads the word, changes it and
// writes it back, and a flag another thread changed meanwhile was lost (a
// job's HeaderSent or LowerJobOpen, seen under load). It stays a plain word
// in the record, which is allocated cleared.
struct PortStateWord {
  DWORD bits;
  operator DWORD() const { return std::atomic_ref<DWORD>(const_cast<DWORD&>(bits)).load(); }
  PortStateWord& operator=(DWORD value) {
    std::atomic_ref<DWORD>(bits).store(value);
    return *this;
  }
  PortStateWord& operator|=(DWORD set) {
    std::atomic_ref<DWORD>(bits).fetch_or(set);
    return *this;
  }
  PortStateWord& operator&=(DWORD keep) {
    std::atomic_ref<DWORD>(bits).fetch_and(keep);
    return *this;
  }
};

// A value of the record that a status thread replaces while other threads
// read it with no lock in common (the device's model as its identifier
// names it): each read and write is one atomic access.
template <class T>
struct PortAtomicValue {
  T value;
  operator T() const { return std::atomic_ref<T>(const_cast<T&>(value)).load(); }
  PortAtomicValue& operator=(T set) {
    std::atomic_ref<T>(value).store(set);
    return *this;
  }
};

inline constexpr DWORD kPortRecordTag = 0x4F50;
inline constexpr DWORD kIoMutexWaitMs = 30000;
inline constexpr DWORD kJobNameLength = 80;
inline constexpr DWORD kDeviceIdBuffer = 2047;

// The values the "LM_" printer-data requests answer.
struct LmTraySlot {
  DWORD number, kind, tray, media, paper, second, first, feed;
};
struct LmValueBlock {
  char systemName[32];
  DWORD memoryKb;
  DWORD memoryMb;
  WORD hardDisk, ramDisk, duplex, finisher;
  DWORD trayCount;
  LmTraySlot trays[3];
};
static_assert(offsetof(LmValueBlock, memoryKb) == 32 && offsetof(LmValueBlock, trayCount) == 48 &&
              offsetof(LmValueBlock, trays) == 52 && sizeof(LmTraySlot) == 32);

// The identifier's status block, its big-endian fields converted.
inline constexpr DWORD kStatusBlockBytes = 95;
struct StatusBlock {
  DWORD length;  // bytes decoded; fields past them are zero
  DWORD statusCode;
  WORD hwMajor, hwMinor;
  DWORD hwDetail;
  BYTE format, mode, memory;
  WORD cover;
  WORD toner[4];
  WORD drum[4];
  BYTE periodic1;
  WORD periodic2;
  WORD trays[3];
  WORD feed;
  WORD options;
  DWORD jam;
  WORD jamZone;
  BYTE consumables;
  BYTE creditUnitKb;
  BYTE creditFree;
};

struct PortRecord;

struct PrinterNode {
  WCHAR* printerName;
  HMODULE managerModule;
  HANDLE manager;
  HANDLE printer;
  OpenManagerExWFn OpenManagerExW;
  CloseManagerFn CloseManager;
  GetPrinterStatusAFn GetPrinterStatusA;
  GetPrinterStatusWFn GetPrinterStatusW;
  SetReqPrinterStatusEventAFn SetReqPrinterStatusEventA;
  ResSetPrinterStatusFn ResSetPrinterStatus;
  UpdatePrinterStatusAFn UpdatePrinterStatusA;
  SetNotificationEventAFn SetNotificationEventA;
  SetNotificationEventExAFn SetNotificationEventExA;
  KillNotificationEventFn KillNotificationEvent;
  SetNotificationCallbackExAFn SetNotificationCallbackExA;
  KillNotificationCallbackFn KillNotificationCallback;
  DWORD threadId;
  HANDLE stopEvent;
  HANDLE openPrinterEvent;
  ULONGLONG registration;
  DWORD flags;
  DWORD printerStatusBits;
  std::uint64_t modelMask;
  HANDLE thread;  // joined before the node is freed
  PrinterNode* next;
  PortRecord* port;
  // While the node's notification thread runs it owns the node's freeing
  // once the node is removed (it may be inside a manager call then).
  DWORD threadLive;
  // A manager handle let go of while a publication to it was under way:
  // the publishing thread closes it after its call.
  HANDLE managerToClose;
};
inline constexpr DWORD NodePublishSuspended = 0x2;
inline constexpr DWORD NodeSeen = 0x10000;
inline constexpr DWORD NodePassMark = 0x20000;
inline constexpr DWORD NodeRetired = 0x40000;  // removed; its thread frees it

struct JobNode {
  DWORD jobId;
  char headerName[kJobNameLength + 1];
  char trailerName[kJobNameLength + 1];
  PrinterNode* printer;
  DWORD flags;  // 0x10: reported printed by the monitor itself; 0x20: all its data reached the port;
                // 0x40: the device has finished it (before its data all had)
  JobNode* next;
};

struct SnmpClient;
struct TcpClient;
struct StatusOutboxEntry;

inline constexpr DWORD kJobInfoQueueLength = 8;

struct PortRecord {
  DWORD tag;
  DWORD recordSize;
  PortRecord* next;
  WCHAR* portName;
  PortStateWord state;
  WCHAR* printerName;
  DWORD jobId;
  DWORD docInfoLevel;
  DOC_INFO_2W* docInfo;
  HANDLE lowerPort;
  DWORD kind;
  PrinterNode* printers;
  PrinterNode* currentPrinter;
  JobNode* jobsHead;
  JobNode* jobsTail;
  StatusRecord* statusTable;
  BYTE* statusCompanion;
  DWORD pendingLength;
  BYTE* pendingData;
  char* responseCarry;
  HANDLE ioMutex;
  HANDLE pollerWakeEvent;
  HANDLE closingEvent;
  DWORD lastJobEndTick;
  LONG lastHeaderTick;
  LONG savedThreadPriority;
  HANDLE priorityThread;
  PortAtomicValue<std::uint64_t> deviceModelMask;
  DWORD statusExchange;
  DWORD readPending;
  MONITOR2 lowerMonitor;
  DWORD portMode;
  DWORD deviceReady;
  CRITICAL_SECTION* lock;
  LONG lockDepth;
  LONG holdOutput;
  HANDLE pollerIdleEvent;
  char jobName[kJobNameLength + 1];
  LONG emulation;
  char trailerName[kJobNameLength + 1];
  DWORD enterSeen;
  DWORD jobEnded;
  DWORD deviceInitialised;
  DWORD writeStarted;
  DWORD lastWriteError;
  DWORD writeFailed;
  DWORD deleteCount;
  DWORD carryPending;
  BYTE carryByte;
  DWORD carryLength;
  DWORD uelSeen;
  // A header that begins with the universal exit went out for this job: the
  // job's own universal exit is then left out, as the header's stands for it.
  DWORD headerUelWritten;
  DWORD trailerWithEot;
  DWORD postScriptJob;
  DWORD deviceIdCached;
  DWORD docOpen;
  DWORD creditBytes;
  BYTE creditUnitKb;
  signed char creditFree;
  DWORD jobNameFromData;
  char* address;
  // Written by the job watcher as it starts and ends, read by the job's and
  // the notification threads: an atomic word like the state flags.
  PortStateWord jobWatcherActive;
  PortAtomicValue<std::uint64_t> driverModelMask;
  PortAtomicValue<DWORD> supportedModel;
  DWORD lastRefreshOk;
  // Kept by the data path for the device's end of the job: whether any data
  // of the current job failed to reach the port, and the error kept then.
  DWORD dataLost;
  DWORD dataLostError;
  // The current job is wrapped (managed), whether or not its header went out.
  DWORD jobManaged;
  // The spooler thread whose priority StartDocPort raised (its id; 0: none).
  DWORD priorityThreadId;
  // The blanked copy of a buffer whose empty "@JCID=" went out blanked.
  BYTE* sniffCopy;
  DWORD sniffCopyLength;
  DWORD tailLength;
  BYTE tail[80];
  DWORD deleteCheckTick;
  // Notification threads of removed printer nodes, joined at ClosePort.
  BYTE* retiredThreads;
  DWORD retiredThreadsLength;
  // The reader of the device's PJL replies and what it keeps of them.
  PjlParseState pjl;
  DWORD readerFlags;
  char assetPlate[8];
  DWORD displayLanguage;
  DWORD refreshRequested;  // a tool asked for a refresh: asset plate and language are stored
  // Kept by the status block's application.
  LmValueBlock lmValues;
  DWORD lmGetTime;
  DWORD lmValuesRead;  // lmGetTime holds the time of the last refresh
  DWORD readyFlag;
  DWORD idlePaperOut;
  BYTE drumState;
  DWORD portSeverity;  // of the port status last set
  // The poller's timing block and thread.
  DWORD suspendRequest;
  DWORD wakeRequest;
  DWORD jobMark;
  DWORD timing[4];
  DWORD statusOffRequest;
  DWORD cycleCounter;
  DWORD pollCycleMs;  // PollJobCycleMs, read as a status thread starts (0: not yet)
  DWORD openedForStatus;
  HANDLE pollerThread;  // joined at ClosePort
  DWORD statusOffSent;
  // Job tracking: the job information being assembled and the page baseline.
  BYTE jobInfo[qvstatus::kPrintingJobInfoSize];
  DWORD jobInfoMarks;
  DWORD jobInfoPending;
  // The value "PrintingJobInfo2" holds (the record's own block goes once
  // published).
  BYTE jobInfoValue[qvstatus::kPrintingJobInfoSize];
  DWORD jobInfoValueMarks;
  DWORD jobInfoHeld;
  DWORD pageBaseline;
  // Job information queued behind the value held: a later job's start
  // while the device still prints an earlier one (first in, first out).
  BYTE jobInfoQueue[kJobInfoQueueLength][qvstatus::kPrintingJobInfoSize];
  DWORD jobInfoQueueMarks[kJobInfoQueueLength];
  DWORD jobInfoQueued;
  // A CANCELED or RESULT line without value in a PostScript job: the next
  // NAME line is dropped.
  DWORD dropNextJobName;
  // The device reported a job's end the job path waits for (a host cancel,
  // an idle device).
  DWORD jobEndReported;
  // The end of document's mark of a job end for the status side (its tick
  // count, never 0), the idle reports since, and the idle reports counted
  // while jobs are listed.
  DWORD jobEndMarkTick;
  DWORD reportsSinceJobEnd;
  DWORD idleReports;
  DWORD statusBlockSeen;  // the device's identifier carries a status block
  // Standard TCP/IP ports: the SNMP client and the community it uses.
  SnmpClient* snmpClient;
  char community[257];
  // Results of the last "LM_AssetPlate" and "LM_DisplayLang" requests.
  DWORD assetPlateStatus;
  DWORD displayLangStatus;
  // The TCP connection of a running tool-box exchange.
  TcpClient* tcpClient;
  // Publications built under the lock, sent once it is let go.
  StatusOutboxEntry* outboxHead;
  StatusOutboxEntry* outboxTail;
  DWORD outboxFlusher;      // the thread sending the queue (0: none)
  PrinterNode* outboxNode;  // the node that thread is publishing to
};

// Monitor-wide state.
struct MonitorState {
  CRITICAL_SECTION lock;
  LONG lockDepth;
  PortRecord* ports;
  MONITORINIT* init;
  DWORD osMajor;
  DWORD osMinor;
  DWORD jobActiveMask;
  LONG winsockStarted;
};
MonitorState& Monitor();
// Frees the monitor-wide state when the module unloads.
void DestroyMonitorState();

void EnterMonitorLock(PortRecord* port);
void LeaveMonitorLock(PortRecord* port);
// Port names compare without regard to ASCII case.
bool WideEqualNoCase(const WCHAR* a, const WCHAR* b);
PortRecord* FindPortByName(PortRecord* list, const WCHAR* name);
bool IsListedPort(PortRecord* port);

PortRecord* CreatePortRecord(const WCHAR* portName, const WCHAR* printerName);
BOOL FreePortRecord(PortRecord* port);

// Entry points (the MONITOR2 table).
BOOL LmOpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                  MONITOR2* pMonitor2);
BOOL LmClosePort(HANDLE hPort);
BOOL LmStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL LmWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL LmReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL LmEndDocPort(HANDLE hPort);
BOOL LmGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                              LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
void LmShutdown(HANDLE hMonitor);
LPMONITOR2 LmInitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor);

// Port kinds and settings.
void ClassifyPort(PortRecord* port);
BOOL IsUsbPort(const WCHAR* name);
BOOL IsComPort(const WCHAR* name);
BOOL IsStandardTcpIpPort(const WCHAR* name);
BOOL ReadPortMode(PortRecord* port);
// The status threads' cycle during a job, in milliseconds: 3,000, or the
// shorter "PollInterval" (REG_DWORD, 100 at least) of the monitor's
// printer settings. The cycle between jobs and the device's idle time
// before a job's end is taken for done follow it.
inline constexpr DWORD kPollJobCycleMs = 3000;
DWORD PollJobCycleMs();
inline DWORD PollIdleCycleMs(DWORD jobCycleMs) { return jobCycleMs + jobCycleMs / 3; }
std::uint64_t LookupDriverModel(const WCHAR* printerName);
int CheckDeviceModel(PortRecord* port, const char* deviceId);
bool IsNewerThanWindows2000();
bool IsWindowsVistaOrLater();
// The network address of a Standard TCP/IP port (heap copy) and the
// draining of what a device sent before a job.
char* GetTcpPortAddress(PortRecord* port);
void DrainDeviceInput(PortRecord* port);
// The raw port number of a Standard TCP/IP port (0 when it gives none).
WORD GetTcpRawPort(PortRecord* port);
// Whether the printer of a Standard TCP/IP port is asked by SNMP (the
// port's "SNMP Enabled"; true when the port monitor does not say).
bool SnmpEnabledForPort(PortRecord* port);

// The named requests of GetPrinterDataFromPort (control code 0): the
// control words, the "LM_" values and the PJL pass-through.
inline constexpr DWORD kIsWakeupAnswer = 0x514C4D31;  // "1MLQ": the status tools know it
BOOL NamedRequest(PortRecord* port, const WCHAR* valueName, BYTE* out, DWORD outSize, DWORD* returned);
// The control requests of GetPrinterDataFromPort (a non-zero control code).
BOOL ControlRequest(PortRecord* port, DWORD control, LPWSTR valueName, LPWSTR in, DWORD inSize, LPWSTR out,
                    DWORD outSize, DWORD* returned);
// A "GetPJL:" text the monitor passes to the device: PJL query lines only.
bool IsPjlQueryText(const char* text, size_t length);
// The replies a PJL query text asks for: one for each query line (a line
// "@PJL" alone asks for none).
size_t PjlRepliesExpected(const char* text, size_t length);
// Tidies what has arrived of the replies, in place: the printer's bytes
// ahead of each reply's echo ("@PJL") belong to no reply and go, and once
// the replies are whole (a form feed after each echo, one reply for each
// asked for) so does anything after them. Bytes without any echo stay as
// they came. The new length; `whole` tells whether the replies are whole.
size_t TidyPjlReplies(BYTE* data, size_t length, size_t expected, bool* whole);
// "Refresh:" for the printer named: the records the tool listed in the
// manager's "RefreshStatus" refreshed from the device; a result code (0,
// -19 not done, -37 silent, -38 busy, -80 another model).
LONG RefreshStatusByPjl(const char* printer, PortRecord* port);
// The tool-box exchanges: the data comes from the manager's "QxValue",
// "QxValue2" and "TrelvixUstatusRead" records (which only the status tools
// write, at most 8 KiB), the answer goes to "QxValue" and the result to
// "RWResult". A non-zero preset result is only reported.
LONG TrelvixRequest(const char* printer, PortRecord* port, bool firstForm, LONG preset);
LONG TrelvixOpenExchange(const char* printer, PortRecord* port, LONG preset, bool machineCheck);
LONG TrelvixReadExchange(const char* printer, PortRecord* port, LONG preset);
LONG TrelvixEndExchange(const char* printer, PortRecord* port);

// Network printers by SNMP (Standard TCP/IP ports).
inline constexpr const char* kSnmpIdentifierObject = "1.3.6.1.4.1.32473.8.64.4.2.1.7.2.28110202";
inline constexpr const char* kSnmpJobNameColumn = "1.3.6.1.4.1.32473.8.59.6.1.1.3";
inline constexpr const char* kSnmpDisplayLanguage = "1.3.6.1.2.1.43.5.1.1.10";
// Brings the port's SNMP client in line with its address and the
// community settings (under the port lock); false without a client.
bool SyncSnmpClient(PortRecord* port);
// The printer's identifier by SNMP, with the community fallbacks; false
// when the printer does not answer.
bool ReadNetworkIdentifier(PortRecord* port, char* out, size_t outSize);
// Walks the printer's job table and reports the jobs it has finished.
void ReadNetworkJobTable(PortRecord* port);
// The display language by SNMP: ERROR_SUCCESS or 1906 (no integer read).
DWORD ReadDisplayLangBySnmp(PortRecord* port, DWORD* language);

// Lower calls.
BOOL LowerStartDocPort(PortRecord* port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL LowerEndDocPort(PortRecord* port);
BOOL OpenOwnLowerJob(PortRecord* port);
// The same; a USB port that cannot open one is marked busy.
BOOL OpenLowerJobForDevice(PortRecord* port);
BOOL WritePortData(PortRecord* port, const BYTE* data, DWORD length, DWORD* written, bool keepUnwritten,
                   bool onlyWhenReady);
// One lower write (with the credit check of credit-counted mode); keeps
// `writeFailed` and `lastWriteError`.
BOOL WriteToPort(PortRecord* port, const BYTE* data, DWORD length, DWORD* written);
BOOL ReadDeviceResponses(PortRecord* port, DWORD mode);
BOOL ReleaseJobs(PortRecord* port, bool cancelCurrent);
void ReportJobPrinted(PortRecord* port, PrinterNode* printer, DWORD jobId, int times);
bool WaitIoMutex(PortRecord* port);
void ReleaseIoMutex(PortRecord* port);
// The end of document's wait for the device to end a job deleted at the
// spooler: in rounds of 4 s, the I/O mutex released during each, until the
// status side reports the job's end, the device is busy, the poller stops
// or the port closes, and 60 s at most. `haveMutex` follows the mutex.
void AwaitCancelledJobEnd(PortRecord* port, bool* haveMutex);
bool JobIsManaged(PortRecord* port);

// PJL around jobs.
struct PjlHeaderOptions {
  DWORD allStatus;
  DWORD jobLine;
  DWORD nameValue;
  char jobName[84];
  DWORD userValue, copiesGiven, quantity, copies;
};
DWORD BuildPjlJobHeader(char* out, const PjlHeaderOptions& options, const PortRecord* port);
DWORD BuildPjlJobTrailer(char* out, const PjlHeaderOptions& options, const PortRecord* port);
void DetectEmulation(PortRecord* port, const BYTE* data, DWORD length);

// Manager binding.
PrinterNode* FindPrinterNode(const WCHAR* printerName, PortRecord* port);
PrinterNode* CreatePrinterNode(const WCHAR* printerName, PortRecord* port, bool sendSnapshot);
void ConnectStatusManagers(PortRecord* port);
BOOL RemovePrinterNode(PrinterNode* node, PortRecord* port);
void StopNotificationThreads(PortRecord* port);
void StartNotificationThread(PortRecord* port, PrinterNode* node);
// The thread of one printer node (its parameter); it calls the manager
// without the monitor lock.
DWORD PortNotificationThread(LPVOID parameter);
// Frees a node that is no longer in its port's list (without the lock).
void FreePrinterNode(PrinterNode* node);

// The publication queue. Records and port status are queued under the
// monitor lock and sent, in order, by the thread that lets the lock go
// (LeaveMonitorLock at depth 0): the manager and SetPortW may wait for the
// registry, which a thread waiting for the lock may hold. A refused record
// is marked changed again. Entries of a removed node are dropped, and a
// node being published to when it is removed is only marked retired (the
// publishing thread frees it when its notification thread has ended).
bool QueueStatusRecord(PortRecord* port, PrinterNode* node, StatusRecord* row, const char* name, const BYTE* data,
                       DWORD size);
bool QueueNodePortStatus(PortRecord* port, PrinterNode* node, const DWORD* words);
void FlushStatusOutbox(PortRecord* port);
void DropStatusOutboxEntries(PortRecord* port, PrinterNode* node);  // every entry when node is null
bool NodeInPublication(const PortRecord* port, const PrinterNode* node);
// Waits (bounded) for another thread's sending to end and drops the rest.
void FinishStatusOutbox(PortRecord* port);

// Installed options and trays.
inline constexpr DWORD kMaxPrinterOptions = 64;
bool AddPrinterOption(WORD id, WORD value, DWORD flag, PortRecord* port);
bool RemovePrinterOption(WORD id, WORD value, PortRecord* port);
bool HasPrinterOption(WORD id, WORD value, PortRecord* port);
// Gives the "PrinterBinConfig" entry of a tray its type; true when it changed.
bool SetPrinterBinType(WORD tray, WORD type, PortRecord* port);

// Status refresh and seeding.
int UpdatePrinterStatus(PortRecord* port);
int QueryNetworkPrinterStatus(PortRecord* port);
void SeedErrorRecords(PortRecord* port, bool publish);
void SeedSupplyRecords(PortRecord* port, bool publish);
void ResetPrinterStatus(PortRecord* port, bool publish);
void SetExtStatusFromKind(PortRecord* port);
DWORD CountTrays(const BYTE* trayConfig, DWORD size);
int UpdateJobPausedBit(PortRecord* port);
bool CurrentJobExists(PortRecord* port);
BOOL StartStatusPoller(PortRecord* port);
BOOL StartJobWatcher(PortRecord* port);
// StartDocPort while the job watcher runs: the watcher is asked to end and
// given up to 4,000 ms, then the device's mutex is waited for again (the
// result: whether it is held).
bool HandOverFromJobWatcher(PortRecord* port, bool haveMutex);
// Fields of the device identifier: true when a status block was applied;
// a block of another format gives 0xFFFF in *statusWord.
bool ParseDeviceId(PortRecord* port, const char* deviceId, DWORD* statusWord = nullptr);
bool ParseDeviceIdModel(const char* deviceId, PortRecord* port);
bool SetPrinterManufacturer(const char* text, PortRecord* port);
bool SetPrinterModel(const char* text, PortRecord* port);
// Base64 up to ";" (or `end`); false when malformed.
bool DecodeStatusBlock(const char* text, const char* end, StatusBlock* block);
bool ApplyStatusBlock(const StatusBlock& block, PortRecord* port);
// The status number of a device code (0xFFFF past the map).
DWORD MapDeviceStatus(DWORD code);
struct StatusRow {
  DWORD status;
  DWORD icon;
  DWORD word[3];
};
const StatusRow* FindStatusRow(DWORD status);

// The status poller.
BOOL PollerShouldStop(PortRecord* port);
int PollOnce(PortRecord* port);
void FinishPolling(PortRecord* port);
void ResetPortStatus(PortRecord* port);
BOOL OpenStatusJob(PortRecord* port);
BOOL SendStatusOff(PortRecord* port);
DWORD CountWaitingJobs(PortRecord* port);
DWORD StatusPollerThread(LPVOID parameter);
DWORD JobWatcherThread(LPVOID parameter);
// Starts one of the two status threads (they share their marks and events).
BOOL StartStatusThread(PortRecord* port, DWORD (*routine)(LPVOID));
// Ends the poller within a bound (ClosePort).
void StopStatusPoller(PortRecord* port);

// Job tracking from the device's job messages.
inline constexpr DWORD JobInfoStarted = 0x100;
inline constexpr DWORD JobInfoEnded = 0x200;
inline constexpr DWORD JobInfoQueued = 0x2;
void JobStartLine(PortRecord* port);
void JobEndLine(PortRecord* port);
// A NAME line's value (after "="); false when it ends the message walk.
bool JobNameLine(PortRecord* port, const char* value, const char* end);
void JobPageCount(PortRecord* port, DWORD pages);
// A CANCELED or RESULT line of a job message: its value (after "="), empty
// when it has none.
void JobResultLine(PortRecord* port, const char* value, const char* end);
void FinishTrackedJobs(PortRecord* port);
// Whether the poller follows the jobs to the device's end of them.
bool PollerFollowsJobs(const PortRecord* port);

// The job rules of a device status (a status number of the status map and
// the block's device mode).
void ApplyDeviceStatusRules(PortRecord* port, DWORD status, BYTE mode);

// The spooler's port status and the printers' status bits.
struct PortStatusRow {
  int word;
  DWORD bit;
  DWORD printerStatus;
  DWORD portStatus;
  DWORD severity;
};
const PortStatusRow* PortStatusTable();  // ends with a row whose bit is 0
DWORD PrinterStatusBitsOf(const DWORD words[3]);
BOOL SetPortStatus(PortRecord* port, const DWORD words[3]);
// A node's port status in two steps: prepared under the lock, set without.
struct PreparedPortStatus {
  PORT_INFO_3W info;
  DWORD bits;
};
bool PrepareNodePortStatus(PortRecord* port, PrinterNode* node, const DWORD* words, PreparedPortStatus* out);
BOOL ApplyPortStatus(PortRecord* port, const PreparedPortStatus* prepared);
BOOL PublishNodePortStatus(PortRecord* port, PrinterNode* node, const DWORD* words);
int PublishPrinterStatusAll(PortRecord* port);
void PublishPrinterStatus(PortRecord* port);
int SetJobStatusBits(PortRecord* port, DWORD bits, bool set);
void SetPrinterStatusJobBit(PortRecord* port, bool on);
// The "SendingJobInfo" record: at a job's start with the document and user
// names that ReadSendingJobNames read into a record's bytes beforehand,
// without the monitor lock (the spooler's job record is in the registry,
// which a thread waiting for that lock may hold); at its end without names.
bool ReadSendingJobNames(const WCHAR* printerName, DWORD jobId, BYTE* info);
void PublishSendingJobInfo(PortRecord* port, bool starting, const BYTE* names = nullptr);

}  // namespace qvlm
