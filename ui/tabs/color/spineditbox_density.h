// The adjustment value spin boxes (density, brightness, lightness,
// contrast, saturation): their range message names the value by the first
// line of its display name, without accelerators, leading blanks or a
// "%s" placeholder and what follows it.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/spineditbox.h"

namespace Qvpf {

class CSpinEditBox_Density : public CSpinEditBox {
 public:
  using CSpinEditBox::CSpinEditBox;
  ~CSpinEditBox_Density() override = default;

  void ShowRangeError() override;

  // The name the range message shows.
  WString MessageName();
};

}  // namespace Qvpf
