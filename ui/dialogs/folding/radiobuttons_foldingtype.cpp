/*
 * Gives the folding-type radio group and its group titles an adapter over a folding rule that each
 * control owns. Both Initialize methods run the base class's binding first and then replace the
 * adapter through BindFoldingRule. The member m_handler doubles as the mark that this has been
 * done.
 */
#include "ui/dialogs/folding/radiobuttons_foldingtype.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"

namespace Qvpf {
namespace {

// The control's binding done, an adapter of its feature over a folding rule
// of its own.
void BindFoldingRule(CCtrlBase& control, IDataMgr* dataMgr, const std::string& name,
                     std::unique_ptr<CCstHandler_FoldingType>& handler) {
  // The rule is created before the adapter, which receives only a raw pointer to it.
  handler = std::make_unique<CCstHandler_FoldingType>(dataMgr->GetCstHandler(), dataMgr);
  std::string feature;
  if (!dataMgr->GetFeature(name, feature)) feature.clear();
  control.SetDspInfo(CreateDspInfo(dataMgr, feature, handler.get()));
}

}  // namespace

bool CRadioButtons_FoldingType::Initialize(CToolTip* toolTip) {
  // The handler is set only after the base class has succeeded, so a failed call can be repeated,
  // while a call after success changes nothing.
  if (m_handler != nullptr) return true;
  if (!CRadioButtons::Initialize(toolTip)) return false;
  BindFoldingRule(*this, m_dataMgr, m_name, m_handler);
  return true;
}

bool CStaticTextTitle_FoldingType::Initialize(CToolTip* toolTip) {
  if (m_handler != nullptr) return true;
  if (!CStaticTextTitle::Initialize(toolTip)) return false;
  BindFoldingRule(*this, m_dataMgr, m_name, m_handler);
  return true;
}

}  // namespace Qvpf
