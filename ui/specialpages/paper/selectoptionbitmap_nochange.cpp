/*
 * Chooses the picture's adapter at initialization and answers which image to show for the current
 * choice. In a multiple edit the adapter has "NoChange" in front; otherwise it is the usual one
 * for the feature bound to the control's name. Real options leave the image to the base class.
 */
#include "ui/specialpages/paper/selectoptionbitmap_nochange.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/specialpages/paper/dspinfo_sppaper.h"
#include "ui/specialpages/paper/sppaperrules.h"

namespace Qvpf {

bool CSelectOptionBitmap_NoChange::UsesNoChange() { return Qvpf::UsesNoChange(); }

bool CSelectOptionBitmap_NoChange::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  if (UsesNoChange()) {
    SetDspInfo(std::make_unique<CDspInfo_NoChange>(m_dataMgr, nullptr));
  } else {
    std::string feature;
    if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
    SetDspInfo(CreateDspInfo(m_dataMgr, feature, nullptr));
  }
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  // An unavailable control is hidden and reported as false, but it keeps its adapter, so a later
  // call returns true at once.
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

uint32_t CSelectOptionBitmap_NoChange::GetImageId() {
  if (m_adapter == nullptr || m_adapter->GetOptionCount() == 0) return 0;
  const unsigned current = m_adapter->GetCurrentIndex();
  if (m_adapter->GetOptionName(current) != kNoChangeOption) return CSelectOptionBitmap::GetImageId();
  std::vector<std::string> values;
  // "NoChange" stands at index 0, so the next index is the first real option. Its "*Bitmap:" list
  // is read only to learn whether the options have pictures; the values are not used. With
  // "NoChange" as the sole entry, 0 + 1 reaches the count of 1 and the result is 0.
  if (current + 1 >= m_adapter->GetOptionCount() ||
      FAILED(m_dataMgr->GetOptionAttributeList(m_adapter->GetFeatureName(), m_adapter->GetOptionName(current + 1),
                                               "*Bitmap:", values)))
    return 0;
  return kNoChangeBitmap;
}

}  // namespace Qvpf
