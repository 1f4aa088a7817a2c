/*
 * The second pattern is tested first, so with it on even a current "RightBind" gives Left, and the
 * orientation is not read.
 */
#include "ui/tabs/paperoutput/zfoldbinding.h"

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

ZFoldBinding GetZFoldBinding(IDataMgr* dataMgr, bool secondPattern) {
  if (secondPattern || HasCurrentOption(dataMgr, "ZFoldHalfSheetOrientation", "LeftBind")) return ZFoldBinding::Left;
  if (HasCurrentOption(dataMgr, "ZFoldHalfSheetOrientation", "RightBind")) return ZFoldBinding::Right;
  return ZFoldBinding::None;
}

}  // namespace Qvpf
