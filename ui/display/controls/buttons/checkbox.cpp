/*
 * Shows an on/off feature as a check box and turns a click into a change of selection.
 * FindOnOffOption links the two sides: RefreshValue compares the current index with the "on"
 * option, and OnCommand looks up the option for the state the window now shows. OnCommand does not
 * set the check mark itself but posts a refresh.
 */
#include "ui/display/controls/buttons/checkbox.h"

#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CCheckBox::CCheckBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     int32_t titleStringId)
    : CCtrlBase(owner, dataMgr, dialog, name, titleStringId) {}

LRESULT CCheckBox::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

// Either spelling matches and the first match wins; without a match, or without an adapter, the
// result is index 0.
unsigned CCheckBox::FindOnOffOption(bool on) {
  if (m_adapter == nullptr) return 0;
  const char* first = on ? "On" : "Off";
  const char* second = on ? "True" : "False";
  const unsigned count = m_adapter->GetOptionCount();
  for (unsigned i = 0; i < count; ++i) {
    const std::string option = m_adapter->GetOptionName(i);
    if (option == first || option == second) return i;
  }
  return 0;
}

void CCheckBox::RefreshValue() {
  if (m_adapter != nullptr) {
    const bool checked = m_adapter->GetCurrentIndex() == FindOnOffOption(true);
    CheckDlgButton(m_dialog, m_itemId, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  UpdateState();
}

LRESULT CCheckBox::OnCommand(CMsgInfo& message) {
  if (m_adapter == nullptr) return 0;
  const bool on = IsDlgButtonChecked(m_dialog, m_itemId) == BST_CHECKED;
  const unsigned option = FindOnOffOption(on);
  // The adapter counts visible options: a hidden option ahead of the
  // chosen one must not shift the choice.
  const unsigned visible = m_adapter->CountVisibleOptions(option);
  {
    // The block destroys the creator before the refresh is posted.
    CChoiceMessageCreator creator(m_dataMgr, m_dialog);
    m_adapter->ChangeSelection(creator.Get(), visible);
  }
  message.PostRefresh();
  return 1;
}

int32_t CCheckBox::GetTitleItemId() { return m_itemId; }
void CCheckBox::SetTitleFont() {}
HWND CCheckBox::GetWindowForSubclass() { return GetControlWindow(); }

}  // namespace Qvpf
