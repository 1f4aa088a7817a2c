/*
 * Builds the list of features, strikes out those that must keep their values, and resets what
 * remains.
 */
#include "ui/specialpages/paper/uicmd_default_sp.h"

#include <algorithm>

#include "ui/specialpages/paper/sppaperrules.h"

namespace Qvpf {

int32_t CUICmd_Default_SP::Execute() {
  if (GetDataMgr() == nullptr) return 1;
  std::vector<std::string> features;
  PrepareFeatures(features);
  const std::vector<std::string> tabs = HierarchyTabs();
  if (std::find(tabs.begin(), tabs.end(), GetDisplayName()) != tabs.end()) RemoveExternalFeatures(features);
  std::erase(features, std::string("OpenAdvancedPaperSelection"));
  if (UsesNoChange()) {
    std::erase(features, std::string("InsertPages"));
    std::erase(features, std::string("ExceptionPages"));
  }
  // The second pass selects afresh from the same list, so it catches what still counts as changed
  // after the first reset; there is no third.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> changed;
    if (SelectChangedFeatures(features, changed) == 0) break;
    ResetFeatures(changed, true);
  }
  return 1;
}

}  // namespace Qvpf
