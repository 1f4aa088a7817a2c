/*
 * Activation and refresh share one path, which updates the adapter's state before the control's
 * own and ignores the change flags.
 */
#include "ui/display/controls/texts/staticcontrol.h"

namespace Qvpf {

LRESULT CStaticControl::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

LRESULT CStaticControl::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  if (m_adapter != nullptr) m_adapter->UpdateState();
  UpdateState();
  return 1;
}

LRESULT CStaticControl::OnContextMenu(CMsgInfo&) { return 0; }
HWND CStaticControl::GetWindowForSubclass() { return nullptr; }

}  // namespace Qvpf
