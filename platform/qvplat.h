// Helpers that the platform layer adds to the platform's API, which the
// plug-ins call as they call the API itself. On Linux the stand-in implements
// them; on the host platform platform/win/qvplat.cpp does, over the real API.
#pragma once

#include <cstddef>
#include <string_view>

#ifdef _WIN32
#include "platform/win/sdk.h"
#else
#include "platform/wincom.h"
#include "platform/wintypes.h"
#endif
#include "platform/wstring.h"

// A module's exported entry point. On Linux the module's other symbols are
// hidden and these are exported by name; on the host platform the module's
// .def file names its exports.
#ifdef _WIN32
#define QV_ENTRY_POINT extern "C"
#else
#define QV_ENTRY_POINT extern "C" __attribute__((visibility("default")))
#endif

namespace qvplat {

namespace guiddetail {
consteval unsigned HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  throw "not a hexadecimal digit";
}
consteval unsigned long long HexField(std::string_view text, size_t at, size_t digits) {
  unsigned long long value = 0;
  for (size_t i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[at + i]);
  return value;
}
}  // namespace guiddetail

// A GUID spelt in code the way it is written in the registry:
//   constexpr CLSID kClass = qvplat::MakeGuid("{824E6F1C-1045-493A-8AEF-A386411DCA30}");
// Braces are optional; a malformed text does not compile.
consteval GUID MakeGuid(std::string_view text) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') throw "braces expected";
    text = text.substr(1, 36);
  }
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    throw "GUID text must be XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
  GUID guid{};
  guid.Data1 = static_cast<DWORD>(guiddetail::HexField(text, 0, 8));
  guid.Data2 = static_cast<WORD>(guiddetail::HexField(text, 9, 4));
  guid.Data3 = static_cast<WORD>(guiddetail::HexField(text, 14, 4));
  guid.Data4[0] = static_cast<BYTE>(guiddetail::HexField(text, 19, 2));
  guid.Data4[1] = static_cast<BYTE>(guiddetail::HexField(text, 21, 2));
  for (size_t i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<BYTE>(guiddetail::HexField(text, 24 + 2 * i, 2));
  return guid;
}

// Ordinal comparison of two texts after the platform's simple upper-case
// mapping of each unit, as _wcsicmp compares them.
bool WideEqualNoCase(WStringView a, WStringView b);

// The identity of files (an extension of this layer): what FindFirstFileW
// reports of the one entry of a path without wildcards (attributes,
// last-write time and size) for a list of paths, in one call. A folder
// shared by the paths is resolved and checked once, and the creation and
// access times, which FindFirstFileW reads with calls of their own, are not
// taken, so that a caller checking many files at every start (the device
// description's cache) makes two host calls a file instead of eight.
struct FileIdentity {
  BOOL found;  // FALSE where FindFirstFileW finds no entry; the rest is then 0
  DWORD attributes;
  FILETIME lastWriteTime;
  DWORD sizeHigh;
  DWORD sizeLow;
};
// Fills identities[i] for paths[i], i < count; a null path is not found.
void GetFileIdentitiesW(const LPCWSTR* paths, size_t count, FileIdentity* identities);

// Makes sure `lpPathName` is a folder that only its owner can use. A
// missing folder is created with access for the owner alone (host mode
// 0700 here, a security descriptor for the user alone there); the parent
// must exist. An existing one is accepted only when it
// is a real folder (not a symbolic link), owned by the process's user and
// writable by nobody else; its access is left as it is. Fails with
// ERROR_ACCESS_DENIED for a folder refused, ERROR_DIRECTORY for a file in
// the way, ERROR_PATH_NOT_FOUND for a missing parent.
BOOL CreateOwnerOnlyDirectoryW(LPCWSTR lpPathName);

// Creates `lpFileName` (or empties an existing one) as a regular file that
// only its owner can read and write (host mode 0600 here, a security descriptor for the user
// alone there), never through a
// symbolic link as its last component; an existing file must be the
// process user's own. The file is closed again: open it with CreateFileW
// (TRUNCATE_EXISTING or OPEN_EXISTING) to write it. ERROR_ACCESS_DENIED for
// a link or a file of another user, ERROR_PATH_NOT_FOUND for a missing
// folder.
BOOL CreateOwnerOnlyFileW(LPCWSTR lpFileName);

}  // namespace qvplat
