// The process-wide holder of the compiled device description. The first
// request of a process finds the printer driver's description files,
// computes the identity hash of the file set and the configuration file,
// and takes a cache file whose stored hash equals it; otherwise it parses
// every description file, adds the pre-configuration, compiles the tree,
// writes the cache file back and keeps the result. Every later request of
// the process gets the same description, whatever printer it names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlfileinfo.h"
#include "platform/win32.h"

namespace Qvpf {

// What one load did (for the host tool, tests and measurements).
struct DescriptionLoadReport {
  DWORD identityHash = 0;
  int cacheLocationRead = -1;     // the cache location used, -1 when compiled
  int cacheLocationWritten = -1;  // where the cache was written, -1 when not
  std::vector<std::string> preConfigRefused;  // refused pre-configuration lines
};

// The identity hash of a file set: for every description file and then the
// configuration file (also when its path is empty), a hash of the path's
// UTF-16 units, the file attributes, the low 32 bits of the last-write time
// and of the size (0 for a file that is not found); then a hash of those
// values in order. The ".kwi" dependent files follow the configuration
// file: they are the files the description includes, which the check
// before the parse cannot otherwise see, so an edited include makes the
// cache stale too. A file set without them keeps the hash it always had.
DWORD ComputeDescriptionFileSetHash(const CKwlFileInfo& files, const WString& configPath);

// Writes the compiled description as cache file at location 0, or when that
// fails at location 1, with hash and magic KWLC set in its header; an
// existing file keeps its last-write time. True when every byte was written
// at one location (its index in *location).
bool WriteDescriptionCacheFile(CompiledDescription& compiled, DWORD hash, const CKwlFileInfo& files,
                               int* location = nullptr);

// One load of a file set as the singleton does it, without keeping the
// result. Parse errors throw std::invalid_argument.
std::unique_ptr<CDeviceDescription_PlugIn_bin> LoadDescriptionFileSet(const CKwlFileInfo& files,
                                                                       DescriptionLoadReport* report = nullptr);

class CKWLSingleton {
 public:
  // The process-wide instance, created on first use under the loader's lock
  // and destroyed at process exit.
  static CKWLSingleton* GetInstance();

  // Under the loader's lock deletes the description.
  virtual ~CKWLSingleton();
  // Records the printer and loads the description on the first request;
  // the held description afterwards. Load errors propagate and nothing is
  // kept, so the next request loads again.
  virtual CDeviceDescription_PlugIn* GetDescription(HANDLE printer);
  virtual DWORD ComputeFileSetHash(const CKwlFileInfo& files, const WString& configPath);

  // The same for a file set given directly (no printer handle needed).
  CDeviceDescription_PlugIn* GetDescription(const CKwlFileInfo& files);
  void LoadDescription();
  void LoadDescription(const CKwlFileInfo& files);
  bool WriteCacheFile(CompiledDescription& compiled, DWORD hash, const CKwlFileInfo& files);
  // What the last load did.
  const DescriptionLoadReport& LastLoad() const { return m_lastLoad; }

  // Forgets the held description, so that the next request loads again.
  // For tests and tools that load more than one file set in one process;
  // the driver itself never calls it.
  static void DiscardDescription();

 private:
  CKWLSingleton() = default;

  std::unique_ptr<CDeviceDescription_PlugIn> m_description;
  HANDLE m_printer = nullptr;
  DescriptionLoadReport m_lastLoad;
};

}  // namespace Qvpf
