/*
 * Runs the defaults in a fixed order: network address, ordinary defaults, creep sizes, then the
 * layout rules' solutions, so a later step overrides an earlier one.
 */
#include "ui/tabs/options/button_defaultoptions.h"

#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

void CButton_DefaultOptions::RunDefaults() {
  m_dataMgr->SetOptionString("NetworkAddress", "");
  CButton::RunDefaults();
  for (const char* feature : {"NormalPaperCreepSize", "ThickPaperCreepSize"}) {
    std::vector<std::string> values;
    // A feature whose attribute cannot be read or is empty keeps its value; otherwise the first
    // entry is taken.
    if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values)) && !values.empty())
      m_dataMgr->SetOptionString(feature, values.front());
  }
  CFinalSolutionsInfo solutions;
  if (!m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, "AllProp", "OPEN", solutions)) return;
  for (const ConstraintSolution& solution : solutions.GetSolutions())
    m_dataMgr->SetOptionString(solution.feature, solution.option);
}

}  // namespace Qvpf
