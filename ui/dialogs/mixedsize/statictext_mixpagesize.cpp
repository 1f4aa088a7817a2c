/*
 * Shows the display name of the current paper's mixed-size partner. The option is read,
 * GetMixedSizePartnerPaper maps it ("A4" to "A3"), and the data manager supplies the name; a
 * failure at any step writes an empty text over the old one.
 */
#include "ui/dialogs/mixedsize/statictext_mixpagesize.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"
#include "ui/dialogs/mixedsizepartner.h"

namespace Qvpf {

LRESULT CStaticText_MixPageSize::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  SetTitleText();
  std::string paper, partner;
  WString text;
  if (SUCCEEDED(m_dataMgr->GetOptionString("PaperSize", paper)) && GetMixedSizePartnerPaper(paper, partner) &&
      !m_dataMgr->GetOptionDisplayNameString("PaperSize", partner, text))
    text.clear();
  if (m_controlWindow != nullptr) SetWindowTextW(m_controlWindow, text.c_str());
  UpdateState();
  return 1;
}

HWND CStaticText_MixPageSize::GetWindowForSubclass() { return m_titleWindow; }

}  // namespace Qvpf
