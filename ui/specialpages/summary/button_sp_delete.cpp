#include "ui/specialpages/summary/button_sp_delete.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/display/msginfo.h"
#include "ui/specialpages/splistview.h"
#include "ui/specialpages/summary/spsummaryflows.h"

namespace Qvpf {
namespace {

bool Confirmed(IDataMgr* dataMgr, HWND owner, UINT caption, UINT question) {
  std::u16string module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_94 message(dataMgr, module, owner);
  return message.ShowWithArgs(caption, question) == IDYES;
}

}  // namespace

void CButton_SP_Delete::UpdateState() {
  ApplyState(SummaryList()->HasSelection() ? GetState() : kDspDisabled, nullptr);
}

LRESULT CButton_SP_Delete::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  if (!Confirmed(m_dataMgr, m_dialog, 4057, 4058)) return 1;
  CSP_ListViewDisplayInfo* list = SummaryList();
  if (list->DeleteSelectedAndSync(m_dataMgr)) {
    const int32_t code = kSPModeDeleted;
    list->SetMode(&code);
    StoreSummaryList(m_dataMgr, list);
    if (list->HasElements()) SetFocus(m_controlWindow);
  }
  message.PostRefresh();
  return 1;
}

void CButton_SP_DeleteAll::UpdateState() {
  ApplyState(SummaryList()->HasElements() ? GetState() : kDspDisabled, nullptr);
}

LRESULT CButton_SP_DeleteAll::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  if (!Confirmed(m_dataMgr, m_dialog, 4059, 4060)) return 1;
  CSP_ListViewDisplayInfo* list = SummaryList();
  if (list->DeleteAllAndSync(m_dataMgr)) {
    const int32_t code = kSPModeAllDeleted;
    list->SetMode(&code);
    StoreSummaryList(m_dataMgr, list);
  }
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
