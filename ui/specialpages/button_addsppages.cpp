/*
 * Works out the OK button's state by starting from GetDspState and letting each later test
 * override the earlier ones, so hidden wins over disabled. The page edit's text is read from its
 * window, not from a stored option.
 */
#include "platform/wstring.h"
#include "ui/specialpages/button_addsppages.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

// An edit whose resource or window cannot be found counts as empty, which keeps OK disabled while
// pages are needed.
bool CButton_AddSPPages::IsPageEditEmpty() {
  const char* edit = m_name == "BTN_D036_OK" ? "EDT_D036_InsertPages" : "EDT_D037_ExceptionPages";
  WString module;
  UINT id = 0;
  if (!m_dataMgr->GetResource(edit, "Resource", module, id) || id == 0) return true;
  HWND window = GetDlgItem(m_dialog, static_cast<int>(id));
  return window == nullptr || GetWindowTextLengthW(window) == 0;
}

void CButton_AddSPPages::UpdateState() {
  DisplayState state = GetDspState();
  // "Before" the first page needs no page list; every exception needs one.
  const bool needsPages =
      (HasCurrentOption(m_dataMgr, "IsOpenAddInsertsDialog", "True") &&
       HasCurrentOption(m_dataMgr, "InsertOptions", "After")) ||
      HasCurrentOption(m_dataMgr, "IsOpenAddExceptionsDialog", "True");
  if (needsPages && IsPageEditEmpty()) state = kDspDisabled;
  if (m_owner != nullptr && !m_owner->MayChangeSettings()) state = kDspDisabled;
  if (!IsAvailable()) state = kDspHidden;
  ApplyState(state, nullptr);
}

}  // namespace Qvpf
