/*
 * Moves a number between the edit window's text and the adapter. Leaving the box and validation
 * share one path: IsInvalidText checks and normalises the text, ParseEditInteger reads it,
 * FromDisplay converts it, and the adapter takes and writes it. A refused text brings the range
 * message, and StoredDisplayValue supplies the number that replaces it. Conversion, range and
 * format are virtual, so a derived box can change its unit without repeating that path.
 */
#include "ui/display/controls/edits/editbox_value.h"

#include <algorithm>
#include <limits>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/util/strutil.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

WString DecimalText(int32_t value) { return Utf8ToWide(std::to_string(value)); }

}  // namespace

// The argument must already be computed in 64 bits: 3000000000 then becomes 2147483647, where a
// 32-bit product would have wrapped before it got here.
int32_t SaturateToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool ParseEditInteger(const WString& text, int32_t& value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == WCH('-');
  if (negative) at = 1;
  if (at >= text.size()) return false;
  int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const WCHAR c = text[at];
    if (c < WCH('0') || c > WCH('9')) return false;
    magnitude = magnitude * 10 + (c - WCH('0'));
    // Past 2^31 no sign makes it fit; stop before the sum can grow further.
    if (magnitude > int64_t{1} << 31) return false;
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  // The loop lets a magnitude of exactly 2147483648 through because the lowest negative number
  // needs it; here "-2147483648" is accepted and "2147483648" refused.
  if (signedValue > std::numeric_limits<int32_t>::max() || signedValue < std::numeric_limits<int32_t>::min())
    return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

CEditBox_Value::CEditBox_Value(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               int32_t factor)
    : CEditBox(owner, dataMgr, dialog, name), m_factor(factor) {}

int32_t CEditBox_Value::StoredDisplayValue() { return ToDisplay(m_adapter != nullptr ? m_adapter->GetValue() : 0); }

// True means that nothing stands in the way of applying, which includes the cases where the box is
// skipped and writes nothing.
bool CEditBox_Value::Validate() {
  if (m_adapter == nullptr) return true;
  const DisplayState state = GetState();
  if (state == kDspDisabled || state == kDspHidden) return true;
  // The box of a page left behind holds no typed text: leaving put the
  // stored number back. The sheet's apply validates every page, so writing
  // that text would undo a change made since on another page (a loaded
  // named setting, a favorite).
  if (IsPageLeft()) return true;
  WString text = GetText();
  int32_t number = 0;
  if (IsInvalidText(text) || !ParseEditInteger(text, number)) {
    // The flag spans the message, the restored text and the focus change, since these can send
    // notifications back to this box while the error is still being handled.
    m_errorShown = true;
    ShowRangeError();
    SetValue(StoredDisplayValue());
    SetFocus(m_controlWindow);
    m_errorShown = false;
    return false;
  }
  m_adapter->SetValue(FromDisplay(number));
  m_adapter->WriteValue();
  return true;
}

LRESULT CEditBox_Value::OnPageDeactivate(CMsgInfo&) {
  SetValue(StoredDisplayValue());
  m_pageLeft = true;
  return 1;
}

void CEditBox_Value::RefreshContent(uint32_t flags, bool valueChanged) {
  CEditBox::RefreshContent(flags, valueChanged);
  if (m_titleWindow != nullptr) SetWindowTextW(m_titleWindow, GetTitleText().c_str());
  int32_t maximum = 0;
  int32_t minimum = 0;
  GetRange(maximum, minimum);
  // Either end of the range can be the longer text: for -100 to 50 the limit is 4 characters, from
  // the minimum. The limit holds for typing, not for text set by the program.
  const size_t limit = std::max(FormatValue(maximum).size(), FormatValue(minimum).size());
  SendMessageW(m_controlWindow, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

void CEditBox_Value::RefreshValue() {
  SetValue(StoredDisplayValue());
  UpdateState();
}

void CEditBox_Value::Update(uint32_t flags, bool valueChanged) {
  RefreshContent(flags, valueChanged);
  RefreshValue();
}

// Answers without reading the text, so a half-typed "-" does not reach the adapter from here.
LRESULT CEditBox_Value::OnUpdate(CMsgInfo&) { return 1; }

LRESULT CEditBox_Value::OnKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  WString text = GetText();
  int32_t number = 0;
  if (!IsInvalidText(text) && ParseEditInteger(text, number)) {
    m_adapter->SetValue(FromDisplay(number));
    // The text is rebuilt from the adapter, not from what was typed, so "007" turns into "7" and
    // the box shows what is really held.
    SetValue(StoredDisplayValue());
    m_adapter->WriteValue();
    message.PostRefresh();
  } else if (ShouldCommit(&message)) {
    StopDeltaPos();
    ShowRangeErrorGuarded();
    SetValue(StoredDisplayValue());
    SetFocus(m_controlWindow);
  }
  return 1;
}

// Works on the caller's copy of the text and may rewrite it: "007" is valid and comes back as "7",
// which the caller then parses. Limits are compared in stored units: with a factor of 10 and a
// maximum of 500, "50" gives 500 and passes, "51" gives 510 and is refused.
bool CEditBox_Value::IsInvalidText(WString& text) {
  if (text.empty() || text == WSTR("-")) return true;
  const size_t start = text[0] == WCH('-') ? 1 : 0;
  if (text.find_first_not_of(WSTR("0123456789"), start) != WString::npos) return true;
  if (text == WSTR("-0")) {
    text = WSTR("-");
    return true;
  }
  int32_t number = 0;
  if (!ParseEditInteger(text, number)) return true;  // more digits than 32 bits hold
  if (m_adapter == nullptr) return true;
  const int32_t stored = FromDisplay(number);
  if (stored > m_adapter->GetMaxValue() || stored < m_adapter->GetMinValue()) return true;
  const WString normal = DecimalText(number);
  if (normal != text) text = normal;
  return false;
}

void CEditBox_Value::ShowRangeError() {
  if (m_adapter == nullptr) return;
  CCstMessage_01 message(m_dataMgr, MessageModule(), m_dialog);
  WString name = StripAccelerator(FormatText(m_adapter->GetFeatureDisplayName()));
  // The display name may carry the placeholder for a range; the name is cut there because the
  // message states the limits itself.
  const size_t placeholder = name.find(WSTR("%s"));
  if (placeholder != WString::npos) name.erase(placeholder);
  int32_t maximum = 0;
  int32_t minimum = 0;
  GetRange(maximum, minimum);
  // GetRange hands out the maximum first, while the message takes the minimum first.
  message.ShowWithArgs(name, FormatValue(minimum), FormatValue(maximum));
}

// Widened before multiplying: 300000000 x 10 stops at 2147483647 instead of wrapping to a number
// that might pass the range check.
int32_t CEditBox_Value::FromDisplay(int32_t display) { return SaturateToInt32(int64_t{display} * m_factor); }
// The division drops the remainder: with a factor of 10 a stored 57 shows as 5. A factor of 0
// shows the stored number unchanged rather than dividing by it.
int32_t CEditBox_Value::ToDisplay(int32_t stored) { return m_factor != 0 ? stored / m_factor : stored; }

void CEditBox_Value::SetValue(int32_t display) { SetText(FormatValue(display)); }
void CEditBox_Value::SetFactor(int32_t factor) { m_factor = factor; }
int32_t CEditBox_Value::GetFactor() { return m_factor; }

void CEditBox_Value::GetRange(int32_t& maximum, int32_t& minimum) {
  maximum = GetMaximum();
  minimum = GetMinimum();
}

WString CEditBox_Value::FormatValue(int32_t display) { return DecimalText(display); }
int32_t CEditBox_Value::GetMinimum() { return m_adapter != nullptr ? m_adapter->GetMinValue() : 0; }
int32_t CEditBox_Value::GetMaximum() { return m_adapter != nullptr ? m_adapter->GetMaxValue() : 0; }

}  // namespace Qvpf
