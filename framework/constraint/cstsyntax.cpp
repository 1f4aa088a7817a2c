/*
 * Supplies the low-level parsing of constraint expressions, a debug output line and the guard that
 * stops runaway recursion. SplitListElements builds on the parenthesis scanners to cut a LIST at
 * the commas outside inner parentheses, and still delivers elements when the text is malformed.
 * The number readers take a numeric prefix and give zero when there is none. The guard counts
 * depth per thread, and once tripped it stays so until the outermost guard on that thread is
 * destroyed.
 */
#include "framework/constraint/cstsyntax.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "framework/util/strutil.h"
#include "platform/win32.h"

namespace Qvpf {

// Counting begins at `start`, so the level there is the top level. In "A,(B,C),D" from index 2,
// the comma at 4 is skipped and the one at 7 is returned.
size_t FindTopLevelChar(const std::string& text, size_t start, const char* set) {
  size_t opened = 0;
  size_t closed = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++opened;
    } else if (c == ')') {
      ++closed;
    }
    // strchr also finds the set's terminator, so a NUL in the text would count as a hit without
    // the first test.
    if (c != '\0' && std::strchr(set, c) != nullptr && closed >= opened) return i;
  }
  // A miss returns the last index, or `start` when that is at or past the end, so the caller must
  // check the character it finds there.
  if (text.empty() || start >= text.size() - 1) return start;
  return text.size() - 1;
}

size_t FindMatchingParenthesis(const std::string& text, size_t open) {
  if (open >= text.size() || text[open] != '(') return std::string::npos;
  size_t depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

bool ParenthesesBalance(const std::string& text) {
  long depth = 0;
  for (char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Stopping below zero rejects ")(", whose counts are equal.
      if (--depth < 0) return false;
    }
  }
  return depth == 0;
}

bool SplitListElements(const std::string& value, ConstraintListElements& elements) {
  elements = ConstraintListElements{};
  const size_t open = value.find('(');
  if (open == std::string::npos) return false;
  const size_t last = value.size() - 1;
  // Well formed: the "(" is closed by the value's last character and by no
  // earlier one, and nothing else is left open.
  elements.wellFormed = ParenthesesBalance(value) && FindMatchingParenthesis(value, open) == last;

  std::string* slots[] = {&elements.target, &elements.action, &elements.solutions, &elements.message};
  size_t start = open + 1;
  // "LIST(" has no elements, whereas "LIST()" goes through the loop once and counts one empty
  // element.
  if (start > last) return true;  // nothing after the "("
  for (;;) {
    const size_t end = FindTopLevelChar(value, start, ",");
    // Without a further top-level comma the element ends before the
    // value's last character.
    const bool more = end < last && value[end] == ',';
    const size_t stop = more ? end : last;
    // Elements past the fourth are counted but not stored. "LIST(a,F(b,c),d)" gives "a", "F(b,c)"
    // and "d", a count of 3 and an empty message.
    if (elements.count < 4) *slots[elements.count] = value.substr(start, stop - start);
    ++elements.count;
    if (!more) break;
    start = end + 1;
  }
  return true;
}

double ReadDecimalNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t begin = i;
  if (i < text.size() && text[i] == '+') begin = ++i;  // from_chars takes no '+'
  size_t end = i;
  if (end < text.size() && text[end] == '-') ++end;
  size_t digits = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, ++digits;
  }
  // The scan demands a digit because from_chars would also accept words such as "inf" and "nan".
  if (digits == 0) return 0.0;
  double value = 0.0;
  // Parsing runs to the end of the text, so an exponent counts: "1e3" gives 1000, while "+2.5mm"
  // gives 2.5.
  const auto result = std::from_chars(text.data() + begin, text.data() + text.size(), value);
  if (result.ec != std::errc()) return 0.0;
  return value;
}

int ReadDecimalInteger(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    any = true;
    // Growth stops beyond 2147483648, so a long digit run cannot overflow the long long, yet the
    // value stays large enough to be clamped below. "-2147483648" still comes out exactly.
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (!any) return 0;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void ConstraintDebugOutput(const std::string& text) {
  const WString line = Utf8ToWide("QVCST: " + text + "\n");
  OutputDebugStringW(line.c_str());
}

namespace {

struct NestingState {
  int depth = 0;
  bool tripped = false;
};

thread_local NestingState g_nesting;

}  // namespace

CCstNestingGuard::CCstNestingGuard(const char* what, const std::string& expression) {
  // Counted even when the guard reports exceeded, because the destructor always counts down.
  ++g_nesting.depth;
  // Guards created after the trip fail silently, so one runaway evaluation writes a single debug
  // line.
  if (g_nesting.tripped) {
    m_exceeded = true;
  } else if (g_nesting.depth > kMaxNesting) {
    g_nesting.tripped = true;
    m_exceeded = true;
    ConstraintDebugOutput(std::string(what) + ": nesting deeper than " + std::to_string(kMaxNesting) +
                          " levels (an expression or macro that refers back to itself?), evaluation stopped at \"" +
                          expression + "\"");
  }
}

CCstNestingGuard::~CCstNestingGuard() {
  // Reset only at depth zero, so sibling branches of the same evaluation cannot resume after a
  // trip.
  if (--g_nesting.depth == 0) g_nesting.tripped = false;
}

int CCstNestingGuard::CurrentDepth() { return g_nesting.depth; }

bool CCstNestingGuard::Tripped() { return g_nesting.tripped; }

}  // namespace Qvpf
