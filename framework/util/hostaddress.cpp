#include "framework/util/hostaddress.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/winsock.h"

namespace Qvpf {

namespace {

using PfnWSAStartup = int (*)(WORD, LPWSADATA);
using PfnWSACleanup = int (*)();
using PfnGetHostName = int (*)(char*, int);
using PfnGetHostByName = hostent* (*)(const char*);
using PfnInetNtoa = char* (*)(in_addr);
using PfnInetAddr = ULONG (*)(const char*);
using PfnGetAddrInfo = INT (*)(PCSTR, PCSTR, const ADDRINFOA*, PADDRINFOA*);
using PfnGetNameInfo = INT (*)(const SOCKADDR*, int, PSTR, DWORD, PSTR, DWORD, INT);
using PfnFreeAddrInfo = void (*)(PADDRINFOA);

constexpr int kHostNameSize = 260;
constexpr DWORD kNumericHostSize = 1025;

// The socket library for one call: loaded at construction, started by
// Start, cleaned up (after a successful start) and freed at destruction.
class SocketLibrary {
 public:
  SocketLibrary() : m_module(LoadLibraryW(WSTR("Ws2_32"))) {}
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;
  ~SocketLibrary() {
    if (m_started && m_cleanup) m_cleanup();
    if (m_module) FreeLibrary(m_module);
  }

  bool Loaded() const { return m_module != nullptr; }

  template <class Pfn>
  bool Find(const char* name, Pfn& function) {
    function = reinterpret_cast<Pfn>(GetProcAddress(m_module, name));
    return function != nullptr;
  }

  // Starts the library for version 2.2; false when it fails or agrees on
  // another version (it is cleaned up all the same).
  bool Start(PfnWSAStartup startup, PfnWSACleanup cleanup) {
    m_cleanup = cleanup;
    WSADATA data = {};
    if (startup(MAKEWORD(2, 2), &data) != 0) return false;
    m_started = true;
    return data.wVersion == MAKEWORD(2, 2);
  }

 private:
  HMODULE m_module;
  PfnWSACleanup m_cleanup = nullptr;
  bool m_started = false;
};

int Failure(char* text, int& code, int why) {
  text[0] = '\0';
  code = why;
  return 0;
}

int Success(char* text, size_t size, int& code, const std::string& chosen) {
  std::snprintf(text, size, "%s", chosen.c_str());
  code = kHostAddressOk;
  return 1;
}

bool StartsFe80(const BYTE* b) { return b[0] == 0xfe && b[1] == 0x80; }

// fe80::1 and fe80::ffff:ffff:fffd.
bool IsSpecialLinkLocal(const BYTE* b) {
  static const BYTE kOne[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static const BYTE kFffd[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfd};
  return std::memcmp(b, kOne, 16) == 0 || std::memcmp(b, kFffd, 16) == 0;
}

}  // namespace

int GetLocalIPv4Address(char* text, int& code) {
  SocketLibrary library;
  PfnWSAStartup startup = nullptr;
  PfnWSACleanup cleanup = nullptr;
  PfnGetHostName getHostName = nullptr;
  PfnGetHostByName getHostByName = nullptr;
  PfnInetNtoa inetNtoa = nullptr;
  PfnInetAddr inetAddr = nullptr;
  if (!library.Loaded() || !library.Find("WSAStartup", startup) || !library.Find("WSACleanup", cleanup) ||
      !library.Find("gethostname", getHostName) || !library.Find("gethostbyname", getHostByName) ||
      !library.Find("inet_ntoa", inetNtoa) || !library.Find("inet_addr", inetAddr))
    return Failure(text, code, kHostAddressNoLibrary);
  if (!library.Start(startup, cleanup)) return Failure(text, code, kHostAddressStartupFailed);
  char name[kHostNameSize] = {};
  if (getHostName(name, kHostNameSize) != 0) return Failure(text, code, kHostAddressNoHostName);
  hostent* host = getHostByName(name);
  if (host == nullptr) return Failure(text, code, kHostAddressNotResolved);

  // The first 169.254.x.x address is set aside; the walk stops at the first
  // other address that is not 127.0.0.1.
  bool haveFallback = false;
  in_addr fallback = {};
  bool taken = false;
  std::string chosen;
  if (host->h_addr_list != nullptr && host->h_length == 4) {
    for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
      in_addr address;
      std::memcpy(&address, *entry, sizeof(address));
      const BYTE* b = reinterpret_cast<const BYTE*>(&address);
      if (!haveFallback && b[0] == 169 && b[1] == 254) {
        fallback = address;
        haveFallback = true;
        continue;
      }
      const char* dotted = inetNtoa(address);
      chosen = dotted ? dotted : "";
      taken = true;
      if (chosen != "127.0.0.1") break;
    }
  }
  if (!taken || chosen == "127.0.0.1") {
    if (!haveFallback) return Failure(text, code, taken ? kHostAddressOnlyLoopback : kHostAddressNoAddress);
    const char* dotted = inetNtoa(fallback);
    chosen = dotted ? dotted : "";
  }
  return Success(text, kIPv4AddressTextSize, code, chosen);
}

int GetLocalIPv6Address(char* text, int& code) {
  SocketLibrary library;
  PfnWSAStartup startup = nullptr;
  PfnWSACleanup cleanup = nullptr;
  PfnGetHostName getHostName = nullptr;
  PfnGetAddrInfo getAddrInfo = nullptr;
  PfnGetNameInfo getNameInfo = nullptr;
  PfnFreeAddrInfo freeAddrInfo = nullptr;
  if (!library.Loaded() || !library.Find("WSAStartup", startup) || !library.Find("WSACleanup", cleanup) ||
      !library.Find("gethostname", getHostName) || !library.Find("getaddrinfo", getAddrInfo) ||
      !library.Find("getnameinfo", getNameInfo) || !library.Find("freeaddrinfo", freeAddrInfo))
    return Failure(text, code, kHostAddressNoLibrary);
  if (!library.Start(startup, cleanup)) return Failure(text, code, kHostAddressStartupFailed);
  char name[kHostNameSize] = {};
  if (getHostName(name, kHostNameSize) != 0) return Failure(text, code, kHostAddressNoHostName);

  ADDRINFOA hints = {};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_UNSPEC;
  PADDRINFOA results = nullptr;
  if (getAddrInfo(name, nullptr, &hints, &results) != 0) return Failure(text, code, kHostAddressResolveFailed);

  // Numeric text of an IPv6 entry; false when it cannot be made.
  auto numeric = [getNameInfo](const ADDRINFOA* entry, std::string& out) {
    char buffer[kNumericHostSize] = {};
    if (getNameInfo(entry->ai_addr, static_cast<int>(entry->ai_addrlen), buffer, kNumericHostSize, nullptr, 0,
                    NI_NUMERICHOST) != 0)
      return false;
    out = buffer;
    return true;
  };
  bool taken = false;
  std::string chosen;
  std::string fallback;
  bool sawSpecial = false;
  for (const ADDRINFOA* entry = results; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET6 || entry->ai_addr == nullptr || entry->ai_addrlen < sizeof(sockaddr_in6))
      continue;
    const BYTE* b = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr.s6_addr;
    if (!StartsFe80(b)) {
      // An address that cannot be turned into text is passed over.
      std::string candidate;
      if (!numeric(entry, candidate)) continue;
      chosen = candidate;
      taken = true;
      if (chosen != "::1") break;
    } else if (fallback.empty()) {
      if (IsSpecialLinkLocal(b)) {
        sawSpecial = true;
      } else if (numeric(entry, fallback)) {
        sawSpecial = false;
      }
    }
  }
  freeAddrInfo(results);
  if (!taken || chosen == "::1") {
    if (fallback.empty())
      return Failure(text, code, taken || sawSpecial ? kHostAddressOnlyLoopback : kHostAddressNoAddress);
    chosen = fallback;
  }

  // The chosen text back to its 16 bytes.
  hints = {};
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  hints.ai_family = AF_INET6;
  results = nullptr;
  if (getAddrInfo(chosen.c_str(), nullptr, &hints, &results) != 0) return Failure(text, code, kHostAddressResolveFailed);
  if (results == nullptr || results->ai_addr == nullptr || results->ai_addrlen < sizeof(sockaddr_in6)) {
    freeAddrInfo(results);
    return Failure(text, code, kHostAddressResolveFailed);
  }
  const BYTE* b = reinterpret_cast<const sockaddr_in6*>(results->ai_addr)->sin6_addr.s6_addr;
  char hex[kIPv6AddressTextSize] = {};
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", b[i]);
  freeAddrInfo(results);
  return Success(text, kIPv6AddressTextSize, code, hex);
}

}  // namespace Qvpf
