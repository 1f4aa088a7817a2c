// Device input and the requests the spooler passes to the port: the
// device's answers are read within fixed bounds and handed to the reply
// parser; control requests reach the port monitor.
#include <cstring>

#include "langmon/lmport.h"

namespace qvlm {
namespace {

constexpr DWORD kDeviceReadLimit = 1u << 20;  // per call
constexpr DWORD kUsbReadChunk = 1024;

}  // namespace

BOOL ReadDeviceResponses(PortRecord* port, DWORD) {
  if (!(port->kind & PortBidi)) return TRUE;
  const bool openedHere = !(port->state & LowerJobOpen);
  if (openedHere && !OpenLowerJobForDevice(port)) return FALSE;
  BYTE buffer[kUsbReadChunk + 1];
  const DWORD chunk = (port->kind & PortUsb) ? kUsbReadChunk : kUsbReadChunk - 1;
  DWORD total = 0;
  bool replies = false;
  for (;;) {
    DWORD got = 0;
    BOOL ok = port->lowerMonitor.pfnReadPort(port->lowerPort, buffer, chunk, &got);
    if (ok && got == 0) ok = port->lowerMonitor.pfnReadPort(port->lowerPort, buffer, chunk, &got);
    // A failed read with no bytes is an empty read.
    if (!ok) got = 0;
    if (got > chunk) got = chunk;
    // The reply parser keeps what ends inside a reply; an empty read tells
    // it that nothing more came.
    if (got || port->pjl.pendingMark) {
      size_t cursor = 0;
      int result = PjlConsumed;
      do {
        result = ParsePjlResponses(reinterpret_cast<const char*>(buffer), got, &cursor, port, &port->readerFlags,
                                   false);
        if (result == PjlConsumed && cursor) replies = true;
      } while (result == PjlConsumed && cursor < got);
    }
    if (got == 0) break;
    total += got;
    if (total >= kDeviceReadLimit) break;
  }
  if (openedHere) {
    LowerEndDocPort(port);
    port->state &= ~LowerJobOpen;
  }
  // What the replies changed is published once for the whole read.
  if (replies) {
    PublishStatusRecords(port);
    SeedErrorRecords(port, true);
    PublishPrinterStatus(port);
  }
  return TRUE;
}

BOOL LmGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                              LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  auto* port = static_cast<PortRecord*>(hPort);
  if (!port || !lpcbReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpcbReturned = 0;
  if (ControlID != 0) return ControlRequest(port, ControlID, pValueName, lpInBuffer, cbInBuffer, lpOutBuffer,
                                            cbOutBuffer, lpcbReturned);
  if (ControlID == 0 && pValueName)
    return NamedRequest(port, pValueName, reinterpret_cast<BYTE*>(lpOutBuffer), lpOutBuffer ? cbOutBuffer : 0,
                        lpcbReturned);
  port->state &= ~ManagerChanged;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace qvlm
