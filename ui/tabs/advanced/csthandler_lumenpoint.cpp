/*
 * Hides two features outright and a third by the monitor flag fixed at construction; other
 * features get the base class's answer.
 */
#include "ui/tabs/advanced/csthandler_lumenpoint.h"

#include "framework/constraint/cstrecords.h"

namespace Qvpf {

int32_t CCstHandler_Lumenpoint::GetFeatureConstraintKind(const std::string& feature) {
  if (feature == "RESDLL" || feature == "PageRegion") return kCstHide;
  if (feature == "UseDocumentMonitor" && !m_monitorAvailable) return kCstHide;
  return CCstHandler_Override::GetFeatureConstraintKind(feature);
}

}  // namespace Qvpf
