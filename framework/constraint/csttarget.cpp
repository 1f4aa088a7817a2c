/*
 * Turns the option expression of a constraint entry into a target object and answers questions
 * against it. The factory picks a class from the raw text and then runs Parse, which peels the
 * leading operator, separator, negation and enclosing parentheses off m_expression in place, so
 * the later methods work on what remains. Option targets resolve names and keywords through the
 * view. A composite splits its text anew for a question, makes the operands through the same
 * factory and folds their answers from left to right by combine mode. It holds a nesting guard
 * meanwhile, and once the guard has tripped its answer is false.
 */
#include "framework/constraint/csttarget.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstmacro.h"
#include "framework/constraint/cstsyntax.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

constexpr char kSeparators[] = ".#^$:&";
constexpr char kOutputPaperSize[] = "OutputPaperSize";
// The PaperListFlags of the common, local and other spooler forms.
constexpr DWORD kUserPaperFilter = 4 | 8 | 16;

bool IsOperator(char c) { return c == '-' || c == '+' || c == '*'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether an operator at `i` joins operands: one followed by a decimal digit
// belongs to a number ("#>-5").
bool IsJoiningOperator(const std::string& text, size_t i) {
  // In "A4-Letter" the "-" joins, in "#>-5" it does not. An operator that ends the text has no
  // digit after it and counts as joining.
  return IsOperator(text[i]) && !(i + 1 < text.size() && IsDigit(text[i + 1]));
}

}  // namespace

// ---------------------------------------------------------------------------
// The factory

namespace {

// The target of an expression that is not a composite: a macro, or the kind
// that its first character other than an operator or a blank selects.
std::unique_ptr<CTarget> CreateSingleConstraintTarget(const std::string& feature, const std::string& expression,
                                                      CKWLAccess* description, CCstDMM* view) {
  // Tested before the first character is looked at, so ".@CM_OutputBin" becomes a macro target and
  // not an option target, although it starts with a separator.
  if (expression.find('@') != std::string::npos)
    return std::make_unique<CTarget_Macro>(kTargetOption, feature, expression, description, view);
  // The expression still carries its combine operator here, because Parse has not run yet: "-#>5"
  // has to be classified by the "#".
  size_t i = 0;
  while (i < expression.size() && (IsOperator(expression[i]) || IsBlank(expression[i]))) ++i;
  // An empty text, or one of nothing but operators and blanks, yields the zero character and ends
  // in the default branch.
  switch (i < expression.size() ? expression[i] : '\0') {
    case '#':
      return std::make_unique<CTarget_Value>(kTargetValue, feature, expression, description, view);
    case '^':
      return std::make_unique<CTarget_PairValue>(kTargetPairValue, feature, expression, description, view);
    case '$':
      return std::make_unique<CTarget_String>(kTargetString, feature, expression, description, view);
    // Same class as the default branch; the difference a caller can see is the kind.
    case ':':
      return std::make_unique<CTarget_Option>(kTargetTrigger, feature, expression, description, view);
    case '&':
      return std::make_unique<CTarget_PreOption>(kTargetPreOption, feature, expression, description, view);
    default:
      return std::make_unique<CTarget_Option>(kTargetOption, feature, expression, description, view);
  }
}

}  // namespace

std::unique_ptr<CTarget> CreateConstraintTarget(const std::string& feature, const std::string& expression,
                                                CKWLAccess* description, CCstDMM* view) {
  // The first non-blank character may be the operand's own operator or
  // separator: the search for operators starts after it.
  size_t first = 0;
  while (first < expression.size() && IsBlank(expression[first])) ++first;
  bool composite = false;
  // Parentheses are not counted here, so "LIST(Letter-R,A4)" is taken for a composite too;
  // CTarget_Logic::ParseOperands finds no top-level split in it and falls back to a single target.
  // The leading operator of "-.A4" is skipped by the start position and leaves it a single target.
  for (size_t i = first + 1; i < expression.size(); ++i) {
    if (!IsOperator(expression[i])) continue;
    if (IsJoiningOperator(expression, i)) {
      composite = true;
      break;
    }
    ++i;  // the digit after it
  }

  std::unique_ptr<CTarget> target =
      composite ? std::make_unique<CTarget_Logic>(kTargetOption, feature, expression, description, view)
                : CreateSingleConstraintTarget(feature, expression, description, view);
  // Parse runs here and not in the CTarget constructor, because a virtual call made during base
  // construction would not reach overrides such as CTarget_Logic::ParseNegation.
  target->Parse();
  return target;
}

// ---------------------------------------------------------------------------
// CTarget

CTarget::CTarget(ConstraintTargetKind kind, const std::string& feature, const std::string& expression,
                 CKWLAccess* description, CCstDMM* view)
    : m_expression(expression), m_kind(kind), m_feature(feature), m_view(view), m_description(description) {}

// With running {A4,A3} and a collected set {A3,B5}, union gives {A4,A3,B5}, difference {A4} and
// intersection {A3}. The options that stay keep their order.
bool CTarget::MergeOptions(OptionList& running) {
  OptionList set;
  if (!CollectMatchingOptions(set)) return false;
  switch (m_combineMode) {
    case kCombineDifference:
      running.erase(
          std::remove_if(running.begin(), running.end(), [&](const std::string& o) { return Contains(set, o); }),
          running.end());
      break;
    case kCombineIntersection:
      running.erase(
          std::remove_if(running.begin(), running.end(), [&](const std::string& o) { return !Contains(set, o); }),
          running.end());
      break;
    default:
      for (std::string& o : set) {
        // The test is made against the growing list, so a name that occurs twice in the set is
        // still added once.
        if (!Contains(running, o)) running.push_back(std::move(o));
      }
      break;
  }
  return true;
}

bool CTarget::IsLengthMatched(const WString&) { return false; }

bool CTarget::GetFirstSwitchValue(std::string&, std::string&) { return false; }

void CTarget::AdjustOutputPaperSizeOptions(OptionList& options) {
  if (m_feature != kOutputPaperSize || m_view == nullptr || Contains(options, kSameAsPaperSize)) return;
  std::string paper;
  // With the current paper A4, the list {A4,A3} becomes {A4,A3,SameAsPaperSize}; with B5 it stays
  // as it is.
  if (m_view->GetOption(kPaperSize, paper) == S_OK && Contains(options, paper)) options.push_back(kSameAsPaperSize);
}

// The order matters, since the steps look at the first character left by the one before. "-.!(A4)"
// becomes ".!(A4)" with difference, then "!(A4)", then "(A4)" with negation, and at last "A4". Run
// it once per target: a second run would set the combine mode back to union.
void CTarget::Parse() {
  ParseCombineMode();
  StripSeparator();
  ParseNegation();
  // The closing parenthesis must be the last character. In "(A4)+(A3)" the first "(" closes at
  // position 3, so nothing is stripped and both operands stay intact.
  if (!m_expression.empty() && m_expression[0] == '(' &&
      FindMatchingParenthesis(m_expression, 0) == m_expression.size() - 1) {
    m_expression = m_expression.substr(1, m_expression.size() - 2);
  }
}

void CTarget::ParseCombineMode() {
  m_combineMode = kCombineUnion;
  if (m_expression.empty()) return;
  switch (m_expression[0]) {
    case '*':
      m_combineMode = kCombineIntersection;
      break;
    case '-':
      m_combineMode = kCombineDifference;
      break;
    case '+':
      m_combineMode = kCombineUnion;
      break;
    default:
      return;
  }
  // Reached just when an operator was found; the default branch has returned with the text
  // untouched.
  m_expression.erase(0, 1);
}

void CTarget::StripSeparator() {
  // The empty test comes first because strchr also finds the terminating zero, which is what the
  // first character of an empty string reads as.
  if (!m_expression.empty() && std::strchr(kSeparators, m_expression[0]) != nullptr) m_expression.erase(0, 1);
}

void CTarget::ParseNegation() {
  if (!m_expression.empty() && m_expression[0] == '!') {
    m_negation = true;
    m_expression.erase(0, 1);
  }
}

// Appends to `options`. The negated form needs the view, because it subtracts the named options
// from the feature's full list: of {None,Staple,Punch}, "!None" leaves {Staple,Punch} in the
// view's order. The plain form does not ask the view itself.
bool CTarget::CollectMatchingOptions(OptionList& options) {
  OptionList named;
  if (!CollectOptions(named)) return false;
  if (!m_negation) {
    options.insert(options.end(), std::make_move_iterator(named.begin()), std::make_move_iterator(named.end()));
    return true;
  }
  std::vector<std::string> all;
  if (m_view == nullptr || m_view->GetOptionNames(m_feature, all, 0) != S_OK) return false;
  for (const std::string& o : all) {
    if (!Contains(named, o)) options.push_back(o);
  }
  return true;
}

// ---------------------------------------------------------------------------
// CTarget_Option, CTarget_PreOption

bool CTarget_Option::IsMatched(const std::string& option) {
  OptionList named;
  CollectOptions(named);
  // CollectOptions leaves negation out, so it is applied here: for "!None" and the option "Staple"
  // the search gives false, which differs from m_negation, and the answer is true.
  return Contains(named, option) != m_negation;
}

bool CTarget_Option::CollectOptions(OptionList& options) {
  const size_t list = m_expression.find("LIST");
  if (list == std::string::npos) {
    ResolveOptionKeyword(m_expression, options);
  } else {
    const size_t open = m_expression.find('(', list);
    if (open != std::string::npos) {
      size_t start = open + 1;
      while (start <= m_expression.size()) {
        // The ")" is treated as one more delimiter. "LIST(A4,A3)" gives "A4" from 5 to 7 and "A3"
        // from 8 to 10; the next round starts at 11, the text's size, finds an empty piece and
        // ends the loop. Empty elements are skipped by the test below.
        size_t end = m_expression.find_first_of(",)", start);
        if (end == std::string::npos) end = m_expression.size();
        if (end > start) ResolveOptionKeyword(std::string_view(m_expression).substr(start, end - start), options);
        start = end + 1;
      }
    }
  }
  // Has to come after the last item, since it looks for the current paper in the finished list.
  AdjustOutputPaperSizeOptions(options);
  return true;
}

void CTarget_Option::ResolveOptionKeyword(std::string_view item, OptionList& options) {
  // Without a view no keyword can be looked up, so even "CURRENT" is kept as a literal name.
  if (m_view == nullptr) {
    options.emplace_back(item);
    return;
  }
  std::vector<std::string> values;
  std::string value;
  if (item == "DEFAULT" || item == "DEFAULT_PAPERSIZE") {
    // The PAPERSIZE forms read the paper feature whatever feature the target belongs to, so a
    // constraint on another feature can refer to the paper.
    const std::string feature = item == "DEFAULT" ? m_feature : std::string(kPaperSize);
    if (m_view->GetFeatureAttributeList(feature, "*FactoryDefault:", values) == S_OK && !values.empty())
      options.push_back(values.front());
  } else if (item == "CURRENT" || item == "CURRENT_PAPERSIZE" || item == "CURRENT_OUTPUTPAPERSIZE") {
    const std::string feature = item == "CURRENT"             ? m_feature
                                : item == "CURRENT_PAPERSIZE" ? std::string(kPaperSize)
                                                              : std::string(kOutputPaperSize);
    if (m_view->GetCurrentOption(feature, value) == S_OK) options.push_back(value);
  } else if (item == "USER_PAPERSIZE") {
    if (m_view->GetOptionNames(kPaperSize, values, kUserPaperFilter) == S_OK)
      options.insert(options.end(), values.begin(), values.end());
  } else {
    options.emplace_back(item);
  }
}

bool CTarget_PreOption::IsMatched(const std::string&) {
  std::string previous;
  // A value that cannot be read gives false before negation is considered, so a negated target
  // does not match then either.
  if (m_view == nullptr || m_view->GetCurrentOption(m_feature, previous) != S_OK) return false;
  return CTarget_Option::IsMatched(previous);
}

// ---------------------------------------------------------------------------
// CTarget_Logic

void CTarget_Logic::ParseNegation() {
  // Runs after the separator is stripped. "!(A4+A3)" negates the whole composite, while in
  // "!A4+A3" the "!" is left for the operand "!A4" to parse.
  if (m_expression.empty() || m_expression[0] != '!') return;
  size_t i = 1;
  while (i < m_expression.size() && IsBlank(m_expression[i])) ++i;
  if (i < m_expression.size() && m_expression[i] == '(' &&
      FindMatchingParenthesis(m_expression, i) == m_expression.size() - 1) {
    m_negation = true;
    // Blanks between "!" and "(" go as well, because Parse looks for the enclosing parenthesis at
    // position 0.
    m_expression.erase(0, i);
  }
}

void CTarget_Logic::ParseOperands(std::vector<std::unique_ptr<CTarget>>& operands) {
  operands.clear();
  // Split positions at top level: "+" and "-" first; "*" only when there
  // is neither. The first character belongs to the first operand.
  auto split = [&](const char* set) {
    std::vector<size_t> positions;
    long depth = 0;
    for (size_t i = 0; i < m_expression.size(); ++i) {
      const char c = m_expression[i];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        // A surplus ")" takes the depth below zero; the test below accepts that as top level.
        --depth;
      } else if (i > 0 && depth <= 0 && std::strchr(set, c) != nullptr && IsJoiningOperator(m_expression, i)) {
        positions.push_back(i);
      }
    }
    return positions;
  };
  // Splitting at "+" and "-" first makes "*" bind tighter: "A4+A3*B5" gives "A4" and "+A3*B5", and
  // the second is again a composite that splits at its "*".
  std::vector<size_t> positions = split("+-");
  if (positions.empty()) positions = split("*");
  if (positions.empty()) {
    // Every operator stands inside parentheses that do not enclose the whole
    // expression, as in "LIST(Letter-R,A4)": the expression is one operand,
    // read as it would be without the operators (an option list here).
    operands.push_back(CreateSingleConstraintTarget(m_feature, m_expression, m_description, m_view));
    // CreateSingleConstraintTarget returns an unparsed target, unlike CreateConstraintTarget,
    // which is used for the operands below.
    operands.back()->Parse();
    return;
  }
  size_t start = 0;
  // The text's size closes the last operand. For "A4+A3" the positions are 2 and 5, which cut "A4"
  // and "+A3"; the operator stays in front so that the operand's Parse can turn it into a combine
  // mode.
  positions.push_back(m_expression.size());
  for (size_t end : positions) {
    operands.push_back(
        CreateConstraintTarget(m_feature, m_expression.substr(start, end - start), m_description, m_view));
    start = end;
  }
}

bool CTarget_Logic::IsMatched(const std::string& option) {
  // Lives until the method returns, so composites asked from within the operand loop count as
  // nested in this one.
  CCstNestingGuard guard("composite target", m_expression);
  if (guard.Exceeded()) return false;
  std::vector<std::unique_ptr<CTarget>> operands;
  ParseOperands(operands);
  // Starting from false, a leading "-" or "*" operand cannot make the result true. For "A4+A3-A4"
  // and the option A4 the result goes true, true, false.
  bool result = false;
  for (const auto& operand : operands) {
    const bool matched = operand->IsMatched(option);
    switch (operand->GetCombineMode()) {
      case kCombineDifference:
        if (matched) result = false;
        break;
      case kCombineIntersection:
        result = result && matched;
        break;
      default:
        if (matched) result = true;
        break;
    }
  }
  // Must precede the negation, which would otherwise turn an evaluation that was cut short into a
  // match.
  if (CCstNestingGuard::Tripped()) return false;
  return result != m_negation;
}

bool CTarget_Logic::GetFirstSwitchValue(std::string& switchText, std::string& value) {
  CCstNestingGuard guard("composite target", m_expression);
  if (guard.Exceeded()) return false;
  std::vector<std::unique_ptr<CTarget>> operands;
  ParseOperands(operands);
  for (const auto& operand : operands) {
    // The first operand in text order that has a switch decides; its answer is dropped when the
    // guard tripped on the way.
    if (operand->GetFirstSwitchValue(switchText, value)) return !CCstNestingGuard::Tripped();
  }
  return false;
}

bool CTarget_Logic::CollectOptions(OptionList& options) {
  CCstNestingGuard guard("composite target", m_expression);
  if (guard.Exceeded()) return false;
  std::vector<std::unique_ptr<CTarget>> operands;
  ParseOperands(operands);
  // Collected apart from `options`, so the caller's list is untouched when the evaluation fails.
  OptionList merged;
  // MergeOptions applies the operand's own negation and combine mode. An operand that cannot be
  // collected leaves `merged` as it was, and the following ones still count.
  for (const auto& operand : operands) operand->MergeOptions(merged);
  if (CCstNestingGuard::Tripped()) return false;
  AdjustOutputPaperSizeOptions(merged);
  options.insert(options.end(), std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
  return true;
}

}  // namespace Qvpf
