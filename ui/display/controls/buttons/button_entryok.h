// The OK button of an entry dialog, enabled only while its entry is not
// empty (its handler): the base of the e-mail notice and web-page dialogs'
// OK buttons.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/buttons/csthandler_entryok.h"

namespace Qvpf {

class CButton_EntryOk : public CButton {
 public:
  using CButton::CButton;
  // The adapter goes before the handler it points to.
  ~CButton_EntryOk() override { m_adapter.reset(); }

  // The control base's binding, with the adapter over the button's handler:
  // the tool tip gets the button; a button whose feature the device does
  // not offer is hidden, and false.
  bool Initialize(CToolTip* toolTip) override;

 protected:
  // The button's handler over the sheet's, for the button's feature.
  virtual std::unique_ptr<CCstHandler_EntryOk> MakeHandler(const std::string& feature) = 0;

 private:
  std::unique_ptr<CCstHandler_EntryOk> m_handler;
};

}  // namespace Qvpf
