// Constraint targets: the option expression of a constraint entry (the text
// after the feature name, such as ".!None", ":LIST(A4,A3)", "#>=2",
// "^<WIDTH(182000)", "$<1", "&SpecifySize", ".@CM_OutputBin" or
// ".(:A4+:A3)") turned into an object that answers two questions: does a
// given option (or value) satisfy the expression, and which options of the
// feature does it name.
//
// Grammar, as CreateConstraintTarget reads it:
// - a "-", "+" or "*" after the first character that is not followed by a
//   decimal digit makes a composite (CTarget_Logic) of operands split at
//   the top-level "+" and "-" (else at "*"), each operand carrying its
//   operator as its combine mode (union, difference, intersection);
// - otherwise an "@" anywhere makes a macro target (CTarget_Macro,
//   cstmacro.h);
// - otherwise the first character that is not an operator or a blank picks
//   the class: "#" value, "^" paper dimension, "$" text length, ":" trigger
//   option, "&" previous option, anything else (".") option.
// Parsing strips a leading operator, one separator, a "!" (negation) and one
// pair of parentheses that encloses the whole rest.
//
// Every value is read through the engine's view (CCstDMM), every
// description node through CKWLAccess; neither is owned. A target is owned
// by whoever asked the factory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wstring.h"

namespace Qvpf {

class CCstDMM;
class CKWLAccess;

// ConstraintTargetKind: the kind the factory gives a target; an entry
// without option expression has kind 0.
using ConstraintTargetKind = int32_t;
inline constexpr ConstraintTargetKind kTargetNone = 0;
inline constexpr ConstraintTargetKind kTargetOption = 1;     // ".", macros and composites
inline constexpr ConstraintTargetKind kTargetPreOption = 2;  // "&"
inline constexpr ConstraintTargetKind kTargetString = 3;     // "$"
inline constexpr ConstraintTargetKind kTargetValue = 4;      // "#"
inline constexpr ConstraintTargetKind kTargetPairValue = 5;  // "^"
inline constexpr ConstraintTargetKind kTargetTrigger = 6;    // ":"

// How an operand joins the running option set of a composite.
inline constexpr int32_t kCombineUnion = 0;         // "+" or none
inline constexpr int32_t kCombineDifference = 1;    // "-"
inline constexpr int32_t kCombineIntersection = 2;  // "*"

// An ordered set of option names.
using OptionList = std::vector<std::string>;

class CTarget {
 public:
  CTarget(ConstraintTargetKind kind, const std::string& feature, const std::string& expression, CKWLAccess* description,
          CCstDMM* view);
  CTarget(const CTarget&) = delete;
  CTarget& operator=(const CTarget&) = delete;
  virtual ~CTarget() = default;

  // Merges CollectMatchingOptions into `running` by the combine mode: union
  // appends the options not yet present, difference removes the set's
  // options, intersection keeps only the options also in the set. False
  // when the set could not be collected (`running` is then unchanged).
  virtual bool MergeOptions(OptionList& running);
  // Text-length targets only; false for every other target.
  virtual bool IsLengthMatched(const WString& text);
  virtual bool IsMatched(const std::string& option) = 0;
  // The text and value of a macro's first "*Switch:"; false for targets
  // without one.
  virtual bool GetFirstSwitchValue(std::string& switchText, std::string& value);
  // For "OutputPaperSize" only: appends "SameAsPaperSize" when the list
  // lacks it but holds the current "PaperSize" option.
  virtual void AdjustOutputPaperSizeOptions(OptionList& options);
  virtual void Parse();
  virtual void ParseCombineMode();
  virtual void StripSeparator();
  virtual void ParseNegation();
  // With negation every option of the feature except CollectOptions;
  // without, CollectOptions.
  virtual bool CollectMatchingOptions(OptionList& options);
  // The options the expression names, the target's own negation not
  // applied.
  virtual bool CollectOptions(OptionList& options) = 0;

  ConstraintTargetKind GetKind() const { return m_kind; }
  const std::string& GetFeature() const { return m_feature; }
  const std::string& GetExpression() const { return m_expression; }
  int32_t GetCombineMode() const { return m_combineMode; }
  bool IsNegated() const { return m_negation; }

 protected:
  std::string m_expression;
  ConstraintTargetKind m_kind = kTargetOption;
  std::string m_feature;
  CCstDMM* m_view = nullptr;
  CKWLAccess* m_description = nullptr;
  int32_t m_combineMode = kCombineUnion;
  bool m_negation = false;
};

// Makes the target for (feature, expression), already parsed; the caller
// owns it.
std::unique_ptr<CTarget> CreateConstraintTarget(const std::string& feature, const std::string& expression,
                                                CKWLAccess* description, CCstDMM* view);

// ".", ":" and any other first character: an option name, or a LIST(...)
// of them; the keywords DEFAULT, CURRENT, DEFAULT_PAPERSIZE,
// CURRENT_PAPERSIZE, CURRENT_OUTPUTPAPERSIZE and USER_PAPERSIZE name
// options looked up through the view.
class CTarget_Option : public CTarget {
 public:
  using CTarget::CTarget;

  bool IsMatched(const std::string& option) override;
  bool CollectOptions(OptionList& options) override;
  // Appends what one item names (nothing when a keyword's look-up fails).
  virtual void ResolveOptionKeyword(std::string_view item, OptionList& options);
};

// "&": tests the feature's option in the device model, pending values
// ignored, whatever option is asked: the value the feature had before the
// change under evaluation.
class CTarget_PreOption : public CTarget_Option {
 public:
  using CTarget_Option::CTarget_Option;

  bool IsMatched(const std::string& option) override;
};

// "$": compares the length of a text value (in UTF-16 units) with a bound:
// ">", ">=", "<", "<=" and an integer; without an operator it always
// holds. It never matches an option and names none. Negation is not
// applied.
class CTarget_String : public CTarget {
 public:
  using CTarget::CTarget;

  bool IsLengthMatched(const WString& text) override;
  bool IsMatched(const std::string& option) override;
  bool CollectOptions(OptionList& options) override;
  // 1 ">", 2 ">=", 3 "<", 4 "<=", 5 none.
  virtual int32_t ParseComparisonOperator();
  virtual void ParseBound();

  int32_t GetOperator() const { return m_operator; }
  int32_t GetBound() const { return m_bound; }

 protected:
  int32_t m_operator = 5;
  int32_t m_bound = 0;
};

// "#": compares a value read as a decimal number: ">", ">=", "<", "<="
// with a bound, or RANGE(a,b) (bounds included). Without a usable operator
// it never matches (unless negated). It names no options.
class CTarget_Value : public CTarget {
 public:
  using CTarget::CTarget;

  bool IsMatched(const std::string& option) override;
  bool CollectOptions(OptionList& options) override;
  // 0 ">", 1 ">=", 2 "<", 3 "<=", 4 "RANGE", 5 none.
  virtual int32_t ParseComparisonOperator();
  // Runs only while the code is 5 (not yet parsed, or nothing usable).
  virtual void ParseBounds();
  virtual void ParseRange();

 protected:
  int32_t m_operator = 5;
  double m_low = 0.0;
  double m_high = 0.0;
};

// "^": compares the "PaperDimension" of a paper option, its shorter side S
// and its longer side L, with bounds:
//   0-3   ">", ">=", "<", "<=" (w,l): S against w and L against l;
//   4-7   the same with WIDTH(w): S against w;
//   8-11  the same with LENGTH(l): L against l;
//   12    RANGE(w1,l1,w2,l2): w1 <= S <= w2 and l1 <= L <= l2;
//   13    anything else: never.
class CTarget_PairValue : public CTarget {
 public:
  using CTarget::CTarget;

  bool IsMatched(const std::string& option) override;
  bool CollectOptions(OptionList& options) override;
  // Runs only while the code is 13.
  virtual void ParseBounds();
  virtual int32_t ParseComparisonOperator();
  virtual void ParseSingleValue();
  virtual void ParseRange();
  virtual void ParsePairRange();

 protected:
  // The comparison of the code for one option's dimensions.
  bool Compare(double shortSide, double longSide) const;
  // The option's dimensions from `feature`; false when unreadable.
  bool ReadDimensions(const std::string& feature, const std::string& option, double& shortSide, double& longSide);

  int32_t m_operator = 13;
  double m_shortLow = 0.0;
  double m_longLow = 0.0;
  double m_shortHigh = 0.0;
  double m_longHigh = 0.0;
};

// A composite: operands joined by "+" (union), "-" (difference) and "*"
// (intersection). Operands are made anew for each question and deleted
// after it. An expression that splits into nothing but itself (an operator
// that stands only inside parentheses) would nest without end; the nesting
// guard (cstsyntax.h) stops it: such a target matches nothing and names no
// options.
class CTarget_Logic : public CTarget {
 public:
  using CTarget::CTarget;

  bool IsMatched(const std::string& option) override;
  bool GetFirstSwitchValue(std::string& switchText, std::string& value) override;
  // Negation only for "!" before a "(" whose ")" ends the expression; a "!"
  // before a single operand stays with that operand.
  void ParseNegation() override;
  bool CollectOptions(OptionList& options) override;
  virtual void ParseOperands(std::vector<std::unique_ptr<CTarget>>& operands);
};

}  // namespace Qvpf
