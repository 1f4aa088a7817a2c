// "BTN_D075_OK", the web-page dialog's OK: needs a web address.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/buttons/button_entryok.h"

namespace Qvpf {

class CButton_URLOk : public CButton_EntryOk {
 public:
  using CButton_EntryOk::CButton_EntryOk;

 protected:
  std::unique_ptr<CCstHandler_EntryOk> MakeHandler(const std::string& feature) override;
};

}  // namespace Qvpf
