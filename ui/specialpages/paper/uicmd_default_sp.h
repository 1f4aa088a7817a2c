// The defaults of a special-page dialog: the features of the dialog (and
// of its paper dialog) back to their defaults, but never the advanced
// paper selection's opener, and while several entries are edited at once
// not their page lists either (each entry keeps its own pages).
#pragma once

#include "ui/display/commands/uicmd_default.h"

namespace Qvpf {

class CUICmd_Default_SP : public CUICmd_Default {
 public:
  using CUICmd_Default::CUICmd_Default;
  // Returns 1.
  int32_t Execute() override;
};

}  // namespace Qvpf
