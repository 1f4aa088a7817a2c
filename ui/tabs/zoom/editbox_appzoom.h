// The application-zoom value box: it shows "AppZoomValue" and, while the
// zoom is not applied to the application on a PostScript model, follows
// the percentage that fits the paper onto the output paper.
#pragma once

#include "ui/display/controls/edits/editbox_value.h"

namespace Qvpf {

class CEditBox_AppZoom : public CEditBox_Value {
 public:
  using CEditBox_Value::CEditBox_Value;
  ~CEditBox_AppZoom() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
};

}  // namespace Qvpf
