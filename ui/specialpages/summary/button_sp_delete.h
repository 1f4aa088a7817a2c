// The summary's Delete and Delete All buttons ("BTN_T010_SpecialPagesDelete",
// "BTN_T010_SpecialPagesDeleteAll" and their D045 twins): each asks first
// (message 94: strings 4057/4058, 4059/4060), deletes the selected or every
// entry of list 0 with the covers' setting brought in line, and stores the
// list. Delete keeps the keyboard focus while entries remain.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_SP_Delete : public CButton {
 public:
  using CButton::CButton;

  // Enabled while something is selected.
  void UpdateState() override;
  LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_SP_DeleteAll : public CButton {
 public:
  using CButton::CButton;

  // Enabled while the list has entries.
  void UpdateState() override;
  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
