#include "ui/tabs/basic/checkbox_applicationzoom.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"

namespace Qvpf {

LRESULT CCheckBox_ApplicationZoom::OnCommand(CMsgInfo& message) {
  const LRESULT result = CCheckBox::OnCommand(message);
  if (m_controlWindow == nullptr || SendMessageW(m_controlWindow, BM_GETCHECK, 0, 0) != BST_CHECKED) return result;
  // Addressed by its layout name: the item id is the template's choice.
  if (HWND box = FindLayoutItemWindow(m_dataMgr, m_dialog, kBasicZoomValueBox, "Resource"); box != nullptr)
    SetFocus(box);
  m_dataMgr->SetOptionInt("SpecifyZoomValue", 100);
  return result;
}

}  // namespace Qvpf
