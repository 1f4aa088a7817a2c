// Shared helpers of the core-driver tests: the sample models' paths,
// devmode buffers and a DEVMODE with the plug-in's private section.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservation_layout.h"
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

// Makes `devmode` the core's default DEVMODE for `printer` with the
// plug-in's private section sized for the description's DEVMODE features
// (its header written), as the plug-in's session has it, and the core's
// current DEVMODE; `section` is the private section's start.
inline ::testing::AssertionResult MakePluginDevmode(prnhost::core::CoreDriver& core, std::u16string_view printer,
                                                    Qvpf::CDeviceDescription_PlugIn* description,
                                                    std::vector<BYTE>& devmode, BYTE** section) {
  std::vector<Qvpf::FeatureLayoutRecord> records;
  DWORD areaSize = 0;
  if (!Qvpf::ComputeFeatureLayout(description, Qvpf::kCategoryDevmode, records, &areaSize))
    return ::testing::AssertionFailure() << "no DEVMODE layout";
  const DWORD sectionSize = Qvpf::kOemPrivateHeaderSize + areaSize;
  core.SetPluginPrivateSize(sectionSize);
  devmode = core.DefaultDevmode(printer);
  core.SetCurrentDevmode(Dm(devmode), DmSize(devmode));
  *section = devmode.data() + Dm(devmode)->dmSize + core.CorePrivateSize();
  if (!Qvpf::WriteDefaultOemPrivateHeader(*section, sectionSize, sectionSize, false))
    return ::testing::AssertionFailure() << "the private section's header was not written";
  return ::testing::AssertionSuccess();
}

inline WORD WordAt(const std::vector<BYTE>& buffer, size_t offset) {
  WORD w;
  std::memcpy(&w, buffer.data() + offset, sizeof(w));
  return w;
}

}  // namespace prntest
