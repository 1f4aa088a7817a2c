/*
 * Adds two folding rules to the override handler. When a PostScript booklet's custom subsets hold
 * more sheets than the booklet limit, choosing the stapled bi-fold becomes a silent change, and
 * resolving it sets the sheets per subset to that limit. Both steps ask IsBiFoldStapleOverMax, so
 * they agree on when the rule applies. The other rule dims the title above a pair of folds when
 * both folds are dimmed.
 */
#include "ui/dialogs/folding/csthandler_foldingtype.h"

#include <string>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/booklet/maxbookletnumber.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

// A title and the two "FoldingType" options under it. The names are compared letter for letter
// with the collected options.
struct FoldTitle {
  const char* title;
  const char* options[2];
};

constexpr FoldTitle kFoldTitles[] = {
    {"BiFoldSingleTitle", {"BiFoldSingleInside", "BiFoldSingleOutside"}},
    {"BiFoldMultipleTitle", {"BiFoldMutiple", "BiFoldAndStapleMultiple"}},
    {"CTriFoldSingleTitle", {"CTriFoldSingleInside", "CTriFoldSingleOutside"}},
    {"ZTriFoldSingleTitle", {"ZTriFoldSingleInside", "ZTriFoldSingleOutside"}},
};

}  // namespace

// True only when every condition holds and the sheets exceed the limit: with a limit of 15, 16
// sheets are over and 15 are not.
bool IsBiFoldStapleOverMax(IDataMgr* dataMgr, const std::string& feature, const std::string& option) {
  if (dataMgr == nullptr || !HasCurrentOption(dataMgr, "PDLKind", "PS")) return false;
  if (feature != "FoldingType" || option != "BiFoldAndStapleMultiple") return false;
  if (!HasCurrentOption(dataMgr, "PageLayout", "Booklet") || !HasCurrentOption(dataMgr, "Divide", "CustomSubsets"))
    return false;
  int32_t sheets = 0;
  // An unreadable count becomes 0, which is not over any limit of 0 or more.
  if (FAILED(dataMgr->GetOptionInt("SheetsPerSubsets", sheets))) sheets = 0;
  return GetMaxBookletNumber(dataMgr) < sheets;
}

bool CCstHandler_FoldingType::EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                                               const std::string& option, CWhyCstInfo& why, bool clearPending) {
  if (!CCstHandler_Override::EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending))
    return false;
  // Only a change the device allows is made silent: a fold refused for
  // another reason (the finisher cannot fold) stays refused.
  if (why.GetKind() < kCstNotAllow && IsBiFoldStapleOverMax(m_dataMgr, feature, option)) why.SetKind(kCstSilentChange);
  return true;
}

bool CCstHandler_FoldingType::ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                                            const std::string& option, CFinalSolutionsInfo& solutions) {
  if (!CCstHandler_Override::ResolveChange(reserved, reservedValue, feature, option, solutions)) return false;
  // Added after the base class's solutions; 20 sheets with a limit of 15 get the solution "15".
  if (IsBiFoldStapleOverMax(m_dataMgr, feature, option))
    solutions.AddSolution("SheetsPerSubsets", std::to_string(GetMaxBookletNumber(m_dataMgr)));
  return true;
}

// The titles are looked up as if they were features; a name outside the table goes to the base
// class. A missing handler or a failed collection leaves the title normal.
int32_t CCstHandler_FoldingType::GetFeatureConstraintKind(const std::string& feature) {
  for (const FoldTitle& title : kFoldTitles) {
    if (feature != title.title) continue;
    ICstHandler* handler = GetBaseHandler();
    if (handler == nullptr) return kCstNormal;
    for (const char* headed : title.options) {
      CCstOptionsInfo constrained;
      if (!handler->CollectConstrainedOptions(nullptr, 0, "FoldingType", constrained)) return kCstNormal;
      bool dimmed = false;
      // An option that is not among the constrained ones leaves `dimmed` false, and if one is
      // listed twice the last entry decides.
      for (const auto& entry : constrained.GetOptions())
        if (entry.option == headed) dimmed = entry.kind == kCstDimout;
      // One fold that is not dimmed is enough to keep the title normal.
      if (!dimmed) return kCstNormal;
    }
    return kCstDimout;
  }
  return CCstHandler_Override::GetFeatureConstraintKind(feature);
}

}  // namespace Qvpf
