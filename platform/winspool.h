// The print spooler: printers, printer data, drivers, forms, ports and raw
// jobs, with the platform's structure layouts, constants and error rules.
// The spooler keeps its records in the registry database of the system root
// and its spool files in C:\Windows\System32\spool\PRINTERS, so that every
// process working on one system root sees the same printers and jobs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/wingdi.h"
#include "platform/winreg.h"
#include "platform/wintypes.h"

using PSECURITY_DESCRIPTOR = void*;

// Access rights of printer and server handles.
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040
#define JOB_ACCESS_ADMINISTER 0x00000010
#define JOB_ACCESS_READ 0x00000020
#define PRINTER_ALL_ACCESS 0x000F000C
#define SERVER_ALL_ACCESS 0x000F0003
#define PRINTER_READ 0x00020008
#define PRINTER_WRITE 0x00020008
#define PRINTER_EXECUTE 0x00020008

// EnumPrinters flags.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_FAVORITE 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040
#define PRINTER_ENUM_EXPAND 0x00004000
#define PRINTER_ENUM_CONTAINER 0x00008000
#define PRINTER_ENUM_ICON8 0x00800000

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000

// Printer status bits and SetPrinter commands.
#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_ERROR 0x00000002
#define PRINTER_STATUS_PENDING_DELETION 0x00000004
#define PRINTER_STATUS_PAPER_JAM 0x00000008
#define PRINTER_STATUS_PAPER_OUT 0x00000010
#define PRINTER_STATUS_OFFLINE 0x00000080
#define PRINTER_STATUS_BUSY 0x00000200
#define PRINTER_STATUS_PRINTING 0x00000400
#define PRINTER_CONTROL_PAUSE 1
#define PRINTER_CONTROL_RESUME 2
#define PRINTER_CONTROL_PURGE 3
#define PRINTER_CONTROL_SET_STATUS 4

// Forms.
#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

// Jobs.
#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5
#define JOB_CONTROL_SENT_TO_PRINTER 6
#define JOB_CONTROL_LAST_PAGE_EJECTED 7
#define JOB_CONTROL_RETAIN 8
#define JOB_CONTROL_RELEASE 9
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000
#define JOB_STATUS_RETAINED 0x00002000
#define JOB_STATUS_RENDERING_LOCALLY 0x00004000
#define JOB_POSITION_UNSPECIFIED 0
#define MIN_PRIORITY 1
#define MAX_PRIORITY 99
#define DEF_PRIORITY 1

// Driver installation flags of AddPrinterDriverEx.
#define APD_STRICT_UPGRADE 0x00000001
#define APD_STRICT_DOWNGRADE 0x00000002
#define APD_COPY_ALL_FILES 0x00000004
#define APD_COPY_NEW_FILES 0x00000008
#define APD_COPY_FROM_DIRECTORY 0x00000010

// Ports.
#define PORT_TYPE_WRITE 0x0001
#define PORT_TYPE_READ 0x0002
#define PORT_TYPE_REDIRECTED 0x0004
#define PORT_TYPE_NET_ATTACHED 0x0008
#define PORT_STATUS_TYPE_ERROR 1
#define PORT_STATUS_TYPE_WARNING 2
#define PORT_STATUS_TYPE_INFO 3
#define PORT_STATUS_OFFLINE 1
#define PORT_STATUS_PAPER_JAM 2
#define PORT_STATUS_PAPER_OUT 3
#define PORT_STATUS_OUTPUT_BIN_FULL 4
#define PORT_STATUS_PAPER_PROBLEM 5
#define PORT_STATUS_NO_TONER 6
#define PORT_STATUS_DOOR_OPEN 7
#define PORT_STATUS_USER_INTERVENTION 8
#define PORT_STATUS_OUT_OF_MEMORY 9
#define PORT_STATUS_TONER_LOW 10
#define PORT_STATUS_WARMING_UP 11
#define PORT_STATUS_POWER_SAVE 12

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
};
using PPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using LPPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;

struct PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
};
struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};
struct PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
struct PRINTER_INFO_8W {
  LPDEVMODEW pDevMode;
};
struct PRINTER_INFO_9W {
  LPDEVMODEW pDevMode;
};
using PPRINTER_INFO_1W = PRINTER_INFO_1W*;
using PPRINTER_INFO_2W = PRINTER_INFO_2W*;
using PPRINTER_INFO_4W = PRINTER_INFO_4W*;
using PPRINTER_INFO_5W = PRINTER_INFO_5W*;
using PPRINTER_INFO_8W = PRINTER_INFO_8W*;
using PPRINTER_INFO_9W = PRINTER_INFO_9W*;

struct DRIVER_INFO_1W {
  LPWSTR pName;
};
struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};
struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};
struct DRIVER_INFO_1A {
  LPSTR pName;
};
struct DRIVER_INFO_2A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
};
struct DRIVER_INFO_3A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
  LPSTR pHelpFile;
  LPSTR pDependentFiles;
  LPSTR pMonitorName;
  LPSTR pDefaultDataType;
};
using PDRIVER_INFO_1W = DRIVER_INFO_1W*;
using PDRIVER_INFO_2W = DRIVER_INFO_2W*;
using PDRIVER_INFO_3W = DRIVER_INFO_3W*;
using PDRIVER_INFO_3A = DRIVER_INFO_3A*;

struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;
  RECTL ImageableArea;
};
using PFORM_INFO_1W = FORM_INFO_1W*;
using LPFORM_INFO_1W = FORM_INFO_1W*;

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
};
using PDOC_INFO_1W = DOC_INFO_1W*;

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};
using PJOB_INFO_1W = JOB_INFO_1W*;
using PJOB_INFO_2W = JOB_INFO_2W*;

struct PORT_INFO_1W {
  LPWSTR pName;
};
struct PORT_INFO_2W {
  LPWSTR pPortName;
  LPWSTR pMonitorName;
  LPWSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
};
struct PORT_INFO_3W {
  DWORD dwStatus;
  LPWSTR pszStatus;
  DWORD dwSeverity;
};
using PPORT_INFO_1W = PORT_INFO_1W*;
using PPORT_INFO_2W = PORT_INFO_2W*;
using PPORT_INFO_3W = PORT_INFO_3W*;

struct PRINTER_ENUM_VALUESW {
  LPWSTR pValueName;
  DWORD cbValueName;
  DWORD dwType;
  LPBYTE pData;
  DWORD cbData;
};
using PPRINTER_ENUM_VALUESW = PRINTER_ENUM_VALUESW*;

static_assert(sizeof(DRIVER_INFO_1W) == 8 && sizeof(DRIVER_INFO_2W) == 48);
static_assert(sizeof(DRIVER_INFO_3A) == 80 && offsetof(DRIVER_INFO_3A, pDependentFiles) == 56);
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, pDevMode) == 80 &&
              offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Size) == 128 &&
              offsetof(JOB_INFO_2W, Submitted) == 132 && offsetof(JOB_INFO_2W, PagesPrinted) == 152);
static_assert(sizeof(PORT_INFO_1W) == 8 && sizeof(PORT_INFO_2W) == 32 && offsetof(PORT_INFO_2W, fPortType) == 24);
static_assert(sizeof(PORT_INFO_3W) == 24 && offsetof(PORT_INFO_3W, dwSeverity) == 16);
static_assert(sizeof(PRINTER_ENUM_VALUESW) == 32 && offsetof(PRINTER_ENUM_VALUESW, pData) == 16 &&
              offsetof(PRINTER_ENUM_VALUESW, cbData) == 24);

// Printers. Input strings are taken as const; the platform's own
// declarations name them LPWSTR, which converts to these.
BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
HANDLE AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter);
BOOL DeletePrinter(HANDLE hPrinter);

// Drivers.
BOOL AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo);
BOOL AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags);
BOOL DeletePrinterDriverW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName);
BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);
BOOL GetPrinterDriverA(HANDLE hPrinter, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);
BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded);

// Printer data.
DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
DWORD GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                        LPDWORD pcbNeeded);
DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues);
DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey);
DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName);
DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName);

// Forms.
BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm);
BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);
#ifndef QV_PLUGIN_SOURCE
// The platform takes these names writable (and never writes them); the host
// and the tests pass constant texts. Plug-in code sees only the platform's
// own forms above.
inline BOOL OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  return OpenPrinterW(const_cast<LPWSTR>(pPrinterName), phPrinter, pDefault);
}
inline DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  return GetPrinterDataW(hPrinter, const_cast<LPWSTR>(pValueName), pType, pData, nSize, pcbNeeded);
}
inline DWORD GetPrinterDataA(HANDLE hPrinter, LPCSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  return GetPrinterDataA(hPrinter, const_cast<LPSTR>(pValueName), pType, pData, nSize, pcbNeeded);
}
inline BOOL GetFormW(HANDLE hPrinter, LPCWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) {
  return GetFormW(hPrinter, const_cast<LPWSTR>(pFormName), Level, pForm, cbBuf, pcbNeeded);
}
inline BOOL SetFormW(HANDLE hPrinter, LPCWSTR pFormName, DWORD Level, LPBYTE pForm) {
  return SetFormW(hPrinter, const_cast<LPWSTR>(pFormName), Level, pForm);
}
inline BOOL DeleteFormW(HANDLE hPrinter, LPCWSTR pFormName) {
  return DeleteFormW(hPrinter, const_cast<LPWSTR>(pFormName));
}
#endif

// Raw jobs.
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
BOOL StartPagePrinter(HANDLE hPrinter);
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// While a job is despooled through the printer's port in this process:
// what the printer sent, through the port's top monitor (ReadPort);
// otherwise ERROR_NOT_SUPPORTED.
BOOL ReadPrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pNoBytesRead);
BOOL EndPagePrinter(HANDLE hPrinter);
BOOL EndDocPrinter(HANDLE hPrinter);
BOOL AbortPrinter(HANDLE hPrinter);
BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded,
               LPDWORD pcReturned);

#include "platform/jobproperties.h"

// Ports.
BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL AddPortExW(LPCWSTR pName, DWORD Level, LPBYTE lpBuffer, LPCWSTR lpMonitorName);
BOOL SetPortW(LPCWSTR pName, LPCWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo);
BOOL DeletePortW(LPCWSTR pName, HWND hWnd, LPCWSTR pPortName);

namespace qvplat {

// The monitor names that EnumPortsW level 2 reports for the port kinds.
inline constexpr const WCHAR* kTcpMonitorName = u"TCPMON.DLL";
inline constexpr const WCHAR* kUsbMonitorName = u"USBMON.DLL";
inline constexpr const WCHAR* kLocalMonitorName = u"localspl.dll";

// A port as the installation path creates it. The kind follows from the
// name: "IP_<address>" is a raw TCP port of the standard TCP/IP monitor
// (address and port number below; an empty address is taken from the name),
// "USB<n>" a USB port, anything else ("LPT1:", "FILE:") a local port.
// A local port may also be named by a platform path ("C:\\out\\job.prn"):
// its port monitor writes each job to that file. A USB port may name a
// virtual USB device ("127.0.0.1:<port>", loopback only) that its port
// monitor reaches over the virtual USB link. transmissionTimeoutMs (0: the
// default 60,000 ms) bounds how long a write or a job's end waits for the
// printer.
struct SpoolerPort {
  std::u16string name;
  std::u16string address;
  DWORD portNumber = 9100;
  std::u16string device;
  DWORD transmissionTimeoutMs = 0;
  // A TCP port's "SNMP Enabled": whether the printer is asked by SNMP.
  bool snmpEnabled = true;
};
// Creates the port (ERROR_ALREADY_EXISTS when it exists, ERROR_ACCESS_DENIED
// without administrator rights, ERROR_INVALID_PARAMETER for a bad name).
BOOL AddSpoolerPort(const SpoolerPort& port);
// Attaches a virtual USB device to an existing USB port (an empty text
// detaches it): ERROR_UNKNOWN_PORT, or ERROR_INVALID_PARAMETER for a port of
// another kind.
BOOL SetUsbPortDevice(const std::u16string& portName, const std::u16string& device);
// The recorded address and port number of a TCP port.
bool GetTcpPortAddress(const std::u16string& portName, std::u16string* address, DWORD* portNumber);

// The status a language monitor last set on a port with SetPortW level 3.
struct SpoolerPortStatus {
  DWORD status = 0;    // PORT_STATUS_*, 0 when the text below stands instead
  DWORD severity = 0;  // PORT_STATUS_TYPE_*
  std::u16string text;
};
bool GetSpoolerPortStatus(const std::u16string& portName, SpoolerPortStatus* status);

// The platform path of a job's spool file, in the spool folder
// C:\Windows\System32\spool\PRINTERS: "<job id, five digits>.SPL".
std::u16string SpoolFilePath(DWORD jobId);
// The driver folder of the platform's environment:
// C:\Windows\System32\spool\drivers\x64\3.
std::u16string DriverFolder();

// Printer-data reads under "PrinterDriverData" (GetPrinterDataW/A and
// GetPrinterDataExW with that key) of a printer with
// PRINTER_ATTRIBUTE_ENABLE_BIDI go first to the language monitor of the
// printer's port, as the platform's spooler does through the monitor's
// GetPrinterDataFromPort; the registry answers only when the monitor does
// not. The language-monitor host installs the router; without one (the
// default) every read comes from the registry, so that a name the registry
// does not hold, such as the monitor's "LM_..." values, fails with
// ERROR_FILE_NOT_FOUND.
struct PortDataRequest {
  std::u16string printerName;
  std::u16string portName;
  std::u16string valueName;
  BYTE* data;  // the caller's buffer (may be null when size is 0)
  DWORD size;
};
struct PortDataAnswer {
  DWORD error = ERROR_SUCCESS;  // the code the data call returns
  DWORD type = 3;               // REG_BINARY unless the router says otherwise
  DWORD returned = 0;           // reported to the caller as *pcbNeeded
};
// Returns true when the monitor answered (whatever its error), false to let
// the registry answer.
using PrinterDataRouter = std::function<bool(const PortDataRequest& request, PortDataAnswer* answer)>;
void SetPrinterDataRouter(PrinterDataRouter router);
// Installs the language-monitor host's router: the printer's port is opened
// through its stack in this process on the first request (as DespoolJob
// opens it, kept until ShutdownMonitors) and the read goes to the language
// monitor's GetPrinterDataFromPort with control code 0. A monitor that
// writes nothing and fails with ERROR_INVALID_PARAMETER does not know the
// name: the registry answers.
void UseMonitorDataRouter();

// Despooling, explicit only (EndDocPrinter never sends a job to its port):
// the job's port is opened through its stack (the printer driver's language
// monitor over the port's port monitor when the printer has
// PRINTER_ATTRIBUTE_ENABLE_BIDI, else the port monitor alone; once per port
// and process), then StartDocPort, WritePort over the spool file (called
// again after retryPauseMs while it answers TRUE with 0 bytes, within
// timeLimitMs) and EndDocPort. Only a complete job whose spool file holds
// every byte recorded is sent, by one despooler at a time (in this process
// or another); jobs of one port go one after the other. No port call
// outlasts timeLimitMs: a despool that reaches it ends with ERROR_TIMEOUT
// and "the printer stopped taking data". The job is printing meanwhile; after a failed
// call it has JOB_STATUS_ERROR, the error in its status text and its spool
// file, and can be despooled again from its first byte. It is printed only
// when the language monitor reports JOB_CONTROL_LAST_PAGE_EJECTED (or, with
// the port monitor alone, when EndDocPort succeeds).
struct DespoolOptions {
  DWORD timeLimitMs = 60000;
  DWORD retryPauseMs = 100;
  DWORD chunkSize = 65536;  // bytes per WritePort call
  // Asked, once the job is this despooler's and before anything is sent,
  // for a job whose last despooling process ended before the job was
  // reported printed (the status text kJobInterruptedText): true when the
  // printer reports that it has printed the job already. The job is then
  // recorded printed (status text kJobDoneOnPrinterText) and not sent
  // again. Not set: every job is sent.
  std::function<bool(DWORD jobId, const std::u16string& port)> printedOnDevice;
};
inline constexpr std::u16string_view kJobInterruptedText = u"interrupted: the sending process ended";
inline constexpr std::u16string_view kJobDoneOnPrinterText = u"found done on the printer, not sent again";
struct DespoolResult {
  DWORD error = 0;  // the failed call's error, 0 when every call succeeded
  std::u16string statusText;
  std::u16string port;
  std::u16string monitor;  // the top monitor of the stack
  ULONGLONG bytesSent = 0;
  bool printed = false;
  // Printed without being sent: the printer had printed it already.
  bool doneOnPrinter = false;
  // Nothing was sent: the job cannot be sent as it is (not complete, its
  // spool file missing or short, being deleted) or another despooler has
  // it; statusText says which.
  bool refused = false;
};
// True when every monitor call succeeded.
bool DespoolJob(const std::u16string& printer, DWORD jobId, const DespoolOptions& options, DespoolResult* result);
// Closes the ports opened by DespoolJob and shuts their monitors down
// (Shutdown, FreeLibrary). prnhost calls it before it exits; ResetPlatform
// does too.
void ShutdownMonitors();

}  // namespace qvplat

namespace qvplat::test {

// Rights of the current user. With administrator rights (the default) every
// handle gets the access it asks for. Without them, OpenPrinterW and
// AddPrinterW refuse administer access with ERROR_ACCESS_DENIED (so printer
// data and SetPrinterW cannot be written), and adding printers, drivers and
// ports and changing forms fail with ERROR_ACCESS_DENIED; when
// usersManageForms is set (the server's "users may manage forms" policy), such
// a user may still add forms but not change or delete them. The environment
// variable QV_SPOOLER_ADMIN=0 starts a process without administrator rights,
// QV_SPOOLER_USER_FORMS=1 with the forms policy.
struct SpoolerRights {
  bool administrator = true;
  bool usersManageForms = false;
};
void SetSpoolerRights(const SpoolerRights& rights);
SpoolerRights GetSpoolerRights();

// Makes WritePrinter misbehave on purpose: maxBytesPerCall > 0 accepts at
// most that many bytes per call (a partial write, reported in *pcWritten);
// failAtCall n > 0 makes the n-th WritePrinter call from now fail with
// `error`, writing nothing. The default is no fault.
struct WritePrinterFault {
  DWORD maxBytesPerCall = 0;
  DWORD failAtCall = 0;
  DWORD error = ERROR_GEN_FAILURE;
};
void SetWritePrinterFault(const WritePrinterFault& fault);
// Makes every EndPagePrinter fail with `error` (0, the default: none).
void SetEndPagePrinterFault(DWORD error);
// Called after every WritePrinter call of the process with the handle, the
// bytes asked, the bytes written and the result (the host's print trace).
// An empty function removes it (the default).
using WritePrinterObserver = std::function<void(HANDLE printer, DWORD asked, DWORD written, BOOL result)>;
void SetWritePrinterObserver(WritePrinterObserver observer);

// Attributes that every printer reports in addition to its own in
// GetPrinterW (PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK makes it
// a shared network printer for one run); nothing is stored. 0 (the
// default) reports the printers as they are.
void SetReportedPrinterAttributes(DWORD attributes);

// Called as spool jobs start (StartDocPrinterW, with the job's document and
// priority), change priority (SetJobW levels 1 and 2) and end (EndDocPrinter
// and AbortPrinter, with the job's status bits). An empty function removes
// it (the default).
struct JobEvent {
  enum Kind { kStarted, kPriority, kEnded } kind = kStarted;
  DWORD jobId = 0;
  std::u16string document;
  DWORD priority = 0;
  DWORD status = 0;
};
using JobObserver = std::function<void(const JobEvent& event)>;
void SetJobObserver(JobObserver observer);

}  // namespace qvplat::test
