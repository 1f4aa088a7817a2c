// The host's side of the socket stand-in (see winsock_host.h).
// This file includes the host's socket headers and never platform/winsock.h.
#include "platform/sockets/winsock_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace qvplat::hostnet {
namespace {

// Wraps the host's BSD socket and resolver calls behind the neutral types of the header. Addresses
// cross in two places: ToHost builds a sockaddr for outgoing calls and FromHost turns a returned
// one into an Address. System call failures mostly pass through Fail, which hands errno to the
// caller with -1, while Level and Flags translate options and message flags. The functions keep no
// state between calls: the descriptor belongs to the caller, who gets it from Socket or Accept and
// gives it back to Close. A connect on a non-blocking descriptor takes two steps, Connect and then
// FinishConnect.
int HostFamily(int family) { return family == 6 ? AF_INET6 : family == 4 ? AF_INET : -1; }

// Returns the length to pass along with the sockaddr, or 0 when the family is neither 4 nor 6.
// ReverseName tests for that 0; Bind and Connect pass it on to the system call. Ports are swapped
// to network order here, but the address bytes are copied as they are because Address already
// holds them in that order.
socklen_t ToHost(const Address& a, sockaddr_storage* out) {
  std::memset(out, 0, sizeof(*out));
  if (a.family == 4) {
    auto* in = reinterpret_cast<sockaddr_in*>(out);
    in->sin_family = AF_INET;
    in->sin_port = htons(a.port);
    std::memcpy(&in->sin_addr, a.bytes, 4);
    return sizeof(sockaddr_in);
  }
  if (a.family == 6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(a.port);
    in6->sin6_flowinfo = htonl(a.flowInfo);
    std::memcpy(&in6->sin6_addr, a.bytes, 16);
    in6->sin6_scope_id = a.scopeId;
    return sizeof(sockaddr_in6);
  }
  return 0;
}

// Resets the result first, so a null sockaddr or a family other than IPv4 and IPv6 leaves family
// 0. Resolve relies on that to skip entries it cannot represent.
void FromHost(const sockaddr* sa, Address* out) {
  *out = Address();
  if (sa == nullptr) return;
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    out->family = 4;
    out->port = ntohs(in->sin_port);
    std::memcpy(out->bytes, &in->sin_addr, 4);
  } else if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    out->family = 6;
    out->port = ntohs(in6->sin6_port);
    out->flowInfo = ntohl(in6->sin6_flowinfo);
    std::memcpy(out->bytes, &in6->sin6_addr, 16);
    out->scopeId = in6->sin6_scope_id;
  }
}

// Must run directly after the failed call, since any library call in between may overwrite errno.
int Fail(int* error) {
  *error = errno;
  return -1;
}

int Flags(const MessageFlags& f) {
  // Set on every send so that a closed peer gives EPIPE instead of a SIGPIPE, which would end the
  // process by default.
  int flags = MSG_NOSIGNAL;
  if (f.oob) flags |= MSG_OOB;
  if (f.peek) flags |= MSG_PEEK;
  if (f.dontRoute) flags |= MSG_DONTROUTE;
  if (f.waitAll) flags |= MSG_WAITALL;
  if (f.dontWait) flags |= MSG_DONTWAIT;
  return flags;
}

// Every Option needs a case here: SetOption and GetOption report ENOPROTOOPT when this returns
// false. The level starts as SOL_SOCKET, and only the TCP and IPv6 options replace it.
bool Level(Option option, int* level, int* name) {
  *level = SOL_SOCKET;
  switch (option) {
    case Option::Debug: *name = SO_DEBUG; return true;
    case Option::AcceptConn: *name = SO_ACCEPTCONN; return true;
    case Option::ReuseAddr: *name = SO_REUSEADDR; return true;
    case Option::KeepAlive: *name = SO_KEEPALIVE; return true;
    case Option::DontRoute: *name = SO_DONTROUTE; return true;
    case Option::Broadcast: *name = SO_BROADCAST; return true;
    case Option::Linger: *name = SO_LINGER; return true;
    case Option::OobInline: *name = SO_OOBINLINE; return true;
    case Option::SendBuffer: *name = SO_SNDBUF; return true;
    case Option::ReceiveBuffer: *name = SO_RCVBUF; return true;
    case Option::SendLowWater: *name = SO_SNDLOWAT; return true;
    case Option::ReceiveLowWater: *name = SO_RCVLOWAT; return true;
    case Option::SendTimeoutMs: *name = SO_SNDTIMEO; return true;
    case Option::ReceiveTimeoutMs: *name = SO_RCVTIMEO; return true;
    case Option::Error: *name = SO_ERROR; return true;
    case Option::Type: *name = SO_TYPE; return true;
    case Option::NoDelay: *level = IPPROTO_TCP; *name = TCP_NODELAY; return true;
    case Option::V6Only: *level = IPPROTO_IPV6; *name = IPV6_V6ONLY; return true;
  }
  return false;
}

bool IsLoopback(const Address& a) {
  if (a.family == 4) return a.bytes[0] == 127;
  static const std::uint8_t kLoop6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return a.family == 6 && std::memcmp(a.bytes, kLoop6, 16) == 0;
}

}  // namespace

int Socket(int family, int type, int protocol, int* error) {
  int hostFamily = HostFamily(family);
  if (hostFamily < 0) {
    *error = EAFNOSUPPORT;
    return -1;
  }
  // Close-on-exec is set in the same call that creates the descriptor; with a separate fcntl,
  // another thread could fork and exec in between and leak it to the child.
  int fd = ::socket(hostFamily, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return Fail(error);
  // The host's default for this option is a system setting, so it is set explicitly. A caller can
  // still change it later through Option::V6Only.
  if (family == 6) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
  }
  return fd;
}

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

int Shutdown(int fd, int how, int* error) {
  // Any value other than 0 and 1 shuts down both directions.
  int hostHow = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
  return ::shutdown(fd, hostHow) == 0 ? 0 : Fail(error);
}

int Bind(int fd, const Address& address, int* error) {
  sockaddr_storage ss;
  socklen_t len = ToHost(address, &ss);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0 ? 0 : Fail(error);
}

int Listen(int fd, int backlog, int* error) { return ::listen(fd, backlog) == 0 ? 0 : Fail(error); }

int Accept(int fd, bool nonBlocking, Address* peer, int* error) {
  for (;;) {
    // The buffer and its length are set up anew on each round because accept4 uses the length as
    // input and output. The mode flags are passed explicitly since on Linux the new descriptor
    // does not inherit O_NONBLOCK from the listener.
    sockaddr_storage ss;
    socklen_t len = sizeof(ss);
    int flags = SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
    int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&ss), &len, flags);
    if (accepted >= 0) {
      FromHost(reinterpret_cast<sockaddr*>(&ss), peer);
      return accepted;
    }
    if (errno != EINTR) return Fail(error);
  }
}

// Unlike Accept and Send, this does not repeat the call on EINTR. An interrupted connect goes on
// in the background, and a second call would not start it afresh; FinishConnect can wait for its
// end.
int Connect(int fd, const Address& address, int* error) {
  sockaddr_storage ss;
  socklen_t len = ToHost(address, &ss);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0 ? 0 : Fail(error);
}

int FinishConnect(int fd, int* error) {
  for (;;) {
    pollfd p = {fd, POLLOUT, 0};
    // The socket becomes writable when the attempt ends, whether it succeeded or failed, so
    // POLLOUT alone does not mean success. The outcome is read from SO_ERROR below.
    int n = ::poll(&p, 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error);
    int pending = 0;
    socklen_t len = sizeof(pending);
    // Reading SO_ERROR also clears it, so a later GetOption with Option::Error no longer sees this
    // failure.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0) return Fail(error);
    // With no stored error but an error or hang-up from poll, the connection is unusable all the
    // same. ECONNABORTED keeps that case from being reported as success.
    if (pending == 0 && (p.revents & (POLLERR | POLLHUP)) != 0) pending = ECONNABORTED;
    if (pending != 0) {
      *error = pending;
      return -1;
    }
    return 0;
  }
}

// May send less than `size`; the return value is what the kernel took, and the caller has to send
// the rest. Repeating on EINTR cannot duplicate data, since the call fails that way only when
// nothing was sent.
long Send(int fd, const void* data, std::size_t size, const MessageFlags& flags, const Address* to, int* error) {
  sockaddr_storage ss;
  socklen_t len = to ? ToHost(*to, &ss) : 0;
  for (;;) {
    ssize_t n = to ? ::sendto(fd, data, size, Flags(flags), reinterpret_cast<sockaddr*>(&ss), len)
                   : ::send(fd, data, size, Flags(flags));
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return Fail(error);
  }
}

long SendTwo(int fd, const void* first, std::size_t firstSize, const void* second, std::size_t secondSize,
             int* error) {
  // iovec has no const variant, hence the casts; sendmsg only reads from these buffers. A short
  // count can end inside either part: with sizes 10 and 20, a result of 12 means all of `first`
  // and 2 bytes of `second` went out.
  iovec iov[2] = {{const_cast<void*>(first), firstSize}, {const_cast<void*>(second), secondSize}};
  msghdr msg = {};
  msg.msg_iov = iov;
  msg.msg_iovlen = 2;
  for (;;) {
    ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return Fail(error);
  }
}

long Receive(int fd, void* data, std::size_t size, const MessageFlags& flags, Address* from, bool* truncated,
             int* error) {
  for (;;) {
    // Everything is rebuilt on each round because recvmsg writes the name length and the flags
    // back into msg.
    sockaddr_storage ss;
    std::memset(&ss, 0, sizeof(ss));
    iovec iov = {data, size};
    msghdr msg = {};
    msg.msg_name = &ss;
    msg.msg_namelen = sizeof(ss);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // The count is what was copied, not the datagram's full size: 150 bytes arriving for a buffer
    // of 100 give 100 with `truncated` set. A result of 0 is either the end of a stream or an
    // empty datagram.
    ssize_t n = ::recvmsg(fd, &msg, Flags(flags));
    if (n >= 0) {
      *truncated = (msg.msg_flags & MSG_TRUNC) != 0;
      // A connected stream supplies no sender address and leaves the length at 0, so `from` gets
      // family 0 then.
      if (from) FromHost(msg.msg_namelen > 0 ? reinterpret_cast<sockaddr*>(&ss) : nullptr, from);
      return static_cast<long>(n);
    }
    if (errno != EINTR) return Fail(error);
  }
}

int SetNonBlocking(int fd, bool on, int* error) {
  // The current flags are read first because F_SETFL replaces the whole set; writing O_NONBLOCK
  // alone would drop others such as O_APPEND.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return Fail(error);
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, flags) == 0 ? 0 : Fail(error);
}

int ReadableBytes(int fd, int* count, int* error) { return ::ioctl(fd, FIONREAD, count) == 0 ? 0 : Fail(error); }

int AtOobMark(int fd, bool* atMark, int* error) {
  int mark = 0;
  if (::ioctl(fd, SIOCATMARK, &mark) != 0) return Fail(error);
  *atMark = mark != 0;
  return 0;
}

int SetOption(int fd, Option option, int value, int value2, int* error) {
  int level = 0, name = 0;
  if (!Level(option, &level, &name)) {
    *error = ENOPROTOOPT;
    return -1;
  }
  if (option == Option::SendTimeoutMs || option == Option::ReceiveTimeoutMs) {
    timeval tv = {};
    // The milliseconds are split as unsigned: 1500 gives 1 s and 500000 µs, and -1 counts as
    // 4294967295 ms, a very long wait. Signed division would turn -1 into a negative tv_usec. A
    // value of 0 means no timeout to the host.
    tv.tv_sec = static_cast<unsigned>(value) / 1000;
    tv.tv_usec = static_cast<suseconds_t>((static_cast<unsigned>(value) % 1000) * 1000);
    return ::setsockopt(fd, level, name, &tv, sizeof(tv)) == 0 ? 0 : Fail(error);
  }
  if (option == Option::Linger) {
    ::linger l = {value, value2};
    return ::setsockopt(fd, level, name, &l, sizeof(l)) == 0 ? 0 : Fail(error);
  }
  return ::setsockopt(fd, level, name, &value, sizeof(value)) == 0 ? 0 : Fail(error);
}

int GetOption(int fd, Option option, int* value, int* value2, int* error) {
  int level = 0, name = 0;
  if (!Level(option, &level, &name)) {
    *error = ENOPROTOOPT;
    return -1;
  }
  *value2 = 0;
  if (option == Option::SendTimeoutMs || option == Option::ReceiveTimeoutMs) {
    timeval tv = {};
    socklen_t len = sizeof(tv);
    if (::getsockopt(fd, level, name, &tv, &len) != 0) return Fail(error);
    *value = static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    return 0;
  }
  if (option == Option::Linger) {
    ::linger l = {};
    socklen_t len = sizeof(l);
    if (::getsockopt(fd, level, name, &l, &len) != 0) return Fail(error);
    *value = l.l_onoff;
    *value2 = l.l_linger;
    return 0;
  }
  socklen_t len = sizeof(*value);
  return ::getsockopt(fd, level, name, value, &len) == 0 ? 0 : Fail(error);
}

int LocalAddress(int fd, Address* address, int* error) {
  sockaddr_storage ss;
  socklen_t len = sizeof(ss);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return Fail(error);
  FromHost(reinterpret_cast<sockaddr*>(&ss), address);
  return 0;
}

int PeerAddress(int fd, Address* address, int* error) {
  sockaddr_storage ss;
  socklen_t len = sizeof(ss);
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return Fail(error);
  FromHost(reinterpret_cast<sockaddr*>(&ss), address);
  return 0;
}

int Poll(std::vector<PollEntry>* entries, int timeoutMs, int* error) {
  std::vector<pollfd> fds(entries->size());
  for (size_t i = 0; i < fds.size(); ++i) {
    const PollEntry& e = (*entries)[i];
    fds[i].fd = e.fd;
    // POLLRDHUP is requested for every entry, so a peer that closes its sending side shows up as
    // hungUp even when no want flag is set. POLLERR, POLLHUP and POLLNVAL are reported by poll
    // without being requested.
    fds[i].events = static_cast<short>((e.wantRead ? POLLIN : 0) | (e.wantWrite ? POLLOUT : 0) |
                                       (e.wantPriority ? POLLPRI : 0) | POLLRDHUP);
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int n = 0;
  for (;;) {
    int wait = timeoutMs;
    // After an interruption only the remaining time is waited: a 100 ms wait interrupted after 40
    // ms goes on for about 60. Without the deadline, repeated signals could stretch the wait
    // without end. 0 and negative timeouts are passed on unchanged.
    if (timeoutMs > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    n = ::poll(fds.data(), fds.size(), wait);
    if (n >= 0) break;
    if (errno != EINTR) return Fail(error);
  }
  // All result fields are rewritten, also after a timeout, so entries can be reused for the next
  // call. When poll fails the function has already returned and the old results remain.
  for (size_t i = 0; i < fds.size(); ++i) {
    PollEntry& e = (*entries)[i];
    short r = fds[i].revents;
    e.in = (r & POLLIN) != 0;
    e.out = (r & POLLOUT) != 0;
    e.priority = (r & POLLPRI) != 0;
    e.failed = (r & POLLERR) != 0;
    e.hungUp = (r & (POLLHUP | POLLRDHUP)) != 0;
    e.invalid = (r & POLLNVAL) != 0;
  }
  return n;
}

bool HostName(std::string* name) {
  // The zeroed buffer and the size reduced by one guarantee a closing NUL even when the name is
  // cut off.
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof(buffer) - 1) != 0) return false;
  *name = buffer;
  return true;
}

std::vector<Address> InterfaceAddresses() {
  std::vector<Address> result;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // getifaddrs also lists interfaces without an address, with ifa_addr null, so this test has to
    // come before the family is read.
    if (it->ifa_addr == nullptr || (it->ifa_flags & IFF_UP) == 0) continue;
    if (it->ifa_addr->sa_family != AF_INET && it->ifa_addr->sa_family != AF_INET6) continue;
    Address a;
    FromHost(it->ifa_addr, &a);
    if (IsLoopback(a)) continue;
    // Tests for fe80::/10, where only the top two bits of the second byte count: 0xbf & 0xc0 is
    // 0x80 and matches, 0xc0 does not. Other addresses get scope 0.
    if (a.family == 6 && !(a.bytes[0] == 0xfe && (a.bytes[1] & 0xc0) == 0x80)) a.scopeId = 0;
    result.push_back(a);
  }
  ::freeifaddrs(list);
  return result;
}

// Appends to `results` without clearing it, and the final empty test looks at the whole vector, so
// callers should pass an empty one. Resolver codes without a case of their own become NoName.
ResolveError Resolve(const std::string& name, int family, bool wantCanonical, std::vector<Resolved>* results) {
  addrinfo hints = {};
  hints.ai_family = family == 4 ? AF_INET : family == 6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address
  hints.ai_flags = wantCanonical ? AI_CANONNAME : 0;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  switch (rc) {
    case 0: break;
    case EAI_AGAIN: return ResolveError::Again;
    case EAI_FAIL: return ResolveError::Fail;
    case EAI_FAMILY: return ResolveError::Family;
    case EAI_MEMORY: return ResolveError::Memory;
    case EAI_NODATA: return ResolveError::NoData;
    case EAI_ADDRFAMILY: return ResolveError::NoData;
    default: return ResolveError::NoName;
  }
  for (addrinfo* it = found; it != nullptr; it = it->ai_next) {
    Resolved r;
    FromHost(it->ai_addr, &r.address);
    if (r.address.family == 0) continue;
    // getaddrinfo puts the canonical name on the first entry only, so later results have an empty
    // canonicalName.
    if (it == found && it->ai_canonname) r.canonicalName = it->ai_canonname;
    results->push_back(r);
  }
  ::freeaddrinfo(found);
  return results->empty() ? ResolveError::NoData : ResolveError::None;
}

// With `nameRequired` false, an address without a name still succeeds and yields its numeric text;
// with it true, the lookup fails instead.
bool ReverseName(const Address& address, bool nameRequired, std::string* name) {
  sockaddr_storage ss;
  socklen_t len = ToHost(address, &ss);
  if (len == 0) return false;
  char host[NI_MAXHOST] = {};
  int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof(host), nullptr, 0,
                         nameRequired ? NI_NAMEREQD : 0);
  if (rc != 0) return false;
  *name = host;
  return true;
}

// An unknown service is not an error for getservbyname_r: it returns 0 and leaves `found` null, so
// both are checked. s_port holds the port in network order.
bool ServicePort(const std::string& name, bool datagram, std::uint16_t* port) {
  servent entry = {};
  servent* found = nullptr;
  char buffer[1024];
  if (::getservbyname_r(name.c_str(), datagram ? "udp" : "tcp", &entry, buffer, sizeof(buffer), &found) != 0 ||
      found == nullptr)
    return false;
  *port = ntohs(static_cast<std::uint16_t>(found->s_port));
  return true;
}

// The counterpart of ServicePort. The name has to be copied out because `found` points into the
// local buffer.
bool ServiceName(std::uint16_t port, bool datagram, std::string* name) {
  servent entry = {};
  servent* found = nullptr;
  char buffer[1024];
  if (::getservbyport_r(htons(port), datagram ? "udp" : "tcp", &entry, buffer, sizeof(buffer), &found) != 0 ||
      found == nullptr)
    return false;
  *name = found->s_name;
  return true;
}

}  // namespace qvplat::hostnet
