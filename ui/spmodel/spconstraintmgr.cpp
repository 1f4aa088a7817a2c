/*
 * Collects what the constraints and macros of the description say about options, then answers
 * questions from memory. Refresh fills the manager's five lists, and IsElementConstrained only
 * looks options up in them, so its answer is as old as the last Refresh. A rule context instead
 * takes its candidate lists once, in its constructor, and keeps them for its own lifetime.
 */
#include "ui/spmodel/spconstraintmgr.h"

#include <algorithm>

#include "framework/constraint/cstrecords.h"
#include "ui/spmodel/spmacros.h"

namespace Qvpf {
namespace {

// The two constraint kinds that put an option on a list of unselectable ones; options of other
// kinds are passed over.
constexpr int32_t kDimOut = 8, kHide = 9;

bool Listed(const std::vector<std::string>& list, const std::string& option) {
  return std::find(list.begin(), list.end(), option) != list.end();
}

// The macros of the special-page rules and the feature each is evaluated for.
constexpr const char* kCandidateMacros[][2] = {
    {spmacro::kTypePunch, "PaperType"},
    {spmacro::kLefPunch2, "PaperSize"},
    {spmacro::kLefPunch3, "PaperSize"},
    {spmacro::kLefPunch4, "PaperSize"},
    {spmacro::kLefPunchCoil, "PaperSize"},
    {spmacro::kSefPunch2, "PaperSize"},
    {spmacro::kSefPunch3, "PaperSize"},
    {spmacro::kSefPunch4, "PaperSize"},
    {spmacro::kSefPunchCoil, "PaperSize"},
    {spmacro::kSefStaple2, "PaperSize"},
    {spmacro::kLefStaple2, "PaperSize"},
    {spmacro::kTypeStaple, "PaperSize"},
    {spmacro::kLefStaple1, "PaperSize"},
    {spmacro::kSefStaple1, "PaperSize"},
    {spmacro::kSizeCTriFold, "PaperSize"},
    {spmacro::kSizeBiFold, "PaperSize"},
    {spmacro::kTypeCTriFold, "PaperType"},
    {spmacro::kTypeBiFold, "PaperType"},
    {spmacro::kTypeFoldAndStaple, "PaperType"},
    {spmacro::kSizeOutTop, "PaperSize"},
    {spmacro::kSizeOutLargeStack, "PaperSize"},
    {spmacro::kSizeOutHCStack, "PaperSize"},
    {spmacro::kSizeOutFaceUp, "PaperSize"},
    {spmacro::kSizeOutFaceDown, "PaperSize"},
    {spmacro::kSizeOutMailBin, "PaperSize"},
    {spmacro::kSizeSmall, "PaperSize"},
    {spmacro::kSizeBig, "PaperSize"},
    {spmacro::kTypeDuplex, "PaperType"},
    {spmacro::kTypeOutFaceUp, "PaperType"},
    {spmacro::kTypeOutTop, "PaperType"},
    {spmacro::kTypeOutLargeStack, "PaperType"},
    {spmacro::kTypeOutHCStack, "PaperType"},
    {spmacro::kTypeOutFaceDown, "PaperType"},
    {spmacro::kTypeOutMailBin, "PaperType"},
    {spmacro::kSizeBooklet, "PaperSize"},
    {spmacro::kTypeOutNone, "PaperType"},
    {spmacro::kLefRearStaple, "PaperSize"},
    {spmacro::kSefRearStaple, "PaperSize"},
    {spmacro::kLefRearStapleOnlySef, "PaperSize"},
    {spmacro::kSefRearStapleOnlyLef, "PaperSize"},
    {spmacro::kTypeZFoldHalfSheet, "PaperType"},
    {spmacro::kSPTypeTab, "PaperType"},
    {spmacro::kSPTypeOHP, "PaperType"},
    {spmacro::kSPTypeExceptThick, "PaperType"},
    {spmacro::kSizeCannotInvert, "PaperSize"},
    {spmacro::kTypeCannotInvert, "PaperType"},
    {spmacro::kTypeTab, "PaperType"},
    {spmacro::kTypePrePrinted, "PaperType"},
};
// A row added to or taken from the table must change this number too, or the build stops.
static_assert(sizeof(kCandidateMacros) / sizeof(kCandidateMacros[0]) == 48);

}  // namespace

// Built at the first call and shared from then on, so a Refresh made in one place changes the
// answers everywhere.
CSPConstraintMgr& CSPConstraintMgr::GetInstance() {
  static CSPConstraintMgr instance;
  return instance;
}

// Does not clear `list`: a second call would add the same options again, which is why Refresh
// empties the lists first. A null data manager leaves the list as it was.
void CSPConstraintMgr::CollectUnselectableOptions(IDataMgr* dataMgr, const std::string& feature,
                                                  std::vector<std::string>& list) {
  if (dataMgr == nullptr) return;
  CCstOptionsInfo options;
  dataMgr->CollectConstrainedOptions(nullptr, 0, feature, options);
  for (const ConstrainedOption& option : options.GetOptions())
    if (option.kind == kDimOut || option.kind == kHide) list.push_back(option.option);
}

void CSPConstraintMgr::CacheCoverOptions(IDataMgr* dataMgr) {
  CollectUnselectableOptions(dataMgr, "CoverOptions", m_coverOptions);
  CollectUnselectableOptions(dataMgr, "CoverPrintingOptions", m_printingOptions);
}

// Nothing to collect: IsElementConstrained judges an insert by its paper alone, and
// CachePaperOptions gathers those lists.
void CSPConstraintMgr::CacheInsertOptions(IDataMgr*) {}

void CSPConstraintMgr::CacheExceptionOptions(IDataMgr* dataMgr) {
  CollectUnselectableOptions(dataMgr, "ExceptionDuplex", m_exceptionDuplex);
}

void CSPConstraintMgr::CachePaperOptions(IDataMgr* dataMgr) {
  CollectUnselectableOptions(dataMgr, "SPPaperSize", m_paperSizes);
  CollectUnselectableOptions(dataMgr, "SPPaperType", m_paperTypes);
}

// The lists are cleared before the null check, so a null data manager leaves them empty and no
// element counts as constrained.
void CSPConstraintMgr::Refresh(IDataMgr* dataMgr) {
  m_coverOptions.clear();
  m_printingOptions.clear();
  m_exceptionDuplex.clear();
  m_paperSizes.clear();
  m_paperTypes.clear();
  if (dataMgr == nullptr) return;
  static const char* const kFlags[] = {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog",
                                       "IsOpenAddExceptionsDialog"};
  std::string saved[3];
  // Each flag is read before it is overwritten, and all three are up before the first list is
  // collected, so that every list is taken under the same settings.
  for (int i = 0; i < 3; ++i) {
    dataMgr->GetOptionString(kFlags[i], saved[i]);
    dataMgr->SetOptionString(kFlags[i], "True");
  }
  CacheCoverOptions(dataMgr);
  CacheInsertOptions(dataMgr);
  CacheExceptionOptions(dataMgr);
  CachePaperOptions(dataMgr);
  // Must be reached whenever the flags were raised: an early return added above it would leave
  // them at "True" in the settings.
  for (int i = 0; i < 3; ++i) dataMgr->SetOptionString(kFlags[i], saved[i]);
}

bool CSPConstraintMgr::IsElementConstrained(const CSPElement* element) const {
  if (element == nullptr) return false;
  // Size or type alone is enough: an insert with an allowed size but a listed type is constrained.
  // The paper test is shared by covers, inserts and exceptions.
  const bool paper = Listed(m_paperSizes, element->GetPaperSize()) || Listed(m_paperTypes, element->GetPaperType());
  switch (element->GetKind()) {
    case kSPFrontCover:
    case kSPBackCover:
      return Listed(m_coverOptions, element->GetCoverOptions()) ||
             Listed(m_printingOptions, element->GetPrintingOptions()) || paper;
    case kSPInsert:
      return paper;
    case kSPException:
      return Listed(m_exceptionDuplex, element->GetExceptionDuplex()) || paper;
    // Other kinds are never constrained, even when their paper is listed.
    default:
      return false;
  }
}

CSPRuleContext::CSPRuleContext(IDataMgr* dataMgr) : CSPRuleContext(dataMgr, true) {}

CSPRuleContext::CSPRuleContext(IDataMgr* dataMgr, bool evaluateCandidates) : m_dataMgr(dataMgr) {
  // Without the evaluation the map stays empty, and both candidate questions answer false for
  // every macro.
  if (!evaluateCandidates) return;
  for (const auto& [macro, feature] : kCandidateMacros) {
    std::vector<std::string> options;
    if (dataMgr != nullptr) dataMgr->EvaluateMacroTarget(macro, feature, options);
    // Stored even when the list is empty, as with a null data manager. An entry with no candidates
    // differs from a missing one: IsNotCandidate is then true for every option.
    m_candidates[macro] = std::move(options);
  }
}

// Not the plain opposite of IsCandidate. With the candidates A and B, option C gives true here and
// false there; for a macro that is not in the map both give false, so an unknown macro decides
// nothing.
bool CSPRuleContext::IsNotCandidate(const std::string& macro, const std::string& option) const {
  const auto it = m_candidates.find(macro);
  return it != m_candidates.end() && !Listed(it->second, option);
}

bool CSPRuleContext::IsCandidate(const std::string& macro, const std::string& option) const {
  const auto it = m_candidates.find(macro);
  return it != m_candidates.end() && Listed(it->second, option);
}

}  // namespace Qvpf
