// The register-form button of the Watermark/Form tab
// ("BTN_T014_RegisterForm"): it asks for a form file, sends it to the
// printer as a form-registration job, tells the user it was sent, and on
// OK makes the form's name (the file name before its last full stop) the
// document's "FormOverlayName". Its caption ends with the opening mark.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_OpenRegisterForm : public CButton {
 public:
  using CButton::CButton;

  // BN_CLICKED: the whole registration; 0 in every case (the common
  // button handling does not run).
  LRESULT OnCommand(CMsgInfo& message) override;
  // The feature's name and string 4.
  WString GetTitleText() override;

  // The open-file dialog for a form file: true with the full path and the
  // file name when the user chose one whose path the platform can take.
  virtual bool AskForFormFile(WString& path, WString& fileName);
  // Sends the form at `path`; true when it was registered.
  virtual bool RegisterForm(const WString& path);
};

// The folder and the file name joined with exactly one backslash (none
// added after a folder that ends with one, none for an empty folder).
WString JoinFormPath(const WString& folder, const WString& fileName);
// The form's name: the file name before its last full stop; the whole name
// when it has none.
WString FormNameOf(const WString& fileName);

}  // namespace Qvpf
