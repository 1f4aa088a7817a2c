/*
 * Adjusts the About dialog to the current look just before the base class activates it.
 */
#include "ui/tabs/about/dlgabout.h"

#include "ui/tabs/about/bitmapctrl_corporationlogo.h"
#include "ui/tabs/about/statictext_versioninfo.h"

namespace Qvpf {

LRESULT CDlgAbout::OnActivated(CMsgInfo& message) {
  // A hidden item keeps its rectangle, so the logo's layout can still measure from this line.
  if (m_dataMgr != nullptr && IsNewCorporateIdentity(m_dataMgr)) ShowWindow(GetDlgItem(m_window, kAboutLineItem), SW_HIDE);
  return CDspDlg::OnActivated(message);
}

CDspBase* CDlgAbout::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgAbout(owner, dataMgr, name, permission);
}

}  // namespace Qvpf
