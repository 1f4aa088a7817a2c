/*
 * Implements the vector-backed records that gather constrained features and options, the reasons
 * for a constraint and the final settings of a change. The keyed adds scan for an existing entry
 * and, depending on the record, raise, keep or overwrite it; only a new key is appended, so
 * entries keep their first position. Both forced merges share one rule for which kind survives.
 * The getters return references to the live vectors, so a caller must not hold on to an element
 * while adding to the same record.
 */
#include "framework/constraint/cstrecords.h"

#include <algorithm>

namespace Qvpf {

namespace {

// Whether a forced entry replaces the stored one: a forced change kind does
// not weaken a refusing or display kind; otherwise the forced kind stands,
// even when it is lower.
bool ForcedEntryStands(int32_t stored, int32_t forced) { return !(forced < kCstNotAllow && stored >= kCstNotAllow); }

}  // namespace

// ---------------------------------------------------------------------------
// CCstFeaturesInfo

const std::vector<ConstrainedFeature>& CCstFeaturesInfo::GetFeatures() const { return m_features; }

void CCstFeaturesInfo::AddFeature(const std::string& feature, int32_t kind) {
  for (ConstrainedFeature& entry : m_features) {
    if (entry.feature == feature) {
      // With 3 stored, adding 2 leaves 3 and adding 8 gives 8.
      entry.kind = std::max(entry.kind, kind);
      return;
    }
  }
  m_features.push_back({feature, kind});
}

void CCstFeaturesInfo::MergeForced(const CCstFeaturesInfo& other) {
  // Copies first: `other` may be this very list.
  const std::vector<ConstrainedFeature> forced = other.GetFeatures();
  // New entries wait here so that the lookups see only what was present before the merge.
  std::vector<ConstrainedFeature> appended;
  for (const ConstrainedFeature& entry : forced) {
    auto it = std::find_if(m_features.begin(), m_features.end(),
                           [&](const ConstrainedFeature& f) { return f.feature == entry.feature; });
    if (it != m_features.end()) {
      // Stored 8 with forced 2 stays 8, because a change kind may not lift a refusal; stored 3
      // with forced 1 drops to 1, and stored 8 with forced 6 drops to 6.
      if (ForcedEntryStands(it->kind, entry.kind)) it->kind = entry.kind;
    } else {
      appended.push_back(entry);
    }
  }
  m_features.insert(m_features.end(), appended.begin(), appended.end());
}

void CCstFeaturesInfo::Clear() { m_features.clear(); }

// ---------------------------------------------------------------------------
// CCstOptionsInfo

const std::vector<ConstrainedOption>& CCstOptionsInfo::GetOptions() const { return m_options; }

void CCstOptionsInfo::AddOption(const std::string& option, int32_t kind, const std::string& messageName) {
  for (ConstrainedOption& entry : m_options) {
    if (entry.option == option) {
      // Strictly lower, so a tie keeps the earlier message: kind 5 with "A", then kind 5 with "B",
      // leaves "A"; a later kind 8 with "C" replaces both fields.
      if (entry.kind < kind) {
        entry.kind = kind;
        entry.messageName = messageName;
      }
      return;
    }
  }
  m_options.push_back({option, kind, messageName});
}

void CCstOptionsInfo::MergeForced(const CCstOptionsInfo& other) {
  // A copy, not a reference, so that merging a list with itself does not read entries while they
  // are being overwritten.
  const std::vector<ConstrainedOption> forced = other.GetOptions();
  std::vector<ConstrainedOption> appended;
  for (const ConstrainedOption& entry : forced) {
    auto it = std::find_if(m_options.begin(), m_options.end(),
                           [&](const ConstrainedOption& o) { return o.option == entry.option; });
    if (it != m_options.end()) {
      if (ForcedEntryStands(it->kind, entry.kind)) {
        it->kind = entry.kind;
        // The message follows its kind even when the forced one is empty; keeping the old text
        // would explain a kind that no longer applies.
        it->messageName = entry.messageName;
      }
    } else {
      appended.push_back(entry);
    }
  }
  m_options.insert(m_options.end(), appended.begin(), appended.end());
}

// ---------------------------------------------------------------------------
// CWhyCstInfo

void CWhyCstInfo::Clear() {
  m_kind = kCstNormal;
  m_causes.clear();
  m_solutions.clear();
  m_messageName.clear();
  m_macroSwitches.clear();
}

const std::vector<ConstraintSolution>& CWhyCstInfo::GetCauses() const { return m_causes; }

const std::vector<ConstraintSolution>& CWhyCstInfo::GetMacroSwitches() const { return m_macroSwitches; }

const std::vector<ConstraintSolution>& CWhyCstInfo::GetSolutions() const { return m_solutions; }

int32_t CWhyCstInfo::GetKind() const { return m_kind; }

const std::string& CWhyCstInfo::GetMessageName() const { return m_messageName; }

void CWhyCstInfo::SetKind(int32_t kind) { m_kind = kind; }

void CWhyCstInfo::SetMessageName(const std::string& name) { m_messageName = name; }

void CWhyCstInfo::AddCause(const std::string& feature, const std::string& option, int32_t kind) {
  for (const ConstraintSolution& cause : m_causes) {
    // The scan compares the feature only, so a later cause with another option or a stronger kind
    // is dropped as well.
    if (cause.feature == feature) return;
  }
  m_causes.push_back({feature, option, kind});
}

void CWhyCstInfo::AddMacroSwitch(const std::string& switchName, const std::string& value, int32_t kind) {
  // No duplicate check: a switch passed twice is listed twice.
  m_macroSwitches.push_back({switchName, value, kind});
}

void CWhyCstInfo::AddSolution(const std::string& feature, const std::string& option, int32_t kind) {
  m_solutions.push_back({feature, option, kind});
}

// ---------------------------------------------------------------------------
// CFinalSolutionsInfo

const std::vector<ConstraintSolution>& CFinalSolutionsInfo::GetSolutions() const { return m_solutions; }

bool CFinalSolutionsInfo::ContainsSolution(const std::string& feature, const std::string& option) const {
  for (const ConstraintSolution& s : m_solutions) {
    // Both names must match within one entry; the kind is ignored. A feature present with a
    // different option gives false.
    if (s.feature == feature && s.option == option) return true;
  }
  return false;
}

void CFinalSolutionsInfo::AddSolution(const std::string& feature, const std::string& option) {
  for (ConstraintSolution& s : m_solutions) {
    if (s.feature == feature) {
      // The last option wins here, while CWhyCstInfo::AddCause keeps the first. Adding (X,1),
      // (Y,2), (X,3) leaves (X,3), (Y,2).
      s.option = option;
      return;
    }
  }
  m_solutions.push_back({feature, option, kCstNormal});
}

void CFinalSolutionsInfo::ClearSolutions() { m_solutions.clear(); }

void CFinalSolutionsInfo::SetMessageNeeded(bool needed) { m_messageNeeded = needed ? 1 : 0; }

bool CFinalSolutionsInfo::IsMessageNeeded() const { return m_messageNeeded != 0; }

bool CFinalSolutionsInfo::GetMessageVariant() const { return m_messageVariant != 0; }

void CFinalSolutionsInfo::SetMessageVariant(bool variant) { m_messageVariant = variant ? 1 : 0; }

}  // namespace Qvpf
