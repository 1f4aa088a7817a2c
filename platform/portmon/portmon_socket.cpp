// The port monitors' TCP connection over the platform's sockets.
#include "platform/portmon/portmon_socket.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/internal.h"
#include "platform/winsock.h"

namespace qvplat::portmon {
namespace {

using PortClock = std::chrono::steady_clock;

// Callers take 0 for success, so a failed call that left no error code is reported as
// WSAECONNRESET.
DWORD PortSocketError() {
  const int error = WSAGetLastError();
  return error ? static_cast<DWORD>(error) : static_cast<DWORD>(WSAECONNRESET);
}

// Splits milliseconds so that tv_usec stays below one million: 2500 gives 2 s and 500000 us.
timeval PortTimeval(DWORD ms) {
  timeval tv{};
  tv.tv_sec = static_cast<decltype(tv.tv_sec)>(ms / 1000);
  tv.tv_usec = static_cast<decltype(tv.tv_usec)>((ms % 1000) * 1000);
  return tv;
}

// The cast truncates, so less than 1 ms left already counts as 0. The receive loops stop at 0 and
// so never pass it to Receive, where it would mean a look without waiting.
DWORD RemainingMs(PortClock::time_point deadline) {
  const auto now = PortClock::now();
  if (now >= deadline) return 0;
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
}

}  // namespace

bool PortSocket::Startup() {
  // One WSAStartup per object, however often Connect runs, matches the single WSACleanup in Close.
  if (started_) return true;
  WSADATA data{};
  if (WSAStartup(0x0202, &data) != 0) return false;
  started_ = true;
  return true;
}

bool PortSocket::Connected() const { return socket_ != static_cast<ULONG_PTR>(INVALID_SOCKET); }

// May be called repeatedly, and a later Connect starts Windows Sockets again. The socket must be
// closed before WSACleanup, which ends the use of sockets.
void PortSocket::Close() {
  if (Connected()) closesocket(static_cast<SOCKET>(socket_));
  socket_ = static_cast<ULONG_PTR>(INVALID_SOCKET);
  sendTimeout_ = 0xFFFFFFFF;
  receiveTimeout_ = 0xFFFFFFFF;
  if (started_) WSACleanup();
  started_ = false;
}

bool PortSocket::Connect(const std::string& address, DWORD port, DWORD timeoutMs, bool exchanges) {
  // A reconnect drops only the old socket; Windows Sockets stays started, unlike after Close.
  if (Connected()) {
    closesocket(static_cast<SOCKET>(socket_));
    socket_ = static_cast<ULONG_PTR>(INVALID_SOCKET);
  }
  if (!Startup()) return false;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  // A new socket has none of the time-outs set on the one before.
  sendTimeout_ = 0xFFFFFFFF;
  receiveTimeout_ = 0xFFFFFFFF;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<USHORT>(port));
  to.sin_addr.S_un.S_addr = inet_addr(address.c_str());
  // Non-blocking for the connect alone, so that the select below, not the system's own limit,
  // bounds the wait.
  ULONG nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  DWORD error = 0;
  if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
    error = static_cast<DWORD>(WSAGetLastError());
    if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      // Windows reports a finished connect in the write set and a refused one in the except set,
      // so both are watched; otherwise a refusal would look like a time-out.
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      const timeval tv = PortTimeval(timeoutMs);
      const int ready = ::select(0, nullptr, &writable, &failed, &tv);
      if (ready <= 0) {
        error = WSAETIMEDOUT;
      } else {
        // SO_ERROR is 0 for an established connection, or else the reason it failed.
        int soError = 0, length = sizeof(soError);
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
        error = static_cast<DWORD>(soError);
      }
    }
  }
  if (error) {
    closesocket(s);
    // Set after closesocket, which may itself change the last error.
    WSASetLastError(static_cast<int>(error));
    return false;
  }
  // Back to blocking mode, because SO_SNDTIMEO and SO_RCVTIMEO bound only blocking calls.
  nonBlocking = 0;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  if (exchanges) {
    int noDelay = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
  }
  socket_ = static_cast<ULONG_PTR>(s);
  return true;
}

// A false result covers both time-out and failure. Only a failure writes *error, so the caller
// must set it to 0 beforehand to tell them apart.
bool PortSocket::WaitReady(bool write, DWORD timeoutMs, DWORD* error) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<SOCKET>(socket_), &set);
  const timeval tv = PortTimeval(timeoutMs);
  const int ready = ::select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &tv);
  if (ready < 0) *error = PortSocketError();
  return ready > 0;
}

DWORD PortSocket::Send(const BYTE* data, DWORD length, DWORD timeoutMs, DWORD* sent) {
  return SendTwo(data, length, nullptr, 0, timeoutMs, sent);
}

DWORD PortSocket::SendTwo(const BYTE* head, DWORD headLength, const BYTE* body, DWORD bodyLength, DWORD timeoutMs,
                          DWORD* sent) {
  *sent = 0;
  if (!Connected()) return ERROR_DEVICE_NOT_CONNECTED;
  // The blocking send stops after the time-out with what went out so far.
  if (sendTimeout_ != timeoutMs) {
    // The option is set only when the value differs from the last one, sparing a system call on
    // each send.
    DWORD option = timeoutMs;
    setsockopt(static_cast<SOCKET>(socket_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&option),
               sizeof(option));
    sendTimeout_ = timeoutMs;
  }
  // The count sent is a DWORD, and each call takes an int.
  if (uint64_t{headLength} + bodyLength > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
  const DWORD length = headLength + bodyLength;
  constexpr DWORD kMostPerCall = 1u << 30;
  // The socket's time-out restarts with every call; this deadline bounds a series of partial sends
  // as a whole.
  const auto deadline = PortClock::now() + std::chrono::milliseconds(timeoutMs);
  while (*sent < length) {
    int n = 0;
    // While part of the head is unsent, its rest and the body go out together. With a head of 5
    // and a body of 100, a first call that sends 45 leaves *sent at 45, and the plain send
    // continues at body + 40 with 60 bytes to go.
    if (*sent < headLength && bodyLength != 0) {
      n = qvplat::wsa::SendTwo(socket_, reinterpret_cast<const char*>(head + *sent),
                               static_cast<int>(std::min(headLength - *sent, kMostPerCall)),
                               reinterpret_cast<const char*>(body), static_cast<int>(std::min(bodyLength, kMostPerCall)));
    } else {
      const BYTE* from = *sent < headLength ? head + *sent : body + (*sent - headLength);
      n = ::send(static_cast<SOCKET>(socket_), reinterpret_cast<const char*>(from),
                 static_cast<int>(std::min(length - *sent, kMostPerCall)), 0);
    }
    if (n > 0) {
      *sent += static_cast<DWORD>(n);
      // Checked only after progress, and not once everything is out, so a complete send is never
      // reported as late.
      if (timeoutMs && *sent < length && RemainingMs(deadline) == 0) return ERROR_TIMEOUT;
      continue;
    }
    const DWORD error = PortSocketError();
    return error == WSAETIMEDOUT || error == WSAEWOULDBLOCK ? ERROR_TIMEOUT : error;
  }
  return 0;
}

DWORD PortSocket::Receive(BYTE* data, DWORD length, DWORD timeoutMs, DWORD* received, bool* closed) {
  *received = 0;
  *closed = false;
  // A closed socket is an error here, whereas a time-out further down returns 0 with *received at
  // 0.
  if (!Connected()) return ERROR_DEVICE_NOT_CONNECTED;
  DWORD error = 0;
  if (timeoutMs == 0) {
    // A look at what has come: nothing is waited for.
    if (!WaitReady(false, 0, &error)) return error;
  } else if (receiveTimeout_ != timeoutMs) {
    // A wait bounded by the socket's own receive time-out: one call, where
    // a wait for readiness first would take two (an answer is awaited for
    // every request of the USB link).
    DWORD option = timeoutMs;
    setsockopt(static_cast<SOCKET>(socket_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&option),
               sizeof(option));
    receiveTimeout_ = timeoutMs;
  }
  const int n = ::recv(static_cast<SOCKET>(socket_), reinterpret_cast<char*>(data), static_cast<int>(length), 0);
  if (n > 0) {
    *received = static_cast<DWORD>(n);
    return 0;
  }
  if (n == 0) {
    *closed = true;
    return 0;
  }
  error = PortSocketError();
  // Nothing arriving in time is no error; callers that need data, such as ReceiveAll, keep their
  // own deadline.
  return error == WSAETIMEDOUT || error == WSAEWOULDBLOCK ? 0 : error;
}

void PortSocket::LookBriefly(DWORD microseconds) {
  if (!Connected()) return;
  const auto until = PortClock::now() + std::chrono::microseconds(microseconds);
  // Looks at least once, even for 0 microseconds. FIONREAD only counts the waiting bytes and
  // leaves them for the next Receive; an error also ends the look and is left for that call to
  // report.
  do {
    ULONG waiting = 0;
    if (ioctlsocket(static_cast<SOCKET>(socket_), FIONREAD, &waiting) != 0 || waiting) return;
  } while (PortClock::now() < until);
}

DWORD PortSocket::ReceiveAll(BYTE* data, DWORD length, DWORD timeoutMs) {
  const auto deadline = PortClock::now() + std::chrono::milliseconds(timeoutMs);
  DWORD done = 0;
  while (done < length) {
    // Each round gets only the time that is left, so a peer sending byte by byte cannot stretch
    // the wait. On an error, the bytes received so far stay in data, but their count is not
    // reported.
    const DWORD left = RemainingMs(deadline);
    if (left == 0) return ERROR_TIMEOUT;
    DWORD got = 0;
    bool closed = false;
    const DWORD error = Receive(data + done, length - done, left, &got, &closed);
    if (error) return error;
    // Receive reports an orderly close as success, but here bytes are still owed.
    if (closed) return WSAECONNRESET;
    done += got;
  }
  return 0;
}

DWORD PortSocket::FinishSending(DWORD timeoutMs) {
  if (!Connected()) return ERROR_DEVICE_NOT_CONNECTED;
  // Ends only the sending direction, after the queued data; receiving must stay open for the loop
  // to see the peer's close. Nothing more can be sent on this connection.
  if (::shutdown(static_cast<SOCKET>(socket_), SD_SEND) != 0) return PortSocketError();
  const auto deadline = PortClock::now() + std::chrono::milliseconds(timeoutMs);
  BYTE drop[4096];
  for (;;) {
    const DWORD left = RemainingMs(deadline);
    if (left == 0) return ERROR_TIMEOUT;
    DWORD got = 0;
    bool closed = false;
    const DWORD error = Receive(drop, sizeof(drop), left, &got, &closed);
    if (error) return error;
    // The peer's close is the awaited result here, not an error as in ReceiveAll.
    if (closed) return 0;
  }
}

bool ParseLoopbackDevice(const std::u16string& text, std::string* address, DWORD* port) {
  const std::string narrow = ToUtf8(text);
  const size_t colon = narrow.rfind(':');
  if (colon == std::string::npos || colon + 1 >= narrow.size() || narrow.size() - colon > 6) return false;
  const std::string host = narrow.substr(0, colon);
  // An exact, case-sensitive match. Either spelling yields the numeric address, since Connect's
  // inet_addr resolves no names.
  if (host != "127.0.0.1" && host != "localhost") return false;
  DWORD number = 0;
  for (char c : narrow.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<DWORD>(c - '0');
  }
  // Five digits can still exceed a port number, as 70000 does. The outputs are written only after
  // this last check.
  if (number == 0 || number > 65535) return false;
  *address = "127.0.0.1";
  *port = number;
  return true;
}

}  // namespace qvplat::portmon
