// A picture that takes clicks: the hand cursor while it is enabled and
// visible, and a click hook that derived pictures fill. Its window class
// loses CS_DBLCLKS, so that quick clicks arrive as single clicks instead
// of as a click and a double click.
#pragma once

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CClickBitmap : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  ~CClickBitmap() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT WindowProc(CMsgInfo& message) override;
  // 93: always 1.
  virtual LRESULT OnSetCursor(CMsgInfo& message);
  // 94: true when the click was handled (the base does nothing).
  virtual LRESULT OnClicked(CMsgInfo& message);
};

}  // namespace Qvpf
