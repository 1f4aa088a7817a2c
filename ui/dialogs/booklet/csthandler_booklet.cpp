/*
 * Extends the wrapped handler's answers about booklet settings with a cut of the sheets per
 * subset. Evaluating a choice marks it as needing the cut, and resolving the same choice adds the
 * cut to the solutions. Both steps ask IsRepairDue, so they agree as long as the settings do not
 * change in between. The derived rules supply that test and the mark.
 */
#include "ui/dialogs/booklet/csthandler_booklet.h"

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/booklet/maxbookletnumber.h"

namespace Qvpf {
namespace {

constexpr int32_t kSilentChange = 1;
constexpr int32_t kSelectionChange = 3;

}  // namespace

bool CCstHandler_BookletLimit::IsOption(const char* feature, const char* option) {
  std::string value;
  return m_dataMgr != nullptr && SUCCEEDED(m_dataMgr->GetOptionString(feature, value)) && value == option;
}

bool CCstHandler_BookletLimit::IsOverLimitWith(const char* first, const char* second) {
  // The pair passed in is the setting that is not being changed; the callers test the changed one
  // by the option requested, not by its current value.
  if (!IsOption("PageLayout", "Booklet") || !IsOption(first, second)) return false;
  int32_t sheets = 0;
  if (FAILED(m_dataMgr->GetOptionInt("SheetsPerSubsets", sheets))) return false;
  // Strictly above: with a limit of 15, 16 sheets are over it and 15 are not.
  return GetMaxBookletNumber(m_dataMgr) < sheets;
}

bool CCstHandler_BookletLimit::EvaluateOptionEx(const void* reserved, int32_t reservedValue,
                                                const std::string& feature, const std::string& option,
                                                CWhyCstInfo& why, bool clearPending) {
  if (!CCstHandler_Override::EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending))
    return false;
  if (IsRepairDue(feature, option)) MarkRepair(why);
  return true;
}

bool CCstHandler_BookletLimit::ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                                             const std::string& option, CFinalSolutionsInfo& solutions) {
  if (GetBaseHandler() == nullptr ||
      !GetBaseHandler()->ResolveChange(reserved, reservedValue, feature, option, solutions))
    return false;
  // The new number is the limit itself, written as text: 20 sheets under a limit of 15 are
  // resolved to "15".
  if (IsRepairDue(feature, option))
    solutions.AddSolution("SheetsPerSubsets", std::to_string(GetMaxBookletNumber(m_dataMgr)));
  return true;
}

bool CCstHandler_Divide::IsRepairDue(const std::string& feature, const std::string& option) {
  return feature == "Divide" && option == "CustomSubsets" && IsOverLimitWith("BookletFinishing", "FoldAndStaple");
}

void CCstHandler_Divide::MarkRepair(CWhyCstInfo& why) {
  if (!IsOption("PDLKind", "QDN")) {
    why.SetKind(kSilentChange);
    return;
  }
  why.SetKind(kSelectionChange);
  std::string sheets;
  // An unreadable number still yields a cause, with empty text.
  if (FAILED(m_dataMgr->GetOptionString("SheetsPerSubsets", sheets))) sheets.clear();
  why.AddCause("SheetsPerSubsets", sheets, 0);
  why.AddCause("PageLayout", "Booklet", 0);
  why.AddCause("Divide", "CustomSubsets", 0);
  why.AddCause("BookletFinishing", "FoldAndStaple", 0);
}

bool CCstHandler_BookletFinishing::IsRepairDue(const std::string& feature, const std::string& option) {
  return IsOption("PDLKind", "PS") && feature == "BookletFinishing" && option == "FoldAndStaple" &&
         IsOverLimitWith("Divide", "CustomSubsets");
}

void CCstHandler_BookletFinishing::MarkRepair(CWhyCstInfo& why) { why.SetKind(kSilentChange); }

}  // namespace Qvpf
