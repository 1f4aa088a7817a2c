// The header and footer font size: a whole number of points typed or
// chosen, within the feature's "*MinValue:" and "*MaxValue:". A text that
// is not one is refused with the range message when the box is left, and
// the stored size comes back; a valid one is stored as its number ("007"
// becomes "7").
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/combos/editcombobox.h"

namespace Qvpf {

class CEditComboBox_HFFontSize : public CEditComboBox {
 public:
  using CEditComboBox::CEditComboBox;
  ~CEditComboBox_HFFontSize() override = default;

  // The title, the edit part's limit, the range.
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  // True for a box that is not in state 0 or holds a valid text; otherwise
  // the stored text back, the message, the focus.
  bool Validate() override;
  LRESULT OnEditKillFocus(CMsgInfo& message) override;

  // 71-73: the text as it is stored, when it is valid; the range message.
  virtual bool NormaliseText(const WString& text, WString& normalised);
  virtual WString RangeText(int32_t bound);
  virtual void ShowRangeMessage();

  int32_t GetMinimum() const { return m_minimum; }
  int32_t GetMaximum() const { return m_maximum; }

 protected:
  // The length rule of the adapter.
  bool LengthFits(const WString& text);

  int32_t m_minimum = 0;
  int32_t m_maximum = 0;
};

}  // namespace Qvpf
