// "BTN_D027_OK", the e-mail notice dialog's OK: needs an e-mail address.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/buttons/button_entryok.h"

namespace Qvpf {

class CButton_EmailAddressOk : public CButton_EntryOk {
 public:
  using CButton_EntryOk::CButton_EntryOk;

 protected:
  std::unique_ptr<CCstHandler_EntryOk> MakeHandler(const std::string& feature) override;
};

}  // namespace Qvpf
