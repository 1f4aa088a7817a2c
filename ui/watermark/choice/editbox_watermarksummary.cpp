/*
 * Shows "wmName" in the box, falling back to the display name of the "Watermark" feature's default
 * option when the name is empty or unreadable; if that fails too, the box is empty.
 */
#include "platform/wstring.h"
#include "ui/watermark/choice/editbox_watermarksummary.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/edits/summarytext.h"

namespace Qvpf {

LRESULT CEditBox_WatermarkSummary::OnRefresh(CMsgInfo&) {
  CCtrlBase::RefreshContent(GetChangeFlags(), false);
  WString text;
  if (FAILED(m_dataMgr->GetOptionWide("wmName", text))) text.clear();
  if (text.empty()) {
    std::vector<std::string> values;
    if (FAILED(m_dataMgr->GetFeatureAttributeList("Watermark", "DefaultOption", values)) || values.empty() ||
        !m_dataMgr->GetOptionDisplayNameString("Watermark", values.front(), text))
      text.clear();
  }
  // An edit control reports a change whenever its text is set, so an equal text is not written
  // again.
  if (GetText() != text) SetWindowTextW(m_controlWindow, text.c_str());
  UpdateState();
  return 1;
}

std::string CEditBox_WatermarkSummary::GetMenuName() {
  return SummaryMenuName(m_dataMgr, m_dialog, "BTN_T006_Watermark", "MN_SelectWatermark");
}

}  // namespace Qvpf
