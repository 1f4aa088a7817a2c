// A static text over a group of controls: it takes the shared title font as
// every title does (unless the description asks for titles that are not
// bold).
#pragma once

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticTextWithGroup : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticTextWithGroup() override = default;

  void SetTitleFont() override;
};

}  // namespace Qvpf
