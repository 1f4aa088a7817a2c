// The local host's IPv4 and IPv6 address as text, for the job information
// sent to the device. The socket library "Ws2_32" is loaded at run time for
// each call and freed before it returns; nothing is kept.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

// Sizes of the callers' text buffers: a dotted IPv4 text, and 32 hex digits.
constexpr size_t kIPv4AddressTextSize = 16;
constexpr size_t kIPv6AddressTextSize = 33;

// Why a host-address call failed (0 on success).
enum HostAddressCode : int {
  kHostAddressOk = 0,
  kHostAddressStartupFailed = 5,      // the socket library could not be started for version 2.2
  kHostAddressNoHostName = 6,         // the host name could not be read (buffer of 260 bytes)
  kHostAddressNotResolved = 7,        // gethostbyname failed (IPv4)
  kHostAddressNoLibrary = 8,          // "Ws2_32" or one of the needed functions is missing
  kHostAddressNoAddress = 9,          // no address of the family
  kHostAddressOnlyLoopback = 10,      // only loopback (for IPv6: or the two special link-local addresses)
  kHostAddressResolveFailed = 113,    // getaddrinfo failed (IPv6)
};

// The host's IPv4 address in dotted form into `text` (at least
// kIPv4AddressTextSize bytes). A 169.254.x.x address serves only when there
// is no other address than loopback. Returns 1 on success, 0 on failure;
// on failure `text` is empty and `code` tells why.
int GetLocalIPv4Address(char* text, int& code);

// The host's IPv6 address as 32 lower-case hex digits in address order,
// without separators, into `text` (at least kIPv6AddressTextSize bytes). A
// link-local fe80:: address serves only when there is no other address than
// ::1; fe80::1 and fe80::ffff:ffff:fffd never serve. Returns 1 on success, 0
// on failure, as GetLocalIPv4Address.
int GetLocalIPv6Address(char* text, int& code);

}  // namespace Qvpf
