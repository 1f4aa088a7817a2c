// The summary's Edit button ("BTN_T010_SpecialPagesEdit",
// "BTN_D045_SpecialPagesEdit"): enabled while the selection is of one kind
// (front and back covers count as one); it opens that kind's add dialog in
// the edit flow, which marks the list edited only when the dialog changed
// it.
#pragma once

#include "ui/display/controls/buttons/button_dot.h"

namespace Qvpf {

class CButton_SP_Edit : public CButton_DOT {
 public:
  using CButton_DOT::CButton_DOT;

  void UpdateState() override;
  LRESULT OnCommand(CMsgInfo& message) override;
  void OpenActionDialog(const std::string& dialogName) override;
};

}  // namespace Qvpf
