// Where the objects of other areas join the manager. Each function is the
// single place its area's code is called from:
// - CVsbInfo (security-marking settings): construct over the manager,
//   delete through its virtual destructor;
// - the constraint handler: CreateConstraintHandler over the description
//   and the manager, RefreshConstrainedFeatures, GetFeatureConstraintKind;
// - the devmode-emulation rules: LoadDevmodeEmulation(path, 1) and
//   FreeDevmodeEmulation, the block's form-database mode.
// Until an area is part of the library its functions answer "no object"
// (the constraint handler, for now).
#include "framework/manager/managerparts.h"

#include "framework/devmode/devmodeemulation.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/vsbinfo.h"

namespace Qvpf {

CVsbInfo* CreateManagerVsbInfo(CDeviceModelMgr& manager) { return new CVsbInfo(&manager); }

void DeleteManagerVsbInfo(CVsbInfo* info) { delete info; }

ICstHandler* CreateManagerCstHandler(CDeviceDescription_PlugIn*, CDeviceModelMgr&) { return nullptr; }

void DeleteManagerCstHandler(ICstHandler* handler) { (void)handler; }

void RefreshManagerCstHandler(ICstHandler*) {}

// No handler: no constraint on any feature.
int32_t GetManagerFeatureConstraintKind(ICstHandler*, const std::string&) { return 0; }

DevmodeEmulationHolder* LoadManagerDevmodeEmulation(const std::u16string& configurationFile) {
  // The holder exists even without rules.
  auto* holder = new DevmodeEmulationHolder;
  if (!configurationFile.empty()) holder->rules = LoadDevmodeEmulation(configurationFile.c_str(), 1);
  return holder;
}

void FreeManagerDevmodeEmulation(DevmodeEmulationHolder* holder) {
  if (holder == nullptr) return;
  FreeDevmodeEmulation(&holder->rules);
  delete holder;
}

bool IsManagerFormDatabaseEmulationOn(const DevmodeEmulationHolder* holder) {
  return holder != nullptr && IsFormDatabaseEmulationOn(holder->rules);
}

}  // namespace Qvpf
