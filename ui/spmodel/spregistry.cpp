#include "ui/spmodel/spregistry.h"

#include <cstdlib>
#include <mutex>

namespace Qvpf {
namespace {

// The lock exists from the module's start to its end; the registry's
// teardown is registered after it at first use, so it runs first. It is a
// static object, not a heap one: a module that is unloaded takes the only
// pointer to a heap lock with it, and the lock would count as leaked.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

SpecialPagesRegistry*& RegistryInstance() {
  static SpecialPagesRegistry* registry = nullptr;
  return registry;
}

void TearDownSpecialPagesRegistry() {
  SpecialPagesRegistry* registry = nullptr;
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    registry = RegistryInstance();
    RegistryInstance() = nullptr;
    if (registry != nullptr) registry->lists.clear();
  }
  delete registry;
}

}  // namespace

SpecialPagesRegistry* GetSpecialPagesRegistry() {
  std::lock_guard<std::mutex> guard(RegistryLock());
  if (RegistryInstance() == nullptr) {
    RegistryInstance() = new SpecialPagesRegistry;
    std::atexit(TearDownSpecialPagesRegistry);
  }
  return RegistryInstance();
}

CSP_ListViewDisplayInfo* GetSpecialPagesDisplayInfo(SpecialPagesRegistry* registry, const int32_t* id) {
  if (registry == nullptr || id == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(RegistryLock());
  std::unique_ptr<CSP_ListViewDisplayInfo>& list = registry->lists[*id];
  if (list == nullptr) list = std::make_unique<CSP_ListViewDisplayInfo>();
  return list.get();
}

}  // namespace Qvpf
