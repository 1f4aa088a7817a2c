// Text helpers shared by the constraint lists and the constraint targets:
// the top-level character search over parenthesised texts, the split of a
// "*Constraint:" value into its LIST elements, number reading, the guard
// that bounds nested evaluation, and the debug output of the engine.
#pragma once

#include <cstddef>
#include <string>

namespace Qvpf {

// Scans `text` from `start` for a character of `set` that stands at top
// level: "(" and ")" are counted from `start` on (the character at the
// position itself included), and the first position of a character of the
// set at which the count of ")" is at least the count of "(" is returned.
// When there is none, the position of the text's last character (or `start`
// when it is already at or past it); callers rely on this to end the last
// element of a list before its closing parenthesis.
size_t FindTopLevelChar(const std::string& text, size_t start, const char* set);

// The elements of a "*Constraint:" value LIST(target,action,solutions[,message]).
struct ConstraintListElements {
  std::string target;
  std::string action;
  std::string solutions;
  std::string message;
  // The number of top-level elements found (only the first four are kept).
  size_t count = 0;
  // The value has a "(", ends with the ")" that closes it and its
  // parentheses balance.
  bool wellFormed = false;
};

// Reading starts after the first "("; the word before it is not compared.
// An element ends at the next top-level comma (commas inside parentheses
// belong to the element); the last one ends before the value's last
// character. Elements are taken exactly as the value holds them (the
// description's parser has already dropped blanks inside parentheses).
// False when the value has no "(".
bool SplitListElements(const std::string& value, ConstraintListElements& elements);

// The position of the ")" that closes the "(" at `open`; npos when it is
// never closed.
size_t FindMatchingParenthesis(const std::string& text, size_t open);

// Whether every "(" of the text is closed by a later ")" and no ")" closes
// nothing.
bool ParenthesesBalance(const std::string& text);

// The decimal number at the start of `text` (blanks skipped, an optional
// sign, digits with an optional fraction and exponent), read the same way
// in every locale; 0 when the text does not begin with one.
double ReadDecimalNumber(const std::string& text);
// The decimal integer at the start of `text` (an optional sign, then
// digits), clamped to the 32-bit range; 0 when there is none.
int ReadDecimalInteger(const std::string& text);

// Writes one line of the engine to the debugger output ("QVCST: " + text).
void ConstraintDebugOutput(const std::string& text);

// Bounds the nesting of the evaluations that can refer back to themselves:
// macro targets (a "*Return:" naming a macro, directly or through other
// macros, or a "$" global whose value is a macro again), composite targets
// (whose operands are parsed anew for every question) and the switch blocks
// of a macro. Each evaluation holds one guard for its duration; the guards
// of one thread count one depth. When the depth passes kMaxNesting the
// guard reports Exceeded, writes one debug line, and every further guard of
// the same outermost evaluation is exceeded as well, so that the whole
// evaluation fails at once instead of retrying each branch to the limit.
// The state resets when the outermost guard ends.
class CCstNestingGuard {
 public:
  static constexpr int kMaxNesting = 32;

  // `what` names the evaluation for the debug line, `expression` its text.
  CCstNestingGuard(const char* what, const std::string& expression);
  ~CCstNestingGuard();
  CCstNestingGuard(const CCstNestingGuard&) = delete;
  CCstNestingGuard& operator=(const CCstNestingGuard&) = delete;

  bool Exceeded() const { return m_exceeded; }

  // The depth of the calling thread (0 outside any evaluation).
  static int CurrentDepth();
  // True from the moment a guard of the calling thread's current outermost
  // evaluation was exceeded until that evaluation ends: every result
  // computed meanwhile is incomplete and must be reported as a failure.
  static bool Tripped();

 private:
  bool m_exceeded = false;
};

}  // namespace Qvpf
