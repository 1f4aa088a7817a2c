/*
 * Takes the main tabs through opening, checking and applying, and makes the tab objects for the
 * static Create functions. Opening finishes the base set-up before it refreshes the installed
 * options. Checking looks at the job type only once the controls have passed, and applying saves
 * the previous favorite before the base apply.
 */
#include "ui/tabs/maintabs.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/commands/jobtypecheck.h"
#include "ui/favorites/previousfavorite.h"
#include "ui/display/msginfo.h"
#include "ui/system/bidicommunication.h"

namespace Qvpf {
namespace {

// The tab constructors take the name before the permission, the Create functions the other way
// round; the swap is made here. The caller gets a raw pointer from plain new.
template <class Tab>
CDspBase* MakeTab(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new Tab(owner, dataMgr, name, permission);
}

}  // namespace

LRESULT CMainTab::OnInitDialog(CMsgInfo& message) {
  CDspTab::OnInitDialog(message);
  // Only the "KD" devices report their configuration to the status
  // program.
  if (IsBidiCommunicationOn(m_dataMgr) && OptionIs("pfsst_FeatureSet", "KD")) RefreshInstalledOptions();
  return 1;
}

bool CMainTab::Validate() {
  if (!ValidateControls()) return false;
  HWND page = m_window;
  // The check gets the address of a local copy, so a handle written there leaves m_window alone.
  if (CheckJobTypeSettings(m_dataMgr, m_owner, &page)) return true;
  CMsgInfo refresh(WM_NOTIFY, 0, 0, m_window);
  refresh.PostRefresh();
  return false;
}

LRESULT CMainTab::OnApply() {
  SavePreviousFavorite(m_dataMgr);
  return CDspTab::OnApply();
}

CDspBase* CTabBasic::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return MakeTab<CTabBasic>(owner, dataMgr, permission, name);
}

CDspBase* CTabGeneral::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return MakeTab<CTabGeneral>(owner, dataMgr, permission, name);
}

CDspBase* CTabPaperOutput::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return MakeTab<CTabPaperOutput>(owner, dataMgr, permission, name);
}

CDspBase* CTabTrayOutput::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return MakeTab<CTabTrayOutput>(owner, dataMgr, permission, name);
}

}  // namespace Qvpf
