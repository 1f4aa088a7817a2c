// The USB port monitor, the built-in module "USBMON.DLL". A USB port that
// names a virtual USB device reaches it over the virtual USB link: one TCP
// connection from OpenPort to ClosePort, opened again when lost, carrying
// messages of one kind byte, a 32-bit big-endian payload length and the
// payload (docs/platform.md, "Port monitors"). A port without a device is an
// unplugged printer.
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/internal.h"
#include "platform/portmon/portmon_socket.h"
#include "platform/portmon/portmon_table.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/winsock.h"

namespace qvplat::portmon {
namespace {

constexpr DWORD kUsbConnectTimeoutMs = 2000;
constexpr DWORD kUsbDefaultWriteMs = 10000;
// Answers on loopback come at once; a read time-out shorter than this (the
// language monitor asks for 10 ms) would make a busy host drop the link.
constexpr DWORD kUsbShortestAnswerMs = 250;
constexpr DWORD kUsbIdentifierMs = 5000;
constexpr DWORD kUsbLargestAnswer = 1u << 20;
// How long an answer is looked for before the thread sleeps on it: a
// device on the loopback answers a 64 KiB write within a few tens of
// microseconds.
constexpr DWORD kUsbAnswerLookUs = 200;

struct UsbPort {
  std::mutex lock;  // one exchange at a time, so an answer meets its request
  std::string address;
  DWORD port = 0;
  bool hasDevice = false;
  COMMTIMEOUTS timeouts{};
  PortSocket link;
  std::vector<BYTE> answer;  // reused for every answer
};

HandleSet<UsbPort>& UsbPorts() {
  static HandleSet<UsbPort> ports;
  return ports;
}

void PutBigEndian32(BYTE* out, DWORD value) {
  out[0] = static_cast<BYTE>(value >> 24);
  out[1] = static_cast<BYTE>(value >> 16);
  out[2] = static_cast<BYTE>(value >> 8);
  out[3] = static_cast<BYTE>(value);
}

DWORD GetBigEndian32(const BYTE* in) {
  return (DWORD{in[0]} << 24) | (DWORD{in[1]} << 16) | (DWORD{in[2]} << 8) | DWORD{in[3]};
}

bool UsbLinkUp(UsbPort& port) {
  if (!port.hasDevice) return false;
  if (port.link.Connected()) return true;
  return port.link.Connect(port.address, port.port, kUsbConnectTimeoutMs);
}

// The answer of a write: the count the device took.
constexpr DWORD kUsbShortAnswer = 4;

// At least the 5 bytes of an answer's head, and what else has come of it,
// up to `capacity` bytes, within waitMs.
DWORD ReceiveHead(PortSocket& link, BYTE* head, DWORD capacity, DWORD waitMs, DWORD* got) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  *got = 0;
  while (*got < 5) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ERROR_TIMEOUT;
    DWORD received = 0;
    bool closed = false;
    const DWORD error = link.Receive(head + *got, capacity - *got, static_cast<DWORD>(left.count()), &received, &closed);
    if (error) return error;
    if (closed) return WSAECONNRESET;
    *got += received;
  }
  return 0;
}

// One exchange: the request, then its answer of the expected kind within
// waitMs. A late or malformed answer drops the link (so that it never pairs
// with a later request) and gives ERROR_TIMEOUT; a lost link
// ERROR_DEVICE_NOT_CONNECTED.
DWORD UsbExchange(UsbPort& port, char kind, const BYTE* payload, DWORD length, char answerKind, DWORD waitMs,
                  std::vector<BYTE>* answer) {
  if (!UsbLinkUp(port)) return ERROR_DEVICE_NOT_CONNECTED;
  // The head and the payload go out in one call from where they stand: a
  // copy of each write behind its head took a quarter of the path's time.
  BYTE message[5];
  message[0] = static_cast<BYTE>(kind);
  PutBigEndian32(message + 1, length);
  DWORD sent = 0;
  DWORD error = port.link.SendTwo(message, sizeof(message), payload, length, waitMs, &sent);
  if (!error) {
    // The head and, in the same read, the short answer of a write that
    // follows it: the device sends nothing else before the next request.
    BYTE head[5 + kUsbShortAnswer];
    DWORD got = 0;
    port.link.LookBriefly(kUsbAnswerLookUs);
    error = ReceiveHead(port.link, head, sizeof(head), waitMs, &got);
    if (!error) {
      const DWORD size = GetBigEndian32(head + 1);
      if (static_cast<char>(head[0]) != answerKind || size > kUsbLargestAnswer || got - 5 > size) {
        error = ERROR_TIMEOUT;
      } else {
        answer->resize(size);
        const DWORD early = got - 5;
        if (early) std::memcpy(answer->data(), head + 5, early);
        error = size > early ? port.link.ReceiveAll(answer->data() + early, size - early, waitMs) : 0;
      }
    }
  }
  if (error) {
    port.link.Close();
    if (error != ERROR_TIMEOUT) error = ERROR_DEVICE_NOT_CONNECTED;
  }
  return error;
}

BOOL UsbOpenPort(HANDLE, LPWSTR pName, PHANDLE pHandle) {
  if (!pName || !pHandle) return PortFail(ERROR_INVALID_PARAMETER);
  spooler::PortRecordInfo info;
  if (!spooler::ReadPortRecord(pName, &info) || info.kind != spooler::PortRecordInfo::kUsb)
    return PortFail(ERROR_UNKNOWN_PORT);
  auto port = std::make_unique<UsbPort>();
  port->hasDevice = !info.device.empty() && ParseLoopbackDevice(info.device, &port->address, &port->port);
  port->timeouts.WriteTotalTimeoutConstant = kUsbDefaultWriteMs;
  if (port->hasDevice) port->link.Connect(port->address, port->port, kUsbConnectTimeoutMs);
  *pHandle = UsbPorts().Add(std::move(port));
  return TRUE;
}

BOOL UsbStartDocPort(HANDLE hPort, LPWSTR, DWORD, DWORD, LPBYTE) {
  auto* port = UsbPorts().Find(hPort);
  if (!port) return PortFail(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> guard(port->lock);
  return UsbLinkUp(*port) ? TRUE : PortFail(ERROR_DEVICE_NOT_CONNECTED);
}

BOOL UsbWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = UsbPorts().Find(hPort);
  if (!port || !pcbWritten) return PortFail(ERROR_INVALID_PARAMETER);
  *pcbWritten = 0;
  std::lock_guard<std::mutex> guard(port->lock);
  std::vector<BYTE>& answer = port->answer;
  const DWORD waitMs =
      spooler::WaitWithinDespool(std::max(port->timeouts.WriteTotalTimeoutConstant, kUsbShortestAnswerMs));
  const DWORD error = UsbExchange(*port, 'W', pBuffer, cbBuf, 'A', waitMs, &answer);
  if (error) return PortFail(error);
  if (answer.size() != 4) return PortFail(ERROR_GEN_FAILURE);
  *pcbWritten = std::min(GetBigEndian32(answer.data()), cbBuf);
  return TRUE;
}

BOOL UsbReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = UsbPorts().Find(hPort);
  if (!port || !pcbRead) return PortFail(ERROR_INVALID_PARAMETER);
  *pcbRead = 0;
  std::lock_guard<std::mutex> guard(port->lock);
  BYTE maximum[4];
  PutBigEndian32(maximum, cbBuffer);
  std::vector<BYTE>& answer = port->answer;
  const DWORD readMs = port->timeouts.ReadTotalTimeoutConstant;
  const DWORD error = UsbExchange(*port, 'R', maximum, 4, 'D', std::max(readMs, kUsbShortestAnswerMs), &answer);
  if (error == ERROR_TIMEOUT) return TRUE;  // a late answer is an empty read
  if (error) return PortFail(error);
  const DWORD count = std::min(static_cast<DWORD>(answer.size()), cbBuffer);
  if (count) std::memcpy(pBuffer, answer.data(), count);
  *pcbRead = count;
  return TRUE;
}

BOOL UsbEndDocPort(HANDLE hPort) { return UsbPorts().Find(hPort) ? TRUE : PortFail(ERROR_INVALID_HANDLE); }

BOOL UsbClosePort(HANDLE hPort) { return UsbPorts().Remove(hPort) ? TRUE : PortFail(ERROR_INVALID_HANDLE); }

BOOL UsbSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  auto* port = UsbPorts().Find(hPort);
  if (!port || !lpCTO) return PortFail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(port->lock);
  port->timeouts = *lpCTO;
  if (!port->timeouts.WriteTotalTimeoutConstant) port->timeouts.WriteTotalTimeoutConstant = kUsbDefaultWriteMs;
  return TRUE;
}

// IOCTL_PAR_QUERY_DEVICE_ID gives the device's IEEE 1284 identifier text as
// the device answers it (without the two-byte length prefix);
// IOCTL_PAR_SET_INFORMATION is accepted.
BOOL UsbGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR, LPWSTR, DWORD, LPWSTR lpOutBuffer,
                               DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  auto* port = UsbPorts().Find(hPort);
  if (!port || !lpcbReturned) return PortFail(ERROR_INVALID_PARAMETER);
  *lpcbReturned = 0;
  std::lock_guard<std::mutex> guard(port->lock);
  if (ControlID == IOCTL_PAR_SET_INFORMATION) return UsbLinkUp(*port) ? TRUE : PortFail(ERROR_DEVICE_NOT_CONNECTED);
  if (ControlID != IOCTL_PAR_QUERY_DEVICE_ID) return PortFail(ERROR_INVALID_PARAMETER);
  std::vector<BYTE>& answer = port->answer;
  const DWORD error = UsbExchange(*port, 'I', nullptr, 0, 'I', kUsbIdentifierMs, &answer);
  if (error) return PortFail(error);
  const DWORD count = std::min(static_cast<DWORD>(answer.size()), cbOutBuffer);
  if (count && lpOutBuffer) std::memcpy(lpOutBuffer, answer.data(), count);
  *lpcbReturned = lpOutBuffer ? count : 0;
  return TRUE;
}

LPMONITOR2 UsbInitialize(PMONITORINIT, PHANDLE phMonitor) {
  static MONITOR2 table = [] {
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnOpenPort = UsbOpenPort;
    t.pfnStartDocPort = UsbStartDocPort;
    t.pfnWritePort = UsbWritePort;
    t.pfnReadPort = UsbReadPort;
    t.pfnEndDocPort = UsbEndDocPort;
    t.pfnClosePort = UsbClosePort;
    t.pfnSetPortTimeOuts = UsbSetPortTimeOuts;
    t.pfnGetPrinterDataFromPort = UsbGetPrinterDataFromPort;
    t.pfnShutdown = [](HANDLE) {};
    return t;
  }();
  if (phMonitor) *phMonitor = &table;
  return &table;
}

const bool kUsbMonitorRegistered = RegisterPortMonitor(u"USBMON.DLL", UsbInitialize);

}  // namespace
}  // namespace qvplat::portmon
