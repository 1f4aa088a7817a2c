// The process's environment variables, a virtual block of this layer (the
// host's own environment is not touched), the temporary folder and the
// special folders of the shell.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "platform/internal.h"
#include "platform/winfile.h"
#include "platform/winstring.h"

namespace {

// The TEMP, APPDATA and similar seeds and the shell folders below are all built on this, so both
// follow the same user name. The result has no trailing backslash, which is why callers append
// parts that start with one: user Ann gives C:\Users\Ann.
std::u16string ProfileFolder(const std::u16string& user) { return u"C:\\Users\\" + user; }

// The variables that every process starts with; those of the user follow the
// configured user until the process sets them itself.
std::optional<std::u16string> SeedValue(const std::u16string& folded) {
  // The keys are in upper case because Lookup folds the name before it asks. The numbers only pick
  // a case below; names with the same number, such as TEMP and TMP, share one value.
  static const std::map<std::u16string, int> kSeeds = {
      {u"ALLUSERSPROFILE", 0}, {u"APPDATA", 1},     {u"COMPUTERNAME", 2}, {u"HOMEDRIVE", 3},     {u"HOMEPATH", 4},
      {u"LOCALAPPDATA", 5},    {u"OS", 6},          {u"PROGRAMDATA", 7},  {u"PROGRAMFILES", 8},  {u"PUBLIC", 9},
      {u"SYSTEMDRIVE", 10},    {u"SYSTEMROOT", 11}, {u"TEMP", 12},        {u"TMP", 12},          {u"USERNAME", 13},
      {u"USERPROFILE", 14},    {u"WINDIR", 11},
  };
  auto it = kSeeds.find(folded);
  if (it == kSeeds.end()) return std::nullopt;
  // Read at each call and not kept, so the seeds change with the configured user.
  std::u16string user = qvplat::UserName();
  switch (it->second) {
    case 0:
    case 7:
      return u"C:\\ProgramData";
    case 1:
      return ProfileFolder(user) + u"\\AppData\\Roaming";
    case 2:
      return qvplat::ComputerName();
    case 3:
    case 10:
      return u"C:";
    // HOMEPATH carries no drive, so that HOMEDRIVE followed by HOMEPATH gives the profile folder:
    // C: and \Users\Ann.
    case 4:
      return u"\\Users\\" + user;
    case 5:
      return ProfileFolder(user) + u"\\AppData\\Local";
    case 6:
      return u"Windows_NT";
    case 8:
      return u"C:\\Program Files";
    case 9:
      return u"C:\\Users\\Public";
    case 11:
      return u"C:\\Windows";
    case 12:
      return ProfileFolder(user) + u"\\AppData\\Local\\Temp";
    case 13:
      return user;
    case 14:
      return ProfileFolder(user);
    default:
      return std::nullopt;
  }
}

// A layer over the seeds: only differences from SeedValue are held here, so clearing the map
// brings every seed back, including those the process had removed.
struct Environment {
  std::mutex lock;
  // What the process has set or removed, by folded name; a removed variable
  // has no value.
  std::map<std::u16string, std::optional<std::u16string>> changes;
};
Environment& Env() {
  static Environment env;
  return env;
}

const bool kEnvironmentResetRegistered = [] {
  qvplat::RegisterReset([] {
    Environment& env = Env();
    std::lock_guard<std::mutex> guard(env.lock);
    env.changes.clear();
  });
  return true;
}();

// The folded name makes lookups independent of case. The lock covers only the map; it is released
// before SeedValue, which takes the identity lock through UserName, so the two are not held
// together here.
std::optional<std::u16string> Lookup(std::u16string_view name) {
  std::u16string folded = qvplat::ToUpperString(name);
  {
    Environment& env = Env();
    std::lock_guard<std::mutex> guard(env.lock);
    auto it = env.changes.find(folded);
    // An entry decides even when it has no value. Falling through to the seed here would make a
    // removed TEMP reappear.
    if (it != env.changes.end()) return it->second;
  }
  return SeedValue(folded);
}

// %NAME% becomes the variable's value; a name that is not set stays as
// written, and its closing '%' may open the next name.
std::u16string Expand(std::u16string_view src) {
  std::u16string out;
  size_t i = 0;
  while (i < src.size()) {
    if (src[i] != u'%') {
      out += src[i++];
      continue;
    }
    size_t close = src.find(u'%', i + 1);
    // A '%' with no partner is ordinary text, so the rest is copied with it.
    if (close == std::u16string_view::npos) {
      out.append(src.substr(i));
      break;
    }
    std::u16string_view name = src.substr(i + 1, close - i - 1);
    std::optional<std::u16string> value;
    // "%%" holds an empty name, which is never looked up: the first '%' is written out and the
    // second is tried as an opener.
    if (!name.empty()) value = Lookup(name);
    if (value) {
      // The value goes straight to the output and is not scanned again, so a %NAME% inside a value
      // stays as it is and expansion cannot loop.
      out += *value;
      i = close + 1;
    } else {
      out.append(src.substr(i, close - i));
      // Stops on the closing '%' and not after it. With NO unset, "%NO%OS%" writes "%NO", then
      // reads "%OS%" and gives "%NOWindows_NT".
      i = close;
    }
  }
  return out;
}

using qvplat::CopyOutPath;

}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  std::optional<std::u16string> value;
  if (lpName && *lpName) value = Lookup(lpName);
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // Lets a caller tell a variable that is set but empty from a missing one, which reports
  // ERROR_ENVVAR_NOT_FOUND.
  SetLastError(ERROR_SUCCESS);
  return CopyOutPath(*value, lpBuffer, nSize);
}

BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  // The search starts at the second character, so a name may begin with '=' ("=C:") but may not
  // hold one later ("A=B").
  if (!lpName || !*lpName || std::u16string_view(lpName).find(u'=', 1) != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Environment& env = Env();
  std::lock_guard<std::mutex> guard(env.lock);
  std::optional<std::u16string> value;
  // A null value leaves the optional empty, which records a removal; an empty string is stored as
  // a value. The entry is written in both cases, since erasing it would uncover the seed.
  if (lpValue) value = std::u16string(lpValue);
  env.changes[qvplat::ToUpperString(lpName)] = std::move(value);
  return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string expanded = Expand(lpSrc);
  // The size with the terminator, whether or not it fitted.
  DWORD needed = static_cast<DWORD>(expanded.size() + 1);
  // A buffer that is too small is left untouched, and the caller sees it by a result larger than
  // nSize. "%OS%" expands to 10 characters, so it needs 11.
  if (lpDst && nSize >= needed) {
    std::copy(expanded.begin(), expanded.end(), lpDst);
    lpDst[expanded.size()] = 0;
  }
  return needed;
}

BOOL ExpandEnvironmentStringsForUserW(HANDLE, LPCWSTR lpSrc, LPWSTR lpDest, DWORD dwSize) {
  if (!lpSrc || !lpDest) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string expanded = Expand(lpSrc);
  // Equality fails too, because the terminator needs one more place than the text.
  if (dwSize <= expanded.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(expanded.begin(), expanded.end(), lpDest);
  lpDest[expanded.size()] = 0;
  return TRUE;
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  // The configured user's folders exist once the root has seen the user.
  (void)qvplat::SystemRoot();
  // TMP, then TEMP, then USERPROFILE, then the Windows folder.
  std::u16string folder = u"C:\\Windows";
  // An empty value is passed over like a missing one. TMP has a seed, so the later names matter
  // only once the process has removed or emptied it.
  for (const char16_t* name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
    std::optional<std::u16string> value = Lookup(name);
    if (value && !value->empty()) {
      folder = *value;
      break;
    }
  }
  // The first call reports the size with the terminator, the second the length without it, hence
  // the test for got < needed. If either fails, the folder is used as it was found.
  DWORD needed = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
  if (needed > 0) {
    std::u16string full(needed, u'\0');
    DWORD got = GetFullPathNameW(folder.c_str(), needed, full.data(), nullptr);
    if (got > 0 && got < needed) {
      full.resize(got);
      folder = full;
    }
  }
  // The result ends in a backslash so that callers can append a file name directly.
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return CopyOutPath(folder, lpBuffer, nBufferLength);
}

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  // Set before anything can fail, so the caller's buffer holds an empty string on each later
  // error.
  pszPath[0] = 0;
  std::u16string user = qvplat::UserName();
  std::u16string path;
  // The flag bits share the argument with the folder number and must be masked off before the
  // comparison.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_PERSONAL:
      path = ProfileFolder(user) + u"\\Documents";
      break;
    case CSIDL_APPDATA:
      path = ProfileFolder(user) + u"\\AppData\\Roaming";
      break;
    case CSIDL_LOCAL_APPDATA:
      path = ProfileFolder(user) + u"\\AppData\\Local";
      break;
    case CSIDL_PROFILE:
      path = ProfileFolder(user);
      break;
    case CSIDL_COMMON_APPDATA:
      path = u"C:\\ProgramData";
      break;
    case CSIDL_COMMON_DOCUMENTS:
      path = u"C:\\Users\\Public\\Documents";
      break;
    case CSIDL_WINDOWS:
      path = u"C:\\Windows";
      break;
    case CSIDL_SYSTEM:
      path = u"C:\\Windows\\System32";
      break;
    case CSIDL_PROGRAM_FILES:
      path = u"C:\\Program Files";
      break;
    default:
      return E_INVALIDARG;
  }
  // CSIDL_FLAG_DONT_VERIFY skips the host's file system altogether, so CSIDL_FLAG_CREATE has no
  // effect beside it.
  if (!(csidl & CSIDL_FLAG_DONT_VERIFY)) {
    std::string host = qvplat::HostPath(path);
    struct stat st;
    bool present = stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!present && (csidl & CSIDL_FLAG_CREATE)) {
      std::error_code ec;
      std::filesystem::create_directories(host, ec);
      // The error of create_directories is not consulted; looking again decides, which also
      // accepts a folder that something else made in the meantime.
      present = stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (!present) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  // The caller passes no size; the buffer is taken to hold MAX_PATH characters with the
  // terminator, so the path itself must be shorter.
  if (path.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::copy(path.begin(), path.end(), pszPath);
  pszPath[path.size()] = 0;
  return S_OK;
}
