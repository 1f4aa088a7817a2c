// The choice of a feature adapter's class by what the feature offers:
// options (with a text limit: options and free text), a value limit, a
// text limit, or nothing.
#pragma once

#include <memory>
#include <string>

#include "ui/display/adapters/dspinfo.h"

namespace Qvpf {

class CDeviceModelMgr;

// The device-model manager behind a data manager that forwards every
// question to it unchanged (the plug-in's own), so that its option arrays
// can be read in place; null for any other data manager, whose answers
// are its own.
CDeviceModelMgr* ForwardedModelMgr(IDataMgr* dataMgr);

// The new adapter keeps the data manager and the override (either may be
// null); its feature is bound at the control's first refresh.
std::unique_ptr<CDspInfo> CreateDspInfo(IDataMgr* dataMgr, const std::string& feature,
                                        ICstHandler* constraintSource);

}  // namespace Qvpf
