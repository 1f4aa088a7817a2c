// The constraint lists of the device description: named arrays of
// "*Constraint:" entries.
//
//   *ConstraintsArray: DuplexNeedsUnit          (or *ForcedConstraintsArray:)
//   {
//     *Constraint: LIST(DuplexOption.False, NORMAL, NONE)
//     *Constraint: LIST(Duplex.!None, NOTALLOW, NONE, MessageName)
//   }
//
// Each entry is LIST(target,action,solutions[,message]):
// - target: a feature name, optionally followed by an option expression
//   (csttarget.h) starting at the first of ".", "#", "^", "$", ":", "&". A
//   feature without expression (target kind 0) gives the whole feature a
//   display kind while the array's conditions hold; kinds 1 to 5 are
//   conditions that every other entry of the array needs (an array is a
//   conjunction); kind 6 (":") only triggers. The feature name
//   "OutputPaperSize_NotSameAsPaperSize" stands for "OutputPaperSize" and
//   keeps the entry off the option "SameAsPaperSize".
// - action: NORMAL, SILENTCHANGE, CHANGE, SELECTIONCHANGE, SELECTION,
//   NOTALLOW, SHOW, CHECKED, DIMOUT, HIDE or DIMOUTNOTALLOW (NOTALLOW when
//   the global "*DimoutNotAllowPolicy:" is "NOTALLOW", DIMOUT otherwise);
// - solutions: NONE, one Feature.Option item, or LIST(item,...). The option
//   keywords DEFAULT, CURRENT and DEFAULT_PAPERSIZE are resolved when the
//   entry is loaded; CURRENT_PAPERSIZE, CURRENT_OUTPUTPAPERSIZE and "@"
//   macros each time the entry produces a result.
// - message: the name of the message the user interface shows.
//
// An entry that does not have this form (no parentheses that enclose the
// list, fewer than three elements, no feature name, an unknown action) is
// left out of its array with a line on the debugger output; the array's
// other entries still apply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/constraint/csttarget.h"
#include "framework/description/devicedescription.h"
#include "platform/win32.h"

namespace Qvpf {

class CCstDMM;
class CKWLAccess;

// One parsed "*Constraint:" entry; made and owned by its array.
class CConstraint {
 public:
  CConstraint(CKWLAccess* description, CCstDMM* view) : m_view(view), m_description(description) {}
  CConstraint(const CConstraint&) = delete;
  CConstraint& operator=(const CConstraint&) = delete;
  virtual ~CConstraint() = default;

  virtual int32_t GetActionKind() const;
  virtual int32_t GetTargetKind() const;
  virtual const std::string& GetFeatureName() const;
  // The feature is the entry's, the target is a text-length one ("$") and
  // the text's length satisfies it.
  virtual bool IsStringMatched(const std::string& feature, const WString& text);
  // The feature is the entry's, the entry has an option expression, the
  // option is not "SameAsPaperSize" under the not-same-as-paper-size flag,
  // and the expression holds for the option.
  virtual bool IsOptionMatched(const std::string& feature, const std::string& option);
  // Adds the target's option set (without "SameAsPaperSize" under the
  // flag) with the entry's action kind and message.
  virtual void CollectConstrainedOptions(CCstOptionsInfo& options);
  // Adds (feature, its present value through the view or "", action kind)
  // as a cause.
  virtual void AddCurrentSettingAsCause(CWhyCstInfo& why);
  // Raises the kind, sets the message name and adds the solutions.
  virtual void AddResult(CWhyCstInfo& why);
  // Copies the view's recorded switch values with the entry's action kind;
  // false when no recorder is installed or it is empty.
  virtual bool AddMacroSwitches(CWhyCstInfo& why);
  // Reads the node's value and parses it; false when the entry does not
  // have the form of a constraint (see GetParseError).
  virtual bool Parse(const NodeHandle& node);

  // Parses one LIST(...) value; false for a malformed one.
  bool ParseList(const std::string& value);
  // Sets the action kind from a keyword; false for an unknown one.
  bool ParseActionKind(const std::string& keyword);
  // Adds one solution item; false when its keyword cannot be resolved (the
  // item is dropped).
  bool AddSolutionItem(const std::string& item);

  // The parsed parts, for the handler's checks and for tests.
  CTarget* GetTarget() const { return m_target.get(); }
  const std::vector<FeatureOptionPair>& GetSolutions() const { return m_solutions; }
  const std::string& GetMessage() const { return m_message; }
  bool IsNotSameAsPaperSize() const { return m_notSameAsPaperSize; }
  const std::string& GetText() const { return m_text; }
  const std::string& GetParseError() const { return m_parseError; }

 private:
  bool Reject(const std::string& reason);

  CCstDMM* m_view = nullptr;
  CKWLAccess* m_description = nullptr;
  int32_t m_actionKind = kCstNormal;
  int32_t m_targetKind = kTargetNone;
  std::string m_feature;
  std::unique_ptr<CTarget> m_target;
  std::vector<FeatureOptionPair> m_solutions;
  std::string m_message;
  bool m_notSameAsPaperSize = false;
  std::string m_text;
  std::string m_parseError;
};

// One named array; made by CreateConstraintsArray and owned by the
// handler's normal or forced array list. The operations that take a
// reserved pointer and a reserved value never read them (callers pass null
// and 0).
class CConstraintsArray {
 public:
  CConstraintsArray(CKWLAccess* description, CCstDMM* view) : m_description(description), m_view(view) {}
  CConstraintsArray(const CConstraintsArray&) = delete;
  CConstraintsArray& operator=(const CConstraintsArray&) = delete;
  virtual ~CConstraintsArray() = default;

  // Every feature entry (target kind 0) whose conditions hold: (feature,
  // action kind). True.
  virtual bool CollectConstrainedFeatures(void* reserved, DWORD reservedValue, CCstFeaturesInfo& features);
  // Every acting condition entry of the feature whose conditions hold adds
  // its option set. True.
  virtual bool CollectConstrainedOptions(void* reserved, DWORD reservedValue, const std::string& feature,
                                         CCstOptionsInfo& options);
  // Evaluates the candidate (feature, option) into `why`. True.
  virtual bool Evaluate(void* reserved, DWORD reservedValue, const std::string& feature, const std::string& option,
                        CWhyCstInfo& why);
  // Loads the "*Constraint:" entries under the array's node, in order,
  // leaving out the malformed ones. True.
  virtual bool Load(const NodeHandle& node);
  // Whether every other condition entry (kinds 1 to 5) holds for the
  // present values seen through the view. A condition whose feature the
  // device model does not know is ignored; an unreadable value of a known
  // feature makes the entry not apply.
  virtual bool IsApplicable(const CConstraint& entry);
  // CConstraint::AddMacroSwitches of every entry whose target kind is not
  // 6. True.
  virtual bool AddMacroSwitches(CWhyCstInfo& why);

  const std::string& GetName() const { return m_name; }
  const std::vector<std::unique_ptr<CConstraint>>& GetConstraints() const { return m_constraints; }

 private:
  CKWLAccess* m_description = nullptr;
  CCstDMM* m_view = nullptr;
  std::string m_name;
  std::vector<std::unique_ptr<CConstraint>> m_constraints;
};

// The action keyword of a kind ("NOTALLOW"); empty for a value that has none.
const char* ActionKindKeyword(int32_t kind);

// A new array for the node, already loaded.
std::unique_ptr<CConstraintsArray> CreateConstraintsArray(CKWLAccess* description, CCstDMM* view,
                                                          const NodeHandle& arrayNode);

// Every top-level array of `keyword` ("*ConstraintsArray:" or
// "*ForcedConstraintsArray:") in description order, appended to `arrays`.
// Arrays are found by their names, so two blocks of the same name both
// load the first block's entries. Returns the number appended.
size_t LoadConstraintsArrays(CKWLAccess* description, CCstDMM* view, const std::string& keyword,
                             std::vector<std::unique_ptr<CConstraintsArray>>& arrays);

}  // namespace Qvpf
