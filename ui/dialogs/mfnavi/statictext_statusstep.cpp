/*
 * Loads the step's caption at construction and draws it so that the picture behind shows through.
 * Activation puts the text on the item, and a refresh only centres and repaints it. Both do
 * nothing but return 1 when the control has no window.
 */
#include "ui/dialogs/mfnavi/statictext_statusstep.h"

#include "platform/wingdi.h"
#include "ui/dialogs/mfnavi/mfnavitext.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

UINT CStaticText_StatusStep::CaptionStringOf(const std::string& name) {
  if (name == "TXT_D091_MFNaviStatus_Step1") return 31117;
  if (name == "TXT_D091_MFNaviStatus_Step2") return 31118;
  if (name == "TXT_D091_MFNaviStatus_Step3") return 31119;
  return 0;
}

CStaticText_StatusStep::CStaticText_StatusStep(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name, const std::string& displayName,
                                               int32_t titleStringId)
    : CStaticText(owner, dataMgr, dialog, name, displayName, titleStringId),
      m_caption(LoadMFNaviString(dataMgr, CaptionStringOf(name))) {}

LRESULT CStaticText_StatusStep::OnPageActivate(CMsgInfo&) {
  if (m_controlWindow == nullptr) return 1;
  SetWindowTextW(m_controlWindow, m_caption.c_str());
  CenterTextVertically(m_controlWindow);
  return 1;
}

LRESULT CStaticText_StatusStep::OnRefresh(CMsgInfo&) {
  if (m_controlWindow == nullptr) return 1;
  CenterTextVertically(m_controlWindow);
  // CenterTextVertically moves the item without repainting it, so the repaint is requested here.
  RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE);
  return 1;
}

LRESULT CStaticText_StatusStep::OnCtlColorStatic(CMsgInfo& message) {
  auto dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  // With a null brush the control fills no background, which keeps the step picture visible. It is
  // a stock object, so nobody has to delete it.
  return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

}  // namespace Qvpf
