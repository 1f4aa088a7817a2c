/*
 * Adds an up-down control to a decimal box and commits the result. m_value links the parts: a
 * valid text fills it, ComputeDeltaPos steps from it, and OnDeltaPos and Validate pass it through
 * StoredInRange to the adapter. The text must therefore be checked before m_value is used.
 */
#include "ui/display/controls/edits/spineditbox_decimal.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CSpinEditBox_Decimal::CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name, uint16_t decimals, int32_t factor,
                                           bool unitAware)
    : CEditBox_Decimal(owner, dataMgr, dialog, name, decimals, factor, unitAware), m_upDown(dataMgr, name) {}

bool CSpinEditBox_Decimal::Initialize(CToolTip* toolTip) {
  return m_upDown.Initialize(*this, CEditBox_Decimal::Initialize(toolTip));
}

void CSpinEditBox_Decimal::UpdateState() {
  CEditBox_Decimal::UpdateState();
  m_upDown.UpdateState(*this);
}

bool CSpinEditBox_Decimal::IsMyId(int32_t id) { return CEditBox_Decimal::IsMyId(id) || m_upDown.IsMyId(id); }

bool CSpinEditBox_Decimal::IsMyWindow(HWND window) {
  return CEditBox_Decimal::IsMyWindow(window) || m_upDown.IsMyWindow(window, m_dialog);
}

// Writes nothing to the adapter, but m_value may already change here through the text check.
int32_t CSpinEditBox_Decimal::ComputeDeltaPos(CMsgInfo& message) {
  const auto* step = reinterpret_cast<const NMUPDOWN*>(message.lParam);
  WString text = GetText();
  IsInvalidText(text);  // a valid text becomes the value member
  int64_t unit = GetScale();
  // A scale of 1000 with two decimals gives 1000, 100, 10, so an iDelta of 3 adds 30. A scale of
  // 10 would end at 0, and the next line raises that to 1 so that a step still moves.
  for (uint16_t i = 0; i < GetDecimals(); ++i) unit /= 10;
  unit = std::max<int64_t>(unit, 1);
  int32_t maximum = 0;
  int32_t minimum = 0;
  GetRange(maximum, minimum);
  const int64_t v = int64_t{m_value} + unit * (step != nullptr ? step->iDelta : 0);
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::min(minimum, maximum), maximum));
}

LRESULT CSpinEditBox_Decimal::OnDeltaPos(CMsgInfo& message) {
  if (message.lParam == 0 || m_adapter == nullptr) return 0;
  m_value = ComputeDeltaPos(message);
  m_adapter->SetValue(StoredInRange(m_value));
  m_adapter->WriteValue();
  message.PostRefresh();
  return 1;
}

void CSpinEditBox_Decimal::RefreshContent(uint32_t flags, bool valueChanged) {
  CEditBox_Decimal::RefreshContent(flags, valueChanged);
  int32_t maximum = 0;
  int32_t minimum = 0;
  // GetRange takes the maximum first, while SetRange takes the minimum first.
  GetRange(maximum, minimum);
  m_upDown.SetRange(m_dialog, minimum, maximum);
}

bool CSpinEditBox_Decimal::Validate() {
  if (m_adapter == nullptr) return true;
  const DisplayState state = GetState();
  if (state == kDspDisabled || state == kDspHidden) return true;
  // As for the integer boxes: a page left behind commits nothing.
  if (IsPageLeft()) return true;
  WString text = GetText();
  if (IsInvalidText(text)) {
    // The stored value replaces the rejected text before the message appears, so the user returns
    // to a usable number.
    SetDlgItemTextW(m_dialog, m_itemId, FormatValue(ToDisplay(m_adapter->GetValue())).c_str());
    // The message takes the focus; the box must not answer that loss with
    // a second message.
    m_errorShown = true;
    ShowRangeError();
    // Done while m_errorShown is still true, so that the focus change is covered by it as well.
    SetFocus(m_controlWindow);
    m_errorShown = false;
    return false;
  }
  // A value nobody changed stays as stored: its shown form is rounded.
  if (IsUntouched()) return true;
  // m_value holds the typed number by now, because the IsInvalidText call above accepted the text.
  m_adapter->SetValue(StoredInRange(m_value));
  m_adapter->WriteValue();
  return true;
}

}  // namespace Qvpf
