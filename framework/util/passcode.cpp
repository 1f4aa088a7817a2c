#include "framework/util/passcode.h"

#include <atomic>
#include <cstdint>

#include "platform/win32.h"

namespace Qvps {
namespace {

std::uint32_t PackKey(const std::array<BYTE, 4>& key) {
  return static_cast<std::uint32_t>(key[0]) | (static_cast<std::uint32_t>(key[1]) << 8) |
         (static_cast<std::uint32_t>(key[2]) << 16) | (static_cast<std::uint32_t>(key[3]) << 24);
}

std::array<BYTE, 4> UnpackKey(std::uint32_t packed) {
  return {static_cast<BYTE>(packed), static_cast<BYTE>(packed >> 8),
          static_cast<BYTE>(packed >> 16), static_cast<BYTE>(packed >> 24)};
}



// The key lives in one atomic word so that a scramble reads all four bytes of
// one key at once.
std::atomic<std::uint32_t>& KeyWord() {
  static std::atomic<std::uint32_t> word{PackKey(ReadInstalledScrambleKey())};
  return word;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0-63 for the alphabet, 0xFF for every other byte.
struct DecodeTable {
  BYTE value[256];
  constexpr DecodeTable() : value() {
    for (auto& v : value) v = 0xFF;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<BYTE>(i);
  }
};
constexpr DecodeTable kDecode;

}  // namespace

// The installation's scramble key: the machine setting
// HKLM\SOFTWARE\QVPF\Passcode "ScrambleKey" (REG_BINARY, exactly four
// bytes). A missing or malformed setting leaves the default key.
std::array<BYTE, 4> ReadInstalledScrambleKey() {
  std::array<BYTE, 4> key = kDefaultScrambleKey;
  HKEY hkey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kScrambleKeySettingPath, 0, KEY_QUERY_VALUE, &hkey) != ERROR_SUCCESS)
    return key;
  BYTE data[8] = {};
  DWORD type = 0;
  DWORD size = sizeof(data);
  if (RegQueryValueExW(hkey, kScrambleKeySettingName, nullptr, &type, data, &size) == ERROR_SUCCESS &&
      type == REG_BINARY && size == 4) {
    key = {data[0], data[1], data[2], data[3]};
  }
  RegCloseKey(hkey);
  return key;
}

void SetScrambleKey(const BYTE key[4]) {
  if (key == nullptr) return;
  KeyWord().store(PackKey({key[0], key[1], key[2], key[3]}), std::memory_order_relaxed);
}

std::array<BYTE, 4> GetScrambleKey() {
  return UnpackKey(KeyWord().load(std::memory_order_relaxed));
}

int ScrambleBytes(const BYTE* input, INT inputLength, BYTE* output, INT* outputLength,
                  INT capacity) {
  if (input == nullptr || output == nullptr || outputLength == nullptr) return kCodecNullPointer;
  if (inputLength < 1 || capacity < 1) return kCodecBadLength;
  const std::array<BYTE, 4> key = GetScrambleKey();

  *outputLength = 0;
  INT pos = 0;
  // Whole groups of four, each written only when it fits.
  for (; inputLength - pos >= 4; pos += 4) {
    if (capacity - *outputLength < 4) return kCodecNoRoom;
    for (int k = 0; k < 4; ++k) output[pos + k] = static_cast<BYTE>(input[pos + k] ^ key[k]);
    *outputLength += 4;
  }
  // The last one to three bytes, likewise all or nothing.
  const INT rest = inputLength - pos;
  if (rest > 0) {
    if (capacity - *outputLength < rest) return kCodecNoRoom;
    for (INT k = 0; k < rest; ++k) output[pos + k] = static_cast<BYTE>(input[pos + k] ^ key[k]);
    *outputLength += rest;
  }
  return kCodecOk;
}

int Base64Encode(const BYTE* input, INT inputLength, char* output, INT* outputLength,
                 INT capacity) {
  if (input == nullptr || output == nullptr || outputLength == nullptr) return kCodecNullPointer;
  if (inputLength < 1 || capacity < 1) return kCodecBadLength;
  const std::int64_t needed = 4 * ((static_cast<std::int64_t>(inputLength) + 2) / 3);
  if (capacity < needed) return kCodecNoRoom;

  INT out = 0;
  INT pos = 0;
  for (; inputLength - pos >= 3; pos += 3) {
    const std::uint32_t group = (static_cast<std::uint32_t>(input[pos]) << 16) |
                                (static_cast<std::uint32_t>(input[pos + 1]) << 8) | input[pos + 2];
    output[out++] = kAlphabet[(group >> 18) & 0x3F];
    output[out++] = kAlphabet[(group >> 12) & 0x3F];
    output[out++] = kAlphabet[(group >> 6) & 0x3F];
    output[out++] = kAlphabet[group & 0x3F];
  }
  const INT rest = inputLength - pos;
  if (rest == 1) {
    const std::uint32_t group = static_cast<std::uint32_t>(input[pos]) << 16;
    output[out++] = kAlphabet[(group >> 18) & 0x3F];
    output[out++] = kAlphabet[(group >> 12) & 0x3F];
    output[out++] = '=';
    output[out++] = '=';
  } else if (rest == 2) {
    const std::uint32_t group = (static_cast<std::uint32_t>(input[pos]) << 16) |
                                (static_cast<std::uint32_t>(input[pos + 1]) << 8);
    output[out++] = kAlphabet[(group >> 18) & 0x3F];
    output[out++] = kAlphabet[(group >> 12) & 0x3F];
    output[out++] = kAlphabet[(group >> 6) & 0x3F];
    output[out++] = '=';
  }
  *outputLength = out;
  return kCodecOk;
}

bool IsBase64Space(int character) { return (character >= 9 && character <= 13) || character == 32; }

int Base64Decode(const char* text, INT textLength, BYTE* output, INT* outputLength,
                 INT capacity) {
  if (text == nullptr || output == nullptr || outputLength == nullptr) return kCodecNullPointer;
  if (textLength < 1 || capacity < 1) return kCodecBadLength;
  const std::int64_t needed = 3 * ((static_cast<std::int64_t>(textLength) + 3) / 4);
  if (capacity < needed) return kCodecNoRoom;

  INT pos = 0;
  // The next character of the text after any white space, or -1 at a NUL or
  // at the end of the counted length (the text is never read beyond it).
  auto next = [&]() -> int {
    while (pos < textLength && IsBase64Space(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos >= textLength || text[pos] == '\0') return -1;
    return static_cast<unsigned char>(text[pos++]);
  };
  auto value = [](int c) -> std::uint32_t { return kDecode.value[c]; };

  INT out = 0;
  // Every group that yields bytes consumes at least three characters, so the
  // capacity checked above always holds them; the test below only guards it.
  auto put = [&](std::uint32_t byte) -> bool {
    if (out >= capacity) return false;
    output[out++] = static_cast<BYTE>(byte & 0xFF);
    return true;
  };

  for (;;) {
    const int c1 = next();
    if (c1 < 0) break;
    const int c2 = next();
    if (c2 < 0) break;
    const int c3 = next();
    if (c3 < 0) break;
    if (!put((value(c1) << 2) | (value(c2) >> 4))) break;
    if (c3 == '=') break;
    const int c4 = next();
    if (c4 < 0) break;
    if (!put((value(c2) << 4) | (value(c3) >> 2))) break;
    if (c4 == '=') break;
    if (!put((value(c3) << 6) | value(c4))) break;
  }
  *outputLength = out;
  return kCodecOk;
}

int ScrambleAndEncodePassword(const char* text, char* output) {
  if (output == nullptr) return 0;
  output[0] = '\0';
  if (text == nullptr) return 0;
  // Count at most one byte beyond the limit: that is enough to refuse it.
  INT length = 0;
  while (length <= kMaxPasswordBytes && text[length] != '\0') ++length;

  BYTE work[kMaxPasswordBytes];
  INT scrambled = 0;
  int result = ScrambleBytes(reinterpret_cast<const BYTE*>(text), length, work, &scrambled,
                             kMaxPasswordBytes);
  if (result == kCodecOk) {
    INT encoded = 0;
    result = Base64Encode(work, scrambled, output, &encoded, kEncodedPasswordCapacity);
    if (result == kCodecOk) output[encoded] = '\0';
  }
  if (result != kCodecOk) {
    output[0] = '\0';
    return 0;
  }
  return 1;
}

}  // namespace Qvps
