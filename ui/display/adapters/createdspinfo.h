// The choice of a feature adapter's class by what the feature offers:
// options (with a text limit: options and free text), a value limit, a
// text limit, or nothing.
#pragma once

#include <memory>
#include <string>

#include "ui/display/adapters/dspinfo.h"

namespace Qvpf {

// The new adapter keeps the data manager and the override (either may be
// null); its feature is bound at the control's first refresh.
std::unique_ptr<CDspInfo> CreateDspInfo(IDataMgr* dataMgr, const std::string& feature,
                                        ICstHandler* constraintSource);

}  // namespace Qvpf
