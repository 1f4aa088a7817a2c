/*
 * Couples an integer edit box with its up-down control. Set-up, state and range go through the
 * edit box's own code first and the up-down second. A step runs from the notification to the
 * adapter, and the screen follows through the refresh it posts. Typing takes another path:
 * OnUpdate corrects the text in place and stores nothing.
 */
#include "ui/display/controls/edits/spineditbox.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CSpinEditBox::CSpinEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CEditBox_Value(owner, dataMgr, dialog, name, 1), m_upDown(dataMgr, name) {}

bool CSpinEditBox::Initialize(CToolTip* toolTip) {
  return m_upDown.Initialize(*this, CEditBox_Value::Initialize(toolTip));
}

void CSpinEditBox::UpdateState() {
  CEditBox_Value::UpdateState();
  m_upDown.UpdateState(*this);
}

bool CSpinEditBox::IsMyId(int32_t id) { return CEditBox_Value::IsMyId(id) || m_upDown.IsMyId(id); }

bool CSpinEditBox::IsMyWindow(HWND window) {
  return CEditBox_Value::IsMyWindow(window) || m_upDown.IsMyWindow(window, m_dialog);
}

LRESULT CSpinEditBox::OnDeltaPos(CMsgInfo& message) {
  auto* step = reinterpret_cast<NMUPDOWN*>(message.lParam);
  if (step == nullptr || m_adapter == nullptr) return 0;
  WString text = GetText();
  int32_t typed = 0;
  int32_t v = 0;
  if (!IsInvalidText(text) && ParseEditInteger(text, typed)) {
    v = FromDisplay(typed);
  } else {
    v = m_adapter->GetValue();
  }
  step->iPos = v;
  m_upDown.SetPosition(m_dialog, v);
  // Added in 64 bits, so that a step near the int32_t limits cannot wrap before it is clamped.
  const int64_t moved = int64_t{v} + step->iDelta;
  const int32_t minimum = m_adapter->GetMinValue();
  const int32_t maximum = m_adapter->GetMaxValue();
  // std::clamp needs a low bound no higher than the high one; with a minimum of 5 and a maximum of
  // 3, the result is 3.
  v = static_cast<int32_t>(std::clamp<int64_t>(moved, std::min(minimum, maximum), maximum));
  m_adapter->SetValue(v);
  if (m_adapter->WriteValue()) message.PostRefresh();
  return 1;
}

void CSpinEditBox::RefreshContent(uint32_t flags, bool valueChanged) {
  CEditBox_Value::RefreshContent(flags, valueChanged);
  m_upDown.SetRange(m_dialog, ToDisplay(GetMinimum()), ToDisplay(GetMaximum()));
}

LRESULT CSpinEditBox::OnUpdate(CMsgInfo&) {
  if (m_inUpdate) return 1;
  m_inUpdate = true;
  const WString typed = GetText();
  WString text = typed;
  text.erase(std::remove(text.begin(), text.end(), WCH(',')), text.end());
  if (IsInRange(text)) {
    if (text != typed) SetText(text);
  } else {
    SendMessageW(m_controlWindow, EM_UNDO, 0, 0);
  }
  // Emptied after each pass, so that the next EM_UNDO does not take back text already accepted
  // here.
  SendMessageW(m_controlWindow, EM_EMPTYUNDOBUFFER, 0, 0);
  m_inUpdate = false;
  return 1;
}

}  // namespace Qvpf
