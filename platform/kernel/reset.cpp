/*
 * Keeps the functions registered to clear state elsewhere and, on a platform reset, runs them in
 * order of registration, after the monitors shut down and before the new system root is set.
 */
#include <mutex>
#include <vector>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winspool.h"

namespace qvplat {
namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
std::mutex& ResetsLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

void RegisterReset(std::function<void()> reset) {
  std::lock_guard<std::mutex> guard(ResetsLock());
  Resets().push_back(std::move(reset));
}

void RunResets() {
  std::vector<std::function<void()>> resets;
  {
    // Copied so that the functions run without the lock: one that calls RegisterReset would
    // otherwise deadlock.
    std::lock_guard<std::mutex> guard(ResetsLock());
    resets = Resets();
  }
  for (auto& reset : resets) reset();
}

}  // namespace qvplat

void qvplat::test::ResetPlatform(const std::string& systemRoot) {
  // The monitors go first, while the modules and sockets they use are there.
  ShutdownMonitors();
  RunResets();
  SetSystemRoot(systemRoot);
}
