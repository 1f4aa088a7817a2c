/*
 * Passes the five companion item ids to CarryStateToItems, which also updates the slider's own
 * window state.
 */
#include "ui/tabs/graphics/sliderctrl_appzoomvalue.h"

#include "ui/tabs/graphics/companionstate.h"

namespace Qvpf {

void CSliderCtrl_AppZoomValue::UpdateState() {
  CarryStateToItems(*this, {kAppZoomCompanionFirst, kAppZoomCompanionFirst + 1, kAppZoomCompanionFirst + 2,
                            kAppZoomCompanionFirst + 3, kAppZoomCompanionLast});
}

}  // namespace Qvpf
