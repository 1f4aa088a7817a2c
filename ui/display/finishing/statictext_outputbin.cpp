/*
 * A description text that, at each refresh, asks its own rule handler for solutions and may store
 * one in the settings before the base class refreshes.
 */
#include "ui/display/finishing/statictext_outputbin.h"

#include "framework/constraint/csthandler_outputbin.h"
#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

CStaticText_OutputBin::CStaticText_OutputBin(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& displayName,
                                             int32_t titleStringId)
    : CStaticTextDescription(owner, dataMgr, dialog, name, displayName, titleStringId) {}

CStaticText_OutputBin::~CStaticText_OutputBin() = default;

bool CStaticText_OutputBin::Initialize(CToolTip* toolTip) {
  // An existing adapter ends the call at once, and a handler made earlier is kept.
  if (m_adapter != nullptr) return true;
  if (m_rules == nullptr)
    m_rules = std::make_unique<CCstHandler_OutputBin>(m_dataMgr->GetCstHandler(), m_dataMgr->GetDeviceModelMgr());
  return CStaticTextDescription::Initialize(toolTip);
}

LRESULT CStaticText_OutputBin::OnRefresh(CMsgInfo& message) {
  if (m_rules != nullptr) {
    CFinalSolutionsInfo solutions;
    m_rules->ResolveChange(nullptr, 0, std::string(), std::string(), solutions);
    const auto& pairs = solutions.GetSolutions();
    // Only a single pair is stored here; none or several leave the choice alone. Storing comes
    // first so that the base refresh runs with the new option set.
    if (pairs.size() == 1) m_dataMgr->SetOptionString(pairs.front().feature, pairs.front().option);
  }
  return CStaticTextDescription::OnRefresh(message);
}

}  // namespace Qvpf
