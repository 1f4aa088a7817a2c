// The bidirectional-communication switch: choosing "On" runs automatic
// configuration at once (and the group shows the outcome, "Off" when the
// printer did not answer); "Off" only changes the setting.
#pragma once

#include <string>

#include "ui/display/controls/buttons/radiobuttons.h"

namespace Qvpf {

// The dialog item of the "On" button in the model's template.
inline constexpr int32_t kBidiOnButtonItem = 30096;

class CRadioButtons_BiDirectionalCommunication : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;
  ~CRadioButtons_BiDirectionalCommunication() override = default;

  LRESULT OnCommand(CMsgInfo& message) override;

  // 67-68: whether the button the layout name names is checked; one run
  // of automatic configuration.
  virtual bool IsButtonChecked(const std::string& layoutName);
  virtual void RunConfiguration();
};

}  // namespace Qvpf
