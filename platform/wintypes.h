// Basic types of the 64-bit desktop platform (LLP64 data model): integers with
// explicit widths, handles, strings and the small geometry and time structures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wstring.h"

using BYTE = std::uint8_t;
using UCHAR = std::uint8_t;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using DWORDLONG = std::uint64_t;
using INT_PTR = std::int64_t;
using UINT_PTR = std::uint64_t;
using LONG_PTR = std::int64_t;
using ULONG_PTR = std::uint64_t;
using DWORD_PTR = std::uint64_t;
using SIZE_T = std::uint64_t;
using SSIZE_T = std::int64_t;
using FLOAT = float;
using HRESULT = std::int32_t;
using LANGID = WORD;
using ACCESS_MASK = DWORD;
using LCID = DWORD;
using LCTYPE = DWORD;
using ATOM = WORD;
using COLORREF = DWORD;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using PWORD = WORD*;
using LPWORD = WORD*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using LPLONG = LONG*;
using PULONG = ULONG*;
using LPBOOL = BOOL*;
using PBOOL = BOOL*;
using LPINT = INT*;
using PSIZE_T = SIZE_T*;

using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using PWCHAR = WCHAR*;

// Handles. Kernel objects share the untyped HANDLE; the others are distinct
// pointer types so that they cannot be mixed up.
using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;
// Makes each handle a pointer to its own struct: HKEY becomes HKEY__*, so passing an HDC where an
// HWND is expected fails to compile. Any of them still converts implicitly to the untyped HANDLE,
// but the way back needs a cast.
#define QV_DECLARE_HANDLE(name) \
  struct name##__ {             \
    int unused;                 \
  };                            \
  using name = name##__*
QV_DECLARE_HANDLE(HKEY);
QV_DECLARE_HANDLE(HWND);
QV_DECLARE_HANDLE(HINSTANCE);
QV_DECLARE_HANDLE(HDC);
// The trailing underscore keeps the name HGDIOBJ free for the void* alias below, to which bitmaps,
// brushes, pens and fonts convert without a cast.
QV_DECLARE_HANDLE(HGDIOBJ_);
QV_DECLARE_HANDLE(HBITMAP);
QV_DECLARE_HANDLE(HBRUSH);
QV_DECLARE_HANDLE(HPEN);
QV_DECLARE_HANDLE(HFONT);
QV_DECLARE_HANDLE(HRGN);
QV_DECLARE_HANDLE(HPALETTE);
QV_DECLARE_HANDLE(HICON);
QV_DECLARE_HANDLE(HMENU);
QV_DECLARE_HANDLE(HRSRC);
QV_DECLARE_HANDLE(HGLOBAL_);
QV_DECLARE_HANDLE(HIMAGELIST);
QV_DECLARE_HANDLE(HTREEITEM);
QV_DECLARE_HANDLE(HPROPSHEETPAGE);
#undef QV_DECLARE_HANDLE
using PHKEY = HKEY*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using HGLOBAL = void*;
using HLOCAL = void*;

#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL nullptr
#endif

// Counts the terminating NUL, so a buffer of this size holds at most 259 characters.
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
// All bits set, not null: a null check does not catch this value, so compare with the macro
// itself.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// Takes bits 16 to 31 even of a 64-bit argument, and the result is unsigned. Signed halves need a
// cast to short: 0xFF880000 gives 0xFF88 (65416), which as a short is -120.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKEWORD(a, b) \
  (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// Each half is cut to 16 bits first, so a negative low half cannot spill into the high one. The
// high half is widened to DWORD before the shift because a WORD would promote to signed int. The
// result is signed: a high half of 0x8000 or more makes it negative.
#define MAKELONG(a, b) \
  (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// The primary language fills the low 10 bits and the sub-language the 6 above: MAKELANGID(0x09,
// 0x01) is 0x400 | 0x09 = 0x0409.
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
// Language and sub-language identifiers.
#define LANG_NEUTRAL 0x00
#define LANG_INVARIANT 0x7f
#define LANG_CHINESE 0x04
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_FRENCH 0x0c
#define LANG_JAPANESE 0x11
#define LANG_KOREAN 0x12
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
// Sub-language numbers repeat between languages (0x01 is also Traditional Chinese), so compare
// them only together with the primary language.
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ENGLISH_UK 0x02
#define SUBLANG_CHINESE_TRADITIONAL 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define SORT_DEFAULT 0x0
// Equals MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), 1 << 10; the system default below is 2 << 10.
#define LANG_USER_DEFAULT 0x0400
#define LANG_SYSTEM_DEFAULT 0x0800
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)
// The pointer's value is the id itself, 0 to 65535, and must never be dereferenced; test with
// IS_INTRESOURCE before reading a name as a string.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// True for a null pointer too, since its value is 0.
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using RECTL = RECT;
using PRECT = RECT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
  LONG x;
  LONG y;
};
using POINTL = POINT;
using PPOINT = POINT*;
using LPPOINT = POINT*;

struct SIZE {
  LONG cx;
  LONG cy;
};
using SIZEL = SIZE;
using PSIZE = SIZE*;
using LPSIZE = SIZE*;

// Half the size of POINT, so pointers to the two are not interchangeable.
struct POINTS {
  SHORT x;
  SHORT y;
};

// Aligned to 4 bytes only; go through ULARGE_INTEGER for 64-bit arithmetic rather than casting the
// pointer.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  // Sits between month and day, so a positional initialiser must supply it.
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using PSYSTEMTIME = SYSTEMTIME*;
using LPSYSTEMTIME = SYSTEMTIME*;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    // Signed, as it carries the sign of QuadPart: -1 splits into LowPart 0xFFFFFFFF and HighPart
    // -1. The low half comes first to match little-endian order.
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

// Security attributes are accepted wherever the platform takes them and
// otherwise ignored (every object is accessible to the whole process).
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

static_assert(sizeof(WCHAR) == 2);
// The pointer's 8-byte alignment puts 4 bytes of padding after nLength and 4 at the end: 4 + 4 + 8
// + 4 + 4 = 24.
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24 && offsetof(SECURITY_ATTRIBUTES, bInheritHandle) == 16);
static_assert(sizeof(RECT) == 16 && offsetof(RECT, right) == 8);
static_assert(sizeof(POINT) == 8 && offsetof(POINT, y) == 4);
static_assert(sizeof(SIZE) == 8 && offsetof(SIZE, cy) == 4);
static_assert(sizeof(FILETIME) == 8 && offsetof(FILETIME, dwHighDateTime) == 4);
static_assert(sizeof(SYSTEMTIME) == 16 && offsetof(SYSTEMTIME, wMilliseconds) == 14);
static_assert(sizeof(LARGE_INTEGER) == 8);
