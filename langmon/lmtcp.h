// The TCP client of Standard TCP/IP ports: the PJL pass-through and the
// tool-box exchanges talk to the printer's raw printing port through it.
#pragma once

#include "platform/win32.h"

namespace qvlm {

inline constexpr WORD kDefaultRawPort = 9100;
inline constexpr DWORD kTcpReceiveTimeoutMs = 10000;
// A connection in progress is given up after this long.
inline constexpr DWORD kTcpConnectTimeoutMs = 10000;
// A whole receive (the answer and the drained rest) ends after this long.
inline constexpr DWORD kTcpReceiveTotalMs = 30000;
inline constexpr DWORD kTcpKeepAliveLength = 24;
extern const char kTcpKeepAlive[kTcpKeepAliveLength + 1];

struct TcpClient;

// One exchange on a blocking connection with keep-alive: connects to
// `host` at `port` (0: 9100), sends, and receives into `answer` (what
// passes its size is read and dropped); the result of the receive.
BOOL TcpSendAndReceive(const char* host, WORD port, const BYTE* data, DWORD length, BYTE* answer, DWORD size,
                       DWORD* received);
// A non-blocking client, connected; the result of the connection (1 or 0;
// -1 when the host cannot be resolved). The handle is set even on failure.
int TcpOpen(TcpClient** handle, const char* host, WORD port, bool keepAlive);
BOOL TcpSend(TcpClient* client, const BYTE* data, DWORD length);
BOOL TcpReceive(TcpClient* client, BYTE* buffer, DWORD size, DWORD* received);
BOOL TcpClose(TcpClient* client);

// Waits up to `waitMs` for bytes and appends what one receive gives (what
// passes `size` is dropped); `closed` tells that the printer closed the
// connection. FALSE on a socket error, which the client keeps.
BOOL TcpReceiveWithin(TcpClient* client, BYTE* buffer, DWORD size, DWORD* received, DWORD waitMs, bool* closed);

// One receive of the client (the rounds of a non-blocking one).
BOOL TcpReceiveAll(TcpClient* client, BYTE* buffer, DWORD size, DWORD* received);
int TcpLastError(const TcpClient* client);

}  // namespace qvlm
