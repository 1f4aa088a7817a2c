/*
 * Runs the mixed-size settings dialog and keeps an option telling whether it is open. Without a
 * data manager only the flag is skipped.
 */
#include "ui/dialogs/mixedsize/dlgmixedsizesettings.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

constexpr char kMixSizeOpenFlag[] = "IsOpenMixSizeDialog";

}  // namespace

CDspBase* CDlgMixedSizeSettings::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                        const std::string& name) {
  return new CDlgMixedSizeSettings(owner, dataMgr, name, permission);
}

LRESULT CDlgMixedSizeSettings::OnInitDialog(CMsgInfo& message) {
  // The flag goes up before the base class initializes the dialog, so that work already runs with
  // it raised.
  if (m_dataMgr != nullptr)
    m_dataMgr->ChangeOptionWithMessages(kMixSizeOpenFlag, "True", m_dataMgr->GetCstHandler(), m_window);
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgMixedSizeSettings::OnOK() {
  if (!Validate()) return 0;
  // Lowered only after Validate accepts, and before the dialog ends.
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(kMixSizeOpenFlag, "False");
  EndDialog(m_window, IDOK);
  return 1;
}

LRESULT CDlgMixedSizeSettings::OnCancel() {
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(kMixSizeOpenFlag, "False");
  return CDspDlg::OnCancel();
}

}  // namespace Qvpf
