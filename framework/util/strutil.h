// String and code-page utilities: free functions on narrow strings (UTF-8 or
// the ANSI code page) and wide strings (UTF-16) for labels, numbers kept as
// text, code-page conversion and the hex text form of binary data and wide
// text. None of them keeps state; none throws except when memory runs out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

// Removes accelerator marks from a display label: first every "(&x)" group
// (blanks before it stay), then each '&' (a doubled "&&" keeps one '&').
WString StripAccelerator(const WString& label);

// Decimal text to an unsigned 32-bit value. A null or empty text gives true
// and 0; any character other than 0-9, or a value above 4294967295, gives
// false. `value` is written only on success.
bool ParseUnsigned(const char* text, DWORD& value);

// Decimal text to a signed 32-bit value, with an optional leading '-' (no
// '+'). A null text, an empty text, "-" and "-0" give true and 0; the range is
// -2147483648 to 2147483647. `value` is written only on success.
bool ParseSigned(const char* text, LONG& value);

// Hex text (0-9, A-F, a-f; no "0x" prefix; at most 8 digits) to an unsigned
// 32-bit value. A null or empty text gives true and 0. `value` is written only
// on success.
bool ParseHex(const char* text, DWORD& value);

// Decimal text of a signed value ("-" for negative values, no padding).
std::string IntToString(LONG value);

// One command-line argument that CommandLineToArgvW gives back unchanged:
// quoted, each quote escaped, and the backslashes before a quote or before
// the closing quote doubled.
WString QuoteCommandLineArgument(const WString& text);

// Upper-cases a-z only; every other byte is copied as it is.
std::string ToUpperAscii(const std::string& text);

// Converts a NUL-terminated text of `codePage` into a new UTF-16 buffer and
// returns the number of units written, the terminating NUL included. On any
// failure it returns 0 and sets *buffer to null. The buffer is allocated with
// new[]: the caller frees it with delete[].
int MultiByteToWideAlloc(const char* text, UINT codePage, WCHAR** buffer);

// Code-page conversions of whole strings; an empty result on failure.
// MultiByteToWide passes no flags (invalid sequences follow the platform's
// default handling); WideToMultiByte gives no default character.
WString MultiByteToWide(const std::string& text, UINT codePage);
std::string WideToMultiByte(const WString& text, UINT codePage);
WString Utf8ToWide(const std::string& text);   // code page 65001
std::string WideToUtf8(const WString& text);   // code page 65001
WString AnsiToWide(const std::string& text);   // the ANSI code page
std::string WideToAnsi(const WString& text);   // the ANSI code page
std::string AnsiToUtf8(const std::string& text);      // AnsiToWide, then WideToUtf8

// The name of the calling thread's user (GetUserNameW). On failure it returns
// false and leaves `name` as it was.
bool GetCurrentUserName(WString& name);

// Four lower-case hex digits per UTF-16 unit, and back. Hex4ToWide gives an
// empty string when the length is not a multiple of 4, skips groups that
// decode to 0 and stops at the first character that is not a hex digit.
WString WideToHex4(const WString& text);
WString Hex4ToWide(const WString& hex);

// Two lower-case hex digits per byte.
std::string BytesToHex(const BYTE* data, size_t count);

// Hex text to bytes: pairs of characters from the start (a last single
// character makes a group of its own), each read as a base-16 number by the
// standard conversion, its low byte kept. E_FAIL when a group has no digit
// at its start; E_OUTOFMEMORY when `capacity` (in bytes) is too small, with
// `capacity` set to the size needed; otherwise S_OK with the bytes copied to
// `buffer` and `capacity` unchanged. Nothing is copied on failure.
HRESULT HexToBytes(std::string_view hex, BYTE* buffer, DWORD& capacity);

// An unsigned 32-bit number in base 16 when the text starts with "0x" or
// "0X", otherwise in base 10 (a leading 0 is not octal), by the standard
// unsigned-long conversion: leading white space skipped, stops at the first
// character that is not a digit, 0 when there is none, saturates at
// 4294967295.
DWORD ParseNumberAutoBase(const std::string& text);

// Two texts alike byte for byte; a null text is like nothing.
inline bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Whether `names` holds `name`.
inline bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace Qvpf
