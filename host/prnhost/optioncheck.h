// What the host tool checks of FEATURE=OPTION before it changes anything:
// the feature and option exist, a number is a whole number inside the
// feature's range and its field, a text fits its field, and the occasion
// stores the feature. Every refusal names what is allowed.
#pragma once

#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/storagetypes.h"

namespace prnhost {

// UsageError "unknown feature NAME" with the closest feature names when the
// manager does not list the feature (names of the core's own settings, "%"
// first, are the core's to judge and pass).
void CheckFeatureName(Qvpf::CDeviceModelMgr& manager, const std::string& feature);

// CheckFeatureName, then UsageError when the option is not one of a
// pick-one feature's options (the valid ones are listed), when a number is
// not a whole number inside the feature's "MinValue" and "MaxValue" or its
// field, or when a text is longer than its field or "MaxLength".
void CheckOption(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option);

// The occasions (0 to 6) whose saves store the feature; every occasion for
// a feature that lives in the DEVMODE, none for a temporary one.
std::vector<Qvpf::SettingsOccasion> StoringOccasions(Qvpf::CDeviceModelMgr& manager, const std::string& feature);

// UsageError when a favorite of that name cannot have a registry key of its
// own (the key name is four hex digits per UTF-16 unit).
void CheckFavoriteName(const std::string& name);

// CommandError when `occasion` does not store the feature, naming those that
// do. "SettingName" passes at occasion 5: it names the favorite to save.
void CheckStoredAt(Qvpf::CDeviceModelMgr& manager, const std::string& feature, Qvpf::SettingsOccasion occasion);

}  // namespace prnhost
