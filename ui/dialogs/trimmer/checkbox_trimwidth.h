// The booklet-trim check box ("CHK_D059_BookletTrim"). Trimming on a
// PostScript printer needs a booklet output paper the trimmer takes:
// checking the box with a paper size other than the eight standard ones
// sets "BookletOutputPaperSize" to the local large size (Tabloid in
// letter-paper countries, A3 elsewhere).
#pragma once

#include "ui/display/controls/buttons/checkbox.h"

namespace Qvpf {

class CCheckBox_TrimWidth : public CCheckBox {
 public:
  using CCheckBox::CCheckBox;
  // 1; 0 when, checked, "PDLKind" or "PaperSize" cannot be read.
  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
