// A picture whose click selects the feature's next selectable option
// (wrapping from the last to the first, skipping hidden and disabled
// options), through the constraints, so that questions and messages may
// appear. The picture is redrawn after a click that changed the option.
#pragma once

#include "ui/display/controls/pictures/clickbitmap.h"

namespace Qvpf {

class CSelectOptionBitmap : public CClickBitmap {
 public:
  using CClickBitmap::CClickBitmap;
  ~CSelectOptionBitmap() override = default;

  bool Invalidate() override;
  bool NeedsRedraw(uint32_t flags, bool valueChanged) override;
  LRESULT OnClicked(CMsgInfo& message) override;

  bool ChangedByClick() const { return m_changedByClick; }

 private:
  bool m_changedByClick = false;
};

}  // namespace Qvpf
