// The wizard's step explanation ("TXT_D091_MFNaviStatus_InfoFrame" and
// "TXT_D091_MFNaviStatus_Info"): item 31109 shows string 31114, 31115 or
// 31116 for the step (nothing for another status); both items are drawn
// on the window colour.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/dialogs/mfnavi/statictext_windowcolor.h"

namespace Qvpf {

inline constexpr int32_t kMFNaviStatusTextItem = 31109;

class CStaticText_StatusText : public CStaticText_WindowColor {
 public:
  using CStaticText_WindowColor::CStaticText_WindowColor;

  // The brush; on item 31109 the first step's text, centred; 1.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // On item 31109 the step's text; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;

  // The explanation of a status; empty for any other.
  WString TextFor(const std::string& status);
};

}  // namespace Qvpf
