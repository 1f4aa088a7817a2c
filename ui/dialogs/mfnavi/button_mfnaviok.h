// The wizard's Finish button ("BTN_D091_FINISH", the dialog's OK item):
// captioned with string 31196 of the layout's string modules, shown and
// enabled on the last step only.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

inline constexpr UINT kMFNaviFinishString = 31196;

class CButton_MFNaviOk : public CButton {
 public:
  using CButton::CButton;

  // The caption on the button; hidden and disabled on the first step.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Shown and enabled on "page3", hidden and disabled otherwise; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // String 31196; empty when it cannot be loaded.
  WString GetTitleText() override;

  const WString& Caption() const { return m_caption; }

 private:
  void Show(bool shown);

  WString m_caption;
};

}  // namespace Qvpf
