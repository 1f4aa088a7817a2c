// The font-setup size: points with one decimal place, in the user's
// decimal separator, kept at a multiple of 0.5 (a typed 12.7 is stored as
// 12.5, 12.3 as 12.0).
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/tabs/headerfooter/editcombobox_hffontsize.h"

namespace Qvpf {

class CEditComboBox_FontSize : public CEditComboBox_HFFontSize {
 public:
  using CEditComboBox_HFFontSize::CEditComboBox_HFFontSize;
  ~CEditComboBox_FontSize() override = default;

  // Every "." as the separator when the separator is another.
  WString FormatText(const WString& text) override;
  // The integer box's content and the separator.
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  bool NormaliseText(const WString& text, WString& normalised) override;
  WString RangeText(int32_t bound) override;

  const WString& GetSeparator();

 private:
  WString m_separator;
};

}  // namespace Qvpf
