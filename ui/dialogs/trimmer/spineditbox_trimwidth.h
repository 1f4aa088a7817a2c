// The trim-width box (one decimal, tenths of a millimetre) and the range
// text beside it: both show the trim width through CDspInfo_TrimWidth,
// never the stored value.
#pragma once

#include "ui/display/controls/edits/spineditbox_decimal.h"

namespace Qvpf {

class CSpinEditBox_TrimWidth : public CSpinEditBox_Decimal {
 public:
  CSpinEditBox_TrimWidth(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CSpinEditBox_Decimal(owner, dataMgr, dialog, name, 1, 10, true) {}

  // Binds a trim-width adapter; hidden, and false, without the feature.
  bool Initialize(CToolTip* toolTip) override;
  // The text limit fits the longer of the shown range's ends: the stored
  // value's own limit is that of a much shorter number.
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  // The range message with the feature's name cut at its first "%s" and
  // its first line break.
  void ShowRangeError() override;
};

}  // namespace Qvpf
