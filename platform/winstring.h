// Strings of the platform: the lstr family, character case mapping, wsprintf,
// and the code-page conversions (MultiByteToWideChar, WideCharToMultiByte and
// the lead-byte and code-page queries).
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/winerror.h"

// ---------------------------------------------------------------------------
// Code pages and conversion flags.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
};
using LPCPINFO = CPINFO*;
static_assert(sizeof(CPINFO) == 20 && offsetof(CPINFO, LeadByte) == 6);

// Conversions between a code page and UTF-16. A negative input length means a
// NUL-terminated input whose terminator is converted (and counted) too; an
// output size of 0 asks for the size needed. Supported code pages: CP_ACP,
// CP_OEMCP (437), CP_THREAD_ACP, 437, 932, 936, 949, 950, 1250-1258, 20127,
// 28591, 65000 (UTF-7) and 65001 (UTF-8).
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
BOOL IsDBCSLeadByte(BYTE TestChar);  // in the ANSI code page
UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT CodePage);
BOOL GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo);

// ---------------------------------------------------------------------------
// The lstr family. The pointer functions return NULL for a NULL argument, as
// the platform's do after catching the fault. lstrcmpW and lstrcmpiW compare
// by the user locale's word sort (see docs/platform.md), giving -1, 0 or 1.
int lstrlenW(LPCWSTR lpString);
LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);

int lstrlenA(LPCSTR lpString);
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);   // through the ANSI code page
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);  // through the ANSI code page

// Case mapping. CharUpperW/CharLowerW convert a string in place and return
// it, or, when the high word of the argument is zero, convert the single
// character in its low word and return that character in the low word.
LPWSTR CharUpperW(LPWSTR lpsz);
LPWSTR CharLowerW(LPWSTR lpsz);
DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);

// Formatting with the platform's own small printf: %[-][#][0][width][.precision]
// followed by an optional size (h, l, w, I, I32, I64) and a type among c C d i
// u x X s S p, and %% for a percent sign. Output stops at 1024 characters
// including the terminating NUL; the result is the number written without it.
int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

// ---------------------------------------------------------------------------
// Wide helpers in the manner of the C runtime's wide functions, for code of
// the system that needs them on char16_t (the host's wchar_t is 32 bits).
namespace qvplat {

// The platform's simple one-to-one case mapping (Latin-1, Latin Extended-A
// and -B, Latin Extended Additional, Greek, Cyrillic, Armenian, Georgian,
// Roman numerals, circled and full-width letters). Characters without a
// mapping come back unchanged.
char16_t ToUpperChar(char16_t c);
char16_t ToLowerChar(char16_t c);
std::u16string ToUpperString(std::u16string_view text);
std::u16string ToLowerString(std::u16string_view text);
// The plain letter of an accented Latin letter of Latin-1 or Latin
// Extended-A (U+00E9 gives 'e'); any other character comes back unchanged.
char16_t BaseLetter(char16_t c);

// Length of a NUL-terminated wide string; 0 for null.
size_t WideLength(const char16_t* text);

// Ordinal comparisons by UTF-16 code unit (wcscmp, wcsncmp), and the same
// after mapping both sides with ToUpperChar (_wcsicmp, _wcsnicmp). The result
// is negative, zero or positive.
int WideCompare(std::u16string_view a, std::u16string_view b);
int WideCompareN(std::u16string_view a, std::u16string_view b, size_t count);
int WideCompareNoCase(std::u16string_view a, std::u16string_view b);
int WideCompareNoCaseN(std::u16string_view a, std::u16string_view b, size_t count);

// Comparison by the user locale's word sort as lstrcmpW/lstrcmpiW do it:
// symbols before digits before letters, letters by their base letter, then
// accents, then case (lower before upper); hyphens and apostrophes count only
// when everything else is equal. Gives -1, 0 or 1.
int CompareLinguistic(std::u16string_view a, std::u16string_view b, bool ignoreCase);

// Searches (wcschr, wcsrchr, wcsstr) on NUL-terminated strings; null when
// not found or when the string is null.
const char16_t* WideFindChar(const char16_t* text, char16_t c);
const char16_t* WideFindLastChar(const char16_t* text, char16_t c);
const char16_t* WideFindString(const char16_t* text, const char16_t* sub);

// Classification of UTF-16 units in the manner of iswspace and iswdigit.
bool IsWideSpace(char16_t c);
bool IsWideDigit(char16_t c);   // '0'-'9' only
bool IsWideXDigit(char16_t c);  // '0'-'9', 'a'-'f', 'A'-'F'

// Number conversion as wcstol and wcstoul do it with the platform's 32-bit
// long: leading white space, an optional sign, "0x" for base 16 (or base 0
// choosing 8, 10 or 16 by the prefix); saturation at the limits on overflow.
// *end (when given) points after the last character used, or at the text
// when no digit was found.
LONG WideToLong(const char16_t* text, const char16_t** end, int base);
ULONG WideToULong(const char16_t* text, const char16_t** end, int base);

// Decimal (or another radix between 2 and 36) text of a number, as _ltow and
// _ultow write it: lower-case digits, a leading '-' only for negative values
// in base 10.
std::u16string WideFromLong(LONG value, int radix = 10);
std::u16string WideFromULong(ULONG value, int radix = 10);

}  // namespace qvplat
