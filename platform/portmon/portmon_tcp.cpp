// The standard TCP/IP port monitor's raw ports ("IP_..."), the built-in module
// "TCPMON.DLL": each job is one connection to the port's address and port
// number; the printer's end of the connection says whether it took the job.
#include <memory>
#include <mutex>
#include <set>

#include "platform/internal.h"
#include "platform/portmon/portmon_socket.h"
#include "platform/portmon/portmon_table.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/winsock.h"

namespace qvplat::portmon {
namespace {

constexpr DWORD kTcpConnectTimeoutMs = 10000;
constexpr DWORD kTcpDefaultTransmissionMs = 60000;

struct TcpPort {
  std::mutex lock;
  std::u16string name;
  std::string address;
  DWORD portNumber = 9100;
  DWORD transmissionMs = kTcpDefaultTransmissionMs;
  DWORD readMs = 0;
  PortSocket socket;
  bool docOpen = false;
};

HandleSet<TcpPort>& TcpPorts() {
  static HandleSet<TcpPort> ports;
  return ports;
}

BOOL TcpOpenPort(HANDLE, LPWSTR pName, PHANDLE pHandle) {
  if (!pName || !pHandle) return PortFail(ERROR_INVALID_PARAMETER);
  spooler::PortRecordInfo info;
  if (!spooler::ReadPortRecord(pName, &info) || info.kind != spooler::PortRecordInfo::kTcp)
    return PortFail(ERROR_UNKNOWN_PORT);
  auto port = std::make_unique<TcpPort>();
  port->name = info.name;
  port->address = ToUtf8(info.address);
  port->portNumber = info.portNumber;
  if (info.transmissionTimeoutMs) port->transmissionMs = info.transmissionTimeoutMs;
  *pHandle = TcpPorts().Add(std::move(port));
  return TRUE;
}

BOOL TcpStartDocPort(HANDLE hPort, LPWSTR, DWORD, DWORD, LPBYTE) {
  auto* port = TcpPorts().Find(hPort);
  if (!port) return PortFail(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> guard(port->lock);
  if (port->docOpen) return TRUE;
  // A job is a stream: the spooler's small writes travel in full segments
  // (one segment per write would cost a raw port a third of its rate).
  if (!port->socket.Connect(port->address, port->portNumber, kTcpConnectTimeoutMs, false)) {
    const int error = WSAGetLastError();
    return PortFail(error ? static_cast<DWORD>(error) : static_cast<DWORD>(WSAECONNREFUSED));
  }
  port->docOpen = true;
  return TRUE;
}

BOOL TcpWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = TcpPorts().Find(hPort);
  if (!port || !pcbWritten) return PortFail(ERROR_INVALID_PARAMETER);
  *pcbWritten = 0;
  if (!port->docOpen) return PortFail(ERROR_INVALID_HANDLE);
  DWORD sent = 0;
  // The port's transmission time-out bounds one call; a despool's own time
  // limit bounds it further.
  const DWORD error = port->socket.Send(pBuffer, cbBuf, spooler::WaitWithinDespool(port->transmissionMs), &sent);
  *pcbWritten = sent;
  if (error == ERROR_TIMEOUT) {
    // What went out is reported; the caller may write the rest again.
    SetLastError(ERROR_TIMEOUT);
    return TRUE;
  }
  if (error) return PortFail(error);
  return TRUE;
}

BOOL TcpReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = TcpPorts().Find(hPort);
  if (!port || !pcbRead) return PortFail(ERROR_INVALID_PARAMETER);
  *pcbRead = 0;
  if (!port->docOpen) return PortFail(ERROR_INVALID_HANDLE);
  bool closed = false;
  const DWORD error = port->socket.Receive(pBuffer, cbBuffer, port->readMs, pcbRead, &closed);
  if (error) return PortFail(error);
  return TRUE;
}

BOOL TcpEndDocPort(HANDLE hPort) {
  auto* port = TcpPorts().Find(hPort);
  if (!port) return PortFail(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> guard(port->lock);
  if (!port->docOpen) return TRUE;
  port->docOpen = false;
  // A send that succeeded only means the bytes reached the host's buffer:
  // the printer's orderly close says it read them all.
  const DWORD error = port->socket.FinishSending(spooler::WaitWithinDespool(port->transmissionMs));
  port->socket.Close();
  if (error) return PortFail(error);
  return TRUE;
}

BOOL TcpClosePort(HANDLE hPort) {
  if (!TcpPorts().Remove(hPort)) return PortFail(ERROR_INVALID_HANDLE);
  return TRUE;
}

BOOL TcpSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  auto* port = TcpPorts().Find(hPort);
  if (!port || !lpCTO) return PortFail(ERROR_INVALID_PARAMETER);
  port->readMs = lpCTO->ReadTotalTimeoutConstant == 0xFFFFFFFF ? 0 : lpCTO->ReadTotalTimeoutConstant;
  return TRUE;
}

LPMONITOR2 TcpInitialize(PMONITORINIT, PHANDLE phMonitor) {
  static MONITOR2 table = [] {
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnOpenPort = TcpOpenPort;
    t.pfnStartDocPort = TcpStartDocPort;
    t.pfnWritePort = TcpWritePort;
    t.pfnReadPort = TcpReadPort;
    t.pfnEndDocPort = TcpEndDocPort;
    t.pfnClosePort = TcpClosePort;
    t.pfnSetPortTimeOuts = TcpSetPortTimeOuts;
    t.pfnShutdown = [](HANDLE) {};
    return t;
  }();
  if (phMonitor) *phMonitor = &table;
  return &table;
}

const bool kTcpMonitorRegistered = RegisterPortMonitor(u"TCPMON.DLL", TcpInitialize);

}  // namespace
}  // namespace qvplat::portmon
