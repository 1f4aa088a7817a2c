#include "framework/util/strutil.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Qvpf {
namespace {

constexpr int HexDigitValue(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// Each character's digit value, 0xFF for a character that is no hex digit.
constexpr std::array<uint8_t, 256> kHexValues = [] {
  std::array<uint8_t, 256> values{};
  for (unsigned c = 0; c < 256; ++c) {
    const int value = HexDigitValue(c);
    values[c] = value < 0 ? 0xFF : static_cast<uint8_t>(value);
  }
  return values;
}();

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

WString StripAccelerator(const WString& label) {
  WString s = label;
  // "(&x)" groups.
  size_t pos = s.find(WSTR("(&"));
  while (pos != WString::npos) {
    if (pos + 3 < s.size() && s[pos + 3] == WCH(')')) {
      s.erase(pos, 4);
      pos = s.find(WSTR("(&"), pos);
    } else {
      pos = s.find(WSTR("(&"), pos + 1);
    }
  }
  // Single marks; "&&" keeps its first '&', which is not looked at again.
  pos = s.find(WCH('&'));
  while (pos != WString::npos) {
    if (pos + 1 < s.size() && s[pos + 1] == WCH('&')) {
      s.erase(pos + 1, 1);
      pos = s.find(WCH('&'), pos + 1);
    } else {
      s.erase(pos, 1);
      pos = s.find(WCH('&'), pos);
    }
  }
  return s;
}

bool ParseUnsigned(const char* text, DWORD& value) {
  ULONGLONG v = 0;
  if (text) {
    for (const char* p = text; *p; ++p) {
      if (*p < '0' || *p > '9') return false;
      v = v * 10 + static_cast<ULONGLONG>(*p - '0');
      if (v > 0xFFFFFFFFull) return false;
    }
  }
  value = static_cast<DWORD>(v);
  return true;
}

bool ParseSigned(const char* text, LONG& value) {
  if (!text || *text != '-') {
    DWORD u = 0;
    if (!ParseUnsigned(text, u) || u > 0x7FFFFFFFu) return false;
    value = static_cast<LONG>(u);
    return true;
  }
  const char* p = text + 1;
  while (*p == '0') ++p;
  long long v = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 - (*p - '0');
    if (v < -2147483648LL) return false;
  }
  value = static_cast<LONG>(v);
  return true;
}

bool ParseHex(const char* text, DWORD& value) {
  DWORD v = 0;
  if (text) {
    for (size_t i = 0; text[i]; ++i) {
      const int d = HexDigitValue(static_cast<unsigned char>(text[i]));
      if (i >= 8 || d < 0) return false;
      v = (v << 4) | static_cast<DWORD>(d);
    }
  }
  value = v;
  return true;
}

std::string IntToString(LONG value) { return std::to_string(value); }

std::string ToUpperAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int MultiByteToWideAlloc(const char* text, UINT codePage, WCHAR** buffer) {
  if (!buffer) return 0;
  *buffer = nullptr;
  if (!text) return 0;
  const int needed = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (needed <= 0) return 0;
  std::unique_ptr<WCHAR[]> out(new WCHAR[static_cast<size_t>(needed)]);
  const int written = MultiByteToWideChar(codePage, 0, text, -1, out.get(), needed);
  if (written <= 0) return 0;
  *buffer = out.release();
  return written;
}

WString MultiByteToWide(const std::string& text, UINT codePage) {
  if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return {};
  const int len = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, 0, text.data(), len, nullptr, 0);
  if (needed <= 0) return {};
  WString out(static_cast<size_t>(needed), WCH('\0'));
  const int written = MultiByteToWideChar(codePage, 0, text.data(), len, out.data(), needed);
  if (written <= 0) return {};
  out.resize(static_cast<size_t>(written));
  return out;
}

std::string WideToMultiByte(const WString& text, UINT codePage) {
  if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return {};
  const int len = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, 0, text.data(), len, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  const int written = WideCharToMultiByte(codePage, 0, text.data(), len, out.data(), needed, nullptr, nullptr);
  if (written <= 0) return {};
  out.resize(static_cast<size_t>(written));
  return out;
}

WString Utf8ToWide(const std::string& text) {
  // ASCII, the most of what is converted (feature, option and font names),
  // is its own UTF-16: widened in place, without the two conversion calls.
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii && !text.empty() && text.size() <= static_cast<size_t>(INT32_MAX))
    return WString(text.begin(), text.end());
  return MultiByteToWide(text, CP_UTF8);
}
std::string WideToUtf8(const WString& text) { return WideToMultiByte(text, CP_UTF8); }
WString AnsiToWide(const std::string& text) { return MultiByteToWide(text, CP_ACP); }
std::string WideToAnsi(const WString& text) { return WideToMultiByte(text, CP_ACP); }
std::string AnsiToUtf8(const std::string& text) { return WideToUtf8(AnsiToWide(text)); }

bool GetCurrentUserName(WString& name) {
  DWORD size = 0;
  GetUserNameW(nullptr, &size);
  if (size == 0) return false;
  std::vector<WCHAR> buffer(static_cast<size_t>(size) + 1, WCH('\0'));
  DWORD capacity = size;
  if (!GetUserNameW(buffer.data(), &capacity)) return false;
  buffer[size] = WCH('\0');  // the name ends within the buffer whatever was reported
  name.assign(buffer.data());
  return true;
}

WString WideToHex4(const WString& text) {
  WString out;
  out.reserve(text.size() * 4);
  for (WCHAR c : text)
    for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<WCHAR>(kHexDigits[(c >> shift) & 0xF]);
  return out;
}

WString Hex4ToWide(const WString& hex) {
  WString out;
  if (hex.size() % 4 != 0) return out;
  for (size_t i = 0; i < hex.size(); i += 4) {
    unsigned unit = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int d = HexDigitValue(hex[i + k]);
      if (d < 0) return out;
      unit = (unit << 4) | static_cast<unsigned>(d);
    }
    if (unit) out += static_cast<WCHAR>(unit);
  }
  return out;
}

std::string BytesToHex(const BYTE* data, size_t count) {
  std::string out;
  if (!data) return out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += kHexDigits[data[i] >> 4];
    out += kHexDigits[data[i] & 0xF];
  }
  return out;
}

HRESULT HexToBytes(std::string_view hex, BYTE* buffer, DWORD& capacity) {
  // The stored form, two hex digits a byte, straight into the caller's
  // buffer (a byte string of the settings is decoded at every read, some
  // of them thousands of bytes): checked whole first, so that nothing is
  // written for a text that fails.
  uint8_t seen = 0;
  for (const char c : hex) seen |= kHexValues[static_cast<unsigned char>(c)];
  if (hex.size() % 2 == 0 && seen <= 0x0F) {
    const size_t count = hex.size() / 2;
    if (count > capacity) {
      capacity = static_cast<DWORD>(count);
      return E_OUTOFMEMORY;
    }
    if (count != 0 && !buffer) return E_POINTER;
    const auto* digits = reinterpret_cast<const unsigned char*>(hex.data());
    for (size_t i = 0; i < count; ++i)
      buffer[i] = static_cast<BYTE>(kHexValues[digits[2 * i]] << 4 | kHexValues[digits[2 * i + 1]]);
    return S_OK;
  }
  std::vector<BYTE> bytes;
  bytes.reserve(hex.size() / 2 + 1);
  for (size_t i = 0; i < hex.size(); i += 2) {
    // Each group through the standard signed conversion in base 16, as the
    // stored form has always been read (so " a", "+f" and "1z" are accepted).
    const char group[3] = {hex[i], i + 1 < hex.size() ? hex[i + 1] : '\0', '\0'};
    char* end = nullptr;
    const long v = std::strtol(group, &end, 16);
    if (end == group) return E_FAIL;
    bytes.push_back(static_cast<BYTE>(static_cast<unsigned long>(v) & 0xFF));
  }
  if (bytes.size() > capacity) {
    capacity = static_cast<DWORD>(bytes.size());
    return E_OUTOFMEMORY;
  }
  if (!bytes.empty()) {
    if (!buffer) return E_POINTER;
    std::copy(bytes.begin(), bytes.end(), buffer);
  }
  return S_OK;
}

DWORD ParseNumberAutoBase(const std::string& text) {
  const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const unsigned base = hex ? 16 : 10;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (hex && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexDigitValue(static_cast<unsigned char>(text[i + 2])) >= 0)
    i += 2;
  ULONGLONG v = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int d = HexDigitValue(static_cast<unsigned char>(text[i]));
    if (d < 0 || static_cast<unsigned>(d) >= base) break;
    v = v * base + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFull) {
      overflow = true;
      v = 0xFFFFFFFFull;
    }
  }
  if (overflow) return 0xFFFFFFFFu;
  const DWORD u = static_cast<DWORD>(v);
  return negative ? 0u - u : u;
}

WString QuoteCommandLineArgument(const WString& text) {
  WString quoted = WSTR("\"");
  size_t backslashes = 0;
  for (WCHAR c : text) {
    if (c == WCH('\\')) {
      ++backslashes;
      continue;
    }
    quoted.append(c == WCH('"') ? backslashes * 2 + 1 : backslashes, WCH('\\'));
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, WCH('\\'));
  quoted.push_back(WCH('"'));
  return quoted;
}

}  // namespace Qvpf
