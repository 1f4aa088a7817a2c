// The module loader: ELF shared objects (code) through the host's dynamic
// loader, PE resource DLLs through the layer's own reader, the built-in
// system modules, and the resource functions over all of them.
//
// An HMODULE is the key of a module record in the process's module list, not
// an address: values start at 0x180000000 in steps of 0x10000 and are never
// reused, so a stale HMODULE finds nothing. The host executable is
// 0x140000000. A module mapped as a data file has the low bit set
// (LOAD_LIBRARY_AS_DATAFILE), or the next one (LOAD_LIBRARY_AS_IMAGE_RESOURCE),
// as the platform marks them.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/winstring.h"
#include "platform/winsys.h"

namespace qvplat {
namespace {

enum class Kind { Elf, Pe, System, Host, Implicit };
enum class View { Image, Datafile, ImageResource };

constexpr ULONG_PTR kHostValue = 0x140000000ull;
constexpr ULONG_PTR kFirstValue = 0x180000000ull;
constexpr ULONG_PTR kValueStep = 0x10000;
constexpr char16_t kSystemFolder[] = u"C:\\Windows\\System32";
constexpr char16_t kWindowsFolder[] = u"C:\\Windows";

struct Module {
  ULONG_PTR value = 0;
  Kind kind = Kind::Elf;
  View view = View::Image;
  std::string hostPath;
  std::u16string path;      // the platform's form of the path
  std::u16string baseName;  // file name of the path
  void* dl = nullptr;
  const void* elfBase = nullptr;
  dev_t dev = 0;
  ino_t ino = 0;
  std::unique_ptr<PeImage> image;  // resources, when the module has any
  DWORD refs = 1;
  bool pinned = false;
  bool attached = false;
  std::map<std::string, FARPROC> exports;
  std::map<WORD, FARPROC> ordinals;
  // The module's own symbols found before (null: not its own), and its
  // export filter: a library client asks for the same entries at every call.
  std::mutex symbolLock;
  std::map<std::string, void*, std::less<>> symbols;
  bool filterKnown = false;
  void* filter = nullptr;

  HMODULE Handle() const { return reinterpret_cast<HMODULE>(value); }
};
using ModulePtr = std::shared_ptr<Module>;

// The process's module list. The lock is the loader lock: it is held while
// an entry point runs, and it is recursive so that an entry point may load
// or query modules itself.
// A file name resolved before (a path with a drive, under one system root)
// and the identity of the file and of its folder then.
struct ResolvedPath {
  std::string hostPath;
  int kind = 0;  // FileKind
  struct stat file {};
  struct stat folder {};
};

// A name that was handed the module loaded from its resolved path, as the
// caller wrote it (and the "A" caller's text with the code page it was read
// in): a library client loads the same library by the same name around
// every call, and the name's conversion, normalisation and key cost more
// than the rest of the call. It holds while the loader's generation is the
// one it was taken in.
struct RecentLoad {
  std::u16string name;
  std::string ansiName;
  UINT codePage = 0;  // 0: no "A" text
  DWORD flags = 0;
  ULONG_PTR value = 0;
  unsigned long long generation = 0;  // 0: unused
};
constexpr size_t kRecentLoads = 4;

struct Loader {
  std::recursive_mutex lock;
  std::map<ULONG_PTR, ModulePtr> modules;
  ULONG_PTR next = kFirstValue;
  ModulePtr host;
  std::map<std::u16string, ResolvedPath> resolved;
  // Advanced by every change of the module list or of the resolved paths
  // (and by the platform's reset, which also goes before a new system
  // root): a remembered name then no longer counts.
  unsigned long long generation = 1;
  RecentLoad recent[kRecentLoads];
  size_t nextRecent = 0;
};
constexpr size_t kMaxResolvedPaths = 256;

void Changed(Loader& l) { ++l.generation; }

Loader& TheLoader() {
  // Never destroyed: modules may still be asked for while the process ends.
  static Loader* loader = new Loader;
  return *loader;
}

// ---------------------------------------------------------------------------
// Names

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string BaseName(std::u16string_view path) {
  size_t cut = path.find_last_of(u"\\/");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

bool HasPath(std::u16string_view name) {
  return std::any_of(name.begin(), name.end(), [](char16_t c) { return IsSep(c) || c == u':'; });
}

// Backslashes for separators and the platform's default extension: ".dll"
// is added to a file name without one; a trailing "." stands for no
// extension and is dropped.
std::u16string NormalizeName(std::u16string_view name) {
  std::u16string n(name);
  for (auto& c : n) {
    if (c == u'/') c = u'\\';
  }
  size_t start = n.find_last_of(u'\\');
  start = start == std::u16string::npos ? 0 : start + 1;
  if (start >= n.size()) return n;
  if (n.back() == u'.') {
    n.pop_back();
  } else if (n.find(u'.', start) == std::u16string::npos) {
    n += u".dll";
  }
  return n;
}

std::u16string FolderOf(std::u16string_view path) {
  size_t cut = path.find_last_of(u'\\');
  return std::u16string(cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut));
}

std::u16string FromAnsi(LPCSTR text) { return text ? AnsiToWide(text, CP_ACP) : std::u16string(); }

// Converts to the ANSI code page whole characters only, at most `limit`
// bytes of output.
std::string ToAnsi(std::u16string_view text, size_t limit) {
  std::string out;
  char buffer[8];
  for (size_t i = 0; i < text.size();) {
    int units = (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
    int n = WideCharToMultiByte(CP_ACP, 0, text.data() + i, units, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) n = 0;
    if (out.size() + static_cast<size_t>(n) > limit) break;
    out.append(buffer, static_cast<size_t>(n));
    i += static_cast<size_t>(units);
  }
  return out;
}

// ---------------------------------------------------------------------------
// ELF objects

const void* ObjectBase(void* dl) {
  struct link_map* map = nullptr;
  if (dl == nullptr || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
  Dl_info info;
  if (map->l_ld != nullptr && dladdr(map->l_ld, &info) != 0 && info.dli_fbase != nullptr) return info.dli_fbase;
  return reinterpret_cast<const void*>(map->l_addr);
}

// Whether an address lies in the module's own object (dlsym also finds
// what the module's dependencies define).
bool InObject(const Module& m, const void* address) {
  Dl_info info;
  return address != nullptr && m.elfBase != nullptr && dladdr(address, &info) != 0 && info.dli_fbase == m.elfBase;
}

void* OwnSymbol(const Module& m, const char* name) {
  if (m.dl == nullptr) return nullptr;
  void* symbol = dlsym(m.dl, name);
  return InObject(m, symbol) ? symbol : nullptr;
}

PDLLMAIN EntryPoint(const Module& m) { return reinterpret_cast<PDLLMAIN>(OwnSymbol(m, "DllMain")); }

void AttachEmbeddedResources(Module& m) {
  const void* bytes = OwnSymbol(m, QV_MODULE_RESOURCE_IMAGE_SYMBOL);
  const void* count = OwnSymbol(m, QV_MODULE_RESOURCE_SIZE_SYMBOL);
  if (bytes == nullptr || count == nullptr) return;
  unsigned long long size = 0;
  std::memcpy(&size, count, sizeof size);
  if (size == 0 || size > PeImage::kMaxFileSize) return;
  const BYTE* first = static_cast<const BYTE*>(bytes);
  DWORD error = 0;
  m.image = PeImage::Parse(std::vector<BYTE>(first, first + size), &error);
}

DWORD DlErrorCode(const char* message) {
  std::string text = message ? message : "";
  if (text.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
  if (text.find("cannot open shared object") != std::string::npos) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

std::string ExecutablePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// ---------------------------------------------------------------------------
// Files

enum class FileKind { Missing, Elf, Pe, Bad };

// The host's dynamic loader needs no help, but the platform's name
// resolution matches every folder of a path without regard to case, a
// `stat` and a listing per folder. A library client that loads and frees
// its library around every call (as the device configuration's does) would
// pay that each time: a path resolved before is used again while the file
// and its folder are the very ones seen then (device, inode, size, change
// times), so a file replaced, renamed or joined by another spelling of its
// name in that folder is resolved afresh.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::string HostFolderOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Only paths with a drive are kept: what they name does not follow the
// current directory. The key holds the system root they were resolved on.
std::u16string ResolvedKey(const std::u16string& candidate) {
  if (candidate.size() < 3 || candidate[1] != u':' || !IsSep(candidate[2])) return std::u16string();
  std::u16string key = FromUtf8(SystemRoot());
  key += u'|';
  key += candidate;
  for (char16_t& c : key) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return key;
}

FileKind Probe(const std::string& hostPath, struct stat* st) {
  if (hostPath.empty() || stat(hostPath.c_str(), st) != 0 || !S_ISREG(st->st_mode)) return FileKind::Missing;
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileKind::Missing;
  unsigned char magic[4] = {0, 0, 0, 0};
  ssize_t n = read(fd, magic, sizeof magic);
  close(fd);
  if (n == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') return FileKind::Elf;
  if (n >= 2 && magic[0] == 'M' && magic[1] == 'Z') return FileKind::Pe;
  return FileKind::Bad;
}

bool ReadWholeFile(const std::string& hostPath, std::vector<BYTE>* bytes, DWORD* error) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    *error = ERROR_MOD_NOT_FOUND;
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > PeImage::kMaxFileSize) {
    *error = ERROR_BAD_EXE_FORMAT;
    return false;
  }
  in.seekg(0);
  bytes->resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size)) {
    *error = ERROR_BAD_EXE_FORMAT;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The module list (the loader lock is held by every caller)

ULONG_PTR NewValue(Loader& l, View view) {
  Changed(l);
  ULONG_PTR value = l.next;
  l.next += kValueStep;
  if (view == View::Datafile) value |= 1;
  if (view == View::ImageResource) value |= 2;
  return value;
}

ModulePtr HostModule(Loader& l) {
  if (!l.host) {
    auto m = std::make_shared<Module>();
    m->value = kHostValue;
    m->kind = Kind::Host;
    m->pinned = true;
    m->hostPath = ExecutablePath();
    m->path = WindowsPath(m->hostPath);
    m->baseName = BaseName(m->path);
    struct stat st;
    if (stat(m->hostPath.c_str(), &st) == 0) {
      m->dev = st.st_dev;
      m->ino = st.st_ino;
    }
    m->dl = dlopen(nullptr, RTLD_NOW);
    m->elfBase = ObjectBase(m->dl);
    AttachEmbeddedResources(*m);
    Changed(l);
    l.modules[m->value] = m;
    l.host = m;
  }
  return l.host;
}

ModulePtr Find(Loader& l, HMODULE handle) {
  if (handle == nullptr) return HostModule(l);
  auto it = l.modules.find(reinterpret_cast<ULONG_PTR>(handle));
  return it == l.modules.end() ? nullptr : it->second;
}

ModulePtr Lookup(HMODULE handle) {
  Loader& l = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  return Find(l, handle);
}

ModulePtr SystemModule(Loader& l, std::u16string_view normalized) {
  std::u16string base = BaseName(normalized);
  if (HasPath(normalized) && !EqualsIgnoreCase(FolderOf(normalized), kSystemFolder)) return nullptr;
  for (auto& [value, m] : l.modules) {
    if (m->kind == Kind::System && EqualsIgnoreCase(m->baseName, base)) return m;
  }
  return nullptr;
}

ModulePtr CreateSystemModule(Loader& l, std::u16string_view name) {
  std::u16string normalized = NormalizeName(BaseName(name));
  if (ModulePtr m = SystemModule(l, normalized)) return m;
  auto m = std::make_shared<Module>();
  m->value = NewValue(l, View::Image);
  m->kind = Kind::System;
  m->pinned = true;
  m->baseName = normalized;
  m->path = std::u16string(kSystemFolder) + u"\\" + normalized;
  l.modules[m->value] = m;
  return m;
}

void AddRef(Module& m) {
  if (!m.pinned) ++m.refs;
}

// Runs the detach notification, then takes the module out of the list and
// unmaps it. The notification comes first so that the module can still ask
// for its own name while it runs.
void Unload(Loader& l, const ModulePtr& m) {
  if (m->attached) {
    m->attached = false;
    if (PDLLMAIN entry = EntryPoint(*m)) entry(m->Handle(), DLL_PROCESS_DETACH, nullptr);
  }
  Changed(l);
  l.modules.erase(m->value);
  if (m->dl != nullptr) {
    void* dl = nullptr;
    {
      std::lock_guard<std::mutex> guard(m->symbolLock);
      std::swap(dl, m->dl);
      m->symbols.clear();
    }
    dlclose(dl);
  }
}

HMODULE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

HMODULE LoadFile(Loader& l, FileKind kind, const std::string& hostPath, const struct stat& st, View view,
                 bool runEntry) {
  auto m = std::make_shared<Module>();
  m->view = view;
  m->hostPath = hostPath;
  m->path = WindowsPath(hostPath);
  m->baseName = BaseName(m->path);
  m->dev = st.st_dev;
  m->ino = st.st_ino;
  if (kind == FileKind::Pe) {
    std::vector<BYTE> bytes;
    DWORD error = 0;
    if (!ReadWholeFile(hostPath, &bytes, &error)) return Fail(error);
    m->kind = Kind::Pe;
    m->image = PeImage::Parse(std::move(bytes), &error);
    if (!m->image) return Fail(error);
    m->value = NewValue(l, view);
    l.modules[m->value] = m;
    return m->Handle();
  }

  void* dl = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl == nullptr) return Fail(DlErrorCode(dlerror()));
  for (auto& [value, other] : l.modules) {
    // The same object reached through another name (a link).
    if (other->dl == dl && other->view == view && other->kind == Kind::Elf) {
      dlclose(dl);
      AddRef(*other);
      return other->Handle();
    }
  }
  m->kind = Kind::Elf;
  m->dl = dl;
  m->elfBase = ObjectBase(dl);
  AttachEmbeddedResources(*m);
  m->value = NewValue(l, view);
  l.modules[m->value] = m;
  if (runEntry) {
    if (PDLLMAIN entry = EntryPoint(*m)) {
      m->attached = true;
      if (!entry(m->Handle(), DLL_PROCESS_ATTACH, nullptr)) {
        // A refused attach is followed by the detach notification, and the
        // module is unloaded again.
        Unload(l, m);
        return Fail(ERROR_DLL_INIT_FAILED);
      }
    }
  }
  return m->Handle();
}

// Where a name without a path is looked for: the folder of the host
// executable, the system folder, the Windows folder, the current directory.
std::vector<std::u16string> Candidates(Loader& l, const std::u16string& name) {
  if (HasPath(name)) return {name};
  std::vector<std::u16string> list;
  std::u16string exeFolder = FolderOf(HostModule(l)->path);
  if (!exeFolder.empty()) list.push_back(exeFolder + u"\\" + name);
  list.push_back(std::u16string(kSystemFolder) + u"\\" + name);
  list.push_back(std::u16string(kWindowsFolder) + u"\\" + name);
  list.push_back(name);
  return list;
}

// The module a remembered name was handed, counted once more; null when
// no entry of this generation matches.
template <class Match>
HMODULE RecentHandle(Loader& l, DWORD flags, Match&& match) {
  for (RecentLoad& entry : l.recent) {
    if (entry.generation != l.generation || entry.flags != flags || !match(entry)) continue;
    auto it = l.modules.find(entry.value);
    if (it == l.modules.end()) return nullptr;
    AddRef(*it->second);
    return it->second->Handle();
  }
  return nullptr;
}

void RememberLoad(Loader& l, const std::u16string& name, DWORD flags, ULONG_PTR value) {
  for (RecentLoad& entry : l.recent) {
    if (entry.generation == l.generation && entry.flags == flags && entry.name == name) return;
  }
  RecentLoad& entry = l.recent[l.nextRecent];
  l.nextRecent = (l.nextRecent + 1) % kRecentLoads;
  entry = RecentLoad{name, std::string(), 0, flags, value, l.generation};
}

HMODULE Load(const std::u16string& rawName, DWORD flags) {
  constexpr DWORD kKnownFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE |
                                LOAD_WITH_ALTERED_SEARCH_PATH | LOAD_IGNORE_CODE_AUTHZ_LEVEL |
                                LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
  if (flags & ~kKnownFlags) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string name = NormalizeName(rawName);
  if (name.empty() || BaseName(name).empty()) return Fail(ERROR_MOD_NOT_FOUND);
  View view = View::Image;
  if (flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) {
    view = View::ImageResource;
  } else if (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) {
    view = View::Datafile;
  }
  const bool runEntry = view == View::Image && !(flags & DONT_RESOLVE_DLL_REFERENCES);

  Loader& l = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  if (HMODULE recent = RecentHandle(l, flags, [&](const RecentLoad& e) { return e.name == rawName; })) return recent;
  if (ModulePtr system = SystemModule(l, name)) return system->Handle();
  if (!HasPath(name) && view == View::Image) {
    // A module of that file name that is already loaded is used again.
    for (auto& [value, m] : l.modules) {
      if ((m->kind == Kind::Elf || m->kind == Kind::Pe) && m->view == View::Image &&
          EqualsIgnoreCase(m->baseName, name)) {
        AddRef(*m);
        return m->Handle();
      }
    }
  }

  std::string hostPath;
  FileKind kind = FileKind::Missing;
  struct stat st;
  const std::vector<std::u16string> candidates = Candidates(l, name);
  // Only the first place looked in is kept: a file that appears in an
  // earlier place must win over one found later.
  const std::u16string key = ResolvedKey(candidates.front());
  if (!key.empty()) {
    auto it = l.resolved.find(key);
    if (it != l.resolved.end() && view == View::Image) {
      // The platform hands out a module loaded from that very path without
      // looking at the file again.
      for (auto& [value, m] : l.modules) {
        if ((m->kind == Kind::Elf || m->kind == Kind::Pe) && m->view == view && m->hostPath == it->second.hostPath) {
          AddRef(*m);
          RememberLoad(l, rawName, flags, m->value);
          return m->Handle();
        }
      }
    }
    if (it != l.resolved.end()) {
      struct stat folder;
      if (stat(it->second.hostPath.c_str(), &st) == 0 && SameFile(st, it->second.file) &&
          stat(HostFolderOf(it->second.hostPath).c_str(), &folder) == 0 && SameFile(folder, it->second.folder)) {
        hostPath = it->second.hostPath;
        kind = static_cast<FileKind>(it->second.kind);
      } else {
        l.resolved.erase(it);
        Changed(l);
      }
    }
  }
  for (size_t i = 0; kind == FileKind::Missing && i < candidates.size(); ++i) {
    hostPath = HostPath(candidates[i]);
    kind = Probe(hostPath, &st);
    if (i == 0 && !key.empty() && (kind == FileKind::Elf || kind == FileKind::Pe)) {
      ResolvedPath entry{hostPath, static_cast<int>(kind), st, {}};
      if (stat(HostFolderOf(hostPath).c_str(), &entry.folder) == 0) {
        if (l.resolved.size() >= kMaxResolvedPaths) l.resolved.clear();
        l.resolved.insert_or_assign(key, std::move(entry));
        Changed(l);
      }
    }
  }
  if (kind == FileKind::Missing) return Fail(ERROR_MOD_NOT_FOUND);
  if (kind == FileKind::Bad) return Fail(ERROR_BAD_EXE_FORMAT);

  ModulePtr host = HostModule(l);
  if (host->ino == st.st_ino && host->dev == st.st_dev) return host->Handle();
  for (auto& [value, m] : l.modules) {
    if ((m->kind == Kind::Elf || m->kind == Kind::Pe) && m->view == view && m->dev == st.st_dev &&
        m->ino == st.st_ino) {
      AddRef(*m);
      return m->Handle();
    }
  }
  return LoadFile(l, kind, hostPath, st, view, runEntry);
}

// The module of a name (GetModuleHandleW): loaded images only, by file name
// or, for a name with a path, by the file it names.
ModulePtr FindByName(Loader& l, const std::u16string& rawName) {
  std::u16string name = NormalizeName(rawName);
  if (name.empty()) return nullptr;
  if (ModulePtr system = SystemModule(l, name)) return system;
  ModulePtr host = HostModule(l);
  if (!HasPath(name)) {
    for (auto& [value, m] : l.modules) {
      if (m->kind != Kind::System && m->view == View::Image && EqualsIgnoreCase(m->baseName, name)) return m;
    }
    return nullptr;
  }
  struct stat st;
  std::string hostPath = HostPath(name);
  if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return nullptr;
  for (auto& [value, m] : l.modules) {
    if (m->kind != Kind::System && m->view == View::Image && m->dev == st.st_dev && m->ino == st.st_ino) return m;
  }
  return nullptr;
}

// The module that holds an address: one of the list, or a shared object that
// came with the process (recorded on first use, never unloaded).
ModulePtr FindByAddress(Loader& l, const void* address) {
  Dl_info info;
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return nullptr;
  ModulePtr host = HostModule(l);
  for (auto& [value, m] : l.modules) {
    if (m->view == View::Image && m->elfBase == info.dli_fbase &&
        (m->kind == Kind::Elf || m->kind == Kind::Host || m->kind == Kind::Implicit)) {
      return m;
    }
  }
  if (info.dli_fname == nullptr || info.dli_fname[0] == '\0') return nullptr;
  auto m = std::make_shared<Module>();
  m->kind = Kind::Implicit;
  m->pinned = true;
  m->hostPath = info.dli_fname;
  m->path = WindowsPath(m->hostPath);
  m->baseName = BaseName(m->path);
  struct stat st;
  if (stat(m->hostPath.c_str(), &st) == 0) {
    m->dev = st.st_dev;
    m->ino = st.st_ino;
  }
  m->dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  m->elfBase = info.dli_fbase;
  AttachEmbeddedResources(*m);
  m->value = NewValue(l, View::Image);
  l.modules[m->value] = m;
  return m;
}

// Frees every module loaded since the last reset, newest first; system
// modules, the host and pinned modules stay.
void ResetModules() {
  Loader& l = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  std::vector<ModulePtr> doomed;
  for (auto& [value, m] : l.modules) {
    if (!m->pinned) doomed.push_back(m);
  }
  std::sort(doomed.begin(), doomed.end(), [](const ModulePtr& a, const ModulePtr& b) { return a->value > b->value; });
  for (const ModulePtr& m : doomed) Unload(l, m);
  l.resolved.clear();
  Changed(l);
}

// ---------------------------------------------------------------------------
// Resources

ModulePtr ResourceModule(HMODULE module, DWORD* error) {
  ModulePtr m = Lookup(module);
  if (!m) {
    *error = ERROR_INVALID_HANDLE;
  } else if (!m->image) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return nullptr;
  }
  return m;
}

const ResourceEntry* FindEntry(const Module& m, const ResourceId& type, const ResourceId& name, LANGID language) {
  DWORD error = 0;
  const ResourceEntry* e = m.image->Find(type, name, language, &error);
  if (e == nullptr) SetLastError(error);
  return e;
}

// A resource entry of a module, checked against the module's own entries.
const ResourceEntry* CheckedEntry(HMODULE module, HRSRC resource, ModulePtr* holder) {
  DWORD error = 0;
  ModulePtr m = ResourceModule(module, &error);
  if (!m) {
    SetLastError(error);
    return nullptr;
  }
  auto* e = reinterpret_cast<const ResourceEntry*>(resource);
  if (!m->image->Owns(e)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  *holder = std::move(m);
  return e;
}

// A resource type or name as the enumeration callbacks receive it: the
// integer itself, or a NUL-terminated string that lives during the call.
LPWSTR ParamOf(const ResourceId& id, std::u16string* storage) {
  if (!id.isName) return MAKEINTRESOURCEW(id.id);
  *storage = id.name;
  return storage->data();
}

[[maybe_unused]] const bool kModuleResetRegistered = [] {
  RegisterReset(&ResetModules);
  const char16_t* k = u"kernel32.dll";
  RegisterSystemExport(k, "LoadLibraryW", reinterpret_cast<FARPROC>(&LoadLibraryW));
  RegisterSystemExport(k, "LoadLibraryA", reinterpret_cast<FARPROC>(&LoadLibraryA));
  RegisterSystemExport(k, "LoadLibraryExW", reinterpret_cast<FARPROC>(&LoadLibraryExW));
  RegisterSystemExport(k, "LoadLibraryExA", reinterpret_cast<FARPROC>(&LoadLibraryExA));
  RegisterSystemExport(k, "FreeLibrary", reinterpret_cast<FARPROC>(&FreeLibrary));
  RegisterSystemExport(k, "GetProcAddress", reinterpret_cast<FARPROC>(&GetProcAddress));
  RegisterSystemExport(k, "GetModuleFileNameW", reinterpret_cast<FARPROC>(&GetModuleFileNameW));
  RegisterSystemExport(k, "GetModuleFileNameA", reinterpret_cast<FARPROC>(&GetModuleFileNameA));
  RegisterSystemExport(k, "GetModuleHandleW", reinterpret_cast<FARPROC>(&GetModuleHandleW));
  RegisterSystemExport(k, "GetModuleHandleA", reinterpret_cast<FARPROC>(&GetModuleHandleA));
  RegisterSystemExport(k, "GetModuleHandleExW", reinterpret_cast<FARPROC>(&GetModuleHandleExW));
  RegisterSystemExport(k, "FindResourceW", reinterpret_cast<FARPROC>(&FindResourceW));
  RegisterSystemExport(k, "FindResourceExW", reinterpret_cast<FARPROC>(&FindResourceExW));
  RegisterSystemExport(k, "LoadResource", reinterpret_cast<FARPROC>(&LoadResource));
  RegisterSystemExport(k, "LockResource", reinterpret_cast<FARPROC>(&LockResource));
  RegisterSystemExport(k, "SizeofResource", reinterpret_cast<FARPROC>(&SizeofResource));
  RegisterSystemExport(k, "GetSystemInfo", reinterpret_cast<FARPROC>(&GetSystemInfo));
  RegisterSystemExport(k, "GetNativeSystemInfo", reinterpret_cast<FARPROC>(&GetNativeSystemInfo));
  RegisterSystemExport(u"user32.dll", "LoadStringW", reinterpret_cast<FARPROC>(&LoadStringW));
  RegisterSystemExport(u"user32.dll", "LoadStringA", reinterpret_cast<FARPROC>(&LoadStringA));
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------
// Services for the rest of the layer

void RegisterSystemExport(std::u16string_view module, const char* name, FARPROC function) {
  Loader& l = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  CreateSystemModule(l, module)->exports[name] = function;
}

void RegisterSystemOrdinal(std::u16string_view module, WORD ordinal, FARPROC function) {
  Loader& l = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  CreateSystemModule(l, module)->ordinals[ordinal] = function;
}

std::string ModuleHostPath(HMODULE module) {
  ModulePtr m = Lookup(module);
  return m ? m->hostPath : std::string();
}

bool ModuleResource(HMODULE module, LPCWSTR type, LPCWSTR name, std::span<const BYTE>* bytes) {
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return false;
  const auto* e = reinterpret_cast<const ResourceEntry*>(found);
  *bytes = std::span<const BYTE>(e->data, e->size);
  return true;
}

bool DialogTemplateResource(HMODULE module, LPCWSTR name, std::span<const BYTE>* bytes, DialogTemplateInfo* info) {
  std::span<const BYTE> data;
  if (!ModuleResource(module, RT_DIALOG, name, &data)) return false;
  if (!ParseDialogTemplate(data, info)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  *bytes = data;
  return true;
}

bool ResourceBytesAt(const void* address, std::span<const BYTE>* bytes) {
  Loader& l = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  const auto* p = static_cast<const BYTE*>(address);
  for (const auto& [value, m] : l.modules) {
    if (!m->image) continue;
    for (const ResourceEntry& e : m->image->Resources()) {
      if (e.data == nullptr || p < e.data || p >= e.data + e.size) continue;
      *bytes = std::span<const BYTE>(p, static_cast<size_t>(e.data + e.size - p));
      return true;
    }
  }
  return false;
}

bool BitmapResource(HMODULE module, LPCWSTR name, std::span<const BYTE>* bytes) {
  std::span<const BYTE> data;
  if (!ModuleResource(module, RT_BITMAP, name, &data)) return false;
  if (!CheckBitmapResource(data)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  *bytes = data;
  return true;
}

bool IconResource(HMODULE module, LPCWSTR name, int size, std::span<const BYTE>* bytes) {
  std::span<const BYTE> group;
  if (!ModuleResource(module, RT_GROUP_ICON, name, &group)) return false;
  std::vector<GroupIconEntry> entries;
  if (!ParseGroupIcon(group, &entries) || entries.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  auto pixels = [](const GroupIconEntry& e) { return e.width == 0 ? 256 : int{e.width}; };
  const GroupIconEntry* best = nullptr;
  auto better = [&](const GroupIconEntry& e) {
    if (best == nullptr) return true;
    int a = pixels(e);
    int b = pixels(*best);
    if (a == b) return e.bitCount > best->bitCount;
    bool aFits = a >= size;
    bool bFits = b >= size;
    if (aFits != bFits) return aFits;
    return aFits ? a < b : a > b;
  };
  for (const GroupIconEntry& e : entries) {
    if (better(e)) best = &e;
  }
  return ModuleResource(module, RT_ICON, MAKEINTRESOURCEW(best->id), bytes);
}

}  // namespace qvplat

using qvplat::Kind;
using qvplat::ModulePtr;
using qvplat::ResourceEntry;
using qvplat::ResourceId;

// ---------------------------------------------------------------------------
// Loading

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (lpLibFileName == nullptr || hFile != nullptr) return qvplat::Fail(ERROR_INVALID_PARAMETER);
  return qvplat::Load(lpLibFileName, dwFlags);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (lpLibFileName == nullptr) return qvplat::Fail(ERROR_INVALID_PARAMETER);
  qvplat::Loader& l = qvplat::TheLoader();
  const UINT codePage = GetACP();
  if (hFile == nullptr) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    if (HMODULE recent = qvplat::RecentHandle(l, dwFlags, [&](const qvplat::RecentLoad& e) {
          return e.codePage == codePage && e.ansiName == lpLibFileName;
        }))
      return recent;
  }
  std::u16string name = qvplat::FromAnsi(lpLibFileName);
  HMODULE module = LoadLibraryExW(name.c_str(), hFile, dwFlags);
  if (module != nullptr) {
    // The wide name's entry, when it was remembered, also stands for this
    // text in this code page.
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    for (qvplat::RecentLoad& entry : l.recent) {
      if (entry.generation == l.generation && entry.flags == dwFlags && entry.name == name &&
          entry.value == reinterpret_cast<ULONG_PTR>(module)) {
        entry.ansiName = lpLibFileName;
        entry.codePage = codePage;
      }
    }
  }
  return module;
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE hLibModule) {
  qvplat::Loader& l = qvplat::TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  auto it = l.modules.find(reinterpret_cast<ULONG_PTR>(hLibModule));
  if (hLibModule == nullptr || it == l.modules.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  ModulePtr m = it->second;
  if (m->pinned) return TRUE;
  if (--m->refs == 0) qvplat::Unload(l, m);
  return TRUE;
}

// The optional export of a module that tells entries it does not offer now
// (non-zero: "not found").
constexpr char kHidesExportSymbol[] = "QvHidesExport";

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  ModulePtr m = qvplat::Lookup(hModule);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto notFound = []() -> FARPROC {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  };
  if (IS_INTRESOURCE(lpProcName)) {
    WORD ordinal = LOWORD(reinterpret_cast<ULONG_PTR>(lpProcName));
    auto it = m->ordinals.find(ordinal);
    return it == m->ordinals.end() ? notFound() : it->second;
  }
  if (m->kind == Kind::System) {
    auto it = m->exports.find(lpProcName);
    return it == m->exports.end() ? notFound() : it->second;
  }
  if (m->view != qvplat::View::Image) return notFound();
  // A stand-in module may leave entries out while it runs.
  using HidesExport = int (*)(const char*);
  void* symbol = nullptr;
  void* filter = nullptr;
  {
    std::lock_guard<std::mutex> guard(m->symbolLock);
    if (m->dl == nullptr) return notFound();
    if (!m->filterKnown) {
      m->filter = qvplat::OwnSymbol(*m, kHidesExportSymbol);
      m->filterKnown = true;
    }
    filter = m->filter;
  }
  if (auto hides = reinterpret_cast<HidesExport>(filter); hides != nullptr && hides(lpProcName) != 0)
    return notFound();
  {
    std::lock_guard<std::mutex> guard(m->symbolLock);
    if (m->dl == nullptr) return notFound();
    auto it = m->symbols.find(std::string_view(lpProcName));
    if (it != m->symbols.end()) {
      symbol = it->second;
    } else {
      symbol = qvplat::OwnSymbol(*m, lpProcName);
      if (m->symbols.size() < 1024) m->symbols.emplace(lpProcName, symbol);
    }
  }
  return symbol == nullptr ? notFound() : reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  ModulePtr m = qvplat::Lookup(hModule);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (lpFilename == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string& path = m->path;
  if (path.size() < nSize) {
    std::copy(path.begin(), path.end(), lpFilename);
    lpFilename[path.size()] = 0;
    return static_cast<DWORD>(path.size());
  }
  // Too small: the path is cut to nSize - 1 characters and terminated.
  std::copy(path.begin(), path.begin() + (nSize - 1), lpFilename);
  lpFilename[nSize - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  ModulePtr m = qvplat::Lookup(hModule);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (lpFilename == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string whole = qvplat::ToAnsi(m->path, SIZE_MAX);
  if (whole.size() < nSize) {
    std::memcpy(lpFilename, whole.data(), whole.size());
    lpFilename[whole.size()] = 0;
    return static_cast<DWORD>(whole.size());
  }
  std::string cut = qvplat::ToAnsi(m->path, nSize - 1);
  std::memcpy(lpFilename, cut.data(), cut.size());
  lpFilename[cut.size()] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  qvplat::Loader& l = qvplat::TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  ModulePtr m = lpModuleName == nullptr ? qvplat::HostModule(l) : qvplat::FindByName(l, lpModuleName);
  if (!m) return qvplat::Fail(ERROR_MOD_NOT_FOUND);
  return m->Handle();
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (lpModuleName == nullptr) return GetModuleHandleW(nullptr);
  std::u16string name = qvplat::FromAnsi(lpModuleName);
  return GetModuleHandleW(name.c_str());
}

BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                           GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  if (phModule != nullptr) *phModule = nullptr;
  if (phModule == nullptr || (dwFlags & ~kKnown) ||
      ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qvplat::Loader& l = qvplat::TheLoader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  ModulePtr m;
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    m = qvplat::FindByAddress(l, lpModuleName);
  } else {
    m = lpModuleName == nullptr ? qvplat::HostModule(l) : qvplat::FindByName(l, lpModuleName);
  }
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) {
    m->pinned = true;
  } else if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
    qvplat::AddRef(*m);
  }
  *phModule = m->Handle();
  return TRUE;
}

BOOL DisableThreadLibraryCalls(HMODULE hLibModule) {
  if (!qvplat::Lookup(hLibModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Resources

HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  DWORD error = 0;
  ModulePtr m = qvplat::ResourceModule(hModule, &error);
  if (!m) {
    SetLastError(error);
    return nullptr;
  }
  const ResourceEntry* e =
      qvplat::FindEntry(*m, ResourceId::FromParam(lpType), ResourceId::FromParam(lpName), wLanguage);
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  return FindResourceExW(hModule, lpType, lpName, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  ModulePtr holder;
  const ResourceEntry* e = qvplat::CheckedEntry(hModule, hResInfo, &holder);
  return e == nullptr ? nullptr : const_cast<BYTE*>(e->data);
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  ModulePtr holder;
  const ResourceEntry* e = qvplat::CheckedEntry(hModule, hResInfo, &holder);
  return e == nullptr ? 0 : e->size;
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD error = 0;
  ModulePtr m = qvplat::ResourceModule(hInstance, &error);
  if (!m) {
    SetLastError(error);
    return 0;
  }
  // Strings are stored sixteen to a block; block n holds ids 16(n-1) to 16n-1.
  const WORD id = LOWORD(uID);
  const ResourceEntry* block = qvplat::FindEntry(*m, ResourceId::Int(6), ResourceId::Int(static_cast<WORD>((id >> 4) + 1)),
                                                 MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  if (block == nullptr) return 0;
  const WCHAR* text = nullptr;
  size_t length = 0;
  if (!qvplat::StringFromBlock(std::span<const BYTE>(block->data, block->size), id & 15, &text, &length)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (cchBufferMax == 0) {
    // The caller receives a read-only pointer to the string in the module
    // (not terminated) in place of a copy.
    std::memcpy(lpBuffer, &text, sizeof text);
    return static_cast<int>(length);
  }
  size_t n = std::min(length, static_cast<size_t>(cchBufferMax) - 1);
  std::memcpy(lpBuffer, text, n * sizeof(WCHAR));
  lpBuffer[n] = 0;
  return static_cast<int>(n);
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* text = nullptr;
  int length = LoadStringW(hInstance, uID, reinterpret_cast<LPWSTR>(&text), 0);
  std::string converted;
  if (length > 0) {
    converted = qvplat::ToAnsi(std::u16string_view(text, static_cast<size_t>(length)),
                               static_cast<size_t>(cchBufferMax) - 1);
  }
  std::memcpy(lpBuffer, converted.data(), converted.size());
  lpBuffer[converted.size()] = 0;
  return static_cast<int>(converted.size());
}

BOOL EnumResourceTypesW(HMODULE hModule, ENUMRESTYPEPROCW lpEnumFunc, LONG_PTR lParam) {
  DWORD error = 0;
  ModulePtr m = qvplat::ResourceModule(hModule, &error);
  if (!m || lpEnumFunc == nullptr) {
    SetLastError(m ? ERROR_INVALID_PARAMETER : error);
    return FALSE;
  }
  std::vector<const ResourceId*> seen;
  for (const ResourceEntry& e : m->image->Resources()) {
    if (std::none_of(seen.begin(), seen.end(), [&](const ResourceId* id) { return id->Matches(*e.type); })) {
      seen.push_back(e.type);
    }
  }
  if (seen.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  for (const ResourceId* type : seen) {
    std::u16string storage;
    if (!lpEnumFunc(hModule, qvplat::ParamOf(*type, &storage), lParam)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam) {
  DWORD error = 0;
  ModulePtr m = qvplat::ResourceModule(hModule, &error);
  if (!m || lpEnumFunc == nullptr) {
    SetLastError(m ? ERROR_INVALID_PARAMETER : error);
    return FALSE;
  }
  ResourceId type = ResourceId::FromParam(lpType);
  std::vector<const ResourceId*> seen;
  for (const ResourceEntry& e : m->image->Resources()) {
    if (!e.type->Matches(type)) continue;
    if (std::none_of(seen.begin(), seen.end(), [&](const ResourceId* id) { return id->Matches(*e.name); })) {
      seen.push_back(e.name);
    }
  }
  if (seen.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  for (const ResourceId* name : seen) {
    std::u16string storage;
    if (!lpEnumFunc(hModule, lpType, qvplat::ParamOf(*name, &storage), lParam)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL EnumResourceLanguagesW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, ENUMRESLANGPROCW lpEnumFunc,
                            LONG_PTR lParam) {
  DWORD error = 0;
  ModulePtr m = qvplat::ResourceModule(hModule, &error);
  if (!m || lpEnumFunc == nullptr) {
    SetLastError(m ? ERROR_INVALID_PARAMETER : error);
    return FALSE;
  }
  ResourceId type = ResourceId::FromParam(lpType);
  ResourceId name = ResourceId::FromParam(lpName);
  bool typeSeen = false;
  std::vector<LANGID> languages;
  for (const ResourceEntry& e : m->image->Resources()) {
    if (!e.type->Matches(type)) continue;
    typeSeen = true;
    if (e.name->Matches(name) && std::find(languages.begin(), languages.end(), e.language) == languages.end()) {
      languages.push_back(e.language);
    }
  }
  if (languages.empty()) {
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  for (LANGID language : languages) {
    if (!lpEnumFunc(hModule, lpType, lpName, language, lParam)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}
