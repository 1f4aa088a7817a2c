// The bold and italic boxes of the header and footer font: each is shown
// in the style it stands for (10 points, bold, italic for the italic box).
#pragma once

#include "ui/display/controls/buttons/checkbox.h"

namespace Qvpf {

// The face of the boxes' font.
inline constexpr UINT kHFStyleFaceString = 20555;

class CCheckBox_HFFontBoldItalic : public CCheckBox {
 public:
  using CCheckBox::CCheckBox;
  // Deletes the font it made.
  ~CCheckBox_HFFontBoldItalic() override;

  // The font the first time, then the box's activation.
  LRESULT OnPageActivate(CMsgInfo& message) override;

  HFONT GetFont() const { return m_font; }

 private:
  HFONT m_font = nullptr;
};

}  // namespace Qvpf
