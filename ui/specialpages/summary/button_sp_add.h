// The summary's add buttons ("BTN_T010_AddCovers", "BTN_T010_AddInserts",
// "BTN_T010_AddExceptions" and their D045 twins): their feature's
// "*Action:" names the add dialog, which runs in the add flow. The inserts
// and exceptions buttons are disabled while the list holds 250 of their
// kind.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_SP_Add : public CButton {
 public:
  using CButton::CButton;

  // The add flow for the three add dialogs; any other name opens nothing.
  void OpenActionDialog(const std::string& dialogName) override;
};

class CButton_SP_AddCovers : public CButton_SP_Add {
 public:
  using CButton_SP_Add::CButton_SP_Add;
};

class CButton_SP_AddInserts : public CButton_SP_Add {
 public:
  using CButton_SP_Add::CButton_SP_Add;
  void UpdateState() override;
};

class CButton_SP_AddExceptions : public CButton_SP_Add {
 public:
  using CButton_SP_Add::CButton_SP_Add;
  void UpdateState() override;
};

}  // namespace Qvpf
