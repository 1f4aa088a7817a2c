/*
 * Makes the handler for the dialog's OK with "EMailAddress" as the entry it works on.
 */
#include "ui/tabs/entry/button_emailaddressok.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

std::unique_ptr<CCstHandler_EntryOk> CButton_EmailAddressOk::MakeHandler(const std::string& feature) {
  return std::make_unique<CCstHandler_EntryOk>(m_dataMgr->GetCstHandler(), m_dataMgr, feature, "EMailAddress");
}

}  // namespace Qvpf
