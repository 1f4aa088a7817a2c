// The print-position summary of the graphics tab: a read-only text with
// the print-position setting on its first line and, while the position is
// adjusted, both shifts with their unit. The shifts are stored in tenths
// of a millimetre and shown in millimetres with one decimal or, when the
// "Units" default is inches, in inches with two. The box opens no menu.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox_summary.h"

namespace Qvpf {

class CEditBox_ImageShiftSummary : public CEditBox_Summary {
 public:
  CEditBox_ImageShiftSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CEditBox_ImageShiftSummary() override = default;

  // The text afresh whatever changed; answers 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  std::string GetMenuName() override { return {}; }

  // The whole text, lines joined with CR LF.
  WString BuildSummary();
  // One shift in the box's unit: `value` is in tenths of a millimetre
  // when `inches` is false, in hundredths of an inch otherwise.
  WString FormatShift(int32_t value, bool inches) const;
  // Whether the first "*DefaultOption:" value of "Units" is "Inches".
  bool UsesInches();

 private:
  // Decimals of a millimetre value; inches take one more.
  uint16_t m_millimetreDecimals = 1;
};

// Tenths of a millimetre as hundredths of an inch, rounded half away from
// zero on the magnitude.
int32_t TenthsMillimetreToHundredthsInch(int32_t value);

}  // namespace Qvpf
