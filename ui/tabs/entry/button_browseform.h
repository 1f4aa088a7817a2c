// The browse button of the form dialogs ("BTN_D047_Browse" for a form
// name, "BTN_D053_Browse" for a form overlay name): an open-file dialog for
// form files; the chosen file's folder and its name without the extension
// become "FormFolder" and the name feature, within the description's length
// and character limits (the dialog opens again after the folder warning).
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_BrowseForm : public CButton {
 public:
  using CButton::CButton;

  // A click browses, then posts a refresh; 1.
  LRESULT OnCommand(CMsgInfo& message) override;
  // True when a folder or a name was stored.
  virtual bool Browse();
  // Both empty, or a folder and a name within their features' limits and a
  // name of the characters the name feature allows.
  virtual bool IsValidForm(const WString& folder, const WString& name);

  // The name feature the button fills.
  const char* GetNameFeature() const;
};

}  // namespace Qvpf
