// The partner size of the mixed-size dialog: the display name of the
// paper that mixed-size printing pairs with the current "PaperSize", or
// nothing when the paper has no partner.
#pragma once

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_MixPageSize : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticText_MixPageSize() override = default;

  // Always 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // The subclass goes on the title item, which the layout gives the text.
  HWND GetWindowForSubclass() override;
};

}  // namespace Qvpf
