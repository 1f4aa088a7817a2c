#include "framework/description/kwlsingleton.h"
#include "platform/qvplat.h"


#include "framework/description/kwltree.h"
#include "framework/description/preconfig.h"
#include "framework/util/critsec.h"
#include "framework/util/driverinfo.h"
#include "framework/util/myhash.h"
#include "framework/util/qvfile.h"

namespace Qvpf {

namespace {

// The loader's lock: one process-wide critical section from module load to
// module unload. The singleton is created after it and so destroyed first.
CCriticalSection2 g_loaderLock;

// A file wrapper whose handle the cache writer needs for SetFileTime.
class CCacheFileWriter : public CQvFile {
 public:
  HANDLE Handle() const { return m_handle; }
};

// Deletes the generated pre-configuration file however the parse ends.
struct TemporaryFile {
  WString path;
  ~TemporaryFile() {
    if (!path.empty()) DeleteFileW(path.c_str());
  }
};

}  // namespace

DWORD ComputeDescriptionFileSetHash(const CKwlFileInfo& files, const WString& configPath) {
  std::vector<WString> paths;
  for (int i = 0; i < files.GetFileCount(); ++i) paths.push_back(files.GetFileName(i));
  paths.push_back(configPath);
  // Included files are not description files of their own, but the cache
  // holds their content as well; they are hashed after the configuration
  // file so that the hash of a file set without them is unchanged.
  for (const auto& file : files.DependentFiles())
    if (HasFileExtension(file, WSTR(".kwi"))) paths.push_back(file);
  // The files' attributes, write times and sizes in one call of the
  // platform (each file's entry as FindFirstFileW gives it, its folder
  // resolved once). A path named twice (an included file is also a
  // description file of the set) adds the same value each time.
  std::vector<LPCWSTR> names;
  names.reserve(paths.size());
  for (const auto& path : paths) names.push_back(path.empty() ? nullptr : path.c_str());
  std::vector<qvplat::FileIdentity> identities(paths.size());
  qvplat::GetFileIdentitiesW(names.data(), names.size(), identities.data());
  CMyHash outer;
  for (size_t i = 0; i < paths.size(); ++i) {
    CMyHash inner;
    const qvplat::FileIdentity& identity = identities[i];
    if (identity.found) {
      inner.AddWideString(paths[i].c_str());
      inner.AddDword(identity.attributes);
      inner.AddDword(identity.lastWriteTime.dwLowDateTime);
      inner.AddDword(identity.sizeLow);
    }
    outer.AddDword(inner.GetValue());
  }
  return outer.GetValue();
}

bool WriteDescriptionCacheFile(CompiledDescription& compiled, DWORD hash, const CKwlFileInfo& files, int* location) {
  if (!compiled.IsValid()) return false;
  CompiledDescriptionHeader& header = compiled.Header();
  header.identityHash = hash;
  header.magic = CompiledDescriptionHeader::kMagicCache;
  for (int loc = 0; loc < 2; ++loc) {
    const WString path = files.GetCacheFileName(loc);
    WIN32_FIND_DATAW before{};
    const bool existed = FindFile(path.c_str(), &before);
    CCacheFileWriter file;
    if (!file.Open(path.c_str(), CQvFile::kModeWrite)) continue;
    uint64_t written = file.Write(&header, header.headerSize);
    written += file.Write(compiled.Nodes(), 12 * header.nodeCount);
    written += file.Write(compiled.StringOffsets(), 4 * header.stringCount);
    if (header.poolSize > 0) written += file.Write(compiled.Pool(), header.poolSize);
    if (existed) SetFileTime(file.Handle(), nullptr, nullptr, &before.ftLastWriteTime);
    file.Close();
    if (written == header.totalSize) {
      if (location) *location = loc;
      return true;
    }
  }
  return false;
}

std::unique_ptr<CDeviceDescription_PlugIn_bin> LoadDescriptionFileSet(const CKwlFileInfo& files,
                                                                       DescriptionLoadReport* report) {
  DescriptionLoadReport local;
  DescriptionLoadReport& r = report ? *report : local;
  r = DescriptionLoadReport();
  const WString configPath = files.GetConfigurationFile();
  const DWORD hash = ComputeDescriptionFileSetHash(files, configPath);
  r.identityHash = hash;

  std::unique_ptr<CDeviceDescription_PlugIn_bin> description;
  for (int loc = 0; loc < files.GetCacheFileCount() && loc < 2; ++loc) {
    std::unique_ptr<CompiledDescription> cached = CompiledDescription::ReadCacheFile(files.GetCacheFileName(loc));
    if (cached->IsValid() && cached->Header().identityHash == hash) {
      description = std::make_unique<CDeviceDescription_PlugIn_bin>(std::move(cached));
      r.cacheLocationRead = loc;
      break;
    }
  }

  if (!description) {
    auto tree = std::make_unique<CKwlTree>(files.GetFileName(0));
    for (int i = 1; i < files.GetFileCount(); ++i) tree->AddFile(files.GetFileName(i));
    CPreConfigInfo preConfig(files.GetPrinter(), configPath, files.GetDriverName());
    r.preConfigRefused = preConfig.Refused();
    TemporaryFile generated;
    if (preConfig.WriteGeneratedDescription(generated.path)) tree->AddFile(generated.path);
    std::unique_ptr<CompiledDescription> compiled = CompiledDescription::Compile(*tree);
    tree.reset();
    int written = -1;
    if (WriteDescriptionCacheFile(*compiled, hash, files, &written)) r.cacheLocationWritten = written;
    description = std::make_unique<CDeviceDescription_PlugIn_bin>(std::move(compiled));
  }

  description->SetBaseDirectory(files.GetFileName(0));
  description->SetIdentityHash(hash);
  return description;
}

CKWLSingleton* CKWLSingleton::GetInstance() {
  CCriticalSection2Guard guard(g_loaderLock);
  static CKWLSingleton instance;
  return &instance;
}

CKWLSingleton::~CKWLSingleton() {
  CCriticalSection2Guard guard(g_loaderLock);
  m_description.reset();
}

CDeviceDescription_PlugIn* CKWLSingleton::GetDescription(HANDLE printer) {
  CCriticalSection2Guard guard(g_loaderLock);
  m_printer = printer;
  if (!m_description) LoadDescription();
  return m_description.get();
}

CDeviceDescription_PlugIn* CKWLSingleton::GetDescription(const CKwlFileInfo& files) {
  CCriticalSection2Guard guard(g_loaderLock);
  m_printer = files.GetPrinter();
  if (!m_description) LoadDescription(files);
  return m_description.get();
}

DWORD CKWLSingleton::ComputeFileSetHash(const CKwlFileInfo& files, const WString& configPath) {
  return ComputeDescriptionFileSetHash(files, configPath);
}

void CKWLSingleton::LoadDescription() {
  CCriticalSection2Guard guard(g_loaderLock);
  CKwlFileInfo files(m_printer);
  LoadDescription(files);
}

void CKWLSingleton::LoadDescription(const CKwlFileInfo& files) {
  CCriticalSection2Guard guard(g_loaderLock);
  m_description = LoadDescriptionFileSet(files, &m_lastLoad);
}

bool CKWLSingleton::WriteCacheFile(CompiledDescription& compiled, DWORD hash, const CKwlFileInfo& files) {
  return WriteDescriptionCacheFile(compiled, hash, files);
}

void CKWLSingleton::DiscardDescription() {
  CKWLSingleton* instance = GetInstance();
  CCriticalSection2Guard guard(g_loaderLock);
  instance->m_description.reset();
  instance->m_lastLoad = DescriptionLoadReport();
}

}  // namespace Qvpf
