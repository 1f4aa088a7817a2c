// The About box's web-site button: a click opens the maker's web site.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_ExecuteWebSite : public CButton {
 public:
  using CButton::CButton;
  ~CButton_ExecuteWebSite() override = default;

  LRESULT OnCommand(CMsgInfo& message) override;
  // Opening a web page changes no setting: the button stays usable on a
  // sheet the user may only look at.
  DisplayState ApplyPermissionState(DisplayState state) override { return state; }
};

}  // namespace Qvpf
