/*
 * Commits the sheet count when the box loses the focus and, if the count is then over the limit,
 * asks whether to turn finishing and folding off. Agreement writes both features "Off" and posts a
 * refresh to the dialog; refusal puts the former number back. In either case the result of the
 * base class's commit is returned.
 */
#include "ui/dialogs/poster/spineditbox_sheetspersubsets.h"

#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessage.h"
#include "platform/winwindow.h"
#include "ui/dialogs/booklet/maxbookletnumber.h"
#include "ui/display/dspmessages.h"

namespace Qvpf {

LRESULT CSpinEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& message) {
  WString former;
  // The former number must be read before the base class commits, since the setting may hold the
  // new one afterwards. If this read fails there is nothing to go back to, and a refusal leaves
  // the new number in place.
  const bool formerRead = SUCCEEDED(m_dataMgr->GetOptionWide("SheetsPerSubsets", former));
  const LRESULT result = CSpinEditBox::OnKillFocus(message);
  if (!IsSheetsPerSubsetOverMax(m_dataMgr)) return result;

  std::string sheets;
  if (FAILED(m_dataMgr->GetOptionString("SheetsPerSubsets", sheets))) sheets.clear();
  const std::vector<ConstraintSolution> causes = {{"SheetsPerSubsets", sheets, kCstSelectionChange},
                                                  {"PageLayout", "Booklet", kCstNormal},
                                                  {"Divide", "CustomSubsets", kCstNormal},
                                                  {"BookletFinishing", "FoldAndStaple", kCstNormal}};
  const std::vector<ConstraintSolution> changes = {{"BookletFinishing", "Off", kCstNormal},
                                                   {"FoldingType", "Off", kCstNormal}};
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_08 question(m_dataMgr, module, m_dialog);
  if (question.ConfirmChanges("SheetsPerSubsets", sheets, causes, changes)) {
    m_dataMgr->SetOptionString("BookletFinishing", "Off");
    m_dataMgr->SetOptionString("FoldingType", "Off");
    // Posted only after both features are written, so the refresh finds the new settings.
    PostMessageW(m_dialog, WM_DSP_REFRESH, 0, 0);
  } else if (formerRead) {
    SetText(former);
    m_dataMgr->SetOptionWide("SheetsPerSubsets", former);
  }
  return result;
}

}  // namespace Qvpf
