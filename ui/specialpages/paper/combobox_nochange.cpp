/*
 * Picks the combo box's adapter once and carries a finished choice over to the settings that
 * depend on it. The base class handles the selection first; only then are the inserters switched
 * off and alike covers brought into line.
 */
#include "ui/specialpages/paper/combobox_nochange.h"

#include <memory>

#include "ui/display/msginfo.h"
#include "ui/specialpages/paper/dspinfo_sppaper.h"
#include "ui/specialpages/paper/sppaperrules.h"

namespace Qvpf {

bool CComboBox_NoChange::UsesNoChange() { return Qvpf::UsesNoChange(); }

bool CComboBox_NoChange::Initialize(CToolTip* toolTip) {
  // The first call settles whether "NoChange" is offered; later calls keep that adapter.
  if (m_adapter != nullptr) return true;
  if (UsesNoChange())
    SetDspInfo(std::make_unique<CDspInfo_NoChange>(m_dataMgr, nullptr));
  else
    SetDspInfo(std::make_unique<CDspInfo_SPPaper>(m_dataMgr, nullptr));
  AttachToolTip(toolTip);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

LRESULT CComboBox_NoChange::OnSelEndOk(CMsgInfo& message) {
  CComboBox::OnSelEndOk(message);
  const std::string feature = GetFeatureName();
  if (feature == "SPPaperSize" || feature == "SPPaperColor" || feature == "SPPaperType") {
    SwitchInsertersOff(m_dataMgr);
    if (CoversAlike(m_dataMgr)) CopyCoverSide(m_dataMgr, true, true);
  } else if (feature == "SPPaperSize2nd" || feature == "SPPaperColor2nd" || feature == "SPPaperType2nd") {
    if (CoversAlike(m_dataMgr)) CopyCoverSide(m_dataMgr, false, true);
  }
  // The refresh is posted for each feature, also for one that matches neither branch, such as the
  // exception duplex.
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
