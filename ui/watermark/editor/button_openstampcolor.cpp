/*
 * Runs the system colour dialog on "wmColor" and stores the result only when the user confirms.
 */
#include "ui/watermark/editor/button_openstampcolor.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

void CButton_OpenStampColor::Choose() {
  int32_t current = 0;
  if (FAILED(m_dataMgr->GetOptionInt("wmColor", current))) current = 0;
  // The dialog requires an array of sixteen. This one is local, so custom colours mixed by the
  // user last only until it closes.
  COLORREF custom[16];
  for (COLORREF& colour : custom) colour = 0xFFFFFF;
  custom[0] = static_cast<COLORREF>(current);
  CHOOSECOLORW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = m_dialog;
  chooser.rgbResult = static_cast<COLORREF>(current);
  chooser.lpCustColors = custom;
  chooser.Flags = CC_RGBINIT;
  if (ChooseColorW(&chooser) == TRUE) m_dataMgr->SetOptionInt("wmColor", static_cast<int32_t>(chooser.rgbResult));
}

}  // namespace Qvpf
