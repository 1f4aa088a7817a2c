#include "ui/tabs/paperoutput/bitmapctrl_outputcolor.h"

#include "ui/display/controls/nofinisherlayoutshift.h"

namespace Qvpf {

bool CBitmapCtrl_OutputColor::Initialize(CToolTip* toolTip) {
  NoFinisherLayoutShift shift;
  // The picture has no title of its own to move.
  if (GetNoFinisherLayoutShift(m_dataMgr, shift)) MoveByDialogUnits(shift.x, shift.y, m_controlWindow);
  return CCtrlBase::Initialize(toolTip);
}

}  // namespace Qvpf
