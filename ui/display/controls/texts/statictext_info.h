// An information text of the Configuration tab: it keeps its state on a
// sheet without permission, since it only tells what the printer has.
#pragma once

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_Info : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticText_Info() override = default;

  DisplayState ApplyPermissionState(DisplayState state) override;
};

}  // namespace Qvpf
