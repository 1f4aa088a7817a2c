#include "ui/display/dspcreator.h"

#include <exception>
#include <map>
#include <mutex>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

struct TabRegistry {
  std::mutex lock;
  std::map<std::string, CDspCreator::TabFactory> byName;
  CDspCreator::TabFactory plainTab = nullptr;
};
TabRegistry& Tabs() {
  static TabRegistry registry;
  return registry;
}

constexpr int32_t kLayoutTypeTab = 1;

}  // namespace

CDspBase* CDspCreator::CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  TabFactory factory = nullptr;
  TabFactory plain = nullptr;
  {
    TabRegistry& registry = Tabs();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (auto it = registry.byName.find(name); it != registry.byName.end()) factory = it->second;
    plain = registry.plainTab;
  }
  if (factory == nullptr && plain != nullptr && dataMgr != nullptr) {
    try {
      if (dataMgr->GetLayoutTypeID(name) == kLayoutTypeTab) factory = plain;
    } catch (const std::exception&) {
      // A name the layout does not know is no tab.
    }
  }
  return factory != nullptr ? factory(owner, dataMgr, permission, name) : nullptr;
}

void CDspCreator::RegisterTab(const std::string& name, TabFactory factory) {
  TabRegistry& registry = Tabs();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.byName[name] = factory;
}

void CDspCreator::RegisterPlainTab(TabFactory factory) {
  TabRegistry& registry = Tabs();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.plainTab = factory;
}

void CDspCreator::ClearRegistrations() {
  TabRegistry& registry = Tabs();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.byName.clear();
  registry.plainTab = nullptr;
}

}  // namespace Qvpf
