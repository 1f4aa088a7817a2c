// Shared helpers of the core-driver tests: the sample models' paths and
// devmode buffers.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/core/core_driver.h"
#include "tests/support/platform_fixture.h"

namespace prntest {

inline std::string SamplePpd() { return SourceRoot() + "/samples/qvc4510/qvc4510.ppd"; }
inline std::string SampleGpd() { return SourceRoot() + "/samples/qvp4510/qvp4510.gpd"; }

// A temporary file with the given text, removed with the object.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& text) {
    path_ = (std::filesystem::temp_directory_path() / ("qvcore_" + std::to_string(::getpid()) + "_" + name)).string();
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline DEVMODEW* Dm(std::vector<BYTE>& buffer) { return reinterpret_cast<DEVMODEW*>(buffer.data()); }
inline DWORD DmSize(const std::vector<BYTE>& buffer) { return static_cast<DWORD>(buffer.size()); }

inline WORD WordAt(const std::vector<BYTE>& buffer, size_t offset) {
  WORD w;
  std::memcpy(&w, buffer.data() + offset, sizeof(w));
  return w;
}

}  // namespace prntest
