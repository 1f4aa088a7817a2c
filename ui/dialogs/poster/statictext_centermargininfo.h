// The centre-margin information of the poster and booklet dialog
// ("TXT_D061_CenterMarginInfo"): the description's "CenterMarginInfo"
// text with its "%s" replaced by the display name of the current
// "MaxBookletNumber" option; empty when that cannot be read.
#pragma once

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_CenterMarginInfo : public CStaticText {
 public:
  using CStaticText::CStaticText;
  // Only the first "%s" takes the name; any other "%" stands as written.
  LRESULT OnRefresh(CMsgInfo& message) override;
};

}  // namespace Qvpf
