// The Advanced tab's constraint rules over the sheet's handler: the
// resource DLL and the page-region features are never shown there, and
// the document monitor's switch only where its client can be bound.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class CCstHandler_Lumenpoint : public CCstHandler_Override {
 public:
  CCstHandler_Lumenpoint(ICstHandler* base, bool monitorAvailable)
      : CCstHandler_Override(base), m_monitorAvailable(monitorAvailable) {}

  int32_t GetFeatureConstraintKind(const std::string& feature) override;

  bool IsMonitorAvailable() const { return m_monitorAvailable; }

 private:
  bool m_monitorAvailable;
};

}  // namespace Qvpf
