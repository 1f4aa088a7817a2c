/*
 * Moves a control, and on request its title, by the no-finisher shift; without such a shift, or
 * without a title item, nothing is moved.
 */
#include "ui/favorites/controls/favoriteshift.h"

#include "ui/display/controls/nofinisherlayoutshift.h"

namespace Qvpf {

void ShiftFavoriteAreaControl(CCtrlBase& control, bool withTitle) {
  NoFinisherLayoutShift shift;
  if (!GetNoFinisherLayoutShift(control.GetDataMgr(), shift)) return;
  control.MoveByDialogUnits(shift.x, shift.y, control.GetControlWindow());
  if (withTitle && control.GetTitleItemId() != 0) control.MoveByDialogUnits(shift.x, shift.y, control.GetTitleWindow());
}

}  // namespace Qvpf
