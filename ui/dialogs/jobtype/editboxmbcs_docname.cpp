/*
 * Cuts the typed name to the byte limit before the base edit handles the change.
 */
#include "ui/dialogs/jobtype/editboxmbcs_docname.h"

namespace Qvpf {

LRESULT CEditBoxMBCS_DocName::OnUpdate(CMsgInfo& message) {
  FitToByteLimit();
  return CEditBox::OnUpdate(message);
}

}  // namespace Qvpf
