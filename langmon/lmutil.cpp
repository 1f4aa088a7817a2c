// Monitor utilities: the private heap, strings, buffers and job names.
#include "langmon/lmutil.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "langmon/lmnames.h"

namespace qvlm {
namespace {

// Provides memory, text and naming helpers built on one private heap, created on first use and
// shared through this atomic handle. Copies, conversions and grown buffers returned here come from
// that heap, so they must be released with HeapFreeIfAny and not with another allocator. The
// append and drop helpers build a new block before freeing the old one, so pointers into the old
// block become invalid after success. The remaining functions make job names, check and cut text,
// time intervals and read a registry setting.
std::atomic<HANDLE> g_privateHeap{nullptr};

// CRC-16/ARC tables for the low and the high half of (byte XOR CRC low byte).
constexpr unsigned short kCrcLowTable[16] = {0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241,
                                             0xC601, 0x06C0, 0x0780, 0xC741, 0x0500, 0xC5C1, 0xC481, 0x0440};
constexpr unsigned short kCrcHighTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                              0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};

}  // namespace

HANDLE PrivateHeap() {
  HANDLE heap = g_privateHeap.load();
  if (heap) return heap;
  HANDLE created = HeapCreate(0, 32768, 0);
  // Two threads may both create a heap. The loser's exchange fails and loads the winner's handle
  // into `heap`, so it destroys its own and both go on with the same one.
  if (!g_privateHeap.compare_exchange_strong(heap, created)) {
    HeapDestroy(created);
    return heap;
  }
  return created;
}

void DestroyPrivateHeap() {
  // The handle is swapped out first, so a second call finds null and does nothing. Blocks still
  // allocated go with the heap, and a later allocation would create a new one.
  HANDLE heap = g_privateHeap.exchange(nullptr);
  if (heap) HeapDestroy(heap);
}

void* HeapAllocCleared(SIZE_T bytes) { return HeapAlloc(PrivateHeap(), HEAP_ZERO_MEMORY, bytes); }

BOOL HeapFreeIfAny(void* block) { return block ? HeapFree(PrivateHeap(), 0, block) : 0; }

char* HeapCopyString(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  // The extra byte is already zero because blocks start cleared, so copying only the characters
  // still leaves a terminated string.
  auto* copy = static_cast<char*>(HeapAllocCleared(length + 1));
  if (copy) std::memcpy(copy, text, length);
  return copy;
}

WCHAR* HeapCopyWideString(const WCHAR* text) {
  if (!text) return nullptr;
  size_t length = 0;
  while (text[length]) ++length;
  auto* copy = static_cast<WCHAR*>(HeapAllocCleared((length + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, text, length * sizeof(WCHAR));
  return copy;
}

BOOL AppendString(char** string, const char* text) {
  if (!string || !text) return FALSE;
  const size_t old = *string ? std::strlen(*string) : 0, add = std::strlen(text);
  // The joined text is complete before the old string is freed, so a failed allocation leaves the
  // caller's string as it was, and `text` may point into it.
  auto* joined = static_cast<char*>(HeapAllocCleared(old + add + 1));
  if (!joined) return FALSE;
  if (old) std::memcpy(joined, *string, old);
  std::memcpy(joined + old, text, add);
  HeapFreeIfAny(*string);
  *string = joined;
  return TRUE;
}

BOOL AppendBytes(BYTE** buffer, DWORD* length, const BYTE* bytes, DWORD count) {
  if (!buffer || !length || !bytes) return FALSE;
  // Widening to SIZE_T before the addition keeps the sum from being cut to 32 bits where SIZE_T is
  // wider.
  auto* joined = static_cast<BYTE*>(HeapAllocCleared(SIZE_T{*length} + count));
  if (!joined) return FALSE;
  if (*buffer && *length) std::memcpy(joined, *buffer, *length);
  std::memcpy(joined + *length, bytes, count);
  HeapFreeIfAny(*buffer);
  *buffer = joined;
  *length += count;
  return TRUE;
}

void DropLeadingBytes(BYTE** buffer, DWORD* length, DWORD count) {
  if (!buffer || !length || !*buffer) return;
  // Dropping everything, or more than there is, leaves a null buffer and zero length instead of an
  // empty block.
  if (count >= *length) {
    HeapFreeIfAny(*buffer);
    *buffer = nullptr;
    *length = 0;
    return;
  }
  const DWORD rest = *length - count;
  auto* copy = static_cast<BYTE*>(HeapAllocCleared(rest));
  if (!copy) return;
  std::memcpy(copy, *buffer + count, rest);
  HeapFreeIfAny(*buffer);
  *buffer = copy;
  *length = rest;
}

char* WideToAnsi(const WCHAR* text) {
  if (!text) return nullptr;
  // A length of -1 makes the conversion include the terminator, so `size` already has room for it.
  // An empty text gives 1, which means zero can only be a failure.
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return nullptr;
  auto* out = static_cast<char*>(HeapAllocCleared(static_cast<SIZE_T>(size)));
  if (out && WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, nullptr, nullptr) <= 0) {
    HeapFreeIfAny(out);
    return nullptr;
  }
  return out;
}

WCHAR* Utf8ToWide(const char* text) {
  if (!text) return nullptr;
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 0) return nullptr;
  auto* out = static_cast<WCHAR*>(HeapAllocCleared(static_cast<SIZE_T>(size) * sizeof(WCHAR)));
  if (out && MultiByteToWideChar(CP_UTF8, 0, text, -1, out, size) <= 0) {
    HeapFreeIfAny(out);
    return nullptr;
  }
  return out;
}

const char* FindChar(const char* text, char c) { return text ? std::strchr(text, c) : nullptr; }

int CompareBytes(const void* a, const void* b, size_t count) {
  // Bytes are compared as unsigned, so 0x80 sorts after 0x7F whatever the signedness of char.
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
  return 0;
}

BOOL TickTimer(DWORD* startTick, bool start, DWORD intervalMs) {
  if (!startTick) return FALSE;
  const DWORD now = GetTickCount();
  if (start) {
    *startTick = now ? now : 1;
    return TRUE;
  }
  // Zero marks a timer that is not running, which is why a start at tick 0 is stored as 1.
  if (*startTick == 0) return FALSE;
  if (now < *startTick) return TRUE;  // the count wrapped
  return now - *startTick >= intervalMs;
}

unsigned short Crc16Arc(const unsigned char* data, size_t length) {
  unsigned short crc = 0;
  for (size_t i = 0; i < length; ++i) {
    // The low CRC byte is mixed with the data byte and each half looks up one table. For the
    // single byte 0x41, low entry 1 is 0xC0C1 and high entry 4 is 0xF001, giving 0x30C0.
    const unsigned x = (data[i] ^ crc) & 0xFF;
    crc = static_cast<unsigned short>(kCrcLowTable[x & 15] ^ kCrcHighTable[x >> 4] ^ (crc >> 8));
  }
  return crc;
}

void CreateJobClientId(char* out, size_t size) {
  // Needs 32 digits and the terminator; a smaller buffer is left untouched.
  if (!out || size < 33) return;
  GUID id{};
  CoCreateGuid(&id);
  // Every byte of the last field takes two digits, so that two identifiers
  // are equal only when their UUIDs are.
  std::snprintf(out, size, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(id.Data1),
                static_cast<unsigned>(id.Data2), static_cast<unsigned>(id.Data3), id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
}

void CreateHostJobName(char* out, size_t size) {
  if (!out || size < 25) return;
  char name[64] = {};
  DWORD length = sizeof(name);
  if (!GetComputerNameA(name, &length)) {
    length = 0;
    name[0] = 0;
  }
  // Without a computer name the CRC is taken over eight asterisks, while the five name bytes stay
  // zero.
  const char* crcText = length ? name : "********";
  const unsigned short crc =
      Crc16Arc(reinterpret_cast<const unsigned char*>(crcText), std::strlen(crcText));
  unsigned char first[5] = {};
  // Shorter names are padded with zero bytes: "Bob" gives the leading digits 03426F620000.
  for (DWORD i = 0; i < 5 && i < length; ++i) first[i] = static_cast<unsigned char>(name[i]);
  std::snprintf(out, size, "%02X%02X%02X%02X%02X%02X%04X%08X", 3u, first[0], first[1], first[2], first[3], first[4],
                static_cast<unsigned>(crc), static_cast<unsigned>(GetTickCount()));
}

bool IsSafePjlName(const char* text, size_t length) {
  if (!text || length == 0 || length > 80) return false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Control characters could end the PJL line and a quote could end the quoted value, so both
    // are refused, as is every byte above 0x7E, which rules out UTF-8 sequences.
    if (c < 0x20 || c > 0x7E || c == '"') return false;
  }
  return true;
}

void CopyNarrowCut(char* out, size_t limit, const char* text) {
  // `out` needs limit + 1 bytes, as the terminator is not counted in `limit`. A null text gives an
  // empty string.
  if (!out) return;
  size_t length = text ? std::strlen(text) : 0;
  if (length > limit) {
    // With a limit of 4 and the bytes 61 62 63 C3 A9, position 4 holds a continuation byte, so the
    // length backs off to 3 and the split character is left out whole.
    length = limit;
    // Back off a UTF-8 continuation run so that no character is split.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  if (length) std::memcpy(out, text, length);
  out[length] = 0;
}

bool ReadPrinterSettingDword(const WCHAR* name, DWORD* value) {
  *value = 0;
  DWORD size = sizeof(*value), type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStatusPrintersKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD && size == sizeof(*value);
  RegCloseKey(key);
  // A value of another type may already have put bytes here, so it is cleared again.
  if (!read) *value = 0;
  return read;
}

}  // namespace qvlm
