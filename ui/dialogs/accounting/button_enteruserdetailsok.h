// The user-details pop-up's OK button ("BTN_D030_OK"), greyed on every
// refresh while the required ID is empty.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/buttons/button_entryok.h"

namespace Qvpf {

class CButton_EnterUserDetailsOk : public CButton_EntryOk {
 public:
  using CButton_EntryOk::CButton_EntryOk;

 protected:
  std::unique_ptr<CCstHandler_EntryOk> MakeHandler(const std::string& feature) override;
};

}  // namespace Qvpf
