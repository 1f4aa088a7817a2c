/*
 * Each refresh composes the zoom text into m_zoomText and puts it in the dialog item, and the tool
 * tip shows that same member, so the two agree. The "PDLKind" option picks which composer in
 * zoomtext.cpp runs. The composer's answer is not looked at.
 */
#include "ui/tabs/zoom/statictext_zoominfo_advancepaperselection.h"

#include "platform/commctrl.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/zoom/zoomtext.h"

namespace Qvpf {

CStaticText_ZoomInfo_AdvancePaperSelection::CStaticText_ZoomInfo_AdvancePaperSelection(CSystemUIInfo* owner,
                                                                                       IDataMgr* dataMgr, HWND dialog,
                                                                                       const std::string& name,
                                                                                       const std::string& displayName)
    : CStaticText(owner, dataMgr, dialog, name, displayName, 0) {}

LRESULT CStaticText_ZoomInfo_AdvancePaperSelection::OnRefresh(CMsgInfo&) {
  // The flags do not decide anything here: the text is composed afresh whatever has changed.
  GetChangeFlags();
  // A failed step leaves what was composed before it, which is shown.
  if (HasCurrentOption(m_dataMgr, "PDLKind", "QDN"))
    ComposeZoomTextQDN(m_dataMgr, m_zoomText);
  else
    ComposeZoomText(m_dataMgr, m_zoomText);
  SetDlgItemTextW(m_dialog, m_itemId, m_zoomText.c_str());
  UpdateState();
  return 1;
}

LRESULT CStaticText_ZoomInfo_AdvancePaperSelection::OnToolTipText(CMsgInfo& message) {
  auto* record = reinterpret_cast<NMTTDISPINFOW*>(message.lParam);
  // The tip gets a pointer into m_zoomText, not a copy, so it holds only until the next refresh
  // changes the string.
  if (record != nullptr) record->lpszText = m_zoomText.data();
  return 0;
}

bool CStaticText_ZoomInfo_AdvancePaperSelection::UseToolTip() {
  if (HasCurrentOption(m_dataMgr, "PDLKind", "QDN") &&
      (m_name == "TXT_T013_PaperSizeZoomInfo" || m_name == "TXT_T016_PaperSizeZoomInfo" ||
       m_name == "TXT_D061_PaperSizeZoomInfo" || m_name == "TXT_D060_PaperSizeZoomInfo"))
    return true;
  // Other names, and the PostScript model, follow the base class's rule.
  return CStaticText::UseToolTip();
}

}  // namespace Qvpf
