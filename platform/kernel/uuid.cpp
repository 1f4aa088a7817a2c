// UUIDs: UuidCreate (random, version 4), their text form and back.
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <type_traits>

#include "platform/internal.h"
#include "platform/winsys.h"

namespace qvplat {
namespace {

// Creates random version 4 UUIDs and converts UUIDs to text and back, in wide and narrow
// characters. UuidCreate first consults one shared, mutex-guarded state in which tests can force a
// status or queue fixed values; only when neither ends the call does it draw 16 bytes from
// getrandom. RandomUuid and Parse assemble the first three fields from their bytes with the
// highest first, which matches the digit order that Text prints. Strings made by the UuidToString
// functions come from malloc and go back through the RpcStringFree functions, which use free.
struct UuidState {
  std::mutex lock;
  RPC_STATUS result = RPC_S_OK;
  std::deque<UUID> queued;
};
// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialized.
UuidState& Uuids() {
  static UuidState state;
  return state;
}

// The lambda runs during static initialization for its side effect; the constant only gives it a
// place to run. After a reset neither a forced status nor a queued value is left over.
const bool kUuidResetRegistered = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(Uuids().lock);
    Uuids().result = RPC_S_OK;
    Uuids().queued.clear();
  });
  return true;
}();

// Fills `bytes` from the host's random source.
bool RandomBytes(unsigned char* bytes, size_t count) {
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // advances by what arrived and tries again on EINTR.
  while (count > 0) {
    const ssize_t got = getrandom(bytes, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

bool RandomUuid(UUID& uuid) {
  unsigned char bytes[16];
  if (!RandomBytes(bytes, sizeof(bytes))) return false;
  uuid.Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
               static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
  uuid.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
  // Version 4 in the top nibble of Data3, the RFC 4122 variant in Data4[0].
  uuid.Data3 = static_cast<WORD>(((bytes[6] << 8 | bytes[7]) & 0x0FFF) | 0x4000);
  std::memcpy(uuid.Data4, bytes + 8, 8);
  // Replaces the top two bits with binary 10, so 0xFF becomes 0xBF. With the version nibble above
  // (0xABCD becomes 0x4BCD) six bits are fixed and 122 stay random.
  uuid.Data4[0] = static_cast<BYTE>((uuid.Data4[0] & 0x3F) | 0x80);
  return true;
}

std::string Text(const UUID& u) {
  // The text has 36 characters, 37 with the terminator.
  char buffer[40];
  std::snprintf(buffer, sizeof(buffer), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", u.Data1, u.Data2, u.Data3,
                u.Data4[0], u.Data4[1], u.Data4[2], u.Data4[3], u.Data4[4], u.Data4[5], u.Data4[6], u.Data4[7]);
  return buffer;
}

int HexValue(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (exactly 36 characters).
template <class Char>
RPC_STATUS Parse(const Char* text, UUID* uuid) {
  // A null text is valid and gives the nil UUID, but a null output is not. For malformed text
  // *uuid keeps its old content, because the fields are written only after the whole string has
  // passed.
  if (!uuid) return RPC_S_INVALID_ARG;
  if (!text) {
    std::memset(uuid, 0, sizeof(*uuid));
    return RPC_S_OK;
  }
  unsigned char bytes[16];
  size_t n = 0;
  for (size_t i = 0; i < 36; ++i) {
    // The unsigned step prevents sign extension of narrow characters, while a wide one keeps its
    // full value: U+0130 is not mistaken for '0' (0x30).
    const unsigned c = static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(text[i]));
    if (c == 0) return RPC_S_INVALID_STRING_UUID;
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return RPC_S_INVALID_STRING_UUID;
      continue;
    }
    // Digits are taken in pairs, and each group has an even length, so a pair never spans a
    // hyphen. "1f" gives 1 << 4 | 15 = 0x1F.
    const int high = HexValue(c);
    if (high < 0 || i + 1 >= 36) return RPC_S_INVALID_STRING_UUID;
    const unsigned next = static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(text[i + 1]));
    // A terminator has no hex value, so a string that ends after an odd digit is refused here
    // before anything beyond it is read.
    const int low = HexValue(next);
    if (low < 0) return RPC_S_INVALID_STRING_UUID;
    bytes[n++] = static_cast<unsigned char>(high << 4 | low);
    ++i;
  }
  if (text[36] != 0) return RPC_S_INVALID_STRING_UUID;
  uuid->Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
                static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
  uuid->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
  uuid->Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
  std::memcpy(uuid->Data4, bytes + 8, 8);
  return RPC_S_OK;
}

}  // namespace
}  // namespace qvplat

RPC_STATUS UuidCreate(UUID* Uuid) {
  if (!Uuid) return RPC_S_INVALID_ARG;
  RPC_STATUS status = RPC_S_OK;
  {
    // The lock covers the forced status and the queue; the random source is read after it is
    // released.
    std::lock_guard<std::mutex> guard(qvplat::Uuids().lock);
    status = qvplat::Uuids().result;
    // A forced failure returns before the queue is looked at, so queued values remain for later
    // calls. RPC_S_UUID_LOCAL_ONLY still comes with a usable UUID and is passed on with it.
    if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) {
      std::memset(Uuid, 0, sizeof(*Uuid));
      return status;
    }
    // Queued values go out in the order they were queued and unchanged: no version or variant bits
    // are applied.
    if (!qvplat::Uuids().queued.empty()) {
      *Uuid = qvplat::Uuids().queued.front();
      qvplat::Uuids().queued.pop_front();
      return status;
    }
  }
  if (!qvplat::RandomUuid(*Uuid)) {
    std::memset(Uuid, 0, sizeof(*Uuid));
    return RPC_S_UUID_NO_ADDRESS;
  }
  return status;
}

RPC_STATUS UuidCreateNil(UUID* NilUuid) {
  if (!NilUuid) return RPC_S_INVALID_ARG;
  std::memset(NilUuid, 0, sizeof(*NilUuid));
  return RPC_S_OK;
}

RPC_STATUS UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid) {
  if (!Uuid || !StringUuid) return RPC_S_INVALID_ARG;
  const std::string text = qvplat::Text(*Uuid);
  auto* out = static_cast<WCHAR*>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
  if (!out) return RPC_S_OUT_OF_MEMORY;
  // The <= copies the terminator as well. The text holds only hex digits and hyphens, so widening
  // each character is exact.
  for (size_t i = 0; i <= text.size(); ++i) out[i] = static_cast<WCHAR>(text.c_str()[i]);
  *StringUuid = out;
  return RPC_S_OK;
}

RPC_STATUS UuidToStringA(const UUID* Uuid, RPC_CSTR* StringUuid) {
  if (!Uuid || !StringUuid) return RPC_S_INVALID_ARG;
  const std::string text = qvplat::Text(*Uuid);
  auto* out = static_cast<unsigned char*>(std::malloc(text.size() + 1));
  if (!out) return RPC_S_OUT_OF_MEMORY;
  std::memcpy(out, text.c_str(), text.size() + 1);
  *StringUuid = out;
  return RPC_S_OK;
}

RPC_STATUS UuidFromStringW(RPC_WSTR StringUuid, UUID* Uuid) { return qvplat::Parse(StringUuid, Uuid); }

RPC_STATUS UuidFromStringA(RPC_CSTR StringUuid, UUID* Uuid) { return qvplat::Parse(StringUuid, Uuid); }

RPC_STATUS RpcStringFreeW(RPC_WSTR* String) {
  if (!String) return RPC_S_INVALID_ARG;
  // free accepts null, and the pointer is cleared afterwards, so a second call on the same
  // variable does nothing.
  std::free(*String);
  *String = nullptr;
  return RPC_S_OK;
}

RPC_STATUS RpcStringFreeA(RPC_CSTR* String) {
  if (!String) return RPC_S_INVALID_ARG;
  std::free(*String);
  *String = nullptr;
  return RPC_S_OK;
}

void qvplat::test::SetUuidCreateResult(RPC_STATUS status) {
  std::lock_guard<std::mutex> guard(Uuids().lock);
  Uuids().result = status;
}

void qvplat::test::QueueUuids(const std::vector<UUID>& uuids) {
  std::lock_guard<std::mutex> guard(Uuids().lock);
  Uuids().queued.insert(Uuids().queued.end(), uuids.begin(), uuids.end());
}
