/*
 * Keeps the name edit and its key in step and decides which names are accepted. OnCommand reacts
 * to typing by enabling the save button's key and posting a refresh, and OnUpdate then writes the
 * text through the adapter if it differs. IsInRange adds the leading-character rule to the base
 * class's checks, and ShowRangeError repeats the tests one by one to pick the message.
 */
#include "ui/dialogs/customform/editbox_customformname.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/dialogs/customform/deletekeyeditproc.h"
#include "ui/display/controls/blanktext.h"

namespace Qvpf {

bool IsAcceptableFormName(const WString& name) {
  // The empty test must come first, as front() needs a character. "My Form" passes; " Form" and
  // "\Form" do not.
  return !name.empty() && name.front() != WCH(' ') && name.front() != WCH('\\');
}

LRESULT CEditBox_CustomFormName::OnCommand(CMsgInfo& message) {
  // Text set by the program can raise EN_CHANGE too; without the focus test, showing a stored form
  // would mark it as changed.
  if (HIWORD(message.wParam) == EN_CHANGE && m_controlWindow != nullptr && GetFocus() == m_controlWindow) {
    if (HasCurrentOption(m_dataMgr, "SaveCustomForm", "Disable")) m_dataMgr->SetOptionString("SaveCustomForm", "Enable");
    message.PostRefresh();
    return 1;
  }
  return CEditBoxMBCS::OnCommand(message);
}

LRESULT CEditBox_CustomFormName::OnUpdate(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  const WString text = GetText();
  if (text != m_adapter->GetText()) {
    m_adapter->SetText(text);
    m_adapter->WriteValue();
  }
  static_cast<void>(message);
  return 1;
}

bool CEditBox_CustomFormName::IsInRange(const WString& text) {
  return CEditBoxMBCS::IsInRange(text) && IsAcceptableFormName(text);
}

void CEditBox_CustomFormName::ShowRangeError() {
  // The message names the rule the refused text broke: a name of blanks is
  // no name, and only a name within its other rules can be too long.
  const WString text = GetText();
  const WString module = StringModule(m_dataMgr);
  // Blank names are tested first, since they also begin with a blank and would otherwise get the
  // leading-character message.
  if (text.empty() || IsUnicodeBlankText(text)) {
    CCstMessage_96_forBlankName(m_dataMgr, module, m_dialog, "CustomFormName").Show();
  } else if (!IsAcceptableFormName(text)) {
    CCstMessage_96_forLeadingCharacter(m_dataMgr, module, m_dialog, "CustomFormName").Show();
  } else if (!IsValidInput(text)) {
    CCstMessage_96_forInvalidCharacter(m_dataMgr, module, m_dialog, "CustomFormName").Show();
  } else {
    CCstMessage_96(m_dataMgr, module, m_dialog).ShowWithArgs("CustomFormName");
  }
}

LRESULT CEditBox_CustomFormName::SubclassProc(CMsgInfo& message) {
  return DeleteKeyEditProc(this, m_dataMgr, m_controlWindow, m_dialog, m_subclass.GetPrevious(), message);
}

}  // namespace Qvpf
