// A private system root for the fuzz targets whose code reaches the
// platform's registry, files or spooler: made once per process, removed at
// its end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/testhooks.h"

namespace qvfuzz {

inline const std::string& FuzzRoot(const char* name) {
  static std::string root = [name] {
    std::string base = std::filesystem::temp_directory_path().string() + "/" + name + "-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) std::abort();
    qvplat::test::ResetPlatform(base);
    static std::string kept = base;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(kept, ignored);
    });
    return base;
  }();
  return root;
}

}  // namespace qvfuzz
