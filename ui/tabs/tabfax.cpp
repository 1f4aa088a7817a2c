/*
 * Keeps "IsOpenFaxTab" in step with the page: it is set before the base class activates the page.
 */
#include "ui/tabs/tabfax.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

constexpr char kFaxTabFlag[] = "IsOpenFaxTab";

}  // namespace

LRESULT CTabFax::OnSetActive() {
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(kFaxTabFlag, "True");
  return CDspTab::OnSetActive();
}

LRESULT CTabFax::OnKillActive() {
  // The base class is asked first because a result other than 0 keeps the page active.
  const LRESULT result = CDspTab::OnKillActive();
  if (result != 0) return result;
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(kFaxTabFlag, "False");
  return 0;
}

CDspBase* CTabFax::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CTabFax(owner, dataMgr, name, permission);
}

}  // namespace Qvpf
