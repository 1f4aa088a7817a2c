// The Layout tab's page-layout group ("PageLayout" without "Booklet"):
// button n shows and selects entry n of its own adapter, which lists the
// layouts in reverse order.
#pragma once

#include "ui/display/controls/buttons/radiobuttons.h"

namespace Qvpf {

class CRadioButtons_PageLayout : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;
  ~CRadioButtons_PageLayout() override = default;

  // Makes the adapter (bound at the first refresh), not the generic one.
  bool Initialize(CToolTip* toolTip) override;
  // While the layout is one the group does not list (a booklet) no button
  // is checked: the first would say a poster prints.
  void RefreshValue() override;
};

}  // namespace Qvpf
