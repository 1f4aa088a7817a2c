#include "platform/wstring.h"
#include "ui/tabs/watermarkform/listbox_watermark.h"

#include <memory>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessage.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/dspmessages.h"
#include "ui/display/msginfo.h"
#include "ui/watermark/choice/dspinfo_watermarklist.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/wmsettings.h"

namespace Qvpf {

namespace {

constexpr char kEmphasisFeature[] = "ClarovePrint";
constexpr char kEmphasisOff[] = "None";

}  // namespace

bool CListBox_WaterMark::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  // Bound to the layout's feature by the first refresh, as every control.
  m_adapter = std::make_unique<CDspInfo_WaterMarkList>(m_dataMgr);
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (!IsAvailable()) {
    UpdateState();
    return false;
  }
  return true;
}

LRESULT CListBox_WaterMark::OnCommand(CMsgInfo& message) {
  if (message.message == WM_COMMAND && HIWORD(message.wParam) == LBN_DBLCLK) return EditOnDoubleClick(message);
  const LRESULT result = CListBox::OnCommand(message);
  InitWatermarkPreviewSettings(m_dataMgr);
  return result;
}

LRESULT CListBox_WaterMark::EditOnDoubleClick(CMsgInfo&) {
  WString dll;
  UINT id = 0;
  try {
    if (!m_dataMgr->GetResource("BTN_T014_EditWatermark", "Resource", dll, id) || id == 0) return 0;
  } catch (const std::exception&) {
    // The layout handler's answer for a name the layout lacks.
    return 0;
  }
  HWND edit = GetDlgItem(m_dialog, static_cast<int>(id));
  // A disabled Edit (no permission, a constraint) must not be clicked by
  // the back door.
  if (edit != nullptr && IsWindowEnabled(edit)) PostMessageW(m_dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
  return 1;
}

void CListBox_WaterMark::Update(uint32_t flags, bool valueChanged) {
  if (CheckEmphasisConflict() && m_adapter != nullptr) valueChanged = m_adapter->ReadValue();
  CListBox::Update(flags, valueChanged);
}

bool CListBox_WaterMark::CheckEmphasisConflict() {
  if (m_adapter == nullptr) return false;
  WString none;
  if (!m_dataMgr->GetOptionDisplayNameString("Watermark", "None", none)) none.clear();
  if (m_adapter->GetOptionDisplayName(m_adapter->GetCurrentIndex()) == none) return false;
  // Emphasis printing that cannot be read counts as off.
  std::string emphasis;
  if (FAILED(m_dataMgr->GetOptionString(kEmphasisFeature, emphasis)) || emphasis == kEmphasisOff) return false;

  CWhyCstInfo why;
  why.AddCause("wmName", "dummy", kCstSelectionChange);
  why.AddCause(kEmphasisFeature, emphasis, kCstNormal);
  CFinalSolutionsInfo solutions;
  solutions.AddSolution(kEmphasisFeature, kEmphasisOff);
  CCstMessage_08_WithCheck question(m_dataMgr, WatermarkMessageModule(m_dataMgr), m_dialog);
  if (question.ConfirmChanges("wmName", "dummy", why.GetCauses(), solutions.GetSolutions())) {
    m_dataMgr->SetOptionString(kEmphasisFeature, kEmphasisOff);
    return false;
  }
  // Declined (or the box closed): the watermark goes, emphasis printing
  // stays.
  WriteWideSetting(m_dataMgr, "wmName", WString());
  PostMessageW(m_dialog, WM_DSP_REFRESH, 0, 0);
  return true;
}

}  // namespace Qvpf
