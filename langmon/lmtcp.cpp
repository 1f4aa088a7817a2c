// The TCP client of Standard TCP/IP ports.
#include "langmon/lmtcp.h"

#include <algorithm>
#include <cstring>

#include "langmon/lmnames.h"
#include "langmon/lmutil.h"
#include "platform/winsock.h"

namespace qvlm {

// Connects to a printer over TCP, sends data and collects the answer within time limits.
// TcpSendAndReceive runs a whole exchange on a blocking socket, while TcpOpen hands out a
// non-blocking client for separate sends and receives, to be ended with TcpClose. The client
// carries the socket, the resolved addresses, the last error and a count of receive rounds that
// paces the keep-alive. Received bytes are appended at a running total, so repeated calls can fill
// one buffer.
const char kTcpKeepAlive[kTcpKeepAliveLength + 1] = "\x1b%-12345X@PJL\r\n\x1b%-12345X";

struct TcpClient {
  ADDRINFOA* addresses = nullptr;
  int lastError = 0;
  int blocking = 0;
  // Counted in receive rounds, not milliseconds. It is used as a divisor and must not be 0.
  int keepAliveInterval = 5;
  // Not reset between calls, so the keep-alive pace carries on from one receive to the next.
  int rounds = 0;
  int keepAlive = 0;
  SOCKET socket = INVALID_SOCKET;
  bool started = false;
};

namespace {

constexpr int kReceiveRounds = 5;
constexpr DWORD kRoundPauseMs = 1000;
constexpr int kReceiveTries = 3;
constexpr int kMaxKeepAliveInterval = 1000;

int ReadConnectTime() {
  DWORD value = 0;
  ReadPrinterSettingDword(WSTR("ConnectTime"), &value);
  // A value of 0 becomes 5, which keeps the divisor in TcpReceiveAll above zero; 5000 would be cut
  // to 1000.
  if (value == 0) return 5;
  return static_cast<int>(std::min<DWORD>(value, kMaxKeepAliveInterval));
}

TcpClient* NewClient(bool blocking, bool keepAlive) {
  auto* client = new (std::nothrow) TcpClient;
  if (!client) return nullptr;
  WSADATA data;
  // Remembered so that TcpClose calls WSACleanup only after a successful WSAStartup.
  client->started = WSAStartup(0x0202, &data) == 0;
  client->blocking = blocking ? 1 : 0;
  client->keepAlive = keepAlive ? 1 : 0;
  client->keepAliveInterval = ReadConnectTime();
  return client;
}

void KeepError(TcpClient* client) {
  const int error = WSAGetLastError();
  // On a non-blocking socket this code only means "not yet", so it must not replace a real error
  // kept earlier.
  if (error != WSAEWOULDBLOCK) client->lastError = error;
}

void CloseSocket(TcpClient* client) {
  if (client->socket == INVALID_SOCKET) return;
  ULONG blocking = 0;
  ioctlsocket(client->socket, FIONBIO, &blocking);
  closesocket(client->socket);
  // Makes a second call harmless: TcpConnect closes before each address, and TcpClose closes again
  // at the end.
  client->socket = INVALID_SOCKET;
}

// Waits for a connection in progress, within the bound.
bool WaitConnected(TcpClient* client) {
  fd_set writable{}, failed{};
  FD_SET(client->socket, &writable);
  FD_SET(client->socket, &failed);
  timeval limit{static_cast<LONG>(kTcpConnectTimeoutMs / 1000), 0};
  // Winsock reports a failed non-blocking connect in the exception set, so both sets are watched.
  // A time-out gives 0 and counts as not connected.
  if (select(0, nullptr, &writable, &failed, &limit) <= 0) return false;
  if (FD_ISSET(client->socket, &failed)) return false;
  int error = 0, size = sizeof(error);
  if (getsockopt(client->socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error != 0) {
    client->lastError = error;
    return false;
  }
  return FD_ISSET(client->socket, &writable) != 0;
}

// Returns 1 when connected, 0 when no address accepted, and -1 when the host is empty or cannot be
// resolved.
int TcpConnect(TcpClient* client, const char* host, WORD port) {
  if (!host || !*host) return -1;
  ADDRINFOA hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOA* list = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &list) != 0) {
    client->lastError = WSAGetLastError();
    return -1;
  }
  // The previous list is released only once the new look-up has succeeded.
  if (client->addresses) freeaddrinfo(client->addresses);
  client->addresses = list;
  // getaddrinfo gets no service name, so the port is written into each address before connecting.
  // Port 0 selects the default.
  const USHORT networkPort = htons(port ? port : kDefaultRawPort);
  for (ADDRINFOA* address = list; address; address = address->ai_next) {
    // Each address needs a fresh socket, since its family may differ and the previous attempt may
    // have failed.
    CloseSocket(client);
    client->socket = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (client->socket == INVALID_SOCKET) {
      KeepError(client);
      continue;
    }
    if (client->blocking) {
      const DWORD timeout = kTcpReceiveTimeoutMs;
      ULONG mode = 0;
      if (setsockopt(client->socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                     sizeof(timeout)) != 0 ||
          ioctlsocket(client->socket, FIONBIO, &mode) != 0) {
        KeepError(client);
        continue;
      }
    } else {
      ULONG mode = 1;
      if (ioctlsocket(client->socket, FIONBIO, &mode) != 0) {
        KeepError(client);
        continue;
      }
    }
    if (address->ai_family == AF_INET6)
      reinterpret_cast<sockaddr_in6*>(address->ai_addr)->sin6_port = networkPort;
    else
      reinterpret_cast<sockaddr_in*>(address->ai_addr)->sin_port = networkPort;
    if (connect(client->socket, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0) return 1;
    const int error = WSAGetLastError();
    // On a non-blocking socket WSAEWOULDBLOCK means that the connection is under way; other errors
    // move on to the next address.
    if (client->blocking || error != WSAEWOULDBLOCK) {
      client->lastError = error;
      continue;
    }
    if (WaitConnected(client)) return 1;
  }
  CloseSocket(client);
  return 0;
}

// Appends what fits; the rest is dropped.
void Append(BYTE* buffer, DWORD size, DWORD* received, const char* bytes, int count) {
  // With size 100, 90 bytes received and 20 more arriving, room is 10 and 10 bytes are copied. A
  // full buffer gives 0 and not a wrapped difference.
  const DWORD room = size > *received ? size - *received : 0;
  const DWORD take = std::min<DWORD>(room, static_cast<DWORD>(count));
  if (take) std::memcpy(buffer + *received, bytes, take);
  *received += take;
}

}  // namespace

int TcpLastError(const TcpClient* client) { return client ? client->lastError : 0; }

// Adds to *received without clearing it, so the caller sets it to 0 before the first call.
BOOL TcpReceiveAll(TcpClient* client, BYTE* buffer, DWORD size, DWORD* received) {
  if (!client || client->socket == INVALID_SOCKET || !received) return FALSE;
  char block[4096];
  BOOL result = FALSE;
  // Elapsed time is an unsigned difference, which stays right when the tick count wraps.
  const DWORD start = GetTickCount();
  if (client->blocking) {
    // Until the peer closes. A printer that keeps the connection open ends
    // its answer with the receive time-out: what came is the answer.
    result = TRUE;
    for (;;) {
      const int count = recv(client->socket, block, sizeof(block), 0);
      if (count == 0) break;
      if (count < 0) {
        KeepError(client);
        // A time-out with nothing received is a failure, and it also ends the attempts in
        // TcpSendAndReceive.
        if (!(client->lastError == WSAETIMEDOUT && *received)) result = FALSE;
        break;
      }
      Append(buffer, size, received, block, count);
      // Bounds the total time for a peer that keeps sending and so never reaches the receive
      // time-out.
      if (GetTickCount() - start >= kTcpReceiveTotalMs) break;
    }
  } else {
    // Nothing received is not a failure: the caller tries again.
    result = TRUE;
    bool got = false;
    for (int round = 0; round < kReceiveRounds; ++round) {
      // The test for 0 prevents a keep-alive before the first pause, as 0 is divisible by any
      // interval. With an interval of 5 it is sent when rounds is 5, 10 and so on.
      if (client->keepAlive && client->rounds != 0 && client->rounds % client->keepAliveInterval == 0)
        send(client->socket, kTcpKeepAlive, static_cast<int>(kTcpKeepAliveLength), 0);
      // Everything waiting now.
      bool gotThisRound = false;
      for (;;) {
        const int count = recv(client->socket, block, sizeof(block), 0);
        if (count > 0) {
          Append(buffer, size, received, block, count);
          result = TRUE;
          got = gotThisRound = true;
          if (GetTickCount() - start >= kTcpReceiveTotalMs) break;
          continue;
        }
        if (count < 0) {
          const int error = WSAGetLastError();
          KeepError(client);
          if (error != WSAEWOULDBLOCK) {
            result = FALSE;
            // break leaves only the inner loop; the raised round makes the test below leave the
            // outer one too.
            round = kReceiveRounds;
          }
        }
        break;
      }
      // Without keep-alive a single round is made, with no pause.
      if (round >= kReceiveRounds || !client->keepAlive) break;
      // The answer has come and nothing more followed in this round.
      if (got && !gotThisRound) break;
      Sleep(kRoundPauseMs);
      ++client->rounds;
      if (GetTickCount() - start >= kTcpReceiveTotalMs) break;
    }
  }
  if (client->lastError == WSAEWOULDBLOCK) client->lastError = 0;
  return result;
}

// Waits once and makes at most one recv, so one call adds 4096 bytes at most. TRUE with nothing
// added means a time-out or a closed connection; closed tells the two apart.
BOOL TcpReceiveWithin(TcpClient* client, BYTE* buffer, DWORD size, DWORD* received, DWORD waitMs, bool* closed) {
  if (closed) *closed = false;
  if (!client || client->socket == INVALID_SOCKET || !received) return FALSE;
  fd_set readable{}, failed{};
  FD_SET(client->socket, &readable);
  FD_SET(client->socket, &failed);
  // 1500 ms becomes 1 second and 500000 microseconds.
  timeval limit{static_cast<LONG>(waitMs / 1000), static_cast<LONG>((waitMs % 1000) * 1000)};
  const int ready = select(0, &readable, nullptr, &failed, &limit);
  if (ready < 0) {
    KeepError(client);
    return FALSE;
  }
  if (ready == 0) return TRUE;
  char block[4096];
  const int count = recv(client->socket, block, sizeof(block), 0);
  if (count > 0) {
    Append(buffer, size, received, block, count);
    return TRUE;
  }
  if (count == 0) {
    if (closed) *closed = true;
    return TRUE;
  }
  const int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK) return TRUE;
  client->lastError = error;
  return FALSE;
}

BOOL TcpSendAndReceive(const char* host, WORD port, const BYTE* data, DWORD length, BYTE* answer, DWORD size,
                       DWORD* received) {
  if (received) *received = 0;
  if (!received || !answer) return FALSE;
  TcpClient* client = NewClient(true, true);
  if (!client) return FALSE;
  BOOL result = FALSE;
  if (TcpConnect(client, host, port) == 1 && TcpSend(client, data, length)) {
    // Another attempt follows only a receive that succeeded without bytes. The pause before the
    // first gives the printer time to answer.
    for (int attempt = 0; attempt < kReceiveTries; ++attempt) {
      Sleep(kRoundPauseMs);
      result = TcpReceiveAll(client, answer, size, received);
      if (*received || !result) break;
    }
  }
  TcpClose(client);
  return result;
}

int TcpOpen(TcpClient** handle, const char* host, WORD port, bool keepAlive) {
  if (!handle) return 0;
  *handle = NewClient(false, keepAlive);
  if (!*handle) return 0;
  // The client stays in *handle even when connecting fails, so the caller can read its error and
  // still has to close it.
  return TcpConnect(*handle, host, port);
}

BOOL TcpSend(TcpClient* client, const BYTE* data, DWORD length) {
  if (!client || client->socket == INVALID_SOCKET || (!data && length)) return FALSE;
  DWORD sent = 0;
  // A non-blocking socket may take the data in parts.
  const DWORD start = GetTickCount();
  while (sent < length) {
    const int count =
        send(client->socket, reinterpret_cast<const char*>(data) + sent, static_cast<int>(length - sent), 0);
    if (count > 0) {
      sent += static_cast<DWORD>(count);
      continue;
    }
    const int error = WSAGetLastError();
    // The limit runs from the start of the whole send, but is tested only when the socket takes
    // nothing.
    if (error != WSAEWOULDBLOCK || GetTickCount() - start >= kTcpReceiveTimeoutMs) {
      client->lastError = error;
      return FALSE;
    }
    Sleep(10);
  }
  return TRUE;
}

BOOL TcpReceive(TcpClient* client, BYTE* buffer, DWORD size, DWORD* received) {
  if (!received) return FALSE;
  *received = 0;
  BOOL result = FALSE;
  for (int attempt = 0; attempt < kReceiveTries; ++attempt) {
    // The pause falls between attempts, so an answer already waiting is read at once.
    if (attempt) Sleep(kRoundPauseMs);
    result = TcpReceiveAll(client, buffer, size, received);
    if (*received || !result) break;
  }
  return result;
}

BOOL TcpClose(TcpClient* client) {
  if (!client) return TRUE;
  // The socket and the address list are released before WSACleanup, while Winsock is still started
  // for this client.
  CloseSocket(client);
  if (client->addresses) freeaddrinfo(client->addresses);
  if (client->started) WSACleanup();
  delete client;
  return TRUE;
}

}  // namespace qvlm
