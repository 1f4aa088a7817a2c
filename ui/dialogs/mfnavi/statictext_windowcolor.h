// What the wizard's explanation and guidance texts share: a solid brush of
// the window colour, made when the page is activated and deleted with the
// text, and drawing in the window text colour on a transparent background.
#pragma once

#include "platform/wingdi.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_WindowColor : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticText_WindowColor() override;

  // The window-colour brush (null until the page was activated).
  LRESULT OnCtlColorStatic(CMsgInfo& message) override;

 protected:
  // Makes the brush once.
  void MakeBrush();
  // Shows and enables, or hides and disables, the text.
  void Show(bool shown);

 private:
  HBRUSH m_brush = nullptr;
};

}  // namespace Qvpf
