// The system root: the host folder that holds the virtual drives, the
// registry database and the spooler's files. A fresh root gets the folders of
// a fresh installation; a user's profile folders appear when that user is
// first seen on the root.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/internal.h"

namespace qvplat {
namespace {

struct RootState {
  std::mutex lock;
  std::string folder;
  // Users whose profile folders exist on `folder`.
  std::set<std::u16string> users;
  // Changes whenever `folder` does, so that callers can keep what they
  // derive from the root (the registry's database path) without asking
  // for the folder, and taking the lock, on every call.
  std::atomic<unsigned long long> serial{0};
};
RootState& State() {
  static RootState state;
  return state;
}

std::string DefaultRoot() {
  if (const char* env = std::getenv("QV_SYSTEM_ROOT"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.prnroot";
}

// Folders that every installation has, relative to the root.
constexpr const char* kMachineFolders[] = {
    "drive_c/Windows/System32/spool/drivers/x64/3",
    "drive_c/Windows/System32/spool/drivers/color",
    "drive_c/Windows/System32/spool/PRINTERS",
    "drive_c/Windows/Temp",
    "drive_c/ProgramData",
    "drive_c/Program Files",
    "drive_c/Users/Public/Documents",
};

// Folders of one user's profile, relative to drive_c/Users/<user>.
constexpr const char* kUserFolders[] = {
    "Documents",
    "AppData/Roaming",
    "AppData/Local/Temp",
};

#ifndef QV_PLATFORM_SYSFILES
#define QV_PLATFORM_SYSFILES ""
#endif

// System files every installation has: the print user interface's resource
// module and its language resource files, copied from the build.
struct SystemFile {
  const char* source;  // in QV_PLATFORM_SYSFILES
  const char* target;  // relative to the root
};
constexpr SystemFile kSystemFiles[] = {
    {"printui.dll", "drive_c/Windows/System32/printui.dll"},
    {"printui.dll.mui", "drive_c/Windows/System32/en-US/printui.dll.mui"},
    {"printui.dll.mui", "drive_c/Windows/MUI/Fallback/0409/printui.dll.mui"},
};

void InstallSystemFiles(const std::string& root) {
  const std::string from = QV_PLATFORM_SYSFILES;
  if (from.empty()) return;
  for (const SystemFile& file : kSystemFiles) {
    const std::filesystem::path target = root + "/" + file.target;
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) continue;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::copy_file(from + "/" + file.source, target, ec);
  }
}

void CreateMachineFolders(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  for (const char* folder : kMachineFolders) std::filesystem::create_directories(root + "/" + folder, ec);
  InstallSystemFiles(root);
}

void CreateUserFolders(const std::string& root, const std::u16string& user) {
  if (user.empty()) return;
  std::string profile = root + "/drive_c/Users/" + ToUtf8(user);
  std::error_code ec;
  for (const char* folder : kUserFolders) std::filesystem::create_directories(profile + "/" + folder, ec);
}

// Called with the lock held: makes sure the current user's folders exist.
void EnsureUserLocked(RootState& state) {
  std::u16string user = UserName();
  if (state.users.insert(user).second) CreateUserFolders(state.folder, user);
}

}  // namespace

std::string SystemRoot() {
  std::string root;
  AppendSystemRoot(root);
  return root;
}

void AppendSystemRoot(std::string& out) {
  RootState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.folder.empty()) {
    state.folder = DefaultRoot();
    state.users.clear();
    CreateMachineFolders(state.folder);
    state.serial.fetch_add(1, std::memory_order_release);
  }
  EnsureUserLocked(state);
  out += state.folder;
}

unsigned long long SystemRootSerial() { return State().serial.load(std::memory_order_acquire); }

void SetSystemRoot(const std::string& hostFolder) {
  RootState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.folder = hostFolder;
  state.users.clear();
  state.serial.fetch_add(1, std::memory_order_release);
  // An empty name puts the default root back, chosen on the next use.
  if (state.folder.empty()) return;
  CreateMachineFolders(state.folder);
  EnsureUserLocked(state);
}

}  // namespace qvplat
