// The profile page's switch between the description's colour handling and
// profile files ("ProFileSettings"): turning files on with a picked file
// that fails its check shows why and resets that profile (its handler).
#pragma once

#include <memory>

#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/tabs/profile/csthandler_profile.h"

namespace Qvpf {

class CRadioButtons_ProFileSettings : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;
  // The adapter goes before the handler it points to.
  ~CRadioButtons_ProFileSettings() override { m_adapter.reset(); }

  // The group's binding, then the adapter over the profile handler.
  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_ProFile_RadioButtons> m_handler;
};

}  // namespace Qvpf
