// The favorites area of the Paper/Output tab moves up, as its output
// controls do, by the no-finisher layout shift on finisher-less "KD"
// devices. The area's pictures, texts and buttons share their binding: the
// shift, then the base binding while the bound feature is available;
// otherwise the control is hidden and left out.
#pragma once

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CToolTip;

// Moves the control (and its title with `withTitle`) by the shift when it
// applies.
void ShiftFavoriteAreaControl(CCtrlBase& control, bool withTitle);

template <class Base>
bool InitializeFavoriteAreaControl(Base& control, CToolTip* toolTip) {
  ShiftFavoriteAreaControl(control, false);
  if (control.IsAvailable()) return control.Base::Initialize(toolTip);
  control.ApplyState(kDspHidden, nullptr);
  return false;
}

}  // namespace Qvpf
