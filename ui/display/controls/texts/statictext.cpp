/*
 * Runs activation and refresh through one path: the change flags decide whether the title is
 * written again, while the state is updated each time. A derived text can force a rewrite by
 * returning a flag from its own GetChangeFlags, as CStaticTextDescription does.
 */
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

CStaticText::CStaticText(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         const std::string& displayName, int32_t titleStringId)
    : CCtrlBase(owner, dataMgr, dialog, name, titleStringId), m_displayName(displayName) {}

LRESULT CStaticText::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

LRESULT CStaticText::OnRefresh(CMsgInfo&) {
  if (GetChangeFlags() != 0) SetTitleText();
  UpdateState();
  return 1;
}

std::unique_ptr<CDspInfo> CStaticText::MakeDspInfo(const std::string&) {
  return std::make_unique<CDspInfo>(m_dataMgr, nullptr);
}

int32_t CStaticText::GetTitleItemId() { return GetItemId(); }
void CStaticText::SetTitleFont() {}
HWND CStaticText::GetWindowForSubclass() { return GetControlWindow(); }

}  // namespace Qvpf
