/*
 * Posts the refresh for every command received, before CRadioButtons handles it.
 */
#include "ui/dialogs/mfnavi/radiobuttons_objecttype.h"

#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CRadioButtons_ObjectType::OnCommand(CMsgInfo& message) {
  message.PostRefresh();
  return CRadioButtons::OnCommand(message);
}

}  // namespace Qvpf
