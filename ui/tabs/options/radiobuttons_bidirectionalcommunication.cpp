/*
 * Watches for messages from the "On" button and, while it is checked, runs the configuration
 * before the base group handles the message. The run may change the setting, so the adapter reads
 * its value again and the buttons are refreshed from it first.
 */
#include "ui/tabs/options/radiobuttons_bidirectionalcommunication.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/options/button_getprinterinfomation.h"

namespace Qvpf {

// The layout name leads to a dialog item id through its "Resource" entry; a name without one
// counts as not checked.
bool CRadioButtons_BiDirectionalCommunication::IsButtonChecked(const std::string& layoutName) {
  WString module;
  UINT id = 0;
  if (!m_dataMgr->GetResource(layoutName, "Resource", module, id)) return false;
  return IsDlgButtonChecked(m_dialog, static_cast<int>(id)) == BST_CHECKED;
}

void CRadioButtons_BiDirectionalCommunication::RunConfiguration() { RunReportedConfiguration(m_dialog, m_dataMgr); }

LRESULT CRadioButtons_BiDirectionalCommunication::OnCommand(CMsgInfo& message) {
  int32_t id = 0;
  // The control id travels in a different place in each message, so it is extracted per type
  // before the common test.
  switch (message.message) {
    case WM_DRAWITEM: id = static_cast<int32_t>(message.wParam); break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
      if (header == nullptr) return CRadioButtons::OnCommand(message);
      id = static_cast<int32_t>(header->idFrom);
      break;
    }
    case WM_COMMAND: id = LOWORD(message.wParam); break;
    default: return CRadioButtons::OnCommand(message);
  }
  if (id == kBidiOnButtonItem && IsButtonChecked("RBN_D038_BiDirectionalCommunication_On")) {
    RunConfiguration();
    if (m_adapter != nullptr) m_adapter->ReadValue();
    RefreshValue();
  }
  CRadioButtons::OnCommand(message);
  return 1;
}

}  // namespace Qvpf
