// The sheet preview of the custom forms dialog: the entered form drawn to
// scale, a black one-pixel outline from the top left corner, against the
// largest sheet allowed ("*MaxValue:" of the two sizes). The window is
// fitted once to that sheet's shape, never beyond its client size.
#pragma once

#include "platform/wingdi.h"
#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

// The reference length that the larger client side stands for: the two
// maxima (the form's own size where a maximum is missing or not positive),
// grown by tenths while the form does not fit strictly inside them; 0 for
// a form without a positive size. The growth is bounded.
double PreviewReference(double width, double length, double maxWidth, double maxLength);
// The window size that takes the shape of a sheet of `maxWidth` x
// `maxLength` millimetres, walking one pixel at a time from the client
// size and never past it; false when no walk finds one (the size stays).
bool FitPreviewSize(int32_t clientWidth, int32_t clientHeight, int32_t maxWidth, int32_t maxLength, SIZE& size);

class CBitmapCtrl_CustomFormPreview : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT RebuildPicture() override;

  // The outline's right-bottom corner in the client area of `side` pixels.
  bool OutlineCorner(int32_t side, POINT& corner);

 private:
  HBRUSH m_background = nullptr;  // the dialog's, not owned
  double m_maxWidth = 0;
  double m_maxLength = 0;
};

}  // namespace Qvpf
