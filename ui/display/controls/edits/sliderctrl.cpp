/*
 * Keeps a trackbar and a number feature in step. A refresh goes from the adapter to the window:
 * range, page size and ticks first, the thumb's position separately. Scrolling goes the other way,
 * either through ChangeValue for a thumb move or through PageBy for a page step, and a refresh is
 * posted only when the change was taken. Positions and values are translated by one virtual pair,
 * so an override of one needs its inverse in the other.
 */
#include "ui/display/controls/edits/sliderctrl.h"

#include <algorithm>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CSliderCtrl::CSliderCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         int32_t titleStringId, int32_t frequency)
    : CCtrlBase(owner, dataMgr, dialog, name, titleStringId), m_frequency(frequency) {}

LRESULT CSliderCtrl::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

LRESULT CSliderCtrl::OnHScroll(CMsgInfo& message) {
  switch (LOWORD(message.wParam)) {
    case TB_PAGEUP: return PageUp(message);
    case TB_PAGEDOWN: return PageDown(message);
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
    case TB_ENDTRACK: return OnPositionChanged(message);
    // Line steps and the ends: the trackbar ends the move with
    // TB_ENDTRACK, which takes the new position.
    default: return 0;
  }
}

void CSliderCtrl::RefreshContent(uint32_t, bool) {
  if (m_titleItemId != 0) SetDlgItemTextW(m_dialog, m_titleItemId, GetTitleText().c_str());
  if (m_adapter == nullptr) return;
  const int32_t maximum = ValueToPosition(m_adapter->GetMaxValue());
  const int32_t minimum = ValueToPosition(m_adapter->GetMinValue());
  // Must come before the page size and tick messages, which send the frequency it may update.
  ReadFrequency();
  SendMessageW(m_controlWindow, TBM_SETRANGEMAX, TRUE, maximum);
  SendMessageW(m_controlWindow, TBM_SETRANGEMIN, TRUE, minimum);
  SendMessageW(m_controlWindow, TBM_SETPAGESIZE, 0, m_frequency);
  SendMessageW(m_controlWindow, TBM_SETTICFREQ, static_cast<WPARAM>(m_frequency), 0);
}

void CSliderCtrl::RefreshValue() {
  if (m_adapter != nullptr) SendMessageW(m_controlWindow, TBM_SETPOS, TRUE, ValueToPosition(m_adapter->GetValue()));
  UpdateState();
}

LRESULT CSliderCtrl::OnPositionChanged(CMsgInfo& message) {
  if (m_adapter == nullptr) return 0;
  // The position is asked from the control because the scroll message carries just 16 bits of it,
  // and only for the thumb codes.
  const int32_t value = PositionToValue(static_cast<int32_t>(SendMessageW(m_controlWindow, TBM_GETPOS, 0, 0)));
  CChoiceMessageCreator creator(m_dataMgr, m_dialog);
  if (!m_adapter->ChangeValue(creator.Get(), value)) return 0;
  message.PostRefresh();
  return 1;
}

// Here position and value are the same number.
int32_t CSliderCtrl::PositionToValue(int32_t position) { return position; }
int32_t CSliderCtrl::ValueToPosition(int32_t value) { return value; }

// Steps from the adapter's value, not from the thumb, and stops at the limit in the direction of
// the move: 95 with a step of 10 and a maximum of 100 gives 105, cut to 100. The sum is made in 64
// bits, so a value near the end of the 32-bit range cannot wrap past the limit.
LRESULT CSliderCtrl::PageBy(CMsgInfo& message, int64_t step) {
  if (m_adapter == nullptr) return 0;
  const auto old = static_cast<int32_t>(SendMessageW(m_controlWindow, TBM_GETPOS, 0, 0));
  const int64_t moved = int64_t{m_adapter->GetValue()} + step;
  const int32_t v = static_cast<int32_t>(
      step >= 0 ? std::min<int64_t>(moved, m_adapter->GetMaxValue()) : std::max<int64_t>(moved, m_adapter->GetMinValue()));
  m_adapter->SetValue(v);
  const int32_t position = ValueToPosition(v);
  // The thumb is moved only if it is not already at the new value's position.
  if (position != old) SendMessageW(m_controlWindow, TBM_SETPOS, TRUE, position);
  if (!m_adapter->WriteValue()) return 0;
  message.PostRefresh();
  return 1;
}

// A trackbar's page down leads to higher positions, so it adds the frequency and page up subtracts
// it.
LRESULT CSliderCtrl::PageDown(CMsgInfo& message) { return PageBy(message, m_frequency); }
LRESULT CSliderCtrl::PageUp(CMsgInfo& message) { return PageBy(message, -int64_t{m_frequency}); }

void CSliderCtrl::ReadFrequency() {
  std::vector<std::string> values;
  // Without the attribute the frequency stays as it was, at first the one given to the
  // constructor.
  if (FAILED(m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Frequency:", values)) || values.empty()) return;
  LONG frequency = 0;
  // A frequency that is no positive number keeps the one before: a page
  // step of 0 or less would never move, and ticks 0 apart cannot be drawn.
  if (ParseSigned(values.front().c_str(), frequency) && frequency > 0) m_frequency = frequency;
}

int32_t CSliderCtrl::GetFrequency() { return m_frequency; }

}  // namespace Qvpf
