// The platform's socket API (version 2): the subset the plug-ins use, with
// the platform's names, structure layouts, constants and error numbers, over
// the host's sockets.
// The functions are also the exports of the built-in system module
// "Ws2_32.dll" (LoadLibraryW(u"Ws2_32") and GetProcAddress).
//
// This header stands in for the platform's socket headers; it cannot be
// combined with the host's own socket headers (<sys/socket.h>,
// <netinet/in.h>, <arpa/inet.h>, <netdb.h>) in one source file, just as the
// platform's headers cannot. Three names come from the host's C library,
// which the standard headers pull in everywhere:
// - `timeval` is the host's structure (64-bit fields where the platform has
//   32-bit ones); select reads it by field, so code that fills tv_sec and
//   tv_usec works unchanged.
// - `fd_set` is a macro for this layer's own structure with the platform's
//   layout (a count and an array of FD_SETSIZE = 64 SOCKETs); the host's
//   FD_ macros are replaced by the platform's.
// - `u_long` is the host's (64 bits); the platform's u_long is 32 bits, so
//   the declarations below use ULONG where the platform writes u_long.
// `socklen_t` is not declared (the host may declare an unsigned one); the
// functions take int lengths, as the platform's socklen_t is an int.
#pragma once

#include <sys/select.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/winerror.h"
#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// Handles, versions and start-up

using SOCKET = UINT_PTR;
#define INVALID_SOCKET (static_cast<SOCKET>(~static_cast<SOCKET>(0)))
#define SOCKET_ERROR (-1)

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// The x64 layout: the two counters come before the vendor pointer.
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  USHORT iMaxSockets;
  USHORT iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;
static_assert(sizeof(WSADATA) == 408 && offsetof(WSADATA, lpVendorInfo) == 8 &&
              offsetof(WSADATA, szDescription) == 16 && offsetof(WSADATA, szSystemStatus) == 273);


// ---------------------------------------------------------------------------
// Error numbers (WSAGetLastError)

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAEPROCLIM 10067
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEDISCON 10101
#define WSATYPE_NOT_FOUND 10109
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004
#define WSA_NOT_ENOUGH_MEMORY 8
#define WSA_INVALID_PARAMETER 87

// ---------------------------------------------------------------------------
// Families, types, protocols and flags

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET
#define PF_INET6 AF_INET6

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_WAITALL 0x8

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

#define SOMAXCONN 0x7fffffff

#define INADDR_ANY 0x00000000UL
#define INADDR_LOOPBACK 0x7f000001UL
#define INADDR_BROADCAST 0xffffffffUL
#define INADDR_NONE 0xffffffffUL

#define INET_ADDRSTRLEN 22
#define INET6_ADDRSTRLEN 65

// Socket options. SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of
// milliseconds (0: no time-out).
#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER (static_cast<int>(~SO_LINGER))
#define SO_EXCLUSIVEADDRUSE (static_cast<int>(~SO_REUSEADDR))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDLOWAT 0x1003
#define SO_RCVLOWAT 0x1004
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001
#define IPV6_V6ONLY 27

struct linger {
  USHORT l_onoff;
  USHORT l_linger;
};
static_assert(sizeof(linger) == 4);

// ioctlsocket commands: _IOW('f', 126, u_long) and _IOR('f', 127, u_long).
#define FIONBIO (static_cast<LONG>(0x8004667EU))
#define FIONREAD (static_cast<LONG>(0x4004667FU))
#define SIOCATMARK (static_cast<LONG>(0x40047307U))

// ---------------------------------------------------------------------------
// Addresses

using ADDRESS_FAMILY = USHORT;

struct in_addr {
  union {
    struct {
      UCHAR s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      USHORT s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
};
#define s_addr S_un.S_addr
using IN_ADDR = in_addr;
static_assert(sizeof(in_addr) == 4);

struct in6_addr {
  union {
    UCHAR Byte[16];
    USHORT Word[8];
  } u;
};
#define s6_addr u.Byte
#define s6_words u.Word
using IN6_ADDR = in6_addr;
static_assert(sizeof(in6_addr) == 16);

struct sockaddr {
  ADDRESS_FAMILY sa_family;
  CHAR sa_data[14];
};
using SOCKADDR = sockaddr;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;
static_assert(sizeof(sockaddr) == 16);

struct sockaddr_in {
  ADDRESS_FAMILY sin_family;
  USHORT sin_port;
  in_addr sin_addr;
  CHAR sin_zero[8];
};
using SOCKADDR_IN = sockaddr_in;
static_assert(sizeof(sockaddr_in) == 16 && offsetof(sockaddr_in, sin_port) == 2 &&
              offsetof(sockaddr_in, sin_addr) == 4 && offsetof(sockaddr_in, sin_zero) == 8);

struct SCOPE_ID {
  ULONG Value;
};

struct sockaddr_in6 {
  ADDRESS_FAMILY sin6_family;
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  in6_addr sin6_addr;
  union {
    ULONG sin6_scope_id;
    SCOPE_ID sin6_scope_struct;
  };
};
using SOCKADDR_IN6 = sockaddr_in6;
static_assert(sizeof(sockaddr_in6) == 28 && offsetof(sockaddr_in6, sin6_port) == 2 &&
              offsetof(sockaddr_in6, sin6_flowinfo) == 4 && offsetof(sockaddr_in6, sin6_addr) == 8 &&
              offsetof(sockaddr_in6, sin6_scope_id) == 24);

struct sockaddr_storage {
  ADDRESS_FAMILY ss_family;
  CHAR ss_pad1[6];
  LONGLONG ss_align;
  CHAR ss_pad2[112];
};
using SOCKADDR_STORAGE = sockaddr_storage;
static_assert(sizeof(sockaddr_storage) == 128);

// Host entries: h_addr_list ends with a null pointer; each entry points to
// h_length bytes of address in network order.
struct hostent {
  char* h_name;
  char** h_aliases;
  SHORT h_addrtype;
  SHORT h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]
using HOSTENT = hostent;
using PHOSTENT = hostent*;
static_assert(sizeof(hostent) == 32 && offsetof(hostent, h_addrtype) == 16 && offsetof(hostent, h_addr_list) == 24);

// The platform's field order: ai_canonname comes before ai_addr.
struct addrinfo {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  size_t ai_addrlen;
  char* ai_canonname;
  sockaddr* ai_addr;
  addrinfo* ai_next;
};
using ADDRINFOA = addrinfo;
using PADDRINFOA = addrinfo*;
static_assert(sizeof(addrinfo) == 48 && offsetof(addrinfo, ai_addrlen) == 16 &&
              offsetof(addrinfo, ai_canonname) == 24 && offsetof(addrinfo, ai_addr) == 32 &&
              offsetof(addrinfo, ai_next) == 40);

#define AI_PASSIVE 0x00000001
#define AI_CANONNAME 0x00000002
#define AI_NUMERICHOST 0x00000004
#define AI_NUMERICSERV 0x00000008
#define AI_ALL 0x00000100
#define AI_ADDRCONFIG 0x00000400
#define AI_V4MAPPED 0x00000800

// getaddrinfo and getnameinfo return these (the WSA numbers).
#define EAI_AGAIN WSATRY_AGAIN
#define EAI_BADFLAGS WSAEINVAL
#define EAI_FAIL WSANO_RECOVERY
#define EAI_FAMILY WSAEAFNOSUPPORT
#define EAI_MEMORY WSA_NOT_ENOUGH_MEMORY
#define EAI_NONAME WSAHOST_NOT_FOUND
#define EAI_SERVICE WSATYPE_NOT_FOUND
#define EAI_SOCKTYPE WSAESOCKTNOSUPPORT
#define EAI_NODATA WSANO_DATA

#define NI_NOFQDN 0x01
#define NI_NUMERICHOST 0x02
#define NI_NAMEREQD 0x04
#define NI_NUMERICSERV 0x08
#define NI_DGRAM 0x10
#define NI_MAXHOST 1025
#define NI_MAXSERV 32

// ---------------------------------------------------------------------------
// fd_set with the platform's layout

#undef FD_SETSIZE
#define FD_SETSIZE 64

#define fd_set QvWsaFdSet
struct fd_set {
  UINT fd_count;
  SOCKET fd_array[FD_SETSIZE];
};
static_assert(sizeof(fd_set) == 520 && offsetof(fd_set, fd_array) == 8);

// The platform's FD_ macros, over these helpers.
namespace qvplat::wsa {
inline void FdSetAdd(SOCKET s, fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) return;
  }
  if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}
inline void FdSetRemove(SOCKET s, fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) {
      for (UINT j = i + 1; j < set->fd_count; ++j) set->fd_array[j - 1] = set->fd_array[j];
      --set->fd_count;
      return;
    }
  }
}
}  // namespace qvplat::wsa

// The function behind FD_ISSET (exported as "__WSAFDIsSet").
int WSAFDIsSet(SOCKET fd, fd_set* set);

#undef FD_SET
#undef FD_CLR
#undef FD_ZERO
#undef FD_ISSET
#define FD_SET(fd, set) (::qvplat::wsa::FdSetAdd(static_cast<SOCKET>(fd), (set)))
#define FD_CLR(fd, set) (::qvplat::wsa::FdSetRemove(static_cast<SOCKET>(fd), (set)))
#define FD_ZERO(set) (static_cast<void>((set)->fd_count = 0))
#define FD_ISSET(fd, set) (WSAFDIsSet(static_cast<SOCKET>(fd), (set)))

// ---------------------------------------------------------------------------
// Functions

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int connect(SOCKET s, const sockaddr* name, int namelen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
int shutdown(SOCKET s, int how);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp);
// For callers that declare the argument with the host's u_long.
inline int ioctlsocket(SOCKET s, LONG cmd, unsigned long* argp) {
  if (argp == nullptr) return ioctlsocket(s, cmd, static_cast<ULONG*>(nullptr));
  ULONG value = static_cast<ULONG>(*argp);
  int result = ioctlsocket(s, cmd, &value);
  *argp = value;
  return result;
}
// nfds is ignored. A null timeout waits without limit. Returns the number of
// sockets ready, 0 on time-out, SOCKET_ERROR with WSAEINVAL when every set
// is null or empty.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);

USHORT htons(USHORT hostshort);
USHORT ntohs(USHORT netshort);
ULONG htonl(ULONG hostlong);
ULONG ntohl(ULONG netlong);

ULONG inet_addr(const char* cp);
char* inet_ntoa(in_addr in);
INT inet_pton(INT Family, PCSTR pszAddrString, PVOID pAddrBuf);
PCSTR inet_ntop(INT Family, const void* pAddr, PSTR pStringBuf, size_t StringBufSize);

int gethostname(char* name, int namelen);
hostent* gethostbyname(const char* name);
INT getaddrinfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult);
void freeaddrinfo(PADDRINFOA pAddrInfo);
INT getnameinfo(const SOCKADDR* pSockaddr, int SockaddrLength, PSTR pNodeBuffer, DWORD NodeBufferSize,
                PSTR pServiceBuffer, DWORD ServiceBufferSize, INT Flags);

// ---------------------------------------------------------------------------
// Test hooks

namespace qvplat::test {

// What gethostname reports and what the local host's name resolves to in
// gethostbyname (the IPv4 addresses of the list, in order), getaddrinfo (the
// addresses of the family asked for, in order) and getnameinfo. Addresses
// are numeric texts ("10.1.2.3", "2001:db8::1", "fe80::5%3" with a scope);
// false (nothing changed) when one of them is not numeric. An empty list
// makes the local name unresolvable. The default is the real host's name and
// the addresses of its interfaces that are up, loopback left out (the
// loopback addresses when there is no other).
bool SetLocalHost(const std::string& name, const std::vector<std::string>& addresses);
void UseRealLocalHost();

// The highest version that WSAStartup negotiates (default 2.2, MAKEWORD(2, 2)),
// and an error that WSAStartup returns instead of starting (0, the default:
// none).
void SetWinsockHighVersion(WORD version);
void SetWinsockStartupError(int error);
// The number of WSAStartup calls not yet matched by WSACleanup.
int WinsockStartupCount();

}  // namespace qvplat::test
