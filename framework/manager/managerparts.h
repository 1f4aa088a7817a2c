// The objects the manager keeps for other areas: the security-marking
// settings, its own constraint handler and the devmode-emulation rules of
// the configuration file. The manager creates and deletes them only through
// these functions; when one answers "nothing there" the manager goes on
// without the object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CDeviceDescription_PlugIn;
class CDeviceModelMgr;
class CVsbInfo;
class ICstHandler;
struct DevmodeEmulationRules;

// The security-marking settings object over the manager (the first
// Initialize creates it).
CVsbInfo* CreateManagerVsbInfo(CDeviceModelMgr& manager);
void DeleteManagerVsbInfo(CVsbInfo* info);

// The constraint handler the manager keeps for itself, over the
// description and the manager; null while no handler can be made.
ICstHandler* CreateManagerCstHandler(CDeviceDescription_PlugIn* description, CDeviceModelMgr& manager);
// Deletes a handler of either kind (through its virtual destructor); null
// is ignored.
void DeleteManagerCstHandler(ICstHandler* handler);
// The output-bin rule handler over the manager's handler, which derives
// "OutputBin" from the finishing options at print time; null without a
// base handler.
ICstHandler* CreateManagerOutputBinHandler(ICstHandler* base, CDeviceModelMgr& manager);
// Replaces how the two handlers are made (an unset function: the library's
// own way); for the plug-ins' start-up and for tests. Returns the previous
// factories.
struct ManagerCstFactories {
  ICstHandler* (*createHandler)(CDeviceDescription_PlugIn* description, CDeviceModelMgr& manager) = nullptr;
  ICstHandler* (*createOutputBinHandler)(ICstHandler* base, CDeviceModelMgr& manager) = nullptr;
};
ManagerCstFactories SetManagerCstFactories(ManagerCstFactories factories);
// The handler's cache of constrained features rebuilt.
void RefreshManagerCstHandler(ICstHandler* handler);
// The strongest constraint kind on the feature (8 and 9 disable or hide it).
int32_t GetManagerFeatureConstraintKind(ICstHandler* handler, const std::string& feature);

// The devmode-emulation rules read from the driver's configuration file
// (LoadDevmodeEmulation(path, 1)): a holder of the rule block, which is null
// when the file or its section is missing. The holder is never null.
struct DevmodeEmulationHolder {
  DevmodeEmulationRules* rules = nullptr;
};
DevmodeEmulationHolder* LoadManagerDevmodeEmulation(const WString& configurationFile);
// Frees the rule block (FreeDevmodeEmulation), then the holder. Null is
// ignored.
void FreeManagerDevmodeEmulation(DevmodeEmulationHolder* holder);
// The block's form-database mode is 1.
bool IsManagerFormDatabaseEmulationOn(const DevmodeEmulationHolder* holder);

}  // namespace Qvpf
