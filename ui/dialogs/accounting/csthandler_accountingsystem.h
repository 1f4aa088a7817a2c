// The accounting system combo's rule: "UseTool" hands accounting to the
// external accounting component, so it is hidden where that cannot be
// used (another feature set, or the component not installed).
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class CCstHandler_AccountingSystem : public CCstHandler_Override {
 public:
  CCstHandler_AccountingSystem(ICstHandler* base, bool toolAvailable)
      : CCstHandler_Override(base), m_toolAvailable(toolAvailable) {}

  bool CollectConstrainedOptions(const void* reserved, int32_t reservedValue, const std::string& feature,
                                 CCstOptionsInfo& options) override;

 private:
  bool m_toolAvailable;
};

}  // namespace Qvpf
