// The path helpers of the shell's light-weight library: PathIsDirectoryW
// and PathCombineW.
#include <cstring>
#include <string>
#include <vector>

#include "platform/winfile.h"
#include "platform/winshell.h"

namespace {

// The part of a path that ".." cannot climb above: "X:\", "X:", "\\" (a UNC
// start) or "\"; `rest` gets what follows it.
std::u16string ShellPathRoot(const std::u16string& path, std::u16string& rest) {
  size_t at = 0;
  if (path.size() >= 2 && path[1] == u':') {
    at = path.size() > 2 && path[2] == u'\\' ? 3 : 2;
  } else if (path.rfind(u"\\\\", 0) == 0) {
    at = 2;
  } else if (!path.empty() && path[0] == u'\\') {
    at = 1;
  }
  rest = path.substr(at);
  return path.substr(0, at);
}

// "." segments dropped, each ".." with the segment before it (never the
// root); other segments, empty ones of doubled backslashes among them, kept.
std::u16string ShellCanonical(const std::u16string& path) {
  std::u16string rest;
  const std::u16string root = ShellPathRoot(path, rest);
  std::vector<std::u16string> kept;
  size_t start = 0;
  for (;;) {
    const size_t end = rest.find(u'\\', start);
    const std::u16string segment = rest.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    const bool last = end == std::u16string::npos;
    if (segment == u"..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.emplace_back();  // the folder above, with its backslash
    } else if (segment == u".") {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(segment);
    }
    if (last) break;
    start = end + 1;
  }
  std::u16string out = root;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += u'\\';
    out += kept[i];
  }
  // A lone trailing empty segment after the root adds nothing.
  if (kept.size() == 1 && kept[0].empty()) out = root;
  return out;
}

}  // namespace

BOOL PathIsDirectoryW(LPCWSTR pszPath) {
  if (pszPath == nullptr || *pszPath == 0) return FALSE;
  const DWORD attributes = GetFileAttributesW(pszPath);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FALSE;
  return static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY);
}

LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile) {
  if (pszDest == nullptr) return nullptr;
  if (pszDir == nullptr && pszFile == nullptr) {
    pszDest[0] = 0;
    return nullptr;
  }
  const std::u16string dir = pszDir != nullptr ? pszDir : u"";
  const std::u16string file = pszFile != nullptr ? pszFile : u"";
  std::u16string joined;
  if ((file.size() >= 2 && file[1] == u':') || file.rfind(u"\\\\", 0) == 0) {
    joined = file;
  } else if (!file.empty() && file[0] == u'\\') {
    std::u16string rest;
    std::u16string root = ShellPathRoot(dir, rest);
    while (!root.empty() && root.back() == u'\\') root.pop_back();
    joined = root + file;
  } else if (dir.empty() || file.empty()) {
    joined = dir.empty() ? file : dir;
  } else {
    joined = dir + (dir.back() == u'\\' ? u"" : u"\\") + file;
  }
  const std::u16string result = ShellCanonical(joined);
  if (result.size() + 1 > MAX_PATH) {
    pszDest[0] = 0;
    return nullptr;
  }
  std::memcpy(pszDest, result.c_str(), (result.size() + 1) * sizeof(WCHAR));
  return pszDest;
}
