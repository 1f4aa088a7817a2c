// System information of the platform: the user's and machine's names, the
// locale, the time, UUIDs, the operating-system version, message formatting,
// the local and global memory blocks and debugger output.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/wincom.h"
#include "platform/winerror.h"

// Error codes of this area that the common list does not carry.

// ---------------------------------------------------------------------------
// Identity
// ---------------------------------------------------------------------------

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

enum COMPUTER_NAME_FORMAT {
  ComputerNameNetBIOS,
  ComputerNameDnsHostname,
  ComputerNameDnsDomain,
  ComputerNameDnsFullyQualified,
  ComputerNamePhysicalNetBIOS,
  ComputerNamePhysicalDnsHostname,
  ComputerNamePhysicalDnsDomain,
  ComputerNamePhysicalDnsFullyQualified,
  ComputerNameMax
};

// *pcbBuffer: in, the buffer's size in characters; out, the characters
// written including the NUL, or (ERROR_INSUFFICIENT_BUFFER) the size needed.
BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);
// *nSize: in, the buffer's size in characters; out, the characters written
// without the NUL, or (ERROR_BUFFER_OVERFLOW) the size needed with the NUL.
BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
// As GetComputerNameW, but a short buffer gives ERROR_MORE_DATA.
BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT NameType, LPWSTR lpBuffer, LPDWORD nSize);

// ---------------------------------------------------------------------------
// Locale
// ---------------------------------------------------------------------------


#define MAKELCID(lgid, srtid) \
  (static_cast<DWORD>((static_cast<DWORD>(static_cast<WORD>(srtid)) << 16) | static_cast<DWORD>(static_cast<WORD>(lgid))))
#define LANGIDFROMLCID(lcid) (static_cast<WORD>(lcid))
#define SORTIDFROMLCID(lcid) (static_cast<WORD>((static_cast<DWORD>(lcid) >> 16) & 0xf))

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007f
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_CUSTOM_DEFAULT 0x0c00
#define LOCALE_CUSTOM_UNSPECIFIED 0x1000
#define LOCALE_CUSTOM_UI_DEFAULT 0x1400

// Flags combined with an LCTYPE.
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u
#define LOCALE_RETURN_NUMBER 0x20000000u

// LCTYPE values.
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SLANGUAGE 0x0002
#define LOCALE_SABBREVLANGNAME 0x0003
#define LOCALE_SNATIVELANGNAME 0x0004
#define LOCALE_ICOUNTRY 0x0005
#define LOCALE_SCOUNTRY 0x0006
#define LOCALE_SABBREVCTRYNAME 0x0007
#define LOCALE_SNATIVECTRYNAME 0x0008
#define LOCALE_IDEFAULTLANGUAGE 0x0009
#define LOCALE_IDEFAULTCOUNTRY 0x000a
#define LOCALE_IDEFAULTCODEPAGE 0x000b
#define LOCALE_SLIST 0x000c
#define LOCALE_IMEASURE 0x000d
#define LOCALE_SDECIMAL 0x000e
#define LOCALE_STHOUSAND 0x000f
#define LOCALE_SGROUPING 0x0010
#define LOCALE_IDIGITS 0x0011
#define LOCALE_ILZERO 0x0012
#define LOCALE_SCURRENCY 0x0014
#define LOCALE_SINTLSYMBOL 0x0015
#define LOCALE_SDATE 0x001d
#define LOCALE_STIME 0x001e
#define LOCALE_SSHORTDATE 0x001f
#define LOCALE_IDATE 0x0021
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005a
#define LOCALE_SNAME 0x005c
#define LOCALE_SENGLISHDISPLAYNAME 0x0072
#define LOCALE_SENGLANGUAGE 0x1001
#define LOCALE_SENGLISHLANGUAGENAME 0x1001
#define LOCALE_SENGCOUNTRY 0x1002
#define LOCALE_SENGLISHCOUNTRYNAME 0x1002
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004
#define LOCALE_IPAPERSIZE 0x100a
#define LOCALE_IFIRSTDAYOFWEEK 0x100c

// cchData 0 asks for the size (characters with the NUL); a short buffer gives
// 0 and ERROR_INSUFFICIENT_BUFFER. With LOCALE_RETURN_NUMBER an "I" value is
// written as a DWORD (2 characters, 4 bytes in the ANSI form).
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();
LANGID GetUserDefaultUILanguage();

// Dates and times as text in a locale's manner. With no picture the date is
// the locale's short date (LOCALE_SSHORTDATE) and the time its time format
// ("h:mm:ss tt" for English (United States), "HH:mm:ss" for the others);
// a picture takes d dd ddd dddd M MM MMM MMMM y yy yyyy, h hh H HH m mm s ss
// t tt and 'quoted' text. Day and month names are English. cch 0 asks for
// the size (characters with the NUL); a short buffer gives 0 and
// ERROR_INSUFFICIENT_BUFFER. A null SYSTEMTIME means now (local time).
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008
int GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr,
                   int cchDate);
int GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                   int cchTime);
LANGID GetSystemDefaultUILanguage();

#define MUI_LANGUAGE_ID 0x4
#define MUI_LANGUAGE_NAME 0x8
// The user's preferred UI languages: one, the configured language, as its
// name ("en-US", MUI_LANGUAGE_NAME) or its four hexadecimal digits
// (MUI_LANGUAGE_ID, "0409"), in a list ended by two NULs. A null buffer
// asks for the size (characters with both NULs); a short buffer fails with
// ERROR_INSUFFICIENT_BUFFER. Also exported by the built-in "kernel32.dll".
BOOL GetUserPreferredUILanguages(DWORD dwFlags, PULONG pulNumLanguages, PWSTR pwszLanguagesBuffer,
                                 PULONG pcchLanguagesBuffer);

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
using PTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);
static_assert(offsetof(TIME_ZONE_INFORMATION, StandardDate) == 68);
static_assert(offsetof(TIME_ZONE_INFORMATION, DaylightBias) == 168);

#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);

// ---------------------------------------------------------------------------
// UUIDs
// ---------------------------------------------------------------------------

using UUID = GUID;
using RPC_STATUS = LONG;
using RPC_WSTR = WCHAR*;
using RPC_CSTR = unsigned char*;

#define RPC_S_OK 0L
#define RPC_S_OUT_OF_MEMORY 14L
#define RPC_S_INVALID_ARG 87L
#define RPC_S_INVALID_STRING_UUID 1705L
#define RPC_S_UUID_NO_ADDRESS 1739L
#define RPC_S_UUID_LOCAL_ONLY 1824L

// A random (version 4) UUID from the host's random source.
RPC_STATUS UuidCreate(UUID* Uuid);
RPC_STATUS UuidCreateNil(UUID* NilUuid);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case, allocated by the call
// and freed with RpcStringFreeW / RpcStringFreeA.
RPC_STATUS UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid);
RPC_STATUS UuidToStringA(const UUID* Uuid, RPC_CSTR* StringUuid);
// The 36-character form, either case, without braces; NULL gives the nil UUID.
RPC_STATUS UuidFromStringW(RPC_WSTR StringUuid, UUID* Uuid);
RPC_STATUS UuidFromStringA(RPC_CSTR StringUuid, UUID* Uuid);
RPC_STATUS RpcStringFreeW(RPC_WSTR* String);
RPC_STATUS RpcStringFreeA(RPC_CSTR* String);

// ---------------------------------------------------------------------------
// Operating-system version
// ---------------------------------------------------------------------------

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using POSVERSIONINFOW = OSVERSIONINFOW*;
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;
using POSVERSIONINFOEXW = OSVERSIONINFOEXW*;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
using LPOSVERSIONINFOEXA = OSVERSIONINFOEXA*;
static_assert(sizeof(OSVERSIONINFOW) == 276 && offsetof(OSVERSIONINFOW, szCSDVersion) == 20);
static_assert(sizeof(OSVERSIONINFOEXW) == 284 && offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276);
static_assert(offsetof(OSVERSIONINFOEXW, wProductType) == 282);
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);
static_assert(offsetof(OSVERSIONINFOEXA, wServicePackMajor) == 148);

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

#define VER_SUITE_SINGLEUSERTS 0x00000100

// dwTypeMask bits.
#define VER_MINORVERSION 0x0000001
#define VER_MAJORVERSION 0x0000002
#define VER_BUILDNUMBER 0x0000004
#define VER_PLATFORMID 0x0000008
#define VER_SERVICEPACKMINOR 0x0000010
#define VER_SERVICEPACKMAJOR 0x0000020
#define VER_SUITENAME 0x0000040
#define VER_PRODUCT_TYPE 0x0000080

// Conditions.
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define VER_AND 6
#define VER_OR 7
#define VER_CONDITION_MASK 7
#define VER_NUM_BITS_PER_CONDITION_MASK 3

// The processor and memory figures of the machine. The platform always
// reports an x64 machine with 4 KiB pages and 64 KiB allocation granularity.
#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_AMD_X8664 8664
struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
static_assert(sizeof(SYSTEM_INFO) == 48);
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// dwOSVersionInfoSize must be the size of the basic or the extended form.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
// Major version in the low byte, minor in the next, build in the high word.
DWORD GetVersion();
ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);
#define VER_SET_CONDITION(mask, type, cond) ((mask) = VerSetConditionMask((mask), (type), (cond)))
// TRUE when the configured version meets every requested condition; FALSE with
// ERROR_OLD_WIN_VERSION when it does not. Major, minor and service-pack
// numbers are compared as one version, under the first of their conditions.
BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, DWORDLONG dwlConditionMask);

// ---------------------------------------------------------------------------
// Local and global memory blocks (one heap: either family frees the other's)
// ---------------------------------------------------------------------------

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define NONZEROLPTR LMEM_FIXED

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
// NULL on success; the handle itself (ERROR_INVALID_HANDLE) for an unknown one.
HLOCAL LocalFree(HLOCAL hMem);
SIZE_T LocalSize(HLOCAL hMem);
LPVOID LocalLock(HLOCAL hMem);
BOOL LocalUnlock(HLOCAL hMem);

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
LPVOID GlobalLock(HGLOBAL hMem);
// TRUE while still locked; FALSE with NO_ERROR once unlocked.
BOOL GlobalUnlock(HGLOBAL hMem);
HGLOBAL GlobalHandle(LPCVOID pMem);

// ---------------------------------------------------------------------------
// Private heaps (platform/kernel/heap.cpp)
// ---------------------------------------------------------------------------

#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010

// dwMaximumSize 0 grows without bound; otherwise allocations and
// reallocations that would take the heap's blocks past it fail, and an
// initial size above it makes HeapCreate fail (ERROR_INVALID_PARAMETER).
// NULL with ERROR_NOT_ENOUGH_MEMORY when an allocation fails (no exceptions
// are raised).
HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
// Frees every block of the heap; the process heap cannot be destroyed.
BOOL HeapDestroy(HANDLE hHeap);
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
// HEAP_ZERO_MEMORY clears the bytes past the old size.
LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
// A block of another heap, or one already freed, is ERROR_INVALID_PARAMETER.
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
// (SIZE_T)-1 for a block that is not the heap's.
SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

// Returns the characters stored without the NUL, 0 on failure. With
// FORMAT_MESSAGE_ARGUMENT_ARRAY, Arguments points to an array of DWORD_PTR
// (cast to va_list*); otherwise to a va_list whose arguments are read in
// insert order, each one pointer-sized slot.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);

void OutputDebugStringW(LPCWSTR lpOutputString);
void OutputDebugStringA(LPCSTR lpOutputString);

// ---------------------------------------------------------------------------
// Test hooks of this area (the locale, identity and version hooks are in
// platform/testhooks.h)
// ---------------------------------------------------------------------------

namespace qvplat::test {

// What UuidCreate answers: RPC_S_OK (the default) gives a random UUID;
// RPC_S_UUID_LOCAL_ONLY gives a random UUID with that status; any other
// status is returned with the nil UUID.
void SetUuidCreateResult(RPC_STATUS status);
// UUIDs that the next UuidCreate calls hand out, in order, before random ones.
void QueueUuids(const std::vector<UUID>& uuids);

// HeapAlloc and HeapReAlloc calls of the process so far, on any heap.
unsigned long long HeapAllocationCount();

// The parts of the version that SetOsVersion does not set.
struct OsVersionDetails {
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  WORD servicePackMajor = 0;
  WORD servicePackMinor = 0;
  WORD suiteMask = VER_SUITE_SINGLEUSERTS;
  BYTE productType = VER_NT_WORKSTATION;
  std::u16string csdVersion;
};
void SetOsVersionDetails(const OsVersionDetails& details);
// Makes GetVersionExW/GetVersionExA fail (ERROR_INVALID_PARAMETER).
void SetGetVersionExFails(bool fails);

// Debugger output: while capturing, every OutputDebugString call adds its
// text (one entry per call, as given) to the captured list.
void CaptureDebugOutput(bool enable);
std::vector<std::u16string> CapturedDebugOutput();

}  // namespace qvplat::test

// ---------------------------------------------------------------------------
// The process's command line
// ---------------------------------------------------------------------------

// The command line of the process, valid for as long as the process runs
// (or until a test sets another): the host's arguments joined as the
// platform's own start-up would have received them. The program name comes
// first, in the platform's path form, quoted when it holds a blank; every
// further argument is written so that CommandLineToArgvW gives it back
// unchanged.
LPWSTR GetCommandLineW();

// Splits a command line into arguments, in one block that a single
// LocalFree releases: *pNumArgs pointers, a null pointer, then the texts.
// - The first argument is the program name: when the line starts with a
//   quote it runs to the next quote (no escapes, the quotes dropped);
//   otherwise to the first blank or tab. Backslashes are plain characters
//   in it. A line that starts with blanks has an empty program name.
// - Further arguments are separated by blanks and tabs outside quotes;
//   2n backslashes and a quote give n backslashes and switch quoting on or
//   off; 2n+1 backslashes and a quote give n backslashes and a literal
//   quote; backslashes before anything else stay as they are. Inside
//   quotes, a doubled quote gives one literal quote and ends the quoting.
//   Blanks at the end of the line add no argument.
// - An empty line gives one argument, the path of the process's program.
// A null line or count pointer fails with ERROR_INVALID_PARAMETER.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

// ---------------------------------------------------------------------------
// Folders for the process's user alone (an extension of this layer: the
// platform's own way is a security descriptor, which the file functions do
// not take)
