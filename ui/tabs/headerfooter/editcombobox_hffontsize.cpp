/*
 * Keeps a typed size within the range of its feature. RefreshContent loads the bounds, and
 * NormaliseText checks a text against them and gives its stored form. Leaving the box stores and
 * writes that form through the adapter, or shows the range message and brings the old text back;
 * Validate makes the same check but stores nothing. Subclasses change the number format by
 * overriding NormaliseText and RangeText.
 */
#include "ui/tabs/headerfooter/editcombobox_hffontsize.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

// The first value of an attribute as a number; unchanged when there is
// none or it is no number.
void ReadBound(IDataMgr* dataMgr, const std::string& feature, const char* keyword, int32_t& bound) {
  std::vector<std::string> values;
  if (FAILED(dataMgr->GetFeatureAttributeList(feature, keyword, values)) || values.empty()) return;
  LONG parsed = 0;
  if (ParseSigned(values.front().c_str(), parsed)) bound = static_cast<int32_t>(parsed);
}

}  // namespace

// Both bounds start at 0, so until they are read no number but zero passes. A bound that cannot be
// read later keeps its previous value.
void CEditComboBox_HFFontSize::RefreshContent(uint32_t flags, bool valueChanged) {
  CEditComboBox::RefreshContent(flags, valueChanged);
  if (m_adapter == nullptr) return;
  SendMessageW(m_controlWindow, CB_LIMITTEXT, static_cast<WPARAM>(m_adapter->GetMaxLength()), 0);
  const std::string feature = m_adapter->GetFeatureName();
  ReadBound(m_dataMgr, feature, "*MinValue:", m_minimum);
  ReadBound(m_dataMgr, feature, "*MaxValue:", m_maximum);
}

// A maximum length of 0 or less means no upper limit, while the minimum still applies. The adapter
// must exist, as it is not checked here.
bool CEditComboBox_HFFontSize::LengthFits(const WString& text) {
  const int32_t length = static_cast<int32_t>(text.size());
  return length >= m_adapter->GetMinLength() && (m_adapter->GetMaxLength() <= 0 || length <= m_adapter->GetMaxLength());
}

bool CEditComboBox_HFFontSize::NormaliseText(const WString& text, WString& normalised) {
  if (text.empty() || !LengthFits(text)) return false;
  int64_t value = 0;
  for (WCHAR c : text) {
    if (c < WCH('0') || c > WCH('9')) return false;
    // Digits past any size the range allows make the text invalid, not
    // an overflow.
    if (value > m_maximum) return false;
    // With a maximum of 72, "9999" reaches 99 after two digits and is refused at the third.
    value = value * 10 + (c - WCH('0'));
  }
  if (value < m_minimum || value > m_maximum) return false;
  normalised = Utf8ToWide(std::to_string(value));
  return true;
}

WString CEditComboBox_HFFontSize::RangeText(int32_t bound) { return Utf8ToWide(std::to_string(bound)); }

void CEditComboBox_HFFontSize::ShowRangeMessage() {
  if (m_adapter == nullptr) return;
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  // The flag covers just the time ShowWithArgs runs, so both changes of m_flags must stay around
  // that call.
  m_flags |= kEditComboShowingMessage;
  CCstMessage_01 message(m_dataMgr, module, m_dialog);
  message.ShowWithArgs(StripAccelerator(FormatText(m_adapter->GetFeatureDisplayName())), RangeText(m_minimum),
                       RangeText(m_maximum));
  m_flags &= static_cast<uint8_t>(~kEditComboShowingMessage);
}

bool CEditComboBox_HFFontSize::Validate() {
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) return true;
  WString normalised;
  if (NormaliseText(GetEditText(), normalised)) return true;
  SetEditText(m_adapter->GetText());
  ShowRangeMessage();
  SetFocus(m_controlWindow);
  return false;
}

LRESULT CEditComboBox_HFFontSize::OnEditKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  WString normalised;
  if (NormaliseText(GetEditText(), normalised)) {
    // Compared before SetText replaces the adapter's text; afterwards the old value would be gone
    // and no refresh could be decided.
    const bool changed = normalised != m_adapter->GetText();
    m_adapter->SetText(normalised);
    SetEditText(normalised);
    m_adapter->WriteValue();
    if (changed) message.PostRefresh();
    return 1;
  }
  // When ShouldCommit declines, the invalid text stays in the box, with no message and no change
  // of focus.
  if (!ShouldCommit(&message)) return 1;
  ShowRangeMessage();
  SetEditText(m_adapter->GetText());
  SetFocus(m_controlWindow);
  return 1;
}

}  // namespace Qvpf
