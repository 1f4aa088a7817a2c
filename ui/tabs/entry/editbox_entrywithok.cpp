/*
 * Ties the OK button's enabled state to the box's text at each update. The button is known by its
 * layout name, which the data manager turns into a control id.
 */
#include "platform/wstring.h"
#include "ui/tabs/entry/editbox_entrywithok.h"

#include <utility>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

CEditBox_EntryWithOk::CEditBox_EntryWithOk(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name, std::string okButton)
    : CEditBoxSBCS(owner, dataMgr, dialog, name), m_okButton(std::move(okButton)) {}

LRESULT CEditBox_EntryWithOk::OnUpdate(CMsgInfo& message) {
  const LRESULT result = CEditBoxSBCS::OnUpdate(message);
  WString dll;
  UINT id = 0;
  if (m_dataMgr->GetResource(m_okButton, "Resource", dll, id) && id != 0) {
    // If the id or the window is not found, the button keeps its state and the update still
    // returns the base result.
    if (HWND ok = GetDlgItem(m_dialog, static_cast<int>(id)); ok != nullptr) EnableWindow(ok, !GetText().empty());
  }
  return result;
}

}  // namespace Qvpf
