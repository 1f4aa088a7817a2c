#include "ui/tabs/zoom/checkbox_appzoom.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"

namespace Qvpf {

LRESULT CCheckBox_AppZoom::OnCommand(CMsgInfo& message) {
  const LRESULT result = CCheckBox::OnCommand(message);
  if (m_controlWindow == nullptr || SendMessageW(m_controlWindow, BM_GETCHECK, 0, 0) != BST_CHECKED) return result;
  // The value box is addressed by its layout name: its item id is the
  // model template's choice.
  WString dll;
  UINT id = 0;
  HWND box = m_dataMgr->GetResource(kAppZoomValueBox, "Resource", dll, id)
                 ? GetDlgItem(m_dialog, static_cast<int>(id))
                 : nullptr;
  if (box != nullptr) SetFocus(box);
  m_dataMgr->SetOptionInt("AppZoomValue", 100);
  if (box != nullptr) SetWindowTextW(box, WSTR("100"));
  return result;
}

}  // namespace Qvpf
