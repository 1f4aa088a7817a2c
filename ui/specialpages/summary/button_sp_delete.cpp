/*
 * Runs both delete buttons through one function, RunDeleteFlow, which receives the strings, the
 * list's erase method and the mode code as arguments. The UpdateState methods replace the computed
 * state with disabled when there is nothing to delete.
 */
#include "platform/wstring.h"
#include "ui/specialpages/summary/button_sp_delete.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/display/msginfo.h"
#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {
namespace {

// The delete flows: ask; on Yes delete, and when something went, record
// `code`, store the list and (for Delete) keep the focus while entries
// remain. A No changes nothing and posts nothing.
LRESULT RunDeleteFlow(CButton& button, CMsgInfo& message, UINT caption, UINT question,
                      bool (CSP_ListViewDisplayInfo::*erase)(IDataMgr*), int32_t code, bool keepFocus) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  IDataMgr* dataMgr = button.GetDataMgr();
  WString module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_94 confirmation(dataMgr, module, button.GetDialogWindow());
  if (confirmation.ShowWithArgs(caption, question) != IDYES) return 1;
  CSP_ListViewDisplayInfo* list = SummaryList();
  // The mode is set and the list stored only when the erase reports a change, so a delete without
  // effect leaves the last mode in place.
  if ((list->*erase)(dataMgr)) {
    list->SetMode(&code);
    StoreSummaryList(dataMgr, list);
    // With the list emptied the focus is left alone here; CButton_SP_Undo::UpdateState can take it
    // on seeing the mode.
    if (keepFocus && list->HasElements()) SetFocus(button.GetControlWindow());
  }
  // After a Yes the refresh is posted whether or not anything was erased.
  message.PostRefresh();
  return 1;
}

}  // namespace

void CButton_SP_Delete::UpdateState() {
  ApplyState(SummaryList()->HasSelection() ? GetState() : kDspDisabled, nullptr);
}

LRESULT CButton_SP_Delete::OnCommand(CMsgInfo& message) {
  return RunDeleteFlow(*this, message, 4057, 4058, &CSP_ListViewDisplayInfo::DeleteSelectedAndSync, kSPModeDeleted,
                       true);
}

void CButton_SP_DeleteAll::UpdateState() {
  ApplyState(SummaryList()->HasElements() ? GetState() : kDspDisabled, nullptr);
}

LRESULT CButton_SP_DeleteAll::OnCommand(CMsgInfo& message) {
  return RunDeleteFlow(*this, message, 4059, 4060, &CSP_ListViewDisplayInfo::DeleteAllAndSync, kSPModeAllDeleted,
                       false);
}

}  // namespace Qvpf
