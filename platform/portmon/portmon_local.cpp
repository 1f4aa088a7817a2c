// The local port monitor, the built-in module "localspl.dll": a port named
// by a platform path writes each job to that file (replaced per job), "NUL:"
// drops the data, and the serial and parallel ports ("COMn:", "LPTn:") and
// every other local name have no device here.
#include <memory>

#include "platform/internal.h"
#include "platform/portmon/portmon_table.h"
#include "platform/spooler/spooler_internal.h"

namespace qvplat::portmon {
namespace {

// A port is opened by name against the spooler's port records, and two flags worked out then steer
// the later calls: a null port swallows data, a file port creates its file when a document starts,
// and the rest fail at that start. Beyond the flags, the only state is the output handle, which is
// valid from a successful start until the end of the document or the close of the port. Callers
// reach the functions through the MONITOR2 table, whose initializer is registered during static
// initialization.
struct LocalPort {
  std::u16string name;
  bool null = false;
  bool file = false;
  HANDLE output = INVALID_HANDLE_VALUE;
};

HandleSet<LocalPort>& LocalPorts() {
  static HandleSet<LocalPort> ports;
  return ports;
}

BOOL LocalOpenPort(HANDLE, LPWSTR pName, PHANDLE pHandle) {
  if (!pName || !pHandle) return PortFail(ERROR_INVALID_PARAMETER);
  spooler::PortRecordInfo info;
  if (!spooler::ReadPortRecord(pName, &info) || info.kind != spooler::PortRecordInfo::kLocal)
    return PortFail(ERROR_UNKNOWN_PORT);
  auto port = std::make_unique<LocalPort>();
  port->name = info.name;
  port->null = spooler::EqualNoCase(info.name, u"NUL:") || spooler::EqualNoCase(info.name, u"NUL");
  // A backslash marks a file: "C:\out.prn" is one, while "COM1:" or a bare "out.prn" is not.
  port->file = info.name.find(u'\\') != std::u16string::npos;
  *pHandle = LocalPorts().Add(std::move(port));
  return TRUE;
}

BOOL LocalStartDocPort(HANDLE hPort, LPWSTR, DWORD, DWORD, LPBYTE) {
  auto* port = LocalPorts().Find(hPort);
  if (!port) return PortFail(ERROR_INVALID_HANDLE);
  if (port->null) return TRUE;
  // Opening such a port succeeds; the missing device shows only here.
  if (!port->file) return PortFail(ERROR_DEVICE_NOT_CONNECTED);
  // A repeated start keeps the open file, so data already written is not truncated.
  if (port->output != INVALID_HANDLE_VALUE) return TRUE;
  // Share mode 0 keeps others from opening the file until the document ends. On failure the last
  // error stays as CreateFileW set it.
  port->output = CreateFileW(port->name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
  return port->output == INVALID_HANDLE_VALUE ? FALSE : TRUE;
}

BOOL LocalWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = LocalPorts().Find(hPort);
  if (!port || !pcbWritten) return PortFail(ERROR_INVALID_PARAMETER);
  *pcbWritten = 0;
  if (port->null) {
    *pcbWritten = cbBuf;
    return TRUE;
  }
  if (port->output == INVALID_HANDLE_VALUE) return PortFail(ERROR_INVALID_HANDLE);
  return WriteFile(port->output, pBuffer, cbBuf, pcbWritten, nullptr);
}

BOOL LocalReadPort(HANDLE hPort, LPBYTE, DWORD, LPDWORD pcbRead) {
  if (!LocalPorts().Find(hPort) || !pcbRead) return PortFail(ERROR_INVALID_PARAMETER);
  *pcbRead = 0;
  return PortFail(ERROR_INVALID_FUNCTION);
}

BOOL LocalEndDocPort(HANDLE hPort) {
  auto* port = LocalPorts().Find(hPort);
  if (!port) return PortFail(ERROR_INVALID_HANDLE);
  if (port->output != INVALID_HANDLE_VALUE) {
    const BOOL closed = CloseHandle(port->output);
    // Reset so that the next start creates the file anew and LocalClosePort does not close the
    // handle twice.
    port->output = INVALID_HANDLE_VALUE;
    return closed;
  }
  return TRUE;
}

BOOL LocalClosePort(HANDLE hPort) {
  auto* port = LocalPorts().Find(hPort);
  if (!port) return PortFail(ERROR_INVALID_HANDLE);
  // Covers a close without an end of document: LocalPort has no destructor that would close the
  // handle.
  if (port->output != INVALID_HANDLE_VALUE) CloseHandle(port->output);
  LocalPorts().Remove(hPort);
  return TRUE;
}

LPMONITOR2 LocalInitialize(PMONITORINIT, PHANDLE phMonitor) {
  static MONITOR2 table = [] {
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnOpenPort = LocalOpenPort;
    t.pfnStartDocPort = LocalStartDocPort;
    t.pfnWritePort = LocalWritePort;
    t.pfnReadPort = LocalReadPort;
    t.pfnEndDocPort = LocalEndDocPort;
    t.pfnClosePort = LocalClosePort;
    t.pfnSetPortTimeOuts = [](HANDLE, LPCOMMTIMEOUTS, DWORD) -> BOOL { return TRUE; };
    t.pfnShutdown = [](HANDLE) {};
    return t;
  }();
  if (phMonitor) *phMonitor = &table;
  return &table;
}

const bool kLocalMonitorRegistered = RegisterPortMonitor(u"localspl.dll", LocalInitialize);

}  // namespace
}  // namespace qvplat::portmon
