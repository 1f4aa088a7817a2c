// The favorites title of the Paper/Output tab ("TXT_T003_Favorites").
// It moves with the favorites area (favoriteshift.h).
#pragma once

#include <string>

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_Favorites : public CStaticText {
 public:
  using CStaticText::CStaticText;

  bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Qvpf
