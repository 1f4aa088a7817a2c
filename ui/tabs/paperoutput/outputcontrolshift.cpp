/*
 * Shifts the combo box and its title before testing availability, so a control about to be hidden
 * has moved too.
 */
#include "ui/tabs/paperoutput/outputcontrolshift.h"

#include "ui/display/controls/nofinisherlayoutshift.h"

namespace Qvpf {

bool InitializeOutputComboBox(CComboBox& comboBox, CToolTip* toolTip) {
  NoFinisherLayoutShift shift;
  if (GetNoFinisherLayoutShift(comboBox.GetDataMgr(), shift)) {
    comboBox.MoveByDialogUnits(shift.x, shift.y, comboBox.GetControlWindow());
    if (comboBox.GetTitleItemId() != 0) comboBox.MoveByDialogUnits(shift.x, shift.y, comboBox.GetTitleWindow());
  }
  // The qualified call skips virtual dispatch, so an override of Initialize can call this helper
  // without recursing.
  if (comboBox.IsAvailable()) return comboBox.CComboBox::Initialize(toolTip);
  comboBox.ApplyState(kDspHidden, nullptr);
  return false;
}

}  // namespace Qvpf
