// The trimming size ("TXT_D014_TrimmingSize", "TXT_D061_TrimmingSize"):
// the stored "TrimWidth" in the current unit, put into the feature's
// display name, a message text with %1 the number and %2 the unit.
#pragma once

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_TrimmingSize : public CStaticText {
 public:
  using CStaticText::CStaticText;
  // Millimetres with one decimal and "mm", inches with two and a double
  // quote; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
};

}  // namespace Qvpf
