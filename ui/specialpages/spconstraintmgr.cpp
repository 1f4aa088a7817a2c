/*
 * Answers whether special-page entries and paper options are ruled out, from results gathered
 * beforehand. CSPConstraintMgr holds five lists of unselectable options; Refresh rebuilds them and
 * IsElementConstrained only looks options up, so its answers are as old as the lists.
 * CSPRuleContext works apart from it: its constructor evaluates the macro table once, and
 * IsCandidate and IsNotCandidate read that stored result. After a setting changes, the lists need
 * another Refresh and the rules a new context.
 */
#include "ui/specialpages/spconstraintmgr.h"

#include <algorithm>

#include "framework/constraint/cstrecords.h"

namespace Qvpf {
namespace {

// The constraint kinds that make an option unselectable; CollectUnselectableOptions passes over an
// option of any other kind.
constexpr int32_t kDimOut = 8, kHide = 9;

bool Listed(const std::vector<std::string>& list, const std::string& option) {
  return std::find(list.begin(), list.end(), option) != list.end();
}

// The macros of the special-page rules and the feature each is evaluated for.
constexpr const char* kCandidateMacros[][2] = {
    {"@CM_PaperType_CanSelectWhen_Punch", "PaperType"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole2", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole3", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole4", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole_Coil", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole2", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole3", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole4", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole_Coil", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple2", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple2", "PaperSize"},
    {"@CM_PaperType_CanSelectWhen_Staple", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple1", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple1", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_FoldingType_CTriFold", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_FoldingType_BiFold", "PaperSize"},
    {"@CM_PaperType_CanSelectWhen_FoldingType_CTriFold", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_FoldingType_BiFold", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_FoldingType_FoldAndStaple", "PaperType"},
    {"@CM_PaperSize_CanOutput_OutputMethod_Top", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_LargeStack", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_HCStack", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_FaceUp", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_FaceDown", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_MailBin", "PaperSize"},
    {"@CM_PaperSize_Small", "PaperSize"},
    {"@CM_PaperSize_Big", "PaperSize"},
    {"@CM_PaperType_CanSelectWhen_Duplex", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_FaceUp", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_Top", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_LargeStack", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_HCStack", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_FaceDown", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_MailBin", "PaperType"},
    {"@CM_PaperSize_CanSelectWhen_BookletFinishing", "PaperSize"},
    {"@CM_PaperType_CanOutput_OutputMethod_None", "PaperType"},
    {"@CM_PaperSize_Can_LEF_Rear_Staple", "PaperSize"},
    {"@CM_PaperSize_Can_SEF_Rear_Staple", "PaperSize"},
    {"@CM_PaperSize_Can_LEF_Rear_Staple_And_Only_SEF", "PaperSize"},
    {"@CM_PaperSize_Can_SEF_Rear_Staple_And_Only_LEF", "PaperSize"},
    {"@CM_PaperType_CanSelectWhen_ZFoldHalfSheet", "PaperType"},
    {"@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab", "PaperType"},
    {"@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP", "PaperType"},
    {"@CM_SPPaperSize_CanSelectBy_SPPaperType_ExceptThickType", "PaperType"},
    {"@CM_PaperSize_Cannot_Invert", "PaperSize"},
    {"@CM_PaperType_Cannot_Invert", "PaperType"},
    {"@CM_PaperType_Tab", "PaperType"},
    {"@CM_PaperType_PrePrinted", "PaperType"},
};
// Adding or removing a macro row stops the build until this count is changed with it.
static_assert(sizeof(kCandidateMacros) / sizeof(kCandidateMacros[0]) == 48);

}  // namespace

// One object, built on the first call, so all callers share the same cached lists.
CSPConstraintMgr& CSPConstraintMgr::GetInstance() {
  static CSPConstraintMgr instance;
  return instance;
}

// Appends to `list` without clearing it, so a caller that wants a fresh result empties the list
// first, as Refresh does. A null data manager adds nothing.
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
// CachePaperOptions gathers that.
void CSPConstraintMgr::CacheInsertOptions(IDataMgr*) {}

void CSPConstraintMgr::CacheExceptionOptions(IDataMgr* dataMgr) {
  CollectUnselectableOptions(dataMgr, "ExceptionDuplex", m_exceptionDuplex);
}

void CSPConstraintMgr::CachePaperOptions(IDataMgr* dataMgr) {
  CollectUnselectableOptions(dataMgr, "SPPaperSize", m_paperSizes);
  CollectUnselectableOptions(dataMgr, "SPPaperType", m_paperTypes);
}

void CSPConstraintMgr::Refresh(IDataMgr* dataMgr) {
  // Clearing comes before the null test, so a null data manager leaves empty lists and no entry's
  // options are then found in them.
  m_coverOptions.clear();
  m_printingOptions.clear();
  m_exceptionDuplex.clear();
  m_paperSizes.clear();
  m_paperTypes.clear();
  if (dataMgr == nullptr) return;
  static const char* const kFlags[] = {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog",
                                       "IsOpenAddExceptionsDialog"};
  std::string saved[3];
  for (int i = 0; i < 3; ++i) {
    dataMgr->GetOptionString(kFlags[i], saved[i]);
    // All three flags are set to "True" while the options are collected, whichever dialog is
    // really open, and the saved values are written back afterwards; an early return between the
    // two loops would leave them set.
    dataMgr->SetOptionString(kFlags[i], "True");
  }
  CacheCoverOptions(dataMgr);
  CacheInsertOptions(dataMgr);
  CacheExceptionOptions(dataMgr);
  CachePaperOptions(dataMgr);
  for (int i = 0; i < 3; ++i) dataMgr->SetOptionString(kFlags[i], saved[i]);
}

bool CSPConstraintMgr::IsElementConstrained(const CSPElement* element) const {
  if (element == nullptr) return false;
  // One listed size or type is enough. The paper test serves covers, inserts and exceptions; an
  // entry of any other kind returns false even when its paper is listed.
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
    default:
      return false;
  }
}

CSPRuleContext::CSPRuleContext(IDataMgr* dataMgr) : m_dataMgr(dataMgr) {
  for (const auto& [macro, feature] : kCandidateMacros) {
    std::vector<std::string> options;
    // Each macro gets its own entry even without a data manager; its list is then empty, which
    // makes IsNotCandidate true for every option of that macro.
    if (dataMgr != nullptr) dataMgr->EvaluateMacroTarget(macro, feature, options);
    m_candidates[macro] = std::move(options);
  }
}

// Not the negation of IsCandidate: for a macro outside the table both return false. If a macro's
// list holds only "A4", then "A3" gives true here and false from IsCandidate, and "A4" the
// reverse.
bool CSPRuleContext::IsNotCandidate(const std::string& macro, const std::string& option) const {
  const auto it = m_candidates.find(macro);
  return it != m_candidates.end() && !Listed(it->second, option);
}

bool CSPRuleContext::IsCandidate(const std::string& macro, const std::string& option) const {
  const auto it = m_candidates.find(macro);
  return it != m_candidates.end() && Listed(it->second, option);
}

}  // namespace Qvpf
