/*
 * Reads the action values afresh at each click and keeps nothing between clicks.
 */
#include "ui/display/controls/pictures/actionbitmap.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CActionBitmap::OnClicked(CMsgInfo& message) {
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", values)) || values.empty()) return 1;
  // Another action name, or "OpenDialog" without a dialog name, opens nothing, but the refresh
  // still follows.
  if (values.size() >= 2 && values[0] == "OpenDialog") OpenDialog(values[1]);
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
