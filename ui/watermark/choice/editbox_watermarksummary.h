// The current watermark's name on the layout tab ("EDT_T006_Watermark"),
// or the display name of "no watermark" while none is chosen. Taking the
// focus opens the watermark menu, unless the tab's watermark button is
// disabled.
#pragma once

#include <string>

#include "ui/display/controls/edits/editbox_summary.h"

namespace Qvpf {

class CEditBox_WatermarkSummary : public CEditBox_Summary {
 public:
  using CEditBox_Summary::CEditBox_Summary;
  ~CEditBox_WatermarkSummary() override = default;

  // The text afresh; answers 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  std::string GetMenuName() override;
};

}  // namespace Qvpf
