/*
 * Builds the load button's adapter on a constraint handler of its own, so that the button's state
 * depends on the printer's stored settings.
 */
#include "ui/favorites/ps/button_openloadsetting.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/favorites/controls/favoriteshift.h"

namespace Qvpf {

bool CButton_OpenLoadSetting::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  m_handler = std::make_unique<CCstHandler_OpenLoadSetting>(m_dataMgr->GetCstHandler(), m_dataMgr, feature);
  m_adapter = CreateDspInfo(m_dataMgr, feature, m_handler.get());
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  // The shift comes before the availability test, so a button that ends up hidden has been moved
  // too.
  ShiftFavoriteAreaControl(*this, false);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

}  // namespace Qvpf
