// The system root: the host folder that holds the virtual drives, the
// registry database and the spooler's files.
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/internal.h"

namespace qvplat {
namespace {
std::mutex& RootLock() {
  static std::mutex lock;
  return lock;
}
std::string& RootFolder() {
  static std::string folder;
  return folder;
}
std::string DefaultRoot() {
  if (const char* env = std::getenv("QV_SYSTEM_ROOT"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.prnroot";
}
}  // namespace

std::string SystemRoot() {
  std::lock_guard<std::mutex> guard(RootLock());
  std::string& folder = RootFolder();
  if (folder.empty()) {
    folder = DefaultRoot();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  return folder;
}

void SetSystemRoot(const std::string& hostFolder) {
  std::error_code ec;
  std::filesystem::create_directories(hostFolder, ec);
  std::lock_guard<std::mutex> guard(RootLock());
  RootFolder() = hostFolder;
}

}  // namespace qvplat
