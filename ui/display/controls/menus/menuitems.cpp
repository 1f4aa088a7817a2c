#include "ui/display/controls/menus/menuitems.h"

#include "ui/display/controls/choicemessagecreator.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

void CMenuItems::BuildItems() { CreateItems(); }

void CMenuItems::CreateItems() {
  if (m_adapter == nullptr) return;
  const bool mayChange = m_owner == nullptr || m_owner->MayChangeSettings();
  const UINT featureState = m_adapter->GetState() == kDspDisabled ? (MFS_DISABLED | MFS_GRAYED) : 0;
  const unsigned count = m_adapter->GetOptionCount();
  const unsigned current = m_adapter->GetCurrentIndex();
  for (unsigned i = 0; i < count; ++i) {
    const OptionState option = m_adapter->GetOptionState(i);
    if (option == kDspHidden) continue;
    // The current option is checked even without permission; the others
    // cannot be chosen then.
    const DisplayState state = i == current ? kDspChecked : mayChange ? option : kDspDisabled;
    m_texts.push_back(GetOptionText(i));
    AddItem(MIIM_STATE | MIIM_ID | MIIM_TYPE, MFT_STRING, StateToMenuState(state) | featureState,
            m_texts.back().data());
    if (HasSeparatorAfter(i)) AddItem(MIIM_STATE | MIIM_ID | MIIM_TYPE, MFT_SEPARATOR, 0, nullptr);
  }
}

bool CMenuItems::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  if (m_adapter == nullptr) return true;
  const unsigned visible = IndexOfCommand(commandId);
  // An id that stands for no visible option (a separator's) chooses nothing.
  if (visible >= m_adapter->CountVisibleOptions(m_adapter->GetOptionCount())) return true;
  const unsigned option = m_adapter->GetOptionIndexOfVisible(visible);
  {
    CChoiceMessageCreator creator(m_dataMgr, m_dialog);
    m_adapter->ChangeSelection(creator.Get(), visible);
  }
  // The option the feature holds now: a refused change leaves the old one,
  // whose action does not run.
  m_adapter->ReadValue();
  if (m_adapter->GetCurrentIndex() == option) DoAction(option);
  return true;
}

WString CMenuItems::GetOptionText(unsigned optionIndex) {
  return m_adapter != nullptr ? FormatText(m_adapter->GetOptionDisplayName(optionIndex)) : WString();
}

bool CMenuItems::HasSeparatorAfter(unsigned) { return false; }

unsigned CMenuItems::IndexOfCommand(WORD commandId) { return static_cast<unsigned>(commandId - m_firstCommandId); }

}  // namespace Qvpf
