// The summary's Undo and Help buttons ("BTN_T010_SpecialPagesUndo",
// "BTN_T010_SpecialPagesHelp" and their D045 twins). Undo takes back the
// last change of list 0 while it can be undone, and takes the keyboard
// focus after a delete that emptied the list or a Delete All (the button
// that had it is disabled then). Help takes the focus once after an undo,
// which disables Undo.
#pragma once

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_SP_Undo : public CButton {
 public:
  using CButton::CButton;

  void UpdateState() override;
  LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_SP_Help : public CButton {
 public:
  using CButton::CButton;

  // Only the focus; the button's state is its window's.
  void UpdateState() override;

 private:
  bool m_focusTaken = false;
};

}  // namespace Qvpf
