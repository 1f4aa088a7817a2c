/*
 * Keeps an option flag in step with the page's activation, around the calls to the base class.
 */
#include "ui/tabs/basic/proppageedgeerase.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

constexpr char kEdgeEraseOpenFlag[] = "IsOpenEdgeErasePropPage";

}  // namespace

CDspBase* CPropPageEdgeErase::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                     const std::string& name) {
  return new CPropPageEdgeErase(owner, dataMgr, name, permission);
}

LRESULT CPropPageEdgeErase::OnSetActive() {
  // Set ahead of the base call, so that whatever the base runs on activation already reads "True".
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(kEdgeEraseOpenFlag, "True");
  return CDspPropPage::OnSetActive();
}

LRESULT CPropPageEdgeErase::OnKillActive() {
  // The base decides first, since the flag may fall only once leaving the page is agreed.
  const LRESULT refused = CDspPropPage::OnKillActive();
  if (refused != 0) return refused;
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(kEdgeEraseOpenFlag, "False");
  return 0;
}

}  // namespace Qvpf
