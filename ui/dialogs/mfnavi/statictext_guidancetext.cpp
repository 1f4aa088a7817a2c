/*
 * Shows the guidance on page3 and hides it on other steps; activation can only hide, so showing
 * waits for a refresh.
 */
#include "platform/wstring.h"
#include "ui/dialogs/mfnavi/statictext_guidancetext.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/mfnavi/mfnavitext.h"

namespace Qvpf {

LRESULT CStaticText_GuidanceText::OnPageActivate(CMsgInfo&) {
  MakeBrush();
  if (ReadMFNaviStatus(m_dataMgr) == "page1") Show(false);
  return 1;
}

LRESULT CStaticText_GuidanceText::OnRefresh(CMsgInfo&) {
  if (ReadMFNaviStatus(m_dataMgr) != "page3") {
    Show(false);
    return 1;
  }
  if (m_itemId == kMFNaviGuidanceTextItem && m_controlWindow != nullptr) {
    std::string guidance;
    WString name;
    // A failed read or a guidance without a display name empties the item, so the name of an
    // earlier choice does not linger.
    if (FAILED(m_dataMgr->GetOptionString("MFNaviGuidance", guidance)) ||
        !m_dataMgr->GetOptionDisplayNameString("MFNaviGuidance", guidance, name))
      name.clear();
    SetWindowTextW(m_controlWindow, FitMFNaviText(std::move(name)).c_str());
  }
  Show(true);
  return 1;
}

}  // namespace Qvpf
