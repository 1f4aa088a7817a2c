#include "ui/specialpages/summary/actionbitmap_sp.h"

#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {

INT_PTR CActionBitmap_SP::OpenDialog(const std::string& dialogName) { return RunAddFlow(this, dialogName); }

LRESULT CActionBitmap_Limited::OnSetCursor(CMsgInfo&) {
  // The message is answered here, so the window's own cursor is not put
  // back: a full list shows the arrow rather than the hand left over.
  const bool active =
      m_controlWindow != nullptr && IsWindowEnabled(m_controlWindow) && IsWindowVisible(m_controlWindow);
  SetCursor(LoadCursorW(nullptr, active && CanAdd() ? IDC_HAND : IDC_ARROW));
  return 1;
}

LRESULT CActionBitmap_Limited::OnClicked(CMsgInfo& message) {
  if (!CanAdd()) return 0;
  return CActionBitmap::OnClicked(message);
}

bool CActionBitmap_Inserts::CanAdd() { return SummaryList()->CanAddInsert(); }
bool CActionBitmap_Exceptions::CanAdd() { return SummaryList()->CanAddException(); }

}  // namespace Qvpf
