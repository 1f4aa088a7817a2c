// The vocabulary of the constraint engine and the records in which it
// reports what it finds:
// - ConstraintActionKind: what a constraint entry does (a larger number is
//   a stronger result);
// - FeatureOptionPair: a (feature, option) pair, the unit of solution lists;
// - ConstraintSolution: a (feature, option, kind) record, used as a cause, a
//   solution, a macro-switch value and an entry of a final solution set;
// - CCstFeaturesInfo / CCstOptionsInfo: the constrained features, or the
//   constrained options of one feature, with the strongest kind of each;
// - CWhyCstInfo: the result of evaluating one candidate setting;
// - CFinalSolutionsInfo: every setting that one requested change implies.
//
// The records keep their entries in insertion order and look them up by a
// linear scan: the order decides the order of the lines in the constraint
// messages, so no hashed or sorted container may replace the vectors. Names
// are compared byte for byte (case-sensitive, whole string). The records
// take no locks; each is used by one call chain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Qvpf {

// ConstraintActionKind. Kinds 1 to 4 are the change kinds; 5, 8 and 9 make
// an option unselectable; 6 to 9 are display kinds.
using ConstraintActionKind = int32_t;
inline constexpr ConstraintActionKind kCstNormal = 0;
inline constexpr ConstraintActionKind kCstSilentChange = 1;
inline constexpr ConstraintActionKind kCstChange = 2;
inline constexpr ConstraintActionKind kCstSelectionChange = 3;
inline constexpr ConstraintActionKind kCstSelection = 4;
inline constexpr ConstraintActionKind kCstNotAllow = 5;
inline constexpr ConstraintActionKind kCstShow = 6;
inline constexpr ConstraintActionKind kCstChecked = 7;
inline constexpr ConstraintActionKind kCstDimout = 8;
inline constexpr ConstraintActionKind kCstHide = 9;

// A feature name and an option name, as the description spells them. A new
// pair holds two empty strings.
struct FeatureOptionPair {
  std::string feature;
  std::string option;

  bool operator==(const FeatureOptionPair&) const = default;
};

// One setting with a kind.
struct ConstraintSolution {
  std::string feature;
  std::string option;
  int32_t kind = kCstNormal;

  bool operator==(const ConstraintSolution&) const = default;
};

// Entry of CCstFeaturesInfo.
struct ConstrainedFeature {
  std::string feature;
  int32_t kind = kCstNormal;

  bool operator==(const ConstrainedFeature&) const = default;
};

// Entry of CCstOptionsInfo: the message name is the fourth element of the
// constraint's LIST (empty when it names none).
struct ConstrainedOption {
  std::string option;
  int32_t kind = kCstNormal;
  std::string messageName;

  bool operator==(const ConstrainedOption&) const = default;
};

// Which features are constrained, at most one entry per feature.
class CCstFeaturesInfo {
 public:
  CCstFeaturesInfo() = default;
  CCstFeaturesInfo(const CCstFeaturesInfo&) = default;
  CCstFeaturesInfo& operator=(const CCstFeaturesInfo&) = default;
  virtual ~CCstFeaturesInfo() = default;

  virtual const std::vector<ConstrainedFeature>& GetFeatures() const;
  // An existing entry takes the larger kind (never lowered); otherwise a new
  // entry is appended.
  virtual void AddFeature(const std::string& feature, int32_t kind);
  // Merges a list built from the forced arrays into this one (built from the
  // normal arrays): a present feature takes the forced kind, except that a
  // forced change kind (below 5) never replaces a stored kind of 5 or above;
  // features not present are appended after the pass, in the other list's
  // order. `other` is not changed.
  virtual void MergeForced(const CCstFeaturesInfo& other);
  virtual void Clear();

 private:
  std::vector<ConstrainedFeature> m_features;
};

// Which options of one feature are constrained, at most one per option.
class CCstOptionsInfo {
 public:
  CCstOptionsInfo() = default;
  CCstOptionsInfo(const CCstOptionsInfo&) = default;
  CCstOptionsInfo& operator=(const CCstOptionsInfo&) = default;
  virtual ~CCstOptionsInfo() = default;

  virtual const std::vector<ConstrainedOption>& GetOptions() const;
  // An existing entry with a lower kind takes the new kind and message name
  // together; with an equal or higher stored kind nothing changes (the first
  // message of the strongest kind stays). Otherwise a new entry is appended.
  virtual void AddOption(const std::string& option, int32_t kind, const std::string& messageName);
  // As CCstFeaturesInfo::MergeForced, kind and message name replaced
  // together.
  virtual void MergeForced(const CCstOptionsInfo& other);

  // Not a slot of the record: empties the list so that it can be refilled.
  void Clear() { m_options.clear(); }

 private:
  std::vector<ConstrainedOption> m_options;
};

// Why a candidate setting is constrained: the strongest kind, the message
// name, the causes (one per feature), the solutions (in the order added,
// duplicates kept) and the macro-switch values.
class CWhyCstInfo {
 public:
  CWhyCstInfo() = default;
  CWhyCstInfo(const CWhyCstInfo&) = default;
  CWhyCstInfo& operator=(const CWhyCstInfo&) = default;
  virtual ~CWhyCstInfo() = default;

  // Empties the three lists, sets the kind to NORMAL and empties the message
  // name.
  virtual void Clear();
  virtual const std::vector<ConstraintSolution>& GetCauses() const;
  virtual const std::vector<ConstraintSolution>& GetMacroSwitches() const;
  virtual const std::vector<ConstraintSolution>& GetSolutions() const;
  virtual int32_t GetKind() const;
  virtual const std::string& GetMessageName() const;
  // Stores the kind as given; raising it to the stronger one is the caller's
  // business.
  virtual void SetKind(int32_t kind);
  virtual void SetMessageName(const std::string& name);
  // Ignored when a cause of this feature is present (the first one wins).
  virtual void AddCause(const std::string& feature, const std::string& option, int32_t kind);
  virtual void AddMacroSwitch(const std::string& switchName, const std::string& value, int32_t kind);
  virtual void AddSolution(const std::string& feature, const std::string& option, int32_t kind);

 private:
  int32_t m_kind = kCstNormal;
  std::vector<ConstraintSolution> m_causes;
  std::vector<ConstraintSolution> m_solutions;
  std::string m_messageName;
  std::vector<ConstraintSolution> m_macroSwitches;
};

// The settings that one requested change implies, one per feature (kind 0),
// with the flags that tell the action whether a failure message is needed,
// which one ("WARNING_113" for variant 0, "WARNING_115" otherwise) and
// whether the pairs may be applied although the resolution failed.
class CFinalSolutionsInfo {
 public:
  CFinalSolutionsInfo() = default;
  CFinalSolutionsInfo(const CFinalSolutionsInfo&) = default;
  CFinalSolutionsInfo& operator=(const CFinalSolutionsInfo&) = default;
  virtual ~CFinalSolutionsInfo() = default;

  virtual const std::vector<ConstraintSolution>& GetSolutions() const;
  virtual bool ContainsSolution(const std::string& feature, const std::string& option) const;
  // A present feature only takes the new option and keeps its place;
  // otherwise (feature, option, 0) is appended.
  virtual void AddSolution(const std::string& feature, const std::string& option);
  // Empties the pairs; the three flags keep their values.
  virtual void ClearSolutions();
  virtual void SetMessageNeeded(bool needed);
  virtual bool IsMessageNeeded() const;
  virtual bool GetMessageVariant() const;
  virtual void SetMessageVariant(bool variant);

  // The partial flag has no slot: the lock rules and the actions read and
  // write it directly.
  bool IsPartialAllowed() const { return m_partialAllowed != 0; }
  void SetPartialAllowed(bool allowed) { m_partialAllowed = allowed ? 1 : 0; }
  uint8_t m_partialAllowed = 0;

 private:
  std::vector<ConstraintSolution> m_solutions;
  uint8_t m_messageNeeded = 0;
  uint8_t m_messageVariant = 0;
};

}  // namespace Qvpf
