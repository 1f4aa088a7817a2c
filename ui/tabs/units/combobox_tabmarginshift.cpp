/*
 * Handles a choice without the base class's OnSelEndOk: the adapter changes the selection, then
 * the option's action runs and the matching shift value is written.
 */
#include "ui/tabs/units/combobox_tabmarginshift.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CComboBox_TabMarginShift::OnSelEndOk(CMsgInfo& message) {
  const LRESULT visible = m_adapter != nullptr ? SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0) : CB_ERR;
  // Without a selection the list names no option: nothing is chosen.
  if (visible >= 0) {
    const unsigned option = m_adapter->GetOptionIndexOfVisible(static_cast<unsigned>(visible));
    // Read before the change, since afterwards the index could not show that the same option was
    // chosen again.
    const unsigned current = m_adapter->GetCurrentIndex();
    bool changed = false;
    {
      // The block ends the message creator's life before the action runs.
      CChoiceMessageCreator creator(m_dataMgr, m_dialog);
      changed = m_adapter->ChangeSelection(creator.Get(), static_cast<unsigned>(visible));
    }
    // A refused change to another option runs no action and writes no value.
    if (changed || option == current) {
      DoAction(option);
      const std::string name = m_adapter->GetOptionName(option);
      if (name == "LetterTemplate" || name == "A4Template")
        m_dataMgr->SetOptionInt("TabMarginShiftValue", kTemplateTabMarginShift);
      else if (name == "NoShift")
        m_dataMgr->SetOptionInt("TabMarginShiftValue", 0);
    }
  }
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
