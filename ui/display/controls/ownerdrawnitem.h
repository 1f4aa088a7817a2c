// The colours of an owner-drawn item of a combo box or a list box: the text
// and the background that the item's state gives. Each returns the colour it
// replaced, so that the caller puts it back after drawing.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

void SetOwnerDrawnTextColor(DRAWITEMSTRUCT& item, COLORREF& previous);
void FillOwnerDrawnBackground(DRAWITEMSTRUCT& item, COLORREF& previous);

}  // namespace Qvpf
