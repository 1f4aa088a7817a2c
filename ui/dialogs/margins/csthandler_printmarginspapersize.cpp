/*
 * Adds the one-paper-per-entry rule on top of the base handler's answers. Collecting hides papers
 * held elsewhere, evaluating marks a different paper as a silent change, and resolving lists the
 * margin defaults that go with it. The last two compare the candidate with the stored option, so
 * both must run before the new paper is stored. Nothing is written here: the caller applies the
 * solutions.
 */
#include "ui/dialogs/margins/csthandler_printmarginspapersize.h"

#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "ui/checks/margins.h"

namespace Qvpf {
namespace {

// "MarginsEntry" and the entry's digit.
constexpr size_t kEntryPrefixLength = 13;

}  // namespace

// A null manager gives the base a null handler. The other methods use the manager unchecked, so
// they need a real one.
CCstHandler_PrintMarginsPaperSize::CCstHandler_PrintMarginsPaperSize(IDataMgr* dataMgr)
    : CCstHandler_Override(dataMgr != nullptr ? dataMgr->GetCstHandler() : nullptr), m_dataMgr(dataMgr) {}

// A current value that cannot be read counts as different, so the change is then treated as a real
// one.
bool CCstHandler_PrintMarginsPaperSize::IsOtherOption(const std::string& feature, const std::string& option) {
  std::string current;
  if (FAILED(m_dataMgr->GetOptionString(feature, current))) return true;
  return current != option;
}

bool CCstHandler_PrintMarginsPaperSize::CollectConstrainedOptions(const void* reserved, int32_t reservedValue,
                                                                  const std::string& feature,
                                                                  CCstOptionsInfo& options) {
  const bool result = CCstHandler_Override::CollectConstrainedOptions(reserved, reservedValue, feature, options);
  for (int32_t entry = 1; entry <= kMarginEntryCount; ++entry) {
    const std::string other = CMargins::Prefix(entry) + "_PaperSize";
    // The entry's own paper is skipped, so it stays in its own list.
    if (other == feature) continue;
    std::string paper;
    if (FAILED(m_dataMgr->GetOptionString(other, paper)) || paper.empty() || paper == "NotDefined") continue;
    options.AddOption(paper, kCstHide, "");
  }
  // The base's result is passed on as it is, even when papers were hidden above.
  return result;
}

bool CCstHandler_PrintMarginsPaperSize::EvaluateOptionEx(const void* reserved, int32_t reservedValue,
                                                         const std::string& feature, const std::string& option,
                                                         CWhyCstInfo& why, bool clearPending) {
  if (!CCstHandler_Override::EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending))
    return false;
  if (IsOtherOption(feature, option)) {
    why.SetKind(kCstSilentChange);
    why.AddCause(feature, option, kCstSilentChange);
  }
  return true;
}

bool CCstHandler_PrintMarginsPaperSize::ResolveChange(const void* reserved, int32_t reservedValue,
                                                      const std::string& feature, const std::string& option,
                                                      CFinalSolutionsInfo& solutions) {
  if (!CCstHandler_Override::ResolveChange(reserved, reservedValue, feature, option, solutions)) return false;
  // Choosing the stored paper again adds no resets, so margins the user has set survive. The
  // length check keeps a short name from giving a partial prefix.
  if (!IsOtherOption(feature, option) || feature.size() < kEntryPrefixLength) return true;
  // "MarginsEntry2_PaperSize" gives "MarginsEntry2", and so "MarginsEntry2_Left" and its three
  // siblings below.
  const std::string prefix = feature.substr(0, kEntryPrefixLength);
  for (const char* side : {"_Left", "_Right", "_Top", "_Bottom"}) {
    std::vector<std::string> values;
    // A side without a readable default gets no solution and keeps its margin; the other sides are
    // still reset.
    if (FAILED(m_dataMgr->GetFeatureAttributeList(prefix + side, "*DefaultOption:", values)) || values.empty())
      continue;
    solutions.AddSolution(prefix + side, values.front());
  }
  return true;
}

}  // namespace Qvpf
