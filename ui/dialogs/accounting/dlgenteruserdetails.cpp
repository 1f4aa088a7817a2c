/*
 * Prepares the pop-up's settings before the base's opening step runs: first the defaults, where
 * they are wanted, then the required ID. That order keeps a default from overwriting the ID just
 * chosen. Both steps work through the data manager, and without one only the base's step runs.
 */
#include "ui/dialogs/accounting/dlgenteruserdetails.h"

#include <list>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/accounting/popupfields.h"

namespace Qvpf {

CDspBase* CDlgEnterUserDetails::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                       const std::string& name) {
  return new CDlgEnterUserDetails(owner, dataMgr, name, permission);
}

// Walks the dialog's layout children and each child's features, so an item added to the layout is
// reset without a change here.
void CDlgEnterUserDetails::ApplyDefaults() {
  std::list<std::string> children;
  m_dataMgr->EnumLayout(m_name, children, false);
  for (const std::string& child : children) {
    std::vector<std::string> features;
    m_dataMgr->GetFeatureList(child, features);
    for (const std::string& feature : features) {
      std::vector<std::string> defaults;
      // Only a single default is clear enough to apply; a feature with none or several keeps its
      // value.
      if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults)) && defaults.size() == 1)
        m_dataMgr->SetOptionString(feature, defaults.front());
    }
  }
}

// Sets AccountSpecify only for the schemes that decide it: "UseAll" with SelectAccountingID "None"
// gives "BillingID", while "UseAll" with another ID leaves the setting as it was.
void CDlgEnterUserDetails::ChooseRequiredId() {
  bool read = false;
  const std::string selection = ReadAccountingOption(m_dataMgr, "AccountIDSelection", &read);
  if (!read) return;
  if (selection == "UserID_AccountID") m_dataMgr->SetOptionString("AccountSpecify", "JobOwner");
  if (selection == "BillingID") m_dataMgr->SetOptionString("AccountSpecify", "BillingID");
  const std::string id = ReadAccountingOption(m_dataMgr, "SelectAccountingID", &read);
  if (read && selection == "UseAll" && id == "None") m_dataMgr->SetOptionString("AccountSpecify", "BillingID");
}

LRESULT CDlgEnterUserDetails::OnInitDialog(CMsgInfo& message) {
  if (m_dataMgr == nullptr) return CDspDlg::OnInitDialog(message);
  bool read = false;
  ReadAccountingOption(m_dataMgr, "AccountMode", &read);
  // The reset needs a readable mode and exactly "False" in that mode's option; otherwise the
  // stored entries stay.
  if (read && ReadAccountingOption(m_dataMgr, AccountModeFeature(m_dataMgr, "DisplayPreviousAccountSettings")) ==
                  "False")
    ApplyDefaults();
  ChooseRequiredId();
  return CDspDlg::OnInitDialog(message);
}

}  // namespace Qvpf
