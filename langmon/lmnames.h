// The names of the monitor's own that other components meet: the document
// name of its own lower jobs, the status-monitor manager's module and client
// names, the named events and mutex, the settings keys and the model table.
// The manager stand-in and prnhost take them from here.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace qvlm {

// The document name of the jobs the monitor opens on the lower port itself.
inline constexpr const WCHAR* kLowerDocName = WSTR("QVLANGMON Doc");
// The status-monitor manager: its module and the client name the monitor
// gives it.
inline constexpr const WCHAR* kManagerModule = WSTR("QVSTMGR.DLL");
inline constexpr const WCHAR* kManagerClient = WSTR("\\\\.\\qvlangmon");
// The job named property in which the monitor keeps, with the spooler's
// job, the identifier it sent a network printer the job under.
inline constexpr const WCHAR* kJobClientIdProperty = WSTR("JobClientId");
// Named events of the maker's tools (printer name appended where it ends
// with a colon) and of ClosePort, and the mutex of the port-status updates.
inline constexpr const char* kDeletePrinterEvent = "QVSM:DEL_PRN:";
inline constexpr const char* kStartStatusEvent = "Global\\QVSM:START_STATUS";
inline constexpr const char* kJobEvent = "Global\\QVSM:JOBEVENT:";
inline constexpr const char* kClosePortEvent = "Global\\LMCLOSE:";
inline constexpr const char* kOpenPrinterMutex = "QVLANGMON:OpenPrinterMutex";

// Settings (HKEY_LOCAL_MACHINE).
inline constexpr const WCHAR* kStatusMonitorKey = WSTR("SOFTWARE\\QV\\Status Monitor");
inline constexpr const WCHAR* kStatusPrintersKey = WSTR("SOFTWARE\\QV\\Status Monitor\\Printers");
inline constexpr const WCHAR* kStatusVariablesKey = WSTR("Status Variables");
// A registered driver name may leave out this prefix.
inline constexpr const char* kRegistrationPrefix = "QV ";
inline constexpr size_t kRegistrationPrefixLength = 3;

// The reference language-monitor name of a driver is this text followed by
// the driver's name.
inline constexpr const char* kReferenceMonitorPrefix = "Status Monitor Language Monitor for ";

// The supported models.
struct ModelRow {
  const char* shortModel;  // as the device reports it
  size_t length;
  const char* driverName;
  const char* publishedModel;
  std::uint64_t mask;
};
inline constexpr ModelRow kModelTable[] = {
    {"Color MFP C4510", 15, "QV Color MFP C4510 PS", "QV Color MFP C4510 Printer", 0x0001000000000000ull},
    {"Color MFP C4520", 15, "QV Color MFP C4520 PS", "QV Color MFP C4520 Printer", 0x0002000000000000ull},
    {nullptr, 0, nullptr, nullptr, 0},
};
inline constexpr std::uint64_t kKnownModelsMask = 0x0003000000000000ull;

}  // namespace qvlm
