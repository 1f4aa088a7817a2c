// Path mapping between the platform's paths ("C:\Windows\System32") and host
// paths below the system root, the process's current directory and the
// lexical path functions (GetFullPathNameW).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/internal.h"
#include "platform/winfile.h"
#include "platform/winstring.h"

namespace qvplat {

namespace {

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t UpperLetter(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c; }

// A full path in its parts: "C:" or "\\server\share", then the components.
struct FullPath {
  std::u16string root;
  char16_t drive = 0;  // upper-case drive letter; 0 for a UNC path
  std::vector<std::u16string> parts;
  bool trailingSep = false;
};

std::u16string Format(const FullPath& path) {
  std::u16string out = path.root;
  if (path.parts.empty()) {
    if (path.drive || path.trailingSep) out += u'\\';
    return out;
  }
  for (const auto& part : path.parts) {
    out += u'\\';
    out += part;
  }
  if (path.trailingSep) out += u'\\';
  return out;
}

// Appends the components of `rest` to `parts`, resolving "." and "..", and
// dropping trailing dots and blanks of a name as the platform does.
void AppendComponents(std::u16string_view rest, std::vector<std::u16string>& parts) {
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSep(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !IsSep(rest[i])) ++i;
    std::u16string_view comp = rest.substr(start, i - start);
    if (comp.empty() || comp == u".") continue;
    if (comp == u"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    while (!comp.empty() && (comp.back() == u'.' || comp.back() == u' ')) comp.remove_suffix(1);
    if (!comp.empty()) parts.emplace_back(comp);
  }
}

struct CwdState {
  std::mutex lock;
  FullPath cwd;
};

FullPath DefaultCwd() {
  FullPath path;
  path.root = u"C:";
  path.drive = u'C';
  path.parts = {u"Windows", u"System32"};
  return path;
}

CwdState& Cwd() {
  static CwdState* state = [] {
    auto* s = new CwdState;
    s->cwd = DefaultCwd();
    return s;
  }();
  return *state;
}

FullPath CurrentDir() {
  CwdState& state = Cwd();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.cwd;
}

const bool kRegistered = [] {
  RegisterReset([] {
    CwdState& state = Cwd();
    std::lock_guard<std::mutex> guard(state.lock);
    state.cwd = DefaultCwd();
  });
  return true;
}();

// The full form of a platform path: drive and components, relative parts
// taken against the current directory. Lexical only.
std::optional<FullPath> Parse(std::u16string_view in) {
  if (in.empty()) return std::nullopt;
  FullPath out;
  out.parts.reserve(16);
  std::u16string_view rest;
  // "\\?\C:\..." and "\\.\C:\..." name the same files as "C:\...".
  if (in.size() >= 4 && IsSep(in[0]) && IsSep(in[1]) && (in[2] == u'?' || in[2] == u'.') && IsSep(in[3])) {
    in.remove_prefix(4);
    if (in.size() < 2 || !IsLetter(in[0]) || in[1] != u':') return std::nullopt;
  }
  if (in.size() >= 2 && IsSep(in[0]) && IsSep(in[1])) {
    // \\server\share\...
    size_t i = 2;
    size_t serverStart = i;
    while (i < in.size() && !IsSep(in[i])) ++i;
    std::u16string_view server = in.substr(serverStart, i - serverStart);
    if (i < in.size()) ++i;
    size_t shareStart = i;
    while (i < in.size() && !IsSep(in[i])) ++i;
    std::u16string_view share = in.substr(shareStart, i - shareStart);
    if (server.empty() || share.empty()) return std::nullopt;
    out.root = u"\\\\";
    out.root += server;
    out.root += u'\\';
    out.root += share;
    rest = in.substr(i);
  } else if (in.size() >= 2 && in[1] == u':') {
    if (!IsLetter(in[0])) return std::nullopt;
    out.drive = UpperLetter(in[0]);
    out.root = std::u16string{out.drive, u':'};
    rest = in.substr(2);
    if (rest.empty() || !IsSep(rest[0])) {
      // "C:name": relative to the current directory when it is on that drive.
      FullPath cwd = CurrentDir();
      if (cwd.drive == out.drive) out.parts = cwd.parts;
    }
  } else {
    FullPath cwd = CurrentDir();
    out.root = cwd.root;
    out.drive = cwd.drive;
    if (!IsSep(in[0])) out.parts = cwd.parts;
    rest = in;
  }
  AppendComponents(rest, out.parts);
  out.trailingSep = !rest.empty() && IsSep(rest.back()) && !out.parts.empty();
  return out;
}

bool ValidComponent(std::u16string_view name) {
  for (char16_t c : name) {
    if (c < 0x20) return false;
    switch (c) {
      case u'<':
      case u'>':
      case u':':
      case u'"':
      case u'|':
      case u'?':
      case u'*':
        return false;
      default:
        break;
    }
  }
  return true;
}

// The host name of `name` in the host folder `dir`, when the exact name is
// not there: an entry equal to it without regard to case (the first in byte
// order when several are), else empty.
std::string MatchFolded(const std::string& dir, std::u16string_view name) {
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return {};
  std::u16string folded = ToUpperString(name);
  std::string best;
  while (dirent* entry = readdir(d)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (ToUpperString(FromUtf8(std::string(candidate))) != folded) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  closedir(d);
  return best;
}

}  // namespace

// Every file operation passes here, so the host path is built in one string:
// each component is tried under its exact name first (one lstat), and only
// a miss reads the folder.
namespace {

// The lookup of one component below `host` (its folder), as HostPath does it:
// the exact name when it is there, else a name equal without regard to case;
// `exists` turns false at the first component that is not there.
void AppendComponent(std::string& host, std::u16string_view part, bool& exists) {
  struct stat st;
  const size_t folder = host.size();
  host += '/';
  AppendUtf8(part, host);
  if (!exists || lstat(host.c_str(), &st) == 0) return;
  host.resize(folder);
  std::string match = MatchFolded(host, part);
  host += '/';
  if (match.empty()) {
    exists = false;
    AppendUtf8(part, host);
  } else {
    host += match;
  }
}

// HostPath of a full path "X:\name\name..." without "..", without building
// its parts: false (and `host` left for the general way) for anything else.
bool PlainHostPath(std::u16string_view in, std::string& host) {
  if (in.size() < 3 || !IsLetter(in[0]) || in[1] != u':' || !IsSep(in[2])) return false;
  // The names are checked first, as the general way does before any look-up.
  for (size_t i = 3; i < in.size();) {
    while (i < in.size() && IsSep(in[i])) ++i;
    size_t start = i;
    while (i < in.size() && !IsSep(in[i])) ++i;
    std::u16string_view comp = in.substr(start, i - start);
    if (comp == u"..") return false;
  }
  const char16_t drive = UpperLetter(in[0]);
  host.clear();
  if (drive != u'Z') {
    host.reserve(in.size() * 3 + 64);
    AppendSystemRoot(host);
    host += "/drive_";
    host += static_cast<char>(drive - u'A' + 'a');
  }
  // Components as AppendComponents takes them: separators collapse, "."
  // is dropped, trailing dots and blanks of a name are dropped.
  std::u16string_view parts[64];
  size_t count = 0;
  for (size_t i = 3; i < in.size();) {
    while (i < in.size() && IsSep(in[i])) ++i;
    size_t start = i;
    while (i < in.size() && !IsSep(in[i])) ++i;
    std::u16string_view comp = in.substr(start, i - start);
    if (comp.empty() || comp == u".") continue;
    while (!comp.empty() && (comp.back() == u'.' || comp.back() == u' ')) comp.remove_suffix(1);
    if (comp.empty()) continue;
    if (!ValidComponent(comp)) {
      host.clear();
      return true;
    }
    if (count == std::size(parts)) return false;
    parts[count++] = comp;
  }
  bool exists = true;
  for (size_t k = 0; k < count; ++k) AppendComponent(host, parts[k], exists);
  if (host.empty()) host = "/";
  return true;
}

}  // namespace

void HostPathInto(std::u16string_view windowsPath, std::string& host) {
  if (PlainHostPath(windowsPath, host)) return;
  host = HostPath(windowsPath);
}

std::string HostPath(std::u16string_view windowsPath) {
  {
    std::string host;
    if (PlainHostPath(windowsPath, host)) return host;
  }
  std::optional<FullPath> path = Parse(windowsPath);
  if (!path || path->drive == 0) return {};
  for (const auto& part : path->parts)
    if (!ValidComponent(part)) return {};
  std::string host;
  if (path->drive != u'Z') {
    host = SystemRoot();
    host.reserve(host.size() + 8 + windowsPath.size() * 3);
    host += "/drive_";
    host += static_cast<char>(path->drive - u'A' + 'a');
  }
  bool exists = true;
  for (const auto& part : path->parts) AppendComponent(host, part, exists);
  if (host.empty()) host = "/";
  return host;
}

std::u16string WindowsPath(const std::string& hostPath) {
  std::filesystem::path p(hostPath);
  if (p.is_relative()) {
    std::error_code ec;
    p = std::filesystem::current_path(ec) / p;
  }
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  std::string root = std::filesystem::path(SystemRoot()).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::string prefix = root + "/drive_";
  if (s.size() >= prefix.size() + 1 && s.compare(0, prefix.size(), prefix) == 0) {
    char letter = s[prefix.size()];
    size_t after = prefix.size() + 1;
    if (letter >= 'a' && letter <= 'y' && (s.size() == after || s[after] == '/')) {
      std::u16string out{static_cast<char16_t>(letter - 'a' + u'A'), u':'};
      std::u16string rest = FromUtf8(s.substr(after));
      std::replace(rest.begin(), rest.end(), u'/', u'\\');
      return out + (rest.empty() ? u"\\" : rest);
    }
  }
  std::u16string rest = FromUtf8(s);
  std::replace(rest.begin(), rest.end(), u'/', u'\\');
  return u"Z:" + rest;
}

}  // namespace qvplat

namespace {

using qvplat::CopyOutPath;

}  // namespace

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return CopyOutPath(qvplat::Format(qvplat::CurrentDir()), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<qvplat::FullPath> path = qvplat::Parse(lpPathName);
  if (!path) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (path->drive == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  path->trailingSep = false;
  std::string host = qvplat::HostPath(qvplat::Format(*path));
  if (host.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    std::string parent = std::filesystem::path(host).parent_path().string();
    struct stat pst;
    bool parentIsDir = stat(parent.c_str(), &pst) == 0 && S_ISDIR(pst.st_mode);
    SetLastError(parentIsDir ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  qvplat::CwdState& state = qvplat::Cwd();
  std::lock_guard<std::mutex> guard(state.lock);
  state.cwd = *path;
  return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  std::optional<qvplat::FullPath> path;
  if (lpFileName) path = qvplat::Parse(lpFileName);
  if (!path) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::u16string full = qvplat::Format(*path);
  DWORD result = CopyOutPath(full, lpBuffer, nBufferLength);
  if (result == full.size() && lpFilePart) {
    if (path->trailingSep || path->parts.empty())
      *lpFilePart = nullptr;
    else
      *lpFilePart = lpBuffer + (full.size() - path->parts.back().size());
  }
  return result;
}
