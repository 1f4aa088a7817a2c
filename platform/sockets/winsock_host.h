// The host's side of the socket stand-in: thin calls of the host's
// BSD sockets and resolver, in neutral types. It lives in a source file of
// its own because the host's socket headers and platform/winsock.h declare
// the same names (sockaddr, htons, socket...) differently and cannot meet in
// one source file. Failures return -1 (or false) and give the host's errno
// in *error; EINTR is retried here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvplat::hostnet {

// An IPv4 (family 4) or IPv6 (family 6) address with its port in host
// order; family 0 means none.
struct Address {
  int family = 0;
  std::uint16_t port = 0;
  std::uint8_t bytes[16] = {};  // 4 or 16 bytes in network order
  std::uint32_t flowInfo = 0;
  std::uint32_t scopeId = 0;
};

// type: 1 stream, 2 datagram, 3 raw; protocol as the IANA numbers. The
// descriptor is close-on-exec; an IPv6 socket only takes IPv6 (as the
// platform's default IPV6_V6ONLY is on).
int Socket(int family, int type, int protocol, int* error);
void Close(int fd);
// how: 0 receive, 1 send, 2 both.
int Shutdown(int fd, int how, int* error);
int Bind(int fd, const Address& address, int* error);
int Listen(int fd, int backlog, int* error);
// The new descriptor; `nonBlocking` sets its mode.
int Accept(int fd, bool nonBlocking, Address* peer, int* error);
// One connect call as the descriptor's mode makes it (EINPROGRESS for a
// non-blocking one that has not completed).
int Connect(int fd, const Address& address, int* error);
// Waits until a connect in progress ends: 0 when it succeeded, -1 with the
// error of the connection otherwise.
int FinishConnect(int fd, int* error);

// Message flags, neutral.
struct MessageFlags {
  bool oob = false;
  bool peek = false;
  bool dontRoute = false;
  bool waitAll = false;
  bool dontWait = false;
};
// Sends to the connected peer, or to `to` when it is given. Never raises
// SIGPIPE (EPIPE instead).
long Send(int fd, const void* data, std::size_t size, const MessageFlags& flags, const Address* to, int* error);
// Sends `first` and then `second` to the connected peer in one call, as one
// run of bytes (a gather write); what went out, or -1. Never raises SIGPIPE.
long SendTwo(int fd, const void* first, std::size_t firstSize, const void* second, std::size_t secondSize,
             int* error);
// Receives; `truncated` tells that a datagram did not fit.
long Receive(int fd, void* data, std::size_t size, const MessageFlags& flags, Address* from, bool* truncated,
             int* error);

int SetNonBlocking(int fd, bool on, int* error);
int ReadableBytes(int fd, int* count, int* error);
int AtOobMark(int fd, bool* atMark, int* error);

enum class Option {
  Debug,
  AcceptConn,
  ReuseAddr,
  KeepAlive,
  DontRoute,
  Broadcast,
  Linger,  // value: on/off, value2: seconds
  OobInline,
  SendBuffer,
  ReceiveBuffer,
  SendLowWater,
  ReceiveLowWater,
  SendTimeoutMs,
  ReceiveTimeoutMs,
  Error,  // the pending error as an errno value
  Type,
  NoDelay,
  V6Only,
};
int SetOption(int fd, Option option, int value, int value2, int* error);
int GetOption(int fd, Option option, int* value, int* value2, int* error);

int LocalAddress(int fd, Address* address, int* error);
int PeerAddress(int fd, Address* address, int* error);

struct PollEntry {
  int fd = -1;
  bool wantRead = false;
  bool wantWrite = false;
  bool wantPriority = false;
  // Results.
  bool in = false;
  bool out = false;
  bool priority = false;
  bool failed = false;  // POLLERR
  bool hungUp = false;  // POLLHUP or POLLRDHUP
  bool invalid = false;
};
// timeoutMs < 0 waits without limit. The number of entries with a result.
int Poll(std::vector<PollEntry>* entries, int timeoutMs, int* error);

// The host's name; false when it cannot be read.
bool HostName(std::string* name);
// The addresses of the interfaces that are up, in the host's order,
// loopback addresses left out (link-local ones carry their scope).
std::vector<Address> InterfaceAddresses();

// Name resolution through the host's resolver. family: 0 any, 4 or 6.
enum class ResolveError { None, NoName, NoData, Again, Fail, Family, Memory };
struct Resolved {
  Address address;
  std::string canonicalName;
};
ResolveError Resolve(const std::string& name, int family, bool wantCanonical, std::vector<Resolved>* results);
// The host's name for an address; false when it has none.
bool ReverseName(const Address& address, bool nameRequired, std::string* name);
// A port of the host's services list ("http" -> 80); false when unknown.
bool ServicePort(const std::string& name, bool datagram, std::uint16_t* port);
bool ServiceName(std::uint16_t port, bool datagram, std::string* name);

}  // namespace qvplat::hostnet
