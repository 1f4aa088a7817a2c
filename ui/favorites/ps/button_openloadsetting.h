// The load button of the PostScript driver's Paper/Output tab
// ("BTN_T003_LoadSetting"): opens the load setting dialog; disabled while
// the printer has no stored setting. It moves with the favorites area.
#pragma once

#include <memory>

#include "ui/display/controls/buttons/button.h"
#include "ui/favorites/ps/csthandler_deletesetting.h"

namespace Qvpf {

class CButton_OpenLoadSetting : public CButton {
 public:
  using CButton::CButton;
  ~CButton_OpenLoadSetting() override { m_adapter.reset(); }

  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_OpenLoadSetting> m_handler;
};

}  // namespace Qvpf
