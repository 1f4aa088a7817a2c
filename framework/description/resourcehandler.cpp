// The resource DLLs of the printer model: one shared module map per process
// under one process-wide lock.
#include "framework/description/resourcehandler.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/util/critsec.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// Guards the creation of the shared access, its folder, its module map and
// the two remembered default lists. Created with the module and destroyed
// after everything registered for exit has run.
CCriticalSection2& ResourceLock() {
  static CCriticalSection2 lock;
  return lock;
}

CResourceAccess* g_access = nullptr;
bool g_exitRegistered = false;
WString* g_defaultStringDll = nullptr;
WString* g_defaultLayoutDll = nullptr;

void ReleaseAtExit() { CResourceAccess::ReleaseShared(); }

// Mapped for its resources only: the entry point does not run and the
// imports are not resolved.
constexpr DWORD kResourceLoadFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH;
// The string buffer, in UTF-16 units (at most one less as text).
constexpr int kStringBufferUnits = 8192;

// The pieces of a comma-separated list, each trimmed; an empty piece stays.
std::vector<WString> SplitDllList(const WString& list) {
  std::vector<WString> names;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(WCH(','), start);
    WString name = list.substr(start, comma == WString::npos ? WString::npos : comma - start);
    TrimDllName(name);
    names.push_back(std::move(name));
    if (comma == WString::npos) return names;
    start = comma + 1;
  }
}

}  // namespace

void TrimDllName(WString& name) {
  const size_t first = name.find_first_not_of(WCH(' '));
  if (first == WString::npos) {
    name.clear();
    return;
  }
  const size_t last = name.find_last_not_of(WCH(' '));
  name = name.substr(first, last - first + 1);
}

// ---------------------------------------------------------------------------
// CResourceAccess

CResourceAccess::~CResourceAccess() {
  CCriticalSection2Guard guard(ResourceLock());
  for (auto& entry : m_modules) {
    if (entry.second != nullptr) FreeLibrary(entry.second);
  }
  m_modules.clear();
}

HMODULE CResourceAccess::GetModule(const WString& name) {
  CCriticalSection2Guard guard(ResourceLock());
  const auto found = m_modules.find(name);
  if (found != m_modules.end()) return found->second;
  const WString path = m_directory + WSTR("\\") + name;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, kResourceLoadFlags);
  m_modules.emplace(name, module);
  return module;
}

void CResourceAccess::SetDirectory(const WString& directory) {
  CCriticalSection2Guard guard(ResourceLock());
  m_directory = directory;
}

WString CResourceAccess::GetDirectory() {
  CCriticalSection2Guard guard(ResourceLock());
  return m_directory;
}

CResourceAccess* CResourceAccess::Shared() {
  CCriticalSection2Guard guard(ResourceLock());
  if (g_access == nullptr) {
    g_access = new CResourceAccess();
    if (!g_exitRegistered) {
      g_exitRegistered = true;
      std::atexit(ReleaseAtExit);
    }
  }
  return g_access;
}

void CResourceAccess::ReleaseShared() {
  CCriticalSection2Guard guard(ResourceLock());
  delete g_access;
  g_access = nullptr;
  delete g_defaultStringDll;
  g_defaultStringDll = nullptr;
  delete g_defaultLayoutDll;
  g_defaultLayoutDll = nullptr;
}

// ---------------------------------------------------------------------------
// CResourceHandler

CResourceHandler::CResourceHandler(const WString& directory) : m_access(CResourceAccess::Shared()) {
  m_access->SetDirectory(directory);
}

void CResourceHandler::SetResourceDirectory(const WString& directory) { m_access->SetDirectory(directory); }

HMODULE CResourceHandler::FindResourceModule(const WString& dllList, DWORD id, LPCWSTR type) {
  for (const WString& name : SplitDllList(dllList)) {
    HMODULE module = m_access->GetModule(name);
    if (module == nullptr) continue;
    if (id == 0) return module;
    if (FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), type) != nullptr) return module;
  }
  return nullptr;
}

bool CResourceHandler::LoadResourceString(const WString& dllList, UINT id, WString& text) {
  for (const WString& name : SplitDllList(dllList)) {
    HMODULE module = FindResourceModule(name, 0, nullptr);
    if (module == nullptr) continue;
    // The string read in place (a buffer size of 0 hands out a read-only
    // pointer into the module): a buffer of kStringBufferUnits filled for
    // every text cost more than the texts themselves. Cut as a copy into
    // that buffer would have been.
    const WCHAR* found = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&found), 0);
    if (length > 0 && found != nullptr) {
      text.assign(found, std::min<size_t>(static_cast<size_t>(length), kStringBufferUnits - 1));
      return true;
    }
  }
  return false;
}

bool CResourceHandler::LoadDefaultString(CDeviceDescription_PlugIn* description, UINT id, WString& text) {
  if (m_defaultStringDll.empty()) {
    CKWLAccess access(description);
    if (!GetDefaultResourceDll(access, "String", m_defaultStringDll)) return false;
  }
  return LoadResourceString(m_defaultStringDll, id, text);
}

// ---------------------------------------------------------------------------
// Default DLL lists

bool GetDefaultResourceDll(CKWLAccess& access, const std::string& kind, WString& dllList) {
  WString** remembered = nullptr;
  const char* keyword = nullptr;
  if (kind == "String") {
    remembered = &g_defaultStringDll;
    keyword = "*DefaultStringDLL:";
  } else if (kind == "Layout") {
    remembered = &g_defaultLayoutDll;
    keyword = "*DefaultLayoutDLL:";
  } else {
    return false;
  }
  {
    CCriticalSection2Guard guard(ResourceLock());
    if (*remembered != nullptr && !(*remembered)->empty()) {
      dllList = **remembered;
      return true;
    }
  }
  // Resolved outside the resource lock: the description's queries take the
  // description's own lock, and a description text may be resolved through
  // the resource DLLs while that lock is held, so the two are never nested
  // this way round.
  WString resolved;
  if (!ResolveResourceDllName(access, keyword, resolved)) return false;
  CCriticalSection2Guard guard(ResourceLock());
  if (*remembered == nullptr) *remembered = new WString();
  if ((*remembered)->empty()) **remembered = resolved;
  dllList = **remembered;
  return true;
}

bool ResolveResourceDllName(CKWLAccess& access, const std::string& keyword, WString& dllList) {
  if (access.GetDescription() == nullptr) return false;
  std::string option;
  if (!access.GetNthValue(nullptr, keyword, 0, option)) return false;
  NodeHandle feature;
  if (!access.FindNode(nullptr, "*Feature:", "RESDLL", feature)) return false;
  NodeHandle optionNode;
  if (!access.FindNode(&feature, "*Option:", option, optionNode)) return false;
  std::string name;
  if (!access.GetNthValue(&optionNode, "*Name:", 0, name)) return false;
  dllList = Utf8ToWide(name);
  return true;
}

}  // namespace Qvpf
