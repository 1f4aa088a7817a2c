/*
 * Decorates the sheet's constraint handler for one change, CoverOptions going to "Both".
 * EvaluateOptionEx marks the change as silent and ResolveChange adds the copies for the back
 * cover; other changes keep the wrapped answer. Both rely on IsCoverOptionsSwitchToBoth, which
 * reads the current option, so they must run before the new value is written.
 */
#include "ui/specialpages/csthandler_coveroptions.h"

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

constexpr int32_t kSilentChange = 1;

}  // namespace

CCstHandler_CoverOptions::CCstHandler_CoverOptions(IDataMgr* dataMgr)
    : CCstHandler_Override(dataMgr->GetCstHandler()), m_dataMgr(dataMgr) {}

// From "FrontOnly" or "BothDifferent" the answer is true. From "BackOnly", or when "Both" is
// already set or the current option cannot be read, it is false and nothing is copied.
bool CCstHandler_CoverOptions::IsCoverOptionsSwitchToBoth(const std::string& feature, const std::string& option) {
  if (feature != "CoverOptions" || option != "Both") return false;
  std::string current;
  if (FAILED(m_dataMgr->GetOptionString("CoverOptions", current))) return false;
  return current == "FrontOnly" || current == "BothDifferent";
}

bool CCstHandler_CoverOptions::EvaluateOptionEx(const void* reserved, int32_t reservedValue,
                                                const std::string& feature, const std::string& option,
                                                CWhyCstInfo& why, bool clearPending) {
  if (!CCstHandler_Override::EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending))
    return false;
  // A resolution carries the change out, so that the back side's copy is
  // made with it.
  if (IsCoverOptionsSwitchToBoth(feature, option)) why.SetKind(kSilentChange);
  return true;
}

bool CCstHandler_CoverOptions::ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                                             const std::string& option, CFinalSolutionsInfo& solutions) {
  // The wrapped handler's own resolution: the lock rules that the base of
  // this decorator adds do not run here.
  if (GetBaseHandler() == nullptr ||
      !GetBaseHandler()->ResolveChange(reserved, reservedValue, feature, option, solutions))
    return false;
  if (!IsCoverOptionsSwitchToBoth(feature, option)) return true;
  static const char* const kFront[] = {"SPPaperSize", "SPPaperType", "SPPaperColor", "SPTray8Inserter",
                                       "OpenSPAdvancedPaperSelection"};
  // Each back-side feature has the front name plus "2nd": the value of "SPPaperSize" is added as
  // the solution for "SPPaperSize2nd". A front feature that cannot be read is skipped and the
  // others are still copied.
  for (const char* front : kFront) {
    std::string value;
    if (SUCCEEDED(m_dataMgr->GetOptionString(front, value))) solutions.AddSolution(std::string(front) + "2nd", value);
  }
  return true;
}

}  // namespace Qvpf
