// The wizard's guidance ("TXT_D091_MFNaviGuidance_InfoFrame" and
// "TXT_D091_MFNaviGuidance_Info"): shown on the last step only, item 31163
// then holding the display name of the current "MFNaviGuidance"; both
// items are drawn on the window colour.
#pragma once

#include "platform/wingdi.h"
#include "ui/display/controls/statictext.h"

namespace Qvpf {

inline constexpr int32_t kMFNaviGuidanceTextItem = 31163;

class CStaticText_GuidanceText : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticText_GuidanceText() override;

  // The window-colour brush; hidden and disabled on the first step; 1.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Hidden and disabled but on "page3", where item 31163 gets the
  // guidance's name and both are shown; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnCtlColorStatic(CMsgInfo& message) override;

 private:
  void Show(bool shown);

  HBRUSH m_brush = nullptr;
};

}  // namespace Qvpf
