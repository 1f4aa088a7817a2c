/*
 * Supplies the entry-OK button with a constraint handler that works out for itself which entry to
 * test.
 */
#include "ui/dialogs/accounting/button_enteruserdetailsok.h"

#include "ui/dialogs/accounting/csthandler_enteruserdetailsok.h"

namespace Qvpf {

std::unique_ptr<CCstHandler_EntryOk> CButton_EnterUserDetailsOk::MakeHandler(const std::string& feature) {
  return std::make_unique<CCstHandler_EnterUserDetailsOk>(m_dataMgr, feature);
}

}  // namespace Qvpf
