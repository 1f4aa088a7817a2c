// The installable-options dialog's product name: the printer's driver
// name, in the bold title font. A printer whose information cannot be read
// keeps the text the item has.
#pragma once

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_ProductName : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticText_ProductName() override = default;

  LRESULT OnRefresh(CMsgInfo& message) override;
  // The bold title font is shared by the titles: this one always takes it.
  void SetTitleFont() override;
  bool IsTitleBold() override { return true; }
};

}  // namespace Qvpf
