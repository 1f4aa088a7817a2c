#include "ui/tabs/status/button_executewebsite.h"

#include "ui/display/msginfo.h"
#include "ui/tabs/status/makerwebsite.h"

namespace Qvpf {

LRESULT CButton_ExecuteWebSite::OnCommand(CMsgInfo& message) {
  // Only a click opens the site: a BS_NOTIFY button also reports focus
  // changes, which would open it again.
  if (HIWORD(message.wParam) != BN_CLICKED) return 1;
  return OpenMakerWebSite(*this);
}

}  // namespace Qvpf
