// A picture whose click runs the feature's "*Action:": "OpenDialog" and a
// dialog name opens that dialog (in the command that undoes it on
// cancel). Any "*Action:" posts the display's refresh; a feature without
// one makes the click do nothing.
#pragma once

#include "ui/display/controls/pictures/clickbitmap.h"

namespace Qvpf {

class CActionBitmap : public CClickBitmap {
 public:
  using CClickBitmap::CClickBitmap;
  ~CActionBitmap() override = default;

  LRESULT OnClicked(CMsgInfo& message) override;
};

}  // namespace Qvpf
