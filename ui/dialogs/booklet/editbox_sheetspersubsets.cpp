/*
 * Turns fold-and-staple finishing off when the box loses focus with too many sheets.
 */
#include "ui/dialogs/booklet/editbox_sheetspersubsets.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/booklet/maxbookletnumber.h"

namespace Qvpf {

LRESULT CEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& message) {
  // The base handling comes first, so the limit test reads the settings it leaves behind.
  const LRESULT result = CEditBox_Value::OnKillFocus(message);
  if (IsSheetsPerSubsetOverMax(m_dataMgr)) {
    m_dataMgr->SetOptionString("BookletFinishing", "Off");
    m_dataMgr->SetOptionString("FoldingType", "Off");
  }
  return result;
}

}  // namespace Qvpf
