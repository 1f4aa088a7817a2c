/*
 * Swaps in the font adapter and reads the box's text straight from the feature's wide option
 * value, empty when that fails.
 */
#include "ui/tabs/headerfooter/combobox_hffont.h"

#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "ui/tabs/headerfooter/dspinfo_hffont.h"

namespace Qvpf {

bool CComboBox_HFFont::Initialize(CToolTip* toolTip) {
  // An adapter already in place is kept.
  if (m_adapter != nullptr) return true;
  SetDspInfo(std::make_unique<CDspInfo_HFFont>(m_dataMgr));
  AttachToolTip(toolTip);
  if (!IsAvailable()) {
    UpdateState();
    return false;
  }
  return true;
}

void CComboBox_HFFont::GetFeatureText(WString& text) {
  if (FAILED(m_dataMgr->GetOptionWide(GetFeatureName(), text))) text.clear();
}

}  // namespace Qvpf
