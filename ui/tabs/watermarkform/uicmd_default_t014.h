// The defaults of a display and of everything below it in the layout's
// hierarchy, whatever kind of display it is: the Watermark/Form tab's
// Defaults use it for the watermark editor, which is no tab and so would
// otherwise give only its own controls' features.
#pragma once

#include <list>
#include <string>

#include "ui/display/commands/uicmd_default.h"

namespace Qvpf {

class CUICmd_Default_T014 : public CUICmd_Default {
 public:
  using CUICmd_Default::CUICmd_Default;

  // The display itself, then every display of its hierarchy.
  void CollectDisplays(const std::string& display, std::list<std::string>& displays) override;
};

}  // namespace Qvpf
