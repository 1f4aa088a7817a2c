// The RGB and CMYK colour-correction lists of the colour tab, bound
// through the graphics-mode rule: hidden while the graphics mode is
// general.
#pragma once

#include <memory>

#include "ui/display/controls/lists/listbox.h"
#include "ui/tabs/graphics/csthandler_graphicsmode.h"

namespace Qvpf {

class CListBox_GraphicsMode : public CListBox {
 public:
  using CListBox::CListBox;
  // The adapter goes before the handler it asks.
  ~CListBox_GraphicsMode() override { m_adapter.reset(); }

  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_GraphicsMode> m_handler;
};

}  // namespace Qvpf
