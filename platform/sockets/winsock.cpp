// The platform's socket API over the host's sockets. This file keeps the
// platform's view: the socket table (SOCKET values are this layer's own, not host
// descriptors), the start-up count, the platform's error numbers and
// structure layouts, the select rules and the local host's names and
// addresses. The host calls themselves are in winsock_host.cpp.
#include "platform/winsock.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/sockets/winsock_host.h"

namespace qvplat::wsa {
namespace {

using hostnet::Address;

// ---------------------------------------------------------------------------
// State

struct Socket {
  // Owned by this object and closed by its destructor. The table and the calls in progress each
  // hold the object through a shared_ptr, so the descriptor stays open, and the host cannot give
  // its number to something else, while a thread is still inside a call on it.
  int fd = -1;
  int family = 4;  // 4 or 6
  int type = SOCK_STREAM;
  int protocol = 0;

  std::mutex lock;  // guards the fields below; never held during a host call that blocks
  bool nonBlocking = false;
  // Set by bind, by a connect that succeeds or is under way, by accept for the new socket and by
  // the first sendto. getsockname and a datagram receive refuse a socket where it is still false.
  bool bound = false;
  bool listening = false;
  // True while a non-blocking connect is under way. RefreshConnecting or select clears it when the
  // host reports the end, and sets connected only if the connect succeeded.
  bool connecting = false;
  bool connected = false;
  bool shutReceive = false;
  bool shutSend = false;
  // In milliseconds exactly as the caller gave them, 0 when never set. getsockopt answers from
  // here, because the host may have been given a smaller, clamped value.
  DWORD receiveTimeout = 0;
  DWORD sendTimeout = 0;
  int sendBuffer = -1;  // the value set, reported back as the platform does
  int receiveBuffer = -1;
  // Atomic because closesocket and CloseAll set it without taking the lock, while a thread coming
  // out of a blocked host call reads it to tell a close from an ordinary error.
  std::atomic<bool> closed{false};

  ~Socket() { hostnet::Close(fd); }
};
using SocketPtr = std::shared_ptr<Socket>;

// While hooked is true, name and addresses are the ones given by a test and are used as they
// stand, even when the address list is empty. Otherwise CurrentLocalHost asks the host each time.
struct LocalHost {
  bool hooked = false;
  std::string name;
  std::vector<Address> addresses;
};

// One lock guards all of these fields. It is not held together with a socket's own lock anywhere
// here, so there is no lock order between the two to respect; keep it that way when adding calls.
struct State {
  std::mutex lock;
  int startups = 0;
  std::map<SOCKET, SocketPtr> sockets;
  // Handles are given out as 0x100, 0x104, 0x108 and so on. The counter only moves forward, even
  // across a reset, so a stale handle fails with WSAENOTSOCK instead of reaching a newer socket.
  SOCKET next = 0x100;
  WORD highVersion = MAKEWORD(2, 2);
  int startupError = 0;
  LocalHost host;
};

State& TheState() {
  // Never destroyed: sockets may still be closed while the process ends.
  static State* state = new State;
  return *state;
}

// Sets the last error and returns SOCKET_ERROR, so that a function with an int result can fail in
// one statement. Functions returning a handle or a pointer set the error themselves.
int Fail(int error) {
  WSASetLastError(error);
  return SOCKET_ERROR;
}

// The answer can be outdated as soon as the lock is released. Code that goes on to add to the
// table, as socket does, has to check the count again under the lock.
bool Started() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.startups > 0;
}

// Closes every socket of the table. Sockets that another thread is still
// using are shut down so that its blocking call returns.
void CloseAll(State& s) {
  // The caller holds the state's lock. The table is emptied by the swap first, so no later Find
  // can hand out one of these sockets; those that nobody else holds are closed when doomed goes
  // out of scope.
  std::map<SOCKET, SocketPtr> doomed;
  doomed.swap(s.sockets);
  for (auto& [value, socket] : doomed) {
    // Set before the shutdown, so that a thread woken by it already sees the flag and reports
    // WSAEINTR.
    socket->closed = true;
    int ignored = 0;
    if (socket.use_count() > 1) hostnet::Shutdown(socket->fd, 2, &ignored);
  }
}

// Notices the end of a non-blocking connect without waiting (select notices
// it too). The caller holds the socket's lock.
void RefreshConnecting(Socket& sock) {
  if (!sock.connecting) return;
  // Polls for writability with a wait of 0, which is how a host reports that a connect has ended.
  // A result of 0 means it is still under way and a negative one that the poll failed; both leave
  // the flags unchanged.
  std::vector<hostnet::PollEntry> entry(1);
  entry[0].fd = sock.fd;
  entry[0].wantWrite = true;
  int error = 0;
  if (hostnet::Poll(&entry, 0, &error) <= 0) return;
  // Failure is tested before writability, because poll may report a refused connect as writable
  // too.
  if (entry[0].failed || entry[0].hungUp) {
    sock.connecting = false;  // the error stays pending for SO_ERROR
  } else if (entry[0].out) {
    sock.connecting = false;
    sock.connected = true;
  }
}

// The socket of a handle, or null with the last error set.
SocketPtr Find(SOCKET handle) {
  // The result shares ownership with the table. A caller can therefore go on using the socket
  // after the lock is released, even if closesocket removes the handle in the meantime. A missing
  // start-up is reported ahead of an unknown handle.
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.startups == 0) {
    WSASetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  auto it = s.sockets.find(handle);
  if (it == s.sockets.end()) {
    WSASetLastError(WSAENOTSOCK);
    return nullptr;
  }
  return it->second;
}

// Translates the host's error numbers. Several host errors can share one answer: EAGAIN and
// EINPROGRESS both become WSAEWOULDBLOCK, and EPIPE counts as a reset connection. A number not
// listed becomes WSAEINVAL.
int FromErrno(int e) {
  switch (e) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETOOMANYREFS: return WSAETOOMANYREFS;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

// The error of a failed transfer on `socket`: a time-out of a blocking
// socket is WSAETIMEDOUT, a call cut short by closesocket WSAEINTR.
int TransferError(const Socket& socket, bool nonBlocking, int e) {
  // The closed flag goes first, because a shutdown from closesocket may surface as one of several
  // host errors, and the caller should see WSAEINTR whichever it was.
  if (socket.closed) return WSAEINTR;
  if (e == EAGAIN && !nonBlocking) return WSAETIMEDOUT;
  return FromErrno(e);
}

// ---------------------------------------------------------------------------
// Addresses in the platform's layout

int OsFamily(int family) { return family == 6 ? AF_INET6 : AF_INET; }
int SizeOf(int family) { return family == 6 ? static_cast<int>(sizeof(sockaddr_in6)) : static_cast<int>(sizeof(sockaddr_in)); }

// Reads a caller's address for a socket of `family` (0: either).
int FromOs(const sockaddr* name, int length, int family, Address* out) {
  *out = Address();
  // The smaller IPv4 size is the minimum for both families, which makes it possible to read the
  // family field; the IPv6 branch then asks for its own larger size. A longer length than needed
  // is accepted.
  if (name == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
  if (name->sa_family == AF_INET) {
    if (family == 6) return WSAEAFNOSUPPORT;
    const auto* in = reinterpret_cast<const sockaddr_in*>(name);
    out->family = 4;
    // Inside this layer ports and flow information are in host byte order, while the address bytes
    // stay in network order. WriteOs does the reverse conversion.
    out->port = ntohs(in->sin_port);
    std::memcpy(out->bytes, &in->sin_addr, 4);
    return 0;
  }
  if (name->sa_family == AF_INET6) {
    if (family == 4) return WSAEAFNOSUPPORT;
    if (length < static_cast<int>(sizeof(sockaddr_in6))) return WSAEFAULT;
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(name);
    out->family = 6;
    out->port = ntohs(in6->sin6_port);
    out->flowInfo = ntohl(in6->sin6_flowinfo);
    std::memcpy(out->bytes, &in6->sin6_addr, 16);
    out->scopeId = in6->sin6_scope_id;
    return 0;
  }
  return WSAEAFNOSUPPORT;
}

// Builds the structure in a local variable and copies it out, so the destination needs no
// particular alignment. The caller must provide SizeOf(a.family) bytes, since there is no length
// here to check.
void WriteOs(const Address& a, void* out) {
  if (a.family == 6) {
    sockaddr_in6 in6 = {};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(a.port);
    in6.sin6_flowinfo = htonl(a.flowInfo);
    std::memcpy(&in6.sin6_addr, a.bytes, 16);
    in6.sin6_scope_id = a.scopeId;
    std::memcpy(out, &in6, sizeof(in6));
  } else {
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_port = htons(a.port);
    std::memcpy(&in.sin_addr, a.bytes, 4);
    std::memcpy(out, &in, sizeof(in));
  }
}

// Gives an address to a caller's buffer: WSAEFAULT when it does not fit.
int ToOs(const Address& a, sockaddr* name, int* length) {
  // The length is both input and output: the room on entry, the size written on success. When the
  // address does not fit, neither the buffer nor the length is changed.
  if (name == nullptr || length == nullptr) return WSAEFAULT;
  int size = SizeOf(a.family);
  if (*length < size) return WSAEFAULT;
  WriteOs(a, name);
  *length = size;
  return 0;
}

bool IsAny(const Address& a) {
  size_t n = a.family == 6 ? 16 : 4;
  for (size_t i = 0; i < n; ++i) {
    if (a.bytes[i] != 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Address texts

bool ParseNumber(std::string_view text, unsigned long long limit, unsigned long long* value) {
  // Takes digits only: no sign, no space and no empty text. The limit is checked after each digit,
  // so a long text is refused before it could overflow. With a limit of 65535, "65536" fails on
  // its last digit, when 6553 becomes 65536. On failure the caller's value is left unchanged.
  if (text.empty()) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

// The forms inet_addr accepts: one to four parts, each decimal, octal
// (leading 0) or hexadecimal (leading 0x); the last part fills the
// remaining bytes. The text may end with white space and anything after it.
bool ParseIPv4Loose(const char* text, BYTE out[4]) {
  if (text == nullptr) return false;
  unsigned long long parts[4] = {};
  int count = 0;
  const char* p = text;
  for (;;) {
    // Reached with four parts stored only when a dot followed the fourth, so "1.2.3.4.5" and
    // "1.2.3.4." are both refused.
    if (count == 4) return false;
    int base = 10;
    if (*p == '0') {
      base = 8;
      if (p[1] == 'x' || p[1] == 'X') {
        base = 16;
        p += 2;
      }
    }
    unsigned long long value = 0;
    int digits = 0;
    for (;; ++p) {
      int d = -1;
      if (*p >= '0' && *p <= '9') d = *p - '0';
      else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
      else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
      // Stops at the first character that is no digit in this base. In "08" the 8 is no octal
      // digit, so it is left over and fails the end-of-text check below.
      if (d < 0 || d >= base) break;
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      // Checked per digit, which keeps the value within 32 bits before the next multiplication.
      if (value > 0xffffffffULL) return false;
      ++digits;
    }
    if (digits == 0 && base != 8) return false;  // "0" alone is an octal zero
    parts[count++] = value;
    if (*p == '.') {
      ++p;
      continue;
    }
    break;
  }
  if (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  unsigned long long v = 0;
  switch (count) {
    case 1: v = parts[0]; break;
    case 2:
      if (parts[0] > 0xff || parts[1] > 0xffffff) return false;
      v = parts[0] << 24 | parts[1];
      break;
    case 3:
      if (parts[0] > 0xff || parts[1] > 0xff || parts[2] > 0xffff) return false;
      v = parts[0] << 24 | parts[1] << 16 | parts[2];
      break;
    default:
      for (int i = 0; i < 4; ++i) {
        if (parts[i] > 0xff) return false;
      }
      v = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
  }
  out[0] = static_cast<BYTE>(v >> 24);
  out[1] = static_cast<BYTE>(v >> 16);
  out[2] = static_cast<BYTE>(v >> 8);
  out[3] = static_cast<BYTE>(v);
  return true;
}

// Four decimal parts of 0-255 without leading zeros.
bool ParseIPv4Strict(std::string_view text, BYTE out[4]) {
  int part = 0;
  size_t start = 0;
  // The index runs one past the end, so the end of the text closes the last part just as a dot
  // closes the others.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '.') continue;
    if (part == 4) return false;
    std::string_view digits = text.substr(start, i - start);
    unsigned long long value = 0;
    // The length test limits a part to three digits, and an empty part, as in "1..2.3", is refused
    // by ParseNumber. Parts already read stay in the output when a later one fails, so callers
    // must ignore it on false.
    if (digits.size() > 3 || (digits.size() > 1 && digits[0] == '0') || !ParseNumber(digits, 255, &value))
      return false;
    out[part++] = static_cast<BYTE>(value);
    start = i + 1;
  }
  return part == 4;
}

// Groups of one to four hexadecimal digits separated by ':', at most one
// "::", an IPv4 text in place of the last two groups; with `scope`, a
// decimal "%<scope>" may follow.
bool ParseIPv6(std::string_view text, BYTE out[16], DWORD* scope) {
  if (scope) *scope = 0;
  size_t percent = text.find('%');
  if (percent != std::string_view::npos) {
    unsigned long long value = 0;
    // A null scope pointer means that no scope is allowed, so any '%' makes the text invalid.
    // inet_pton calls it that way. The scope must be a number; interface names are refused.
    if (scope == nullptr || !ParseNumber(text.substr(percent + 1), 0xffffffffULL, &value)) return false;
    *scope = static_cast<DWORD>(value);
    text = text.substr(0, percent);
  }
  auto parsePart = [](std::string_view part, bool allowIPv4, std::vector<WORD>* words) {
    // An empty side is normal next to "::", as in "::1" or "fe80::". An entirely empty text also
    // passes here, but then fails the test for eight groups.
    if (part.empty()) return true;
    size_t start = 0;
    for (size_t i = 0; i <= part.size(); ++i) {
      if (i < part.size() && part[i] != ':') continue;
      std::string_view group = part.substr(start, i - start);
      if (group.find('.') != std::string_view::npos) {
        BYTE v4[4];
        if (!allowIPv4 || i != part.size() || !ParseIPv4Strict(group, v4)) return false;
        words->push_back(static_cast<WORD>(v4[0] << 8 | v4[1]));
        words->push_back(static_cast<WORD>(v4[2] << 8 | v4[3]));
        return true;
      }
      if (group.empty() || group.size() > 4) return false;
      unsigned value = 0;
      for (char c : group) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        value = value * 16 + static_cast<unsigned>(d);
      }
      words->push_back(static_cast<WORD>(value));
      start = i + 1;
    }
    return true;
  };
  std::vector<WORD> head, tail;
  size_t gap = text.find("::");
  if (gap != std::string_view::npos) {
    // The search starts one character after the first match, so it finds a second "::" and also
    // the overlapping one in ":::".
    if (text.find("::", gap + 1) != std::string_view::npos) return false;
    if (!parsePart(text.substr(0, gap), false, &head) || !parsePart(text.substr(gap + 2), true, &tail)) return false;
    // With "::" present at most seven groups may be written, so it always stands for at least one
    // zero group. Without it exactly eight are needed.
    if (head.size() + tail.size() > 7) return false;
  } else {
    if (!parsePart(text, true, &head) || head.size() != 8) return false;
  }
  WORD words[8] = {};
  for (size_t i = 0; i < head.size(); ++i) words[i] = head[i];
  // The tail is aligned to the end and the gap keeps its zeros. For "fe80::1:2" the head fills
  // word 0 and the tail fills words 6 and 7.
  for (size_t i = 0; i < tail.size(); ++i) words[8 - tail.size() + i] = tail[i];
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<BYTE>(words[i] >> 8);
    out[2 * i + 1] = static_cast<BYTE>(words[i]);
  }
  return true;
}

std::string FormatIPv4(const BYTE* b) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

// Lower-case groups without leading zeros; the longest run of two or more
// zero groups (the first of equal runs) becomes "::"; IPv4-mapped and
// IPv4-compatible addresses end in dotted text.
std::string FormatIPv6(const BYTE* b) {
  WORD words[8];
  for (int i = 0; i < 8; ++i) words[i] = static_cast<WORD>(b[2 * i] << 8 | b[2 * i + 1]);
  int bestStart = -1, bestLength = 0;
  for (int i = 0; i < 8;) {
    if (words[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && words[j] == 0) ++j;
    // The strict comparison keeps the first of two equally long runs. For the groups 1 0 0 2 0 0 0
    // 3 the run at index 1 with length 2 is replaced by the one at index 4 with length 3.
    if (j - i > bestLength) {
      bestStart = i;
      bestLength = j - i;
    }
    i = j;
  }
  // A single zero group is written as 0. With the start at -1 the loop below never matches it.
  if (bestLength < 2) bestStart = -1;
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      text += "::";
      // Moves to the last group of the run; the loop's own increment then steps past it.
      i += bestLength - 1;
      continue;
    }
    // The last two groups become dotted text when six zero groups lead, or five followed by ffff,
    // as in ::ffff:1.2.3.4. For ::1 the run has seven groups, the loop jumps over index 6 and the
    // text stays in hexadecimal.
    if (i == 6 && bestStart == 0 && (bestLength == 6 || (bestLength == 5 && words[5] == 0xffff))) {
      if (text.back() != ':') text += ':';
      text += FormatIPv4(b + 12);
      break;
    }
    // After "::" the text already ends in a colon, so no second separator is added.
    if (!text.empty() && text.back() != ':') text += ':';
    char group[8];
    std::snprintf(group, sizeof(group), "%x", words[i]);
    text += group;
  }
  return text;
}

// The scope is added as a decimal number and only for IPv6, for example fe80::1%2. A scope of 0
// means none and is left out.
std::string FormatAddress(const Address& a, bool withScope) {
  if (a.family == 4) return FormatIPv4(a.bytes);
  std::string text = FormatIPv6(a.bytes);
  if (withScope && a.scopeId != 0) text += "%" + std::to_string(a.scopeId);
  return text;
}

// A numeric host text: IPv4 in the forms inet_addr takes, or IPv6 with an
// optional scope.
bool ParseNumericHost(const char* text, Address* out) {
  *out = Address();
  // The loose parser accepts trailing white space and whatever follows it, which a host name must
  // not have, so a text with white space is refused here. The text must not be null, since the
  // IPv6 parser reads it as a string view.
  if (ParseIPv4Loose(text, out->bytes) && std::strpbrk(text, " \t\r\n") == nullptr) {
    out->family = 4;
    return true;
  }
  DWORD scope = 0;
  if (ParseIPv6(text, out->bytes, &scope)) {
    out->family = 6;
    out->scopeId = scope;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The local host

LocalHost CurrentLocalHost() {
  {
    // The hooked values are copied under the lock. The lock is released before the host is asked
    // for its name and interfaces, so a slow host call does not hold up the other socket
    // functions.
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.host.hooked) return s.host;
  }
  LocalHost host;
  hostnet::HostName(&host.name);
  host.addresses = hostnet::InterfaceAddresses();
  // With no interface address to report, the two loopback addresses take their place, so the local
  // name still resolves for either family.
  if (host.addresses.empty()) {
    Address loop4, loop6;
    loop4.family = 4;
    loop4.bytes[0] = 127;
    loop4.bytes[3] = 1;
    loop6.family = 6;
    loop6.bytes[15] = 1;
    host.addresses = {loop4, loop6};
  }
  return host;
}

// Folds only the ASCII letters, independent of the locale; other bytes must be identical.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Compares family and address bytes only. Port, flow information and scope are ignored, so an
// address from a connection matches an interface address.
bool SameAddress(const Address& a, const Address& b) {
  return a.family == b.family && std::memcmp(a.bytes, b.bytes, a.family == 6 ? 16 : 4) == 0;
}

Address Loopback(int family) {
  Address a;
  a.family = family;
  if (family == 4) {
    a.bytes[0] = 127;
    a.bytes[3] = 1;
  } else {
    a.bytes[15] = 1;
  }
  return a;
}

// Resolves a host name to addresses of `family` (0: any), in order.
// Returns 0 or the WSA error.
int ResolveName(const std::string& name, int family, std::vector<Address>* out, std::string* canonical) {
  LocalHost local = CurrentLocalHost();
  // An empty name stands for the local host. Its own name is answered from the interface list and
  // never goes to the host's resolver, which keeps a hooked name under the test's control.
  if (name.empty() || EqualNoCase(name, local.name)) {
    *canonical = local.name;
    if (local.addresses.empty()) return WSAHOST_NOT_FOUND;
    for (const Address& a : local.addresses) {
      if (family == 0 || a.family == family) out->push_back(a);
    }
    // Addresses exist but none of the wanted family: WSANO_DATA, as opposed to WSAHOST_NOT_FOUND
    // above. The test relies on the caller passing an empty list.
    return out->empty() ? WSANO_DATA : 0;
  }
  if (EqualNoCase(name, "localhost")) {
    *canonical = name;
    // IPv6 goes first when both families are wanted, and a caller that uses only the first result
    // gets ::1. Nothing is looked up for this name.
    if (family != 4) out->push_back(Loopback(6));
    if (family != 6) out->push_back(Loopback(4));
    return 0;
  }
  std::vector<hostnet::Resolved> found;
  switch (hostnet::Resolve(name, family, true, &found)) {
    case hostnet::ResolveError::None: break;
    case hostnet::ResolveError::NoData: return WSANO_DATA;
    case hostnet::ResolveError::Again: return WSATRY_AGAIN;
    case hostnet::ResolveError::Fail: return WSANO_RECOVERY;
    case hostnet::ResolveError::Family: return WSAEAFNOSUPPORT;
    case hostnet::ResolveError::Memory: return WSA_NOT_ENOUGH_MEMORY;
    case hostnet::ResolveError::NoName: return WSAHOST_NOT_FOUND;
  }
  *canonical = found.empty() || found[0].canonicalName.empty() ? name : found[0].canonicalName;
  for (const auto& r : found) out->push_back(r.address);
  return 0;
}

// The per-thread results of gethostbyname and inet_ntoa, valid until the
// thread's next call, as the platform keeps them.
struct HostentStore {
  // The entry points into the other members, so those must not change while a caller may still
  // read it. gethostbyname rebuilds all of them on each successful lookup.
  hostent entry = {};
  std::string name;
  std::vector<std::string> addresses;
  std::vector<char*> pointers;
  char* noAliases[1] = {nullptr};
};
thread_local HostentStore tHostent;
thread_local char tNtoa[16];

// ---------------------------------------------------------------------------
// Start-up and reset

constexpr WORD kVersions[] = {MAKEWORD(1, 1), MAKEWORD(2, 0), MAKEWORD(2, 1), MAKEWORD(2, 2)};

// Makes versions comparable. The major number is in the low byte, so the raw values sort wrongly:
// MAKEWORD(1, 1) is 0x0101 and MAKEWORD(2, 0) is 0x0002. The keys are 257 and 512.
int VersionKey(WORD v) { return LOBYTE(v) * 256 + HIBYTE(v); }

// Registered as a reset handler at the bottom. It closes all sockets and undoes the test hooks as
// well as the start-up count; only the handle counter goes on from where it was.
void ResetWinsock() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  CloseAll(s);
  s.startups = 0;
  s.highVersion = MAKEWORD(2, 2);
  s.startupError = 0;
  s.host = LocalHost();
}

}  // namespace
}  // namespace qvplat::wsa

using namespace qvplat::wsa;
using qvplat::hostnet::Address;

// ---------------------------------------------------------------------------
// Start-up, errors

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Errors of this function are returned directly and do not set the last error. None of them
  // raises the count, so a failed start-up needs no cleanup.
  if (s.startupError != 0) return s.startupError;
  // The highest version both sides know that is not above the request.
  WORD chosen = 0;
  // The list is in ascending order, so the last match is the highest. With the default limit, a
  // request for 2.0 gets 2.0, one for 3.0 gets 2.2, and one for 1.0 matches nothing because the
  // lowest entry is 1.1.
  for (WORD v : kVersions) {
    if (VersionKey(v) <= VersionKey(wVersionRequested) && VersionKey(v) <= VersionKey(s.highVersion)) chosen = v;
  }
  if (chosen == 0) return WSAVERNOTSUPPORTED;
  if (lpWSAData == nullptr) return WSAEFAULT;
  std::memset(lpWSAData, 0, sizeof(*lpWSAData));
  lpWSAData->wVersion = chosen;
  lpWSAData->wHighVersion = s.highVersion;
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  ++s.startups;
  return 0;
}

int WSACleanup() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.startups == 0) return Fail(WSANOTINITIALISED);
  // Start-ups are counted, and only the cleanup that matches the first one closes the sockets
  // still open.
  if (--s.startups == 0) CloseAll(s);
  return 0;
}

// Socket errors share the thread's ordinary last error, so any other platform call that sets it in
// between replaces the socket error.
int WSAGetLastError() { return static_cast<int>(GetLastError()); }

void WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

int WSAFDIsSet(SOCKET fd, fd_set* set) {
  if (set == nullptr) return 0;
  // The count comes from the caller and is limited to the array's size, so the search cannot run
  // past its end.
  UINT count = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
  for (UINT i = 0; i < count; ++i) {
    if (set->fd_array[i] == fd) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Sockets

SOCKET socket(int af, int type, int protocol) {
  if (!Started()) {
    WSASetLastError(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  if (af != AF_INET && af != AF_INET6) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  if (type != SOCK_STREAM && type != SOCK_DGRAM && type != SOCK_RAW) {
    WSASetLastError(WSAESOCKTNOSUPPORT);
    return INVALID_SOCKET;
  }
  int error = 0;
  int family = af == AF_INET6 ? 6 : 4;
  // The host's socket is made without the table's lock. From here on an early return must not lose
  // the descriptor, which is why it goes into a Socket object right after the check.
  int fd = qvplat::hostnet::Socket(family, type, protocol, &error);
  if (fd < 0) {
    WSASetLastError(FromErrno(error));
    return INVALID_SOCKET;
  }
  auto sock = std::make_shared<qvplat::wsa::Socket>();
  sock->fd = fd;
  sock->family = family;
  sock->type = type;
  sock->protocol = protocol;
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Another thread may have run the last WSACleanup since the first check. A socket added now
  // would survive that cleanup; returning instead drops the only reference and closes the
  // descriptor.
  if (s.startups == 0) {  // cleaned up meanwhile
    WSASetLastError(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  SOCKET handle = s.next;
  s.next += 4;
  s.sockets[handle] = sock;
  return handle;
}

int closesocket(SOCKET s) {
  SocketPtr sock;
  {
    State& st = TheState();
    std::lock_guard<std::mutex> guard(st.lock);
    if (st.startups == 0) return Fail(WSANOTINITIALISED);
    auto it = st.sockets.find(s);
    if (it == st.sockets.end()) return Fail(WSAENOTSOCK);
    sock = it->second;
    // Once the handle is erased under the lock, a second closesocket on it gets WSAENOTSOCK, and
    // no new call can find the socket.
    st.sockets.erase(it);
  }
  // Set before the shutdown below, so that the woken thread finds it and reports WSAEINTR instead
  // of a host error or an end of data.
  sock->closed = true;
  int ignored = 0;
  // A thread blocked on the socket holds it too: wake it up. The host
  // descriptor closes when the last user lets go.
  if (sock.use_count() > 1) qvplat::hostnet::Shutdown(sock->fd, 2, &ignored);
  return 0;
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  Address a;
  if (int e = FromOs(name, namelen, sock->family, &a)) return Fail(e);
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    // A socket is bound once. This also refuses one that was bound implicitly by connect or
    // sendto.
    if (sock->bound) return Fail(WSAEINVAL);
  }
  int error = 0;
  if (qvplat::hostnet::Bind(sock->fd, a, &error) != 0) return Fail(FromErrno(error));
  // The lock is taken again only to record the success. After a failed host bind the flag stays
  // false, and the caller may try another address.
  std::lock_guard<std::mutex> guard(sock->lock);
  sock->bound = true;
  return 0;
}

int listen(SOCKET s, int backlog) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  if (sock->type != SOCK_STREAM) return Fail(WSAEOPNOTSUPP);
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    // The platform wants an explicit bind first, whereas a host would pick a port by itself.
    if (!sock->bound) return Fail(WSAEINVAL);
    if (sock->connected || sock->connecting) return Fail(WSAEISCONN);
  }
  // Brings the backlog into the range 0 to 4096: -1 becomes 0 and 100000 becomes 4096.
  if (backlog < 0) backlog = 0;
  if (backlog > 4096) backlog = 4096;
  int error = 0;
  if (qvplat::hostnet::Listen(sock->fd, backlog, &error) != 0) return Fail(FromErrno(error));
  std::lock_guard<std::mutex> guard(sock->lock);
  sock->listening = true;
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  SocketPtr sock = Find(s);
  if (!sock) return INVALID_SOCKET;
  bool nonBlocking = false;
  DWORD receiveTimeout = 0, sendTimeout = 0;
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    if (!sock->listening) {
      WSASetLastError(WSAEINVAL);
      return INVALID_SOCKET;
    }
    // These settings are copied now, since the lock cannot be held during the wait. The new socket
    // gets the values the listener had when accept was called, even if they change meanwhile.
    nonBlocking = sock->nonBlocking;
    receiveTimeout = sock->receiveTimeout;
    sendTimeout = sock->sendTimeout;
  }
  // Checked before the connection is taken, so that a short buffer loses
  // nothing.
  if (addr != nullptr && (addrlen == nullptr || *addrlen < SizeOf(sock->family))) {
    WSASetLastError(WSAEFAULT);
    return INVALID_SOCKET;
  }
  Address peer;
  int error = 0;
  int fd = -1;
  for (;;) {
    fd = qvplat::hostnet::Accept(sock->fd, nonBlocking, &peer, &error);
    // The platform's accept does not follow SO_RCVTIMEO: a blocking accept
    // waits on.
    if (fd < 0 && error == EAGAIN && !nonBlocking && !sock->closed) continue;
    break;
  }
  if (fd < 0) {
    // When closesocket ended the wait, this yields WSAEINTR; a non-blocking listener with nothing
    // pending yields WSAEWOULDBLOCK.
    WSASetLastError(TransferError(*sock, nonBlocking, error));
    return INVALID_SOCKET;
  }
  auto accepted = std::make_shared<qvplat::wsa::Socket>();
  accepted->fd = fd;
  accepted->family = sock->family;
  accepted->type = sock->type;
  accepted->protocol = sock->protocol;
  accepted->nonBlocking = nonBlocking;
  // An accepted connection has a local address and a peer from the start, so getsockname, send and
  // recv work on it at once.
  accepted->bound = true;
  accepted->connected = true;
  accepted->receiveTimeout = receiveTimeout;
  accepted->sendTimeout = sendTimeout;
  if (addr != nullptr) ToOs(peer, addr, addrlen);
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.lock);
  // As in socket, the library may have been cleaned up during the wait. The new connection is then
  // closed by its last reference and never gets a handle.
  if (st.startups == 0) {
    WSASetLastError(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  SOCKET handle = st.next;
  st.next += 4;
  st.sockets[handle] = accepted;
  return handle;
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  Address a;
  if (int e = FromOs(name, namelen, sock->family, &a)) return Fail(e);
  bool nonBlocking = false;
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    if (sock->listening) return Fail(WSAEINVAL);
    // Brings the flags up to date first. Without it, a second connect after a finished
    // non-blocking one would answer WSAEALREADY instead of WSAEISCONN.
    RefreshConnecting(*sock);
    if (sock->type == SOCK_STREAM && sock->connecting) return Fail(WSAEALREADY);
    // Both refusals are for stream sockets only. A datagram socket may connect again to change its
    // peer.
    if (sock->type == SOCK_STREAM && sock->connected) return Fail(WSAEISCONN);
    nonBlocking = sock->nonBlocking;
  }
  // The platform refuses the any-address and port 0 as a destination.
  if (sock->type == SOCK_STREAM && (IsAny(a) || a.port == 0)) return Fail(WSAEADDRNOTAVAIL);
  int error = 0;
  // Here one host call is enough: a datagram connect only fixes the peer, and a non-blocking one
  // must not wait.
  if (sock->type != SOCK_STREAM || nonBlocking) {
    int rc = qvplat::hostnet::Connect(sock->fd, a, &error);
    std::lock_guard<std::mutex> guard(sock->lock);
    if (rc == 0) {
      sock->connected = true;
      sock->bound = true;
      return 0;
    }
    // The connect goes on in the background. The caller gets WSAEWOULDBLOCK, and the result is
    // picked up later by select or by the next call that runs RefreshConnecting.
    if (error == EINPROGRESS) {
      sock->connecting = true;
      sock->bound = true;
      return Fail(WSAEWOULDBLOCK);
    }
    return Fail(FromErrno(error));
  }
  // A blocking connect waits for the connection however long the host's
  // protocol takes; unlike the host's, it does not follow SO_SNDTIMEO.
  if (qvplat::hostnet::SetNonBlocking(sock->fd, true, &error) != 0) return Fail(FromErrno(error));
  int rc = qvplat::hostnet::Connect(sock->fd, a, &error);
  if (rc != 0 && error == EINPROGRESS) rc = qvplat::hostnet::FinishConnect(sock->fd, &error);
  // The error of this call goes to a separate variable, so that it cannot overwrite the connect's
  // own error, which is reported after the blocking mode is restored. Success and failure both
  // pass through the restore.
  int ignored = 0;
  qvplat::hostnet::SetNonBlocking(sock->fd, false, &ignored);
  if (rc != 0) return Fail(sock->closed ? WSAEINTR : FromErrno(error));
  std::lock_guard<std::mutex> guard(sock->lock);
  sock->connected = true;
  sock->bound = true;
  return 0;
}

namespace {

// Checks a transfer's buffer and flags; 0 or the WSA error.
int CheckTransfer(const qvplat::wsa::Socket& sock, const char* buf, int len, int flags, bool sending) {
  // A null buffer is fine as long as the length is 0.
  if (len < 0 || (buf == nullptr && len > 0)) return WSAEFAULT;
  // Flags that do not apply to the direction are refused rather than dropped, so sending with
  // MSG_PEEK gives WSAEOPNOTSUPP.
  int allowed = sending ? (MSG_OOB | MSG_DONTROUTE) : (MSG_OOB | MSG_PEEK | MSG_WAITALL);
  if ((flags & ~allowed) != 0) return WSAEOPNOTSUPP;
  if (!sending && (flags & MSG_WAITALL) != 0 && sock.type != SOCK_STREAM) return WSAEOPNOTSUPP;
  return 0;
}

// Turns the platform's flag bits into named fields, so the host's numeric values need not be the
// same.
qvplat::hostnet::MessageFlags ToFlags(int flags) {
  qvplat::hostnet::MessageFlags f;
  f.oob = (flags & MSG_OOB) != 0;
  f.peek = (flags & MSG_PEEK) != 0;
  f.dontRoute = (flags & MSG_DONTROUTE) != 0;
  f.waitAll = (flags & MSG_WAITALL) != 0;
  return f;
}

int SendCommon(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  if (int e = CheckTransfer(*sock, buf, len, flags, true)) return Fail(e);
  bool nonBlocking = false;
  Address target;
  bool hasTarget = false;
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    if (sock->shutSend) return Fail(WSAESHUTDOWN);
    // Lets a program that made a non-blocking connect send without calling select first: if the
    // connect has ended by now, the connected flag is set before it is tested.
    RefreshConnecting(*sock);
    nonBlocking = sock->nonBlocking;
    if (sock->type == SOCK_STREAM) {
      // A stream socket sends to its peer; `to` is ignored.
      if (!sock->connected) return Fail(WSAENOTCONN);
    } else if (to != nullptr) {
      if (int e = FromOs(to, tolen, sock->family, &target)) return Fail(e);
      hasTarget = true;
    } else if (!sock->connected) {
      return Fail(WSAENOTCONN);
    }
  }
  int error = 0;
  long n = qvplat::hostnet::Send(sock->fd, buf, static_cast<size_t>(len), ToFlags(flags), hasTarget ? &target : nullptr,
                                 &error);
  // The lock was released before the host's send, which may block. The result may be less than the
  // length asked for, and it fits an int because the length did.
  if (n < 0) return Fail(TransferError(*sock, nonBlocking, error));
  if (hasTarget) {
    std::lock_guard<std::mutex> guard(sock->lock);
    sock->bound = true;  // the first sendto binds the socket
  }
  return static_cast<int>(n);
}

int ReceiveCommon(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  if (int e = CheckTransfer(*sock, buf, len, flags, false)) return Fail(e);
  bool nonBlocking = false;
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    RefreshConnecting(*sock);
    if (sock->type == SOCK_STREAM) {
      // A stream read of 0 bytes is refused, since its result would look like the end of the
      // connection.
      if (len == 0) return Fail(WSAEINVAL);
      if (!sock->connected) return Fail(WSAENOTCONN);
    } else if (!sock->bound) {
      return Fail(WSAEINVAL);
    }
    if (sock->shutReceive) return Fail(WSAESHUTDOWN);
    nonBlocking = sock->nonBlocking;
  }
  // From is filled for datagram sockets only; its size is checked before
  // the datagram is taken.
  bool wantFrom = from != nullptr && sock->type != SOCK_STREAM;
  if (wantFrom && (fromlen == nullptr || *fromlen < SizeOf(sock->family))) return Fail(WSAEFAULT);
  Address source;
  bool truncated = false;
  int error = 0;
  long n = qvplat::hostnet::Receive(sock->fd, buf, static_cast<size_t>(len), ToFlags(flags), wantFrom ? &source : nullptr,
                                    &truncated, &error);
  if (n < 0) return Fail(TransferError(*sock, nonBlocking, error));
  // The shutdown made by closesocket can wake a reader with 0 bytes, which would pass for an
  // orderly end by the peer. The flag tells the two apart.
  if (n == 0 && sock->closed) return Fail(WSAEINTR);
  // Filled in before the truncation is reported, so the caller learns the sender even when the
  // call ends in WSAEMSGSIZE. The address is left alone when the host gave none.
  if (wantFrom && source.family != 0) ToOs(source, from, fromlen);
  // A datagram larger than the buffer: the buffer holds its first part.
  if (truncated && sock->type != SOCK_STREAM) return Fail(WSAEMSGSIZE);
  return static_cast<int>(n);
}

}  // namespace

int send(SOCKET s, const char* buf, int len, int flags) { return SendCommon(s, buf, len, flags, nullptr, 0); }

// Sends two buffers with one call to the host layer, on connected stream sockets only. The result
// counts the bytes of both together, so one larger than firstLength means that part of the second
// has gone out.
int qvplat::wsa::SendTwo(SOCKET s, const char* first, int firstLength, const char* second, int secondLength) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  // Negative lengths are ruled out first, so INT_MAX - secondLength cannot overflow. The last test
  // keeps the sum within the int that is returned.
  if (firstLength < 0 || secondLength < 0 || (first == nullptr && firstLength > 0) ||
      (second == nullptr && secondLength > 0) || firstLength > INT_MAX - secondLength)
    return Fail(WSAEFAULT);
  bool nonBlocking = false;
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    if (sock->shutSend) return Fail(WSAESHUTDOWN);
    RefreshConnecting(*sock);
    nonBlocking = sock->nonBlocking;
    if (sock->type != SOCK_STREAM) return Fail(WSAEOPNOTSUPP);
    if (!sock->connected) return Fail(WSAENOTCONN);
  }
  int error = 0;
  long n = qvplat::hostnet::SendTwo(sock->fd, first, static_cast<size_t>(firstLength), second,
                                    static_cast<size_t>(secondLength), &error);
  if (n < 0) return Fail(TransferError(*sock, nonBlocking, error));
  return static_cast<int>(n);
}

int recv(SOCKET s, char* buf, int len, int flags) { return ReceiveCommon(s, buf, len, flags, nullptr, nullptr); }

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
  return SendCommon(s, buf, len, flags, to, tolen);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  return ReceiveCommon(s, buf, len, flags, from, fromlen);
}

int shutdown(SOCKET s, int how) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  if (how != SD_RECEIVE && how != SD_SEND && how != SD_BOTH) return Fail(WSAEINVAL);
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    RefreshConnecting(*sock);
    if (sock->type == SOCK_STREAM && !sock->connected) return Fail(WSAENOTCONN);
  }
  int error = 0;
  // ENOTCONN from the host is no failure here: the peer may have gone already, or a datagram
  // socket may have no peer. The flags below are set all the same, so later transfers give
  // WSAESHUTDOWN.
  if (qvplat::hostnet::Shutdown(sock->fd, how, &error) != 0 && error != ENOTCONN) return Fail(FromErrno(error));
  std::lock_guard<std::mutex> guard(sock->lock);
  // Written as exclusions so that SD_BOTH sets both flags.
  if (how != SD_SEND) sock->shutReceive = true;
  if (how != SD_RECEIVE) sock->shutSend = true;
  return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  {
    std::lock_guard<std::mutex> guard(sock->lock);
    // A host would answer with an all-zero address for an unbound socket; the platform reports
    // WSAEINVAL.
    if (!sock->bound) return Fail(WSAEINVAL);
  }
  Address a;
  int error = 0;
  if (qvplat::hostnet::LocalAddress(sock->fd, &a, &error) != 0) return Fail(FromErrno(error));
  if (int e = ToOs(a, name, namelen)) return Fail(e);
  return 0;
}

int getpeername(SOCKET s, sockaddr* name, int* namelen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  Address a;
  int error = 0;
  // No flag is checked first. The host knows whether there is a peer, and its ENOTCONN becomes
  // WSAENOTCONN.
  if (qvplat::hostnet::PeerAddress(sock->fd, &a, &error) != 0) return Fail(FromErrno(error));
  if (int e = ToOs(a, name, namelen)) return Fail(e);
  return 0;
}

namespace {

// Tells how an option's value is laid out and handled. Ms is a DWORD of milliseconds kept in the
// Socket, DontLinger is the inverse view of the linger setting, and ReadOnly can be read but not
// set.
enum class Kind { Bool, Int, Ms, Linger, DontLinger, ReadOnly };

struct OptionInfo {
  qvplat::hostnet::Option option;
  Kind kind;
};

// The option of a level and name; false for an unknown one.
bool LookUp(const qvplat::wsa::Socket& sock, int level, int optname, OptionInfo* info, int* error) {
  using qvplat::hostnet::Option;
  if (level == SOL_SOCKET) {
    switch (optname) {
      case SO_DEBUG: *info = {Option::Debug, Kind::Bool}; return true;
      case SO_ACCEPTCONN: *info = {Option::AcceptConn, Kind::ReadOnly}; return true;
      case SO_REUSEADDR: *info = {Option::ReuseAddr, Kind::Bool}; return true;
      // The host option named here is not used: setsockopt and getsockopt both recognise this name
      // and answer before any host call.
      case SO_EXCLUSIVEADDRUSE: *info = {Option::ReuseAddr, Kind::Bool}; return true;
      case SO_KEEPALIVE: *info = {Option::KeepAlive, Kind::Bool}; return true;
      case SO_DONTROUTE: *info = {Option::DontRoute, Kind::Bool}; return true;
      case SO_BROADCAST: *info = {Option::Broadcast, Kind::Bool}; return true;
      case SO_LINGER: *info = {Option::Linger, Kind::Linger}; return true;
      case SO_DONTLINGER: *info = {Option::Linger, Kind::DontLinger}; return true;
      case SO_OOBINLINE: *info = {Option::OobInline, Kind::Bool}; return true;
      case SO_SNDBUF: *info = {Option::SendBuffer, Kind::Int}; return true;
      case SO_RCVBUF: *info = {Option::ReceiveBuffer, Kind::Int}; return true;
      case SO_SNDTIMEO: *info = {Option::SendTimeoutMs, Kind::Ms}; return true;
      case SO_RCVTIMEO: *info = {Option::ReceiveTimeoutMs, Kind::Ms}; return true;
      case SO_ERROR: *info = {Option::Error, Kind::ReadOnly}; return true;
      case SO_TYPE: *info = {Option::Type, Kind::ReadOnly}; return true;
      default: *error = WSAENOPROTOOPT; return false;
    }
  }
  if (level == IPPROTO_TCP) {
    if (sock.type != SOCK_STREAM || optname != TCP_NODELAY) {
      *error = WSAENOPROTOOPT;
      return false;
    }
    *info = {Option::NoDelay, Kind::Bool};
    return true;
  }
  if (level == IPPROTO_IPV6) {
    if (sock.family != 6 || optname != IPV6_V6ONLY) {
      *error = sock.family != 6 ? WSAEINVAL : WSAENOPROTOOPT;
      return false;
    }
    *info = {Option::V6Only, Kind::Bool};
    return true;
  }
  *error = WSAEINVAL;
  return false;
}

// Writes an int (or, for a BOOL option, the single byte the caller has room
// for) to a getsockopt buffer.
int GiveInt(int value, bool isBool, char* optval, int* optlen) {
  // With room for an int, all options are written as an int. A smaller buffer is enough only for
  // the options treated as a BOOL, which then get one byte of 0 or 1, and the length is lowered to
  // 1.
  if (*optlen >= static_cast<int>(sizeof(int))) {
    std::memcpy(optval, &value, sizeof(int));
    *optlen = sizeof(int);
    return 0;
  }
  if (isBool && *optlen >= 1) {
    optval[0] = static_cast<char>(value != 0);
    *optlen = 1;
    return 0;
  }
  return WSAEFAULT;
}

}  // namespace

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  OptionInfo info;
  int error = 0;
  if (!LookUp(*sock, level, optname, &info, &error)) return Fail(error);
  if (info.kind == Kind::ReadOnly) return Fail(WSAENOPROTOOPT);
  if (optval == nullptr || optlen < 1) return Fail(WSAEFAULT);
  int value = 0;
  if (info.kind == Kind::Bool || info.kind == Kind::DontLinger) {
    // A BOOL option takes any non-zero value of the bytes given.
    for (int i = 0; i < optlen && i < static_cast<int>(sizeof(int)); ++i) value |= static_cast<unsigned char>(optval[i]);
    // The bytes were combined by OR, so 00 01 00 00 counts as true as well, and a single byte is
    // enough. The host then gets exactly 0 or 1.
    value = value != 0;
  } else {
    if (optlen < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
  }
  int hostError = 0;
  int rc = 0;
  switch (info.kind) {
    case Kind::Bool:
      if (optname == SO_EXCLUSIVEADDRUSE) return 0;  // the host's binding rules are exclusive already
      rc = qvplat::hostnet::SetOption(sock->fd, info.option, value, 0, &hostError);
      break;
    case Kind::Int: {
      std::memcpy(&value, optval, sizeof(int));
      rc = qvplat::hostnet::SetOption(sock->fd, info.option, value, 0, &hostError);
      if (rc == 0) {
        // The size is remembered because the host may report another one; Linux, for instance,
        // gives back twice the value that was set.
        std::lock_guard<std::mutex> guard(sock->lock);
        (optname == SO_SNDBUF ? sock->sendBuffer : sock->receiveBuffer) = value;
      }
      break;
    }
    case Kind::Ms: {
      DWORD ms = 0;
      std::memcpy(&ms, optval, sizeof(ms));
      // The host layer takes an int, so 0xFFFFFFFF is passed on as 2147483647, while the Socket
      // keeps the caller's number for getsockopt.
      int hostMs = ms > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
      rc = qvplat::hostnet::SetOption(sock->fd, info.option, hostMs, 0, &hostError);
      if (rc == 0) {
        std::lock_guard<std::mutex> guard(sock->lock);
        (optname == SO_SNDTIMEO ? sock->sendTimeout : sock->receiveTimeout) = ms;
      }
      break;
    }
    case Kind::Linger: {
      linger l;
      std::memcpy(&l, optval, sizeof(l));
      rc = qvplat::hostnet::SetOption(sock->fd, info.option, l.l_onoff != 0, l.l_linger, &hostError);
      break;
    }
    case Kind::DontLinger: {
      int onoff = 0, seconds = 0;
      // Reads the present linger seconds so that switching linger on or off keeps them. The option
      // is inverted: a true value turns lingering off.
      if (qvplat::hostnet::GetOption(sock->fd, info.option, &onoff, &seconds, &hostError) != 0) break;
      rc = qvplat::hostnet::SetOption(sock->fd, info.option, !value, seconds, &hostError);
      break;
    }
    case Kind::ReadOnly: break;
  }
  if (rc != 0) return Fail(FromErrno(hostError));
  return 0;
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  OptionInfo info;
  int error = 0;
  if (!LookUp(*sock, level, optname, &info, &error)) return Fail(error);
  if (optval == nullptr || optlen == nullptr) return Fail(WSAEFAULT);
  int value = 0, value2 = 0, hostError = 0;
  // Always reads as off, without a host call, because setsockopt accepts this option without
  // storing anything.
  if (optname == SO_EXCLUSIVEADDRUSE) {
    if (int e = GiveInt(0, true, optval, optlen)) return Fail(e);
    return 0;
  }
  if (info.kind == Kind::Ms) {
    std::lock_guard<std::mutex> guard(sock->lock);
    DWORD ms = optname == SO_SNDTIMEO ? sock->sendTimeout : sock->receiveTimeout;
    if (*optlen < static_cast<int>(sizeof(DWORD))) return Fail(WSAEFAULT);
    std::memcpy(optval, &ms, sizeof(ms));
    *optlen = sizeof(DWORD);
    return 0;
  }
  if (info.option == qvplat::hostnet::Option::AcceptConn) {
    // Answered from this layer's own flag, which listen sets. The type below likewise comes from
    // the Socket and is in the platform's numbering.
    std::lock_guard<std::mutex> guard(sock->lock);
    value = sock->listening;
  } else if (info.option == qvplat::hostnet::Option::Type) {
    value = sock->type;
  } else {
    if (qvplat::hostnet::GetOption(sock->fd, info.option, &value, &value2, &hostError) != 0)
      return Fail(FromErrno(hostError));
    // The pending error is a host number and has to be translated, for instance ECONNREFUSED to
    // WSAECONNREFUSED. A 0 stays 0 and means no error. Reading it also clears it on the host.
    if (info.option == qvplat::hostnet::Option::Error && value != 0) value = FromErrno(value);
    if (info.kind == Kind::Int) {
      std::lock_guard<std::mutex> guard(sock->lock);
      int set = optname == SO_SNDBUF ? sock->sendBuffer : sock->receiveBuffer;
      // -1 means that the caller never set a size, and the host's own value is reported.
      if (set >= 0) value = set;
    }
  }
  if (info.kind == Kind::Linger) {
    if (*optlen < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
    linger l = {static_cast<USHORT>(value != 0), static_cast<USHORT>(value2)};
    std::memcpy(optval, &l, sizeof(l));
    *optlen = sizeof(l);
    return 0;
  }
  if (info.kind == Kind::DontLinger) value = !value;
  if (int e = GiveInt(value, info.kind == Kind::Bool || info.kind == Kind::DontLinger || info.kind == Kind::ReadOnly,
                      optval, optlen))
    return Fail(e);
  return 0;
}

int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp) {
  SocketPtr sock = Find(s);
  if (!sock) return SOCKET_ERROR;
  if (argp == nullptr) return Fail(WSAEFAULT);
  int error = 0;
  if (cmd == FIONBIO) {
    bool on = *argp != 0;
    // The host's mode is changed first and recorded only on success. The flag must agree with it,
    // since TransferError uses it to decide whether EAGAIN means a time-out or WSAEWOULDBLOCK.
    if (qvplat::hostnet::SetNonBlocking(sock->fd, on, &error) != 0) return Fail(FromErrno(error));
    std::lock_guard<std::mutex> guard(sock->lock);
    sock->nonBlocking = on;
    return 0;
  }
  if (cmd == FIONREAD) {
    {
      std::lock_guard<std::mutex> guard(sock->lock);
      // A listening socket has connections waiting, not bytes, so there is no count to give.
      if (sock->listening) return Fail(WSAEINVAL);
    }
    int count = 0;
    if (qvplat::hostnet::ReadableBytes(sock->fd, &count, &error) != 0) return Fail(FromErrno(error));
    *argp = static_cast<ULONG>(count < 0 ? 0 : count);
    return 0;
  }
  if (cmd == SIOCATMARK) {
    bool atMark = false;
    if (qvplat::hostnet::AtOobMark(sock->fd, &atMark, &error) != 0) return Fail(FromErrno(error));
    // TRUE when no out-of-band data is waiting to be read.
    *argp = atMark ? 0 : 1;
    return 0;
  }
  return Fail(WSAEINVAL);
}

int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
  // The platform ignores this parameter, because its sets carry their own counts.
  static_cast<void>(nfds);
  if (!Started()) return Fail(WSANOTINITIALISED);
  fd_set* sets[3] = {readfds, writefds, exceptfds};
  UINT total = 0;
  for (fd_set* set : sets) {
    if (set == nullptr) continue;
    if (set->fd_count > FD_SETSIZE) return Fail(WSAEINVAL);
    total += set->fd_count;
  }
  // With no socket at all the call fails at once, so select cannot serve as a sleep function here.
  if (total == 0) return Fail(WSAEINVAL);
  int waitMs = -1;
  if (timeout != nullptr) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return Fail(WSAEINVAL);
    // Microseconds are rounded up, so 1500 become 2 ms and 1 becomes 1 ms. Rounding down would
    // turn a short wait into none and make a waiting loop spin. Very long times are limited to
    // INT_MAX.
    long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    waitMs = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
  }

  // One poll entry per socket, whatever sets it is in.
  struct Entry {
    SOCKET handle;
    SocketPtr sock;
    bool read = false, write = false, except = false;
    bool readable = false, writable = false, exceptional = false;
  };
  std::vector<Entry> entries;
  // Finds the entry of a handle that is already listed. The pointer is good only until the next
  // push_back, which may move the entries.
  auto entryOf = [&entries](SOCKET handle) -> Entry* {
    for (Entry& e : entries) {
      if (e.handle == handle) return &e;
    }
    return nullptr;
  };
  for (int k = 0; k < 3; ++k) {
    if (sets[k] == nullptr) continue;
    for (UINT i = 0; i < sets[k]->fd_count; ++i) {
      SOCKET handle = sets[k]->fd_array[i];
      Entry* e = entryOf(handle);
      if (e == nullptr) {
        SocketPtr sock = Find(handle);
        // One unknown handle fails the whole call before any waiting, with the caller's sets still
        // unchanged.
        if (!sock) return SOCKET_ERROR;
        entries.push_back({handle, sock});
        e = &entries.back();
      }
      (k == 0 ? e->read : k == 1 ? e->write : e->except) = true;
    }
  }
  // Element i here belongs to element i of entries, so neither list may be reordered before the
  // results are read. The entries hold the sockets, which keeps the descriptors open during the
  // wait.
  std::vector<qvplat::hostnet::PollEntry> polls(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    polls[i].fd = entries[i].sock->fd;
    polls[i].wantRead = entries[i].read;
    polls[i].wantWrite = entries[i].write || entries[i].except;
    polls[i].wantPriority = entries[i].except;
  }
  int error = 0;
  if (qvplat::hostnet::Poll(&polls, waitMs, &error) < 0) return Fail(FromErrno(error));

  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    const auto& p = polls[i];
    Socket& sock = *e.sock;
    // The flags are read only after the wait, so a change made by another thread in the meantime
    // is taken into account.
    std::lock_guard<std::mutex> guard(sock.lock);
    if (sock.connecting) {
      // A connect in progress ends in the write set when it succeeded and
      // in the except set when it failed.
      bool failed = p.failed || p.hungUp;
      if (failed) {
        e.exceptional = e.except;
        sock.connecting = false;
      } else if (p.out) {
        e.writable = e.write;
        sock.connecting = false;
        sock.connected = true;
      }
      continue;
    }
    if (sock.type == SOCK_STREAM && !sock.connected && !sock.listening) continue;  // nothing to wait for
    // Readable: a pending connection, data, or a connection closed, reset
    // or ended.
    e.readable = e.read && (p.in || p.hungUp || p.failed);
    e.writable = e.write && p.out;
    e.exceptional = e.except && p.priority;
  }
  int ready = 0;
  for (int k = 0; k < 3; ++k) {
    fd_set* set = sets[k];
    if (set == nullptr) continue;
    // Compacts the set in place. The write position never passes the read position, so no handle
    // is lost: with A, B, C and only B and C ready, the array begins B, C and the count is 2.
    UINT kept = 0;
    for (UINT i = 0; i < set->fd_count; ++i) {
      Entry* e = entryOf(set->fd_array[i]);
      bool yes = k == 0 ? e->readable : k == 1 ? e->writable : e->exceptional;
      if (yes) set->fd_array[kept++] = set->fd_array[i];
    }
    set->fd_count = kept;
    // Sums over the sets, so a socket that is both readable and writable counts twice. After a
    // time-out all sets are empty and the result is 0.
    ready += static_cast<int>(kept);
  }
  return ready;
}

// ---------------------------------------------------------------------------
// Byte order and address texts

USHORT htons(USHORT hostshort) { return static_cast<USHORT>((hostshort >> 8) | (hostshort << 8)); }
// Swapping two bytes undoes itself: 0x1234 becomes 0x3412 and then 0x1234 again. The same function
// therefore serves both directions.
USHORT ntohs(USHORT netshort) { return htons(netshort); }
// Reverses the four bytes, for example 0x01020304 to 0x04030201. The swap is unconditional and so
// presumes a little-endian host.
ULONG htonl(ULONG hostlong) {
  return (hostlong >> 24) | ((hostlong >> 8) & 0xff00U) | ((hostlong << 8) & 0xff0000U) | (hostlong << 24);
}
ULONG ntohl(ULONG netlong) { return htonl(netlong); }

ULONG inet_addr(const char* cp) {
  BYTE bytes[4];
  if (cp == nullptr || !ParseIPv4Loose(cp, bytes)) return INADDR_NONE;
  ULONG value = 0;
  std::memcpy(&value, bytes, 4);
  return value;
}

char* inet_ntoa(in_addr in) {
  BYTE bytes[4];
  std::memcpy(bytes, &in, 4);
  std::string text = FormatIPv4(bytes);
  std::memcpy(tNtoa, text.c_str(), text.size() + 1);
  // The buffer belongs to the thread and the next call overwrites it, so two results cannot be
  // used in the same expression.
  return tNtoa;
}

INT inet_pton(INT Family, PCSTR pszAddrString, PVOID pAddrBuf) {
  if (Family != AF_INET && Family != AF_INET6) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return -1;
  }
  if (pszAddrString == nullptr || pAddrBuf == nullptr) {
    WSASetLastError(WSAEFAULT);
    return -1;
  }
  // Parsed into a local buffer, so a malformed text leaves the caller's memory untouched. That
  // case returns 0 and sets no error, while -1 is for a wrong family or a null pointer.
  BYTE bytes[16];
  bool ok = Family == AF_INET ? ParseIPv4Strict(pszAddrString, bytes) : ParseIPv6(pszAddrString, bytes, nullptr);
  if (!ok) return 0;
  std::memcpy(pAddrBuf, bytes, Family == AF_INET ? 4 : 16);
  return 1;
}

PCSTR inet_ntop(INT Family, const void* pAddr, PSTR pStringBuf, size_t StringBufSize) {
  if (Family != AF_INET && Family != AF_INET6) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  if (pAddr == nullptr || pStringBuf == nullptr || StringBufSize == 0) {
    WSASetLastError(WSA_INVALID_PARAMETER);
    return nullptr;
  }
  std::string text =
      Family == AF_INET ? FormatIPv4(static_cast<const BYTE*>(pAddr)) : FormatIPv6(static_cast<const BYTE*>(pAddr));
  if (text.size() + 1 > StringBufSize) {
    WSASetLastError(WSA_INVALID_PARAMETER);
    return nullptr;
  }
  std::memcpy(pStringBuf, text.c_str(), text.size() + 1);
  return pStringBuf;
}

// ---------------------------------------------------------------------------
// Names

int gethostname(char* name, int namelen) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (name == nullptr) return Fail(WSAEFAULT);
  std::string host = CurrentLocalHost().name;
  // The negative case is tested first, because the conversion to size_t would turn it into a huge
  // size.
  if (namelen < 0 || host.size() + 1 > static_cast<size_t>(namelen)) return Fail(WSAEFAULT);
  std::memcpy(name, host.c_str(), host.size() + 1);
  return 0;
}

hostent* gethostbyname(const char* name) {
  if (!Started()) {
    WSASetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  // A null name is treated like an empty one, which ResolveName answers with the local host.
  std::string text = name ? name : "";
  std::vector<Address> addresses;
  std::string canonical = text;
  Address numeric;
  if (!text.empty() && ParseNumericHost(text.c_str(), &numeric)) {
    // The result can describe IPv4 only, so a valid IPv6 text counts as not found.
    if (numeric.family != 4) {
      WSASetLastError(WSAHOST_NOT_FOUND);
      return nullptr;
    }
    addresses.push_back(numeric);
  } else if (int e = ResolveName(text, 4, &addresses, &canonical)) {
    WSASetLastError(e);
    return nullptr;
  }
  HostentStore& store = tHostent;
  store.name = canonical;
  store.addresses.clear();
  // Each string holds the four raw address bytes, zeros included, and not a text.
  for (const Address& a : addresses) store.addresses.emplace_back(reinterpret_cast<const char*>(a.bytes), 4);
  store.pointers.clear();
  // The pointers are taken only after the list is complete. Taken while it grew, they could point
  // to strings that had since moved. A null pointer ends the array.
  for (std::string& a : store.addresses) store.pointers.push_back(a.data());
  store.pointers.push_back(nullptr);
  store.entry.h_name = store.name.data();
  store.entry.h_aliases = store.noAliases;
  store.entry.h_addrtype = AF_INET;
  store.entry.h_length = 4;
  store.entry.h_addr_list = store.pointers.data();
  return &store.entry;
}

namespace {

// The flags that getaddrinfo lets through; any bit outside this mask gives EAI_BADFLAGS.
constexpr int kKnownAiFlags = AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST | AI_NUMERICSERV | AI_ALL | AI_ADDRCONFIG |
                              AI_V4MAPPED | 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000;

// For functions that return the error code itself: it is set as the last error and returned, where
// Fail would return SOCKET_ERROR.
int GaiFail(int error) {
  WSASetLastError(error);
  return error;
}

// One result entry, in one allocation that freeaddrinfo releases.
addrinfo* NewEntry(const Address& a, int socktype, int protocol, const std::string* canonical) {
  // The block holds the addrinfo, then room for the larger IPv6 address, then the name if there is
  // one. Reserving the larger size for IPv4 too keeps the name at a fixed offset. calloc leaves
  // ai_next null, which ends the list.
  size_t size = sizeof(addrinfo) + sizeof(sockaddr_in6) + (canonical ? canonical->size() + 1 : 0);
  auto* block = static_cast<unsigned char*>(std::calloc(1, size));
  if (block == nullptr) return nullptr;
  auto* entry = reinterpret_cast<addrinfo*>(block);
  entry->ai_family = OsFamily(a.family);
  entry->ai_socktype = socktype;
  entry->ai_protocol = protocol;
  entry->ai_addrlen = static_cast<size_t>(SizeOf(a.family));
  entry->ai_addr = reinterpret_cast<sockaddr*>(block + sizeof(addrinfo));
  WriteOs(a, entry->ai_addr);
  if (canonical) {
    entry->ai_canonname = reinterpret_cast<char*>(block + sizeof(addrinfo) + sizeof(sockaddr_in6));
    std::memcpy(entry->ai_canonname, canonical->c_str(), canonical->size() + 1);
  }
  return entry;
}

}  // namespace

INT getaddrinfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult) {
  if (ppResult == nullptr) return GaiFail(WSAEINVAL);
  *ppResult = nullptr;
  if (!Started()) return GaiFail(WSANOTINITIALISED);
  int flags = 0, family = AF_UNSPEC, socktype = 0, protocol = 0;
  if (pHints != nullptr) {
    // Only flags, family, type and protocol may be filled in a hint; anything in the other fields
    // points to a structure that was not cleared.
    if (pHints->ai_addrlen != 0 || pHints->ai_canonname != nullptr || pHints->ai_addr != nullptr ||
        pHints->ai_next != nullptr)
      return GaiFail(EAI_FAIL);
    flags = pHints->ai_flags;
    family = pHints->ai_family;
    socktype = pHints->ai_socktype;
    protocol = pHints->ai_protocol;
  }
  if ((flags & ~kKnownAiFlags) != 0) return GaiFail(EAI_BADFLAGS);
  if (family != AF_UNSPEC && family != AF_INET && family != AF_INET6) return GaiFail(EAI_FAMILY);
  if (socktype != 0 && socktype != SOCK_STREAM && socktype != SOCK_DGRAM && socktype != SOCK_RAW)
    return GaiFail(EAI_SOCKTYPE);
  if ((flags & AI_CANONNAME) != 0 && pNodeName == nullptr) return GaiFail(EAI_BADFLAGS);
  if (pNodeName == nullptr && pServiceName == nullptr) return GaiFail(EAI_NONAME);

  std::uint16_t port = 0;
  if (pServiceName != nullptr && *pServiceName != '\0') {
    unsigned long long value = 0;
    // A number is tried first, then a service name, unless AI_NUMERICSERV forbids the lookup. A
    // null or empty service leaves port 0. "65536" is over the limit and so is treated as a name.
    if (ParseNumber(pServiceName, 65535, &value)) {
      port = static_cast<std::uint16_t>(value);
    } else if ((flags & AI_NUMERICSERV) != 0) {
      return GaiFail(EAI_NONAME);
    } else if (!qvplat::hostnet::ServicePort(pServiceName, socktype == SOCK_DGRAM, &port)) {
      return GaiFail(EAI_SERVICE);
    }
  }

  const int want = family == AF_INET ? 4 : family == AF_INET6 ? 6 : 0;
  std::vector<Address> addresses;
  std::string canonical;
  Address numeric;
  if (pNodeName == nullptr) {
    // No node: the any-address for a passive socket, else loopback.
    for (int f : {6, 4}) {
      if (want != 0 && want != f) continue;
      // The any-address is an Address with only its family set, as the bytes are zero. Without a
      // wanted family the caller gets the IPv6 entry and then the IPv4 one.
      addresses.push_back((flags & AI_PASSIVE) != 0 ? Address{f} : Loopback(f));
    }
  } else if (ParseNumericHost(pNodeName, &numeric)) {
    canonical = pNodeName;
    if (want == 6 && numeric.family == 4 && (flags & AI_V4MAPPED) != 0) {
      Address mapped;
      mapped.family = 6;
      mapped.bytes[10] = mapped.bytes[11] = 0xff;
      std::memcpy(mapped.bytes + 12, numeric.bytes, 4);
      numeric = mapped;
    }
    // Checked after the mapping, so an IPv4 text passes for an IPv6 request only with AI_V4MAPPED.
    if (want != 0 && numeric.family != want) return GaiFail(EAI_NONAME);
    addresses.push_back(numeric);
  } else if ((flags & AI_NUMERICHOST) != 0) {
    return GaiFail(EAI_NONAME);
  } else if (int e = ResolveName(pNodeName, want, &addresses, &canonical)) {
    return GaiFail(e);
  }

  addrinfo* head = nullptr;
  addrinfo** tail = &head;
  for (Address a : addresses) {
    a.port = port;
    // Only the first entry carries the canonical name.
    bool first = head == nullptr;
    addrinfo* entry = NewEntry(a, socktype, protocol, first && (flags & AI_CANONNAME) != 0 ? &canonical : nullptr);
    if (entry == nullptr) {
      // Releases the entries linked so far; the caller's result is still null at this point.
      freeaddrinfo(head);
      return GaiFail(EAI_MEMORY);
    }
    *tail = entry;
    // Points at the last entry's link, so entries are appended and the resolver's order is kept.
    tail = &entry->ai_next;
  }
  *ppResult = head;
  return 0;
}

void freeaddrinfo(PADDRINFOA pAddrInfo) {
  while (pAddrInfo != nullptr) {
    // Read before the block is freed. One free per entry is enough, as address and name are in the
    // same block, and a null list is accepted.
    addrinfo* next = pAddrInfo->ai_next;
    std::free(pAddrInfo);
    pAddrInfo = next;
  }
}

INT getnameinfo(const SOCKADDR* pSockaddr, int SockaddrLength, PSTR pNodeBuffer, DWORD NodeBufferSize,
                PSTR pServiceBuffer, DWORD ServiceBufferSize, INT Flags) {
  if (!Started()) return GaiFail(WSANOTINITIALISED);
  Address a;
  if (int e = FromOs(pSockaddr, SockaddrLength, 0, &a)) return GaiFail(e);
  // A null buffer or a size of 0 means that this half is not wanted. At least one of the two must
  // be.
  bool wantHost = pNodeBuffer != nullptr && NodeBufferSize != 0;
  bool wantService = pServiceBuffer != nullptr && ServiceBufferSize != 0;
  if (!wantHost && !wantService) return GaiFail(EAI_NONAME);
  std::string host, service;
  if (wantHost) {
    if ((Flags & NI_NUMERICHOST) == 0) {
      LocalHost local = CurrentLocalHost();
      // The loopback address and the interface addresses are answered with the local name, without
      // a reverse lookup.
      bool isLocal = SameAddress(a, Loopback(a.family));
      for (const Address& l : local.addresses) isLocal = isLocal || SameAddress(a, l);
      if (isLocal) host = local.name;
      else qvplat::hostnet::ReverseName(a, (Flags & NI_NAMEREQD) != 0, &host);
      if (host.empty() && (Flags & NI_NAMEREQD) != 0) return GaiFail(EAI_NONAME);
      // Cuts the name at its first dot, so host.example becomes host. The local name is left
      // whole.
      if ((Flags & NI_NOFQDN) != 0 && host.find('.') != std::string::npos && !isLocal) host = host.substr(0, host.find('.'));
    }
    // No name was found or asked for, so the address itself is given as text, with its scope.
    // NI_NAMEREQD has already failed above in that case.
    if (host.empty()) host = FormatAddress(a, true);
    if (host.size() + 1 > NodeBufferSize) return GaiFail(WSAEFAULT);
  }
  if (wantService) {
    if ((Flags & NI_NUMERICSERV) != 0 || !qvplat::hostnet::ServiceName(a.port, (Flags & NI_DGRAM) != 0, &service))
      service = std::to_string(a.port);
    if (service.size() + 1 > ServiceBufferSize) return GaiFail(WSAEFAULT);
  }
  // Both texts have passed their size checks by now, so a call that fails leaves both buffers
  // unwritten.
  if (wantHost) std::memcpy(pNodeBuffer, host.c_str(), host.size() + 1);
  if (wantService) std::memcpy(pServiceBuffer, service.c_str(), service.size() + 1);
  return 0;
}

// ---------------------------------------------------------------------------
// Test hooks

bool qvplat::test::SetLocalHost(const std::string& name, const std::vector<std::string>& addresses) {
  LocalHost host;
  host.hooked = true;
  host.name = name;
  for (const std::string& text : addresses) {
    Address a;
    // All addresses are read before the state is touched, so one bad text leaves the earlier
    // setting in force.
    if (!ParseNumericHost(text.c_str(), &a)) return false;
    host.addresses.push_back(a);
  }
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.host = host;
  return true;
}

void qvplat::test::UseRealLocalHost() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // A default LocalHost is not hooked, which sends CurrentLocalHost back to asking the host.
  s.host = LocalHost();
}

void qvplat::test::SetWinsockHighVersion(WORD version) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Limits what WSAStartup may choose: with 1.1 set here, a request for 2.2 gets 1.1. It has no
  // effect on start-ups already made.
  s.highVersion = version;
}

void qvplat::test::SetWinsockStartupError(int error) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // While this is not 0, WSAStartup returns it before looking at its arguments and does not count
  // the call.
  s.startupError = error;
}

int qvplat::test::WinsockStartupCount() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Successful start-ups that have not yet been matched by a cleanup.
  return s.startups;
}

// ---------------------------------------------------------------------------
// The system module "Ws2_32.dll"

namespace {

// Erases a function's type for the export table. A caller must convert the pointer back to the
// exact signature before calling it.
template <class F>
FARPROC Proc(F* function) {
  return reinterpret_cast<FARPROC>(function);
}

// Runs while the program's static objects are initialised, so the exports are registered without
// an explicit call; the constant itself carries no information.
[[maybe_unused]] const bool kRegistered = [] {
  qvplat::RegisterReset(&ResetWinsock);
  const char16_t* m = u"ws2_32.dll";
  using qvplat::RegisterSystemExport;
  RegisterSystemExport(m, "WSAStartup", Proc(&WSAStartup));
  RegisterSystemExport(m, "WSACleanup", Proc(&WSACleanup));
  RegisterSystemExport(m, "WSAGetLastError", Proc(&WSAGetLastError));
  RegisterSystemExport(m, "WSASetLastError", Proc(&WSASetLastError));
  // The export's name has two leading underscores, unlike the function's name here.
  RegisterSystemExport(m, "__WSAFDIsSet", Proc(&WSAFDIsSet));
  RegisterSystemExport(m, "socket", Proc(&socket));
  RegisterSystemExport(m, "closesocket", Proc(&closesocket));
  RegisterSystemExport(m, "bind", Proc(&bind));
  RegisterSystemExport(m, "listen", Proc(&listen));
  RegisterSystemExport(m, "accept", Proc(&accept));
  RegisterSystemExport(m, "connect", Proc(&connect));
  RegisterSystemExport(m, "send", Proc(&send));
  RegisterSystemExport(m, "recv", Proc(&recv));
  RegisterSystemExport(m, "sendto", Proc(&sendto));
  RegisterSystemExport(m, "recvfrom", Proc(&recvfrom));
  RegisterSystemExport(m, "shutdown", Proc(&shutdown));
  RegisterSystemExport(m, "getsockname", Proc(&getsockname));
  RegisterSystemExport(m, "getpeername", Proc(&getpeername));
  RegisterSystemExport(m, "setsockopt", Proc(&setsockopt));
  RegisterSystemExport(m, "getsockopt", Proc(&getsockopt));
  // The cast names the exact signature, which settles the choice if a host header declares another
  // function called ioctlsocket. select and gethostname are cast for the same reason.
  RegisterSystemExport(m, "ioctlsocket", Proc(static_cast<int (*)(SOCKET, LONG, ULONG*)>(&ioctlsocket)));
  RegisterSystemExport(
      m, "select", Proc(static_cast<int (*)(int, fd_set*, fd_set*, fd_set*, const timeval*)>(&select)));
  RegisterSystemExport(m, "htons", Proc(&htons));
  RegisterSystemExport(m, "ntohs", Proc(&ntohs));
  RegisterSystemExport(m, "htonl", Proc(&htonl));
  RegisterSystemExport(m, "ntohl", Proc(&ntohl));
  RegisterSystemExport(m, "inet_addr", Proc(&inet_addr));
  RegisterSystemExport(m, "inet_ntoa", Proc(&inet_ntoa));
  RegisterSystemExport(m, "inet_pton", Proc(&inet_pton));
  RegisterSystemExport(m, "inet_ntop", Proc(&inet_ntop));
  RegisterSystemExport(m, "gethostname", Proc(static_cast<int (*)(char*, int)>(&gethostname)));
  RegisterSystemExport(m, "gethostbyname", Proc(&gethostbyname));
  RegisterSystemExport(m, "getaddrinfo", Proc(&getaddrinfo));
  RegisterSystemExport(m, "freeaddrinfo", Proc(&freeaddrinfo));
  RegisterSystemExport(m, "getnameinfo", Proc(&getnameinfo));
  return true;
}();

}  // namespace
