/*
 * Refuses OK while separators are switched on and their list is empty. OnOK finds the edit through
 * the layout and reads its window text; an empty one brings the message, the focus goes to the
 * edit, and 0 is returned without reaching the base class. In the other cases the base class's
 * OnOK decides.
 */
#include "platform/wstring.h"
#include "ui/dialogs/separators/dlgseparatorscovers.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/dialogs/separators/separatorlocations.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

CDlgSeparatorsCovers::CDlgSeparatorsCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name,
                                           bool permission)
    : CFlaggedDlg(owner, dataMgr, std::move(name), permission, "IsOpenSeparatorsCoversDialog") {}

CDspBase* CDlgSeparatorsCovers::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                       const std::string& name) {
  return CFlaggedDlg::Make<CDlgSeparatorsCovers>(owner, dataMgr, permission, name);
}

LRESULT CDlgSeparatorsCovers::OnOK() {
  if (m_dataMgr != nullptr && HasCurrentOption(m_dataMgr, "InsertSeparators", "On")) {
    HWND edit = FindLayoutItemWindow(m_dataMgr, m_window, kSeparatorLocationsEdit, "Resource");
    // One element more than the limit leaves room for the terminating null. The zero fill makes an
    // edit that was not found count as an empty list.
    WCHAR text[kSeparatorTextLimit + 1] = {};
    if (edit != nullptr) GetWindowTextW(edit, text, static_cast<int>(kSeparatorTextLimit + 1));
    // Only an empty text is stopped here; a text of blanks or a malformed list goes on to the base
    // class.
    if (text[0] == 0) {
      WString module;
      if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
      CCstMessage_68(m_dataMgr, module, m_window).Show();
      if (edit != nullptr) SetFocus(edit);
      return 0;
    }
  }
  return CFlaggedDlg::OnOK();
}

}  // namespace Qvpf
