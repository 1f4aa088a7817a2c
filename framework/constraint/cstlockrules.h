// The step that follows a resolution in a customized driver: a resolution
// that would change a locked setting is refused, with a message and, for a
// paper-size change, an allowed paper size to apply instead; a multiple-up
// change that would change a locked image order goes ahead without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"

namespace Qvpf {

class ICstHandler;

// The handler's ResolveChange; on a customized driver followed by
// ApplyLayoutRules. False when either refuses.
bool ResolveChangeWithLayoutRules(ICstHandler* handler, const void* reserved, int32_t reservedValue,
                                  const std::string& feature, const std::string& option,
                                  CFinalSolutionsInfo& solutions);
// The customization-lock rules on the final set of a change of `feature`.
bool ApplyLayoutRules(ICstHandler* handler, const std::string& feature, CFinalSolutionsInfo& solutions);
// Empties `names`, then moves every pair of a locked feature out of
// `pairs`, appending its feature name to `names`; true when any moved.
bool RemoveCustomizedFeatures(ICstHandler* handler, std::vector<ConstraintSolution>& pairs,
                              std::vector<std::string>& names);
bool IsOptionSelectable(ICstHandler* handler, const std::string& feature, const std::string& option);
bool IsChangeAcceptable(ICstHandler* handler, const std::string& feature, const std::string& option,
                        bool clearPending);
bool CheckLayoutSolutions(ICstHandler* handler, const std::vector<std::string>& lockedNames,
                          const std::vector<ConstraintSolution>& remaining);
bool ChooseLayoutPaperSize(ICstHandler* handler, std::string& paperSize);
bool ChooseFittingPaperSize(ICstHandler* handler, std::string& paperSize);
void SelectLockedChangeMessage(ICstHandler* handler, CFinalSolutionsInfo& solutions,
                               const std::vector<std::string>& lockedNames);

}  // namespace Qvpf
