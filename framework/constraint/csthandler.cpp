#include "framework/constraint/csthandler.h"

#include <new>
#include <typeinfo>

#include "framework/constraint/cstaction.h"
#include "framework/constraint/cstmacro.h"
#include "framework/constraint/csttarget.h"

namespace Qvpf {

CCstHandler::CCstHandler(CDeviceDescription_PlugIn* description) : m_description(description) {}

// The arrays hold pointers to the view and the access: they go first.
CCstHandler::~CCstHandler() {
  m_normal.clear();
  m_forced.clear();
}

bool CCstHandler::Initialize(IDeviceModelMgr* manager) {
  m_optionsCache.clear();
  m_featureReads.reset();
  m_normal.clear();
  m_forced.clear();
  m_access = std::make_unique<CKWLAccess>(m_description);
  m_view = std::make_unique<CCstDMM>(manager);
  LoadConstraintsArrays();
  LoadForcedConstraintsArrays();
  return m_description != nullptr;
}

bool CCstHandler::LoadConstraintsArrays() {
  m_optionsCache.clear();
  m_featureReads.reset();
  Qvpf::LoadConstraintsArrays(m_access.get(), m_view.get(), "*ConstraintsArray:", m_normal);
  return true;
}

bool CCstHandler::LoadForcedConstraintsArrays() {
  m_optionsCache.clear();
  m_featureReads.reset();
  Qvpf::LoadConstraintsArrays(m_access.get(), m_view.get(), "*ForcedConstraintsArray:", m_forced);
  return true;
}

bool CCstHandler::CollectConstrainedFeatures(const void*, int32_t, CCstFeaturesInfo& features) {
  for (const auto& array : m_normal) array->CollectConstrainedFeatures(nullptr, 0, features);
  CCstFeaturesInfo forced;
  for (const auto& array : m_forced) array->CollectConstrainedFeatures(nullptr, 0, forced);
  features.MergeForced(forced);
  return true;
}

bool CCstHandler::ViewReadsCheckable() {
  return m_view != nullptr && !m_view->IsLogging() && m_view->GetOverrides().empty() &&
         m_view->GetMacroSwitchMap() == nullptr;
}

template <typename Collect>
bool CCstHandler::Recorded(CCstReadLog& log, Collect collect) {
  m_view->SetReadLog(&log);
  collect();
  m_view->SetReadLog(nullptr);
  log.EndRecording();
  return log.IsUsable() && m_view->GetOverrides().empty();
}

bool CCstHandler::CollectConstrainedOptions(const void*, int32_t, const std::string& feature,
                                            CCstOptionsInfo& options) {
  // Every control of a page asks for its feature's options at every
  // refresh, and each collection reads the settings of every feature its
  // constraints name. The answer is remembered for an empty plain record
  // while the view's reads can vouch for it.
  const bool remember =
      ViewReadsCheckable() && options.GetOptions().empty() && typeid(options) == typeid(CCstOptionsInfo);
  if (remember) {
    auto it = m_optionsCache.find(feature);
    if (it != m_optionsCache.end()) {
      if (m_view->StillAnswers(it->second.reads)) {
        options = it->second.options;
        return true;
      }
      m_optionsCache.erase(it);
    }
  }
  auto collect = [&] {
    for (const auto& array : m_normal) array->CollectConstrainedOptions(nullptr, 0, feature, options);
    CCstOptionsInfo forced;
    for (const auto& array : m_forced) array->CollectConstrainedOptions(nullptr, 0, feature, forced);
    options.MergeForced(forced);
  };
  if (!remember) {
    collect();
    return true;
  }
  RememberedOptions fresh;
  if (Recorded(fresh.reads, collect)) {
    fresh.options = options;
    m_optionsCache[feature] = std::move(fresh);
  }
  return true;
}

bool CCstHandler::EvaluateArrays(const void*, int32_t, const std::string& feature, const std::string& option,
                                 CWhyCstInfo& why, bool forced, bool clearPending) {
  if (!m_view) return true;
  std::string saved;
  if (m_view->GetOption(feature, saved) != S_OK) saved.clear();
  m_view->SetOption(feature, option);
  for (const auto& array : forced ? m_forced : m_normal) array->Evaluate(nullptr, 0, feature, option, why);
  // The entry stays, holding the value the feature had before.
  m_view->SetOption(feature, saved);
  if (clearPending) m_view->ClearOverrides();
  return true;
}

bool CCstHandler::EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                                   const std::string& option, CWhyCstInfo& why, bool clearPending) {
  EvaluateArrays(reserved, reservedValue, feature, option, why, true, clearPending);
  if (why.GetKind() != kCstNormal) return true;
  EvaluateArrays(reserved, reservedValue, feature, option, why, false, clearPending);
  return true;
}

bool CCstHandler::EvaluateOptionWithSwitches(const void* reserved, int32_t reservedValue, const std::string& feature,
                                             const std::string& option, CWhyCstInfo& why) {
  if (!m_view) return true;
  CMacroSwitchMap recorder;
  m_view->SetMacroSwitchMap(&recorder);
  EvaluateArrays(reserved, reservedValue, feature, option, why, true, true);
  EvaluateArrays(reserved, reservedValue, feature, option, why, false, true);
  m_view->SetMacroSwitchMap(nullptr);
  return true;
}

bool CCstHandler::ChangeOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                               const std::string& option, bool forced, unsigned depth) {
  if (depth >= kMaxDepth || !m_view) return false;
  if (depth == 0) m_topRefused = false;
  if (depth > 0) {
    std::string present;
    if (m_view->GetOption(feature, present) == S_OK && present == option) return true;
  }
  CWhyCstInfo why;
  EvaluateArrays(reserved, reservedValue, feature, option, why, forced, false);
  const int32_t kind = why.GetKind();
  if (!IsSelectableKind(kind)) {
    if (depth == 0) m_topRefused = true;
    return false;
  }
  m_view->SetOption(feature, option);
  if (IsChangeKind(kind)) {
    for (const ConstraintSolution& solution : why.GetSolutions()) {
      if (!ChangeOption(reserved, reservedValue, solution.feature, solution.option, forced, depth + 1)) return false;
    }
  }
  return true;
}

bool CCstHandler::ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                                const std::string& option, CFinalSolutionsInfo& solutions) {
  if (!m_view) return false;
  m_view->ClearOverrides();

  // First pass: the normal arrays with chained solutions.
  bool possible = ChangeOption(reserved, reservedValue, feature, option, false, 0);
  if (possible) {
    for (const auto& [pendingFeature, pendingOption] : m_view->GetOverrides())
      solutions.AddSolution(pendingFeature, pendingOption);
    possible = solutions.ContainsSolution(feature, option);
  }

  // Second pass: every resulting pair against the forced arrays. A forced
  // refusal of a dependent pair (or of a pair that a forced solution of the
  // requested one leads to) is ignored. A forced refusal of the requested
  // pair itself refuses the change, even when the value it leaves behind is
  // the requested option (the feature already had it, or an earlier pair's
  // forced solution set it): the value left behind alone would let such a
  // refusal through as a success.
  if (possible) {
    m_view->RemoveOverride(feature);
    const std::vector<ConstraintSolution> pairs = solutions.GetSolutions();
    bool requestedRefused = false;
    for (const ConstraintSolution& pair : pairs) {
      const bool changed = ChangeOption(reserved, reservedValue, pair.feature, pair.option, true, 0);
      if (!changed && m_topRefused && pair.feature == feature && pair.option == option) requestedRefused = true;
    }
    for (const auto& [pendingFeature, pendingOption] : m_view->GetOverrides())
      solutions.AddSolution(pendingFeature, pendingOption);
    possible = !requestedRefused && solutions.ContainsSolution(feature, option);
  }

  m_view->ClearOverrides();
  return possible;
}

// The remembered options stay: each is checked against its reads when it
// is asked for, and a page refreshes this list before every refresh of its
// controls.
//
// The list stays as it is while every answer its last collection read
// through the view still reads the same (as the constrained options are
// remembered); any changed setting, pending value or reach past the view
// collects it afresh.
bool CCstHandler::RefreshConstrainedFeatures() {
  const bool remember = ViewReadsCheckable();
  if (remember && m_featureReads != nullptr && m_view->StillAnswers(*m_featureReads)) return true;
  m_featureReads.reset();
  m_featureCache.Clear();
  bool collected = false;
  auto collect = [&] { collected = CollectConstrainedFeatures(nullptr, 0, m_featureCache); };
  if (!remember) {
    collect();
    return collected;
  }
  auto reads = std::make_unique<CCstReadLog>();
  if (Recorded(*reads, collect) && collected) m_featureReads = std::move(reads);
  return collected;
}

int32_t CCstHandler::GetFeatureConstraintKind(const std::string& feature) {
  for (const ConstrainedFeature& entry : m_featureCache.GetFeatures()) {
    if (entry.feature == feature) return entry.kind;
  }
  return kCstNormal;
}

bool CCstHandler::EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                                      std::vector<std::string>& options) {
  if (!m_access || !m_view) return false;
  std::unique_ptr<CTarget> target = CreateConstraintTarget(feature, expression, m_access.get(), m_view.get());
  auto* macro = dynamic_cast<CTarget_Macro*>(target.get());
  return macro != nullptr && macro->EvaluateAsBool(options);
}

// Through the object's own table: an overriding handler's evaluation
// decides the kind.
CConstraintAction* CCstHandler::CreateAction(const std::string& feature, const std::string& option,
                                             CWhyCstInfo& why) {
  EvaluateOption(nullptr, 0, feature, option, why);
  return CreateConstraintAction(why.GetKind());
}

CCstDMM* CCstHandler::GetCstDMM() { return m_view.get(); }

bool CCstHandler::IsSelectableKind(int32_t kind) {
  return kind != kCstNotAllow && kind != kCstDimout && kind != kCstHide;
}

bool CCstHandler::IsChangeKind(int32_t kind) { return kind >= kCstSilentChange && kind <= kCstSelection; }

ICstHandler* CreateConstraintHandler(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) {
  auto* handler = new (std::nothrow) CCstHandler(description);
  if (handler == nullptr) return nullptr;
  handler->Initialize(manager);
  return handler;
}

}  // namespace Qvpf
