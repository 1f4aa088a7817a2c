// Where the objects of other areas join the manager. Each function is the
// single place its area's code is called from:
// - CVsbInfo (security-marking settings): construct over the manager,
//   delete through its virtual destructor;
// - the constraint handler: CreateConstraintHandler over the description
//   and the manager, RefreshConstrainedFeatures, GetFeatureConstraintKind;
// - the devmode-emulation rules: LoadDevmodeEmulation(path, 1) and
//   FreeDevmodeEmulation, the block's form-database mode.
// - the output-bin rule handler: CCstHandler_OutputBin over the manager's
//   handler and the manager.
// Tests and the plug-ins' start-up may install factories of their own for
// the two handlers.
#include "framework/manager/managerparts.h"

#include <new>

#include "framework/constraint/csthandler.h"
#include "framework/constraint/csthandler_outputbin.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/devmode/devmodeemulation.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/vsbinfo.h"

namespace Qvpf {

CVsbInfo* CreateManagerVsbInfo(CDeviceModelMgr& manager) { return new CVsbInfo(&manager); }

void DeleteManagerVsbInfo(CVsbInfo* info) { delete info; }

namespace {

ManagerCstFactories& InstalledCstFactories() {
  static ManagerCstFactories factories;
  return factories;
}

}  // namespace

ICstHandler* CreateManagerCstHandler(CDeviceDescription_PlugIn* description, CDeviceModelMgr& manager) {
  if (auto create = InstalledCstFactories().createHandler) return create(description, manager);
  return CreateConstraintHandler(description, &manager);
}

void DeleteManagerCstHandler(ICstHandler* handler) { delete handler; }

ICstHandler* CreateManagerOutputBinHandler(ICstHandler* base, CDeviceModelMgr& manager) {
  if (auto create = InstalledCstFactories().createOutputBinHandler) return create(base, manager);
  if (base == nullptr) return nullptr;
  return new (std::nothrow) CCstHandler_OutputBin(base, &manager);
}

ManagerCstFactories SetManagerCstFactories(ManagerCstFactories factories) {
  const ManagerCstFactories previous = InstalledCstFactories();
  InstalledCstFactories() = factories;
  return previous;
}

void RefreshManagerCstHandler(ICstHandler* handler) {
  if (handler) handler->RefreshConstrainedFeatures();
}

// No handler: no constraint on any feature.
int32_t GetManagerFeatureConstraintKind(ICstHandler* handler, const std::string& feature) {
  return handler ? handler->GetFeatureConstraintKind(feature) : 0;
}

DevmodeEmulationHolder* LoadManagerDevmodeEmulation(const WString& configurationFile) {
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
