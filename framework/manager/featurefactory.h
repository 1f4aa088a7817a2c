// The class of each description feature of the manager, chosen by the
// feature's exact name (and, for two names, the core in use), with its
// NeedOptionUpdate value and whether the manager lists it among the
// features that have a class of their own (the features whose defaults the
// settings code re-applies).
#pragma once

#include <memory>
#include <string_view>

#include "framework/description/devicedescription.h"
#include "platform/win32.h"

namespace Qvpf {

class CDeviceModelContainer;
class CFeature;
class IDeviceModelMgr;

struct DescriptionFeatureKind {
  BYTE needOptionUpdate = 0;
  // True for every name that has a class of its own.
  bool listed = false;
};

// The row of the class table for `name` ("TrueTypeFont" has a class of its
// own with the Unidrv core only).
DescriptionFeatureKind ClassifyDescriptionFeature(std::string_view name, bool unidrvCore);

// A new feature object for the "*Feature:" entry `node` named `name`.
// Features whose class is not part of the library yet are made as plain
// description features (CFeature_PlugIn) with the same NeedOptionUpdate
// value; see featurefactory.cpp for the classes still to come.
std::unique_ptr<CFeature> CreateDescriptionFeature(IDeviceModelMgr* manager, CDeviceModelContainer* models,
                                                   const char* name, const NodeHandle& node, bool unidrvCore);

}  // namespace Qvpf
