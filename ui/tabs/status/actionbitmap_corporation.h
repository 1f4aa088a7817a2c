// The maker's logo on the Paper/Output tab: a click opens the maker's web
// site; when the page shows, the picture's item takes the size of the
// feature's "*Bitmap:".
#pragma once

#include "ui/display/controls/pictures/actionbitmap.h"

namespace Qvpf {

class CActionBitmap_Corporation : public CActionBitmap {
 public:
  using CActionBitmap::CActionBitmap;
  ~CActionBitmap_Corporation() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnClicked(CMsgInfo& message) override;
};

}  // namespace Qvpf
