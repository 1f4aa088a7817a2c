// A TCP connection of the port monitors (the raw TCP/IP ports and the
// virtual USB link) over the platform's own sockets, with every wait bounded
// on the real clock.
#pragma once

#include <string>

#include "platform/win32.h"

namespace qvplat::portmon {

class PortSocket {
 public:
  PortSocket() = default;
  ~PortSocket() { Close(); }
  PortSocket(const PortSocket&) = delete;
  PortSocket& operator=(const PortSocket&) = delete;

  // Starts Windows Sockets for the life of the object.
  bool Startup();

  // Connects to address:port within timeoutMs; false with the socket error
  // (WSAECONNREFUSED, WSAETIMEDOUT, WSAEHOSTUNREACH...) as the last error.
  // `exchanges`: every send is a request whose answer is awaited, so it
  // goes out at once (no delay); a stream of data instead lets the host
  // join small writes into full segments.
  bool Connect(const std::string& address, DWORD port, DWORD timeoutMs, bool exchanges = true);
  bool Connected() const;
  void Close();

  // Sends as much of the data as goes out within timeoutMs (0: no limit).
  // Returns the socket error (0 when everything went out); *sent is the count.
  DWORD Send(const BYTE* data, DWORD length, DWORD timeoutMs, DWORD* sent);
  // The same for `head` followed by `body`, sent from where they stand.
  DWORD SendTwo(const BYTE* head, DWORD headLength, const BYTE* body, DWORD bodyLength, DWORD timeoutMs,
                DWORD* sent);
  // Receives up to `length` bytes that arrive within timeoutMs; 0 bytes and
  // error 0 when nothing came; *closed when the peer ended the connection.
  DWORD Receive(BYTE* data, DWORD length, DWORD timeoutMs, DWORD* received, bool* closed);
  // Looks, without sleeping, for data that has come, for at most
  // `microseconds`: an answer due within that comes without the thread
  // being put to sleep and woken again (on a virtual machine two wake-ups
  // per exchange took most of the USB link's time).
  void LookBriefly(DWORD microseconds);
  // Receives exactly `length` bytes within timeoutMs (ERROR_TIMEOUT, or the
  // socket error; WSAECONNRESET when the peer closed first).
  DWORD ReceiveAll(BYTE* data, DWORD length, DWORD timeoutMs);
  // Shuts the sending side and waits within timeoutMs for the peer to close
  // its side, dropping what it still sends: 0, the socket error of a reset,
  // or ERROR_TIMEOUT.
  DWORD FinishSending(DWORD timeoutMs);

 private:
  // Waits until the socket can be read (or written); false on time-out.
  bool WaitReady(bool write, DWORD timeoutMs, DWORD* error);

  ULONG_PTR socket_ = ~static_cast<ULONG_PTR>(0);
  bool started_ = false;
  DWORD sendTimeout_ = 0xFFFFFFFF;     // the SO_SNDTIMEO set last
  DWORD receiveTimeout_ = 0xFFFFFFFF;  // the SO_RCVTIMEO set last
};

// "host:port" (IPv4 loopback only; the port 1 to 65535).
bool ParseLoopbackDevice(const std::u16string& text, std::string* address, DWORD* port);

}  // namespace qvplat::portmon
