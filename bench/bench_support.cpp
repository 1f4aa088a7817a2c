#include "bench/bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace benchsupport {

namespace fs = std::filesystem;

BenchRoot::BenchRoot(const std::string& name) {
  root_ = fs::temp_directory_path().string() + "/" + name + "-XXXXXX";
  if (mkdtemp(root_.data()) == nullptr) std::abort();
  qvplat::test::ResetPlatform(root_);
}

BenchRoot::~BenchRoot() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void WriteFile(const std::u16string& path, const std::string& text) {
  Qvpf::CQvFile file;
  if (!file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite)) std::abort();
  if (file.Write(text.data(), static_cast<DWORD>(text.size())) != text.size()) std::abort();
}

std::vector<std::u16string> CopySampleModel(size_t* descriptionBytes) {
  const fs::path folder = fs::path(__FILE__).parent_path().parent_path() / "samples" / "qvc4510";
  CreateDirectoryW(u"C:\\sample", nullptr);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::u16string> paths;
  if (descriptionBytes) *descriptionBytes = 0;
  for (const auto& name : names) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string path = u"C:\\sample\\" + Qvpf::Utf8ToWide(name);
    WriteFile(path, bytes);
    paths.push_back(path);
    const bool description = name.find(".kwl") != std::string::npos || name.find(".kwi") != std::string::npos;
    if (descriptionBytes && description) *descriptionBytes += bytes.size();
  }
  return paths;
}

}  // namespace benchsupport
