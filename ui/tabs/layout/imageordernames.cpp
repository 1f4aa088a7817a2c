/*
 * Gives both image-order combos the same adapter and first set-up.
 */
#include "platform/wstring.h"
#include "ui/tabs/layout/imageordernames.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

std::unique_ptr<CDspInfo_ImageOrder> MakeImageOrderAdapter(IDataMgr* dataMgr) {
  WString leftToRight, rightToLeft;
  // A string that fails to load leaves that order's name empty.
  if (!dataMgr->LoadDescriptionString(kImageOrderTwoUpLeftToRightString, leftToRight)) leftToRight.clear();
  if (!dataMgr->LoadDescriptionString(kImageOrderTwoUpRightToLeftString, rightToLeft)) rightToLeft.clear();
  return std::make_unique<CDspInfo_ImageOrder>(dataMgr, leftToRight, rightToLeft);
}

bool InitializeImageOrderCombo(CComboBox& combo, CToolTip* toolTip) {
  // An adapter already in place means the set-up was done, so a repeated call changes nothing.
  if (combo.HasDspInfo()) return true;
  combo.SetDspInfo(MakeImageOrderAdapter(combo.GetDataMgr()));
  combo.AttachToolTip(toolTip);
  if (combo.IsAvailable()) return true;
  combo.UpdateState();
  return false;
}

}  // namespace Qvpf
