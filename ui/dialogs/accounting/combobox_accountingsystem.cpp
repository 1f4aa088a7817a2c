/*
 * Builds the combo's adapter over its own constraint handler, once any stored choice that cannot
 * be used has been replaced. A combo that already has an adapter is left alone.
 */
#include "ui/dialogs/accounting/combobox_accountingsystem.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/derived/accountingsystem.h"
#include "ui/display/adapters/createdspinfo.h"

namespace Qvpf {

CComboBox_AccountingSystem::~CComboBox_AccountingSystem() { SetDspInfo(nullptr); }

bool CComboBox_AccountingSystem::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  std::string featureSet;
  // An unreadable feature set counts as one other than "QV", so "UseTool" is then unavailable.
  if (FAILED(m_dataMgr->GetOptionString("pfsst_FeatureSet", featureSet))) featureSet.clear();
  const bool toolAvailable = featureSet == "QV" && IsAccountingComponentInstalled();
  std::string system;
  // Done before the adapter is made, so that it does not start on an option its handler hides.
  if (!toolAvailable && SUCCEEDED(m_dataMgr->GetOptionString("AccountingSystem", system)) && system == "UseTool")
    m_dataMgr->SetOptionString("AccountingSystem", "None");
  m_handler = std::make_unique<CCstHandler_AccountingSystem>(m_dataMgr->GetCstHandler(), toolAvailable);
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  SetDspInfo(CreateDspInfo(m_dataMgr, feature, m_handler.get()));
  AttachToolTip(toolTip);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

}  // namespace Qvpf
