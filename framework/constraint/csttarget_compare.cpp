// The comparing targets: text length ("$"), number ("#") and paper
// dimensions ("^").
#include <algorithm>

#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstsyntax.h"
#include "framework/constraint/csttarget.h"
#include "platform/win32.h"

namespace Qvpf {

namespace {

// The comparison at the start of a text: 0 ">", 1 ">=", 2 "<", 3 "<=", -1
// none (decided by the first two characters).
int LeadingComparison(const std::string& text) {
  // The two-character forms must be tested first, or ">=5" would be taken for ">". On a shorter
  // text compare uses what is there, so an empty text is allowed.
  if (text.compare(0, 2, ">=") == 0) return 1;
  if (text.compare(0, 2, "<=") == 0) return 3;
  if (!text.empty() && text[0] == '>') return 0;
  if (!text.empty() && text[0] == '<') return 2;
  return -1;
}

// The text after the leading run of ">", "<" and "=".
std::string AfterComparison(const std::string& text) {
  // ">=10" gives "10". A text of comparison characters alone gives an empty string, which the
  // number readers turn into 0.
  const size_t i = text.find_first_not_of("<>=");
  return i == std::string::npos ? std::string() : text.substr(i);
}

// The pieces between the first "(" and the next ")", split at ",".
std::vector<std::string> ParenthesisedNumbers(const std::string& text) {
  std::vector<std::string> pieces;
  const size_t open = text.find('(');
  if (open == std::string::npos) return pieces;
  size_t close = text.find(')', open);
  if (close == std::string::npos) close = text.size();
  size_t start = open + 1;
  // For "(210,297)" the pieces are "210" and "297", the second one ended by the ")" at position 8.
  // "()" gives one empty piece, a text without "(" none, and a missing ")" lets the last piece run
  // to the end of the text.
  while (start <= close) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos || comma > close) comma = close;
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

// A missing or unreadable number counts as 0, so "RANGE(5)" has the upper bound 0.
double Piece(const std::vector<std::string>& pieces, size_t i) {
  return i < pieces.size() ? ReadDecimalNumber(pieces[i]) : 0.0;
}

bool CompareWith(int comparison, double x, double bound) {
  switch (comparison) {
    case 0:
      return x > bound;
    case 1:
      return x >= bound;
    case 2:
      return x < bound;
    case 3:
      return x <= bound;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CTarget_String

int32_t CTarget_String::ParseComparisonOperator() {
  // The codes here are one higher than those of LeadingComparison, whereas CTarget_Value uses them
  // unchanged; the two classes' operator numbers must not be mixed.
  switch (LeadingComparison(m_expression)) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    default:
      return 5;
  }
}

void CTarget_String::ParseBound() {
  m_operator = ParseComparisonOperator();
  m_bound = m_operator <= 4 ? ReadDecimalInteger(AfterComparison(m_expression)) : 0;
}

bool CTarget_String::IsLengthMatched(const WString& text) {
  ParseBound();
  // The length is made signed because the bound may be negative: compared as unsigned, a length of
  // 3 would fail "$>-1".
  const long long n = static_cast<long long>(text.size());
  switch (m_operator) {
    case 1:
      return n > m_bound;
    case 2:
      return n >= m_bound;
    case 3:
      return n < m_bound;
    case 4:
      return n <= m_bound;
    default:
      return true;
  }
}

bool CTarget_String::IsMatched(const std::string&) { return false; }

// Succeeds with an empty set. Merged into a composite, that adds nothing as a union and empties
// the running set as an intersection.
bool CTarget_String::CollectOptions(OptionList&) { return true; }

// ---------------------------------------------------------------------------
// CTarget_Value

int32_t CTarget_Value::ParseComparisonOperator() {
  const int comparison = LeadingComparison(m_expression);
  // A leading comparison wins; "RANGE" is searched for just when there is none.
  if (comparison >= 0) return comparison;
  return m_expression.find("RANGE") != std::string::npos ? 4 : 5;
}

void CTarget_Value::ParseBounds() {
  // Code 5 doubles as "not parsed yet", so a usable expression is parsed at the first question and
  // its bounds are reused. Reset the code if the expression is ever changed afterwards.
  if (m_operator != 5) return;
  m_operator = ParseComparisonOperator();
  if (m_operator <= 3) {
    m_low = ReadDecimalNumber(AfterComparison(m_expression));
  } else if (m_operator == 4) {
    ParseRange();
  }
}

// The bounds are taken in the order written and not sorted: RANGE(2,5) accepts 2 to 5, RANGE(5,2)
// accepts no number.
void CTarget_Value::ParseRange() {
  const std::vector<std::string> pieces = ParenthesisedNumbers(m_expression);
  m_low = Piece(pieces, 0);
  m_high = Piece(pieces, 1);
}

bool CTarget_Value::IsMatched(const std::string& option) {
  ParseBounds();
  // Compared as numbers, so "10" satisfies ">=2" although it sorts before it as text. An option
  // that does not begin with a number is compared as 0.
  const double x = ReadDecimalNumber(option);
  bool matched = false;
  if (m_operator <= 3) {
    matched = CompareWith(m_operator, x, m_low);
  } else if (m_operator == 4) {
    matched = m_low <= x && x <= m_high;
  }
  return matched != m_negation;
}

bool CTarget_Value::CollectOptions(OptionList&) { return true; }

// ---------------------------------------------------------------------------
// CTarget_PairValue

int32_t CTarget_PairValue::ParseComparisonOperator() {
  const int comparison = LeadingComparison(m_expression);
  if (comparison >= 0) {
    // The offset stores which side is compared along with the operator: "<WIDTH(182000)" gives 2 +
    // 4 = 6 and "<=LENGTH(...)" gives 3 + 8 = 11. Compare subtracts it again.
    if (m_expression.find("WIDTH") != std::string::npos) return comparison + 4;
    if (m_expression.find("LENGTH") != std::string::npos) return comparison + 8;
    return comparison;
  }
  return m_expression.find("RANGE") != std::string::npos ? 12 : 13;
}

void CTarget_PairValue::ParseBounds() {
  if (m_operator != 13) return;
  // The code has to be set before the parsers below run, since ParseSingleValue reads it to choose
  // the side.
  m_operator = ParseComparisonOperator();
  if (m_operator <= 3) {
    ParseRange();
  } else if (m_operator <= 11) {
    ParseSingleValue();
  } else if (m_operator == 12) {
    ParsePairRange();
  }
}

void CTarget_PairValue::ParseSingleValue() {
  const size_t open = m_expression.find('(');
  // Without a "(" the bound keeps its initial 0.
  if (open == std::string::npos) return;
  const size_t close = m_expression.find(')', open);
  const double bound = ReadDecimalNumber(
      m_expression.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
  if (m_operator <= 7) {
    m_shortLow = bound;
  } else {
    m_longLow = bound;
  }
}

void CTarget_PairValue::ParseRange() {
  const std::vector<std::string> pieces = ParenthesisedNumbers(m_expression);
  // The "Low" fields hold the bound for "<" and "<=" as well; the "High" fields serve RANGE alone.
  m_shortLow = Piece(pieces, 0);
  m_longLow = Piece(pieces, 1);
}

void CTarget_PairValue::ParsePairRange() {
  const std::vector<std::string> pieces = ParenthesisedNumbers(m_expression);
  // RANGE(100,148,210,297) sets the short side to 100 to 210 and the long side to 148 to 297.
  m_shortLow = Piece(pieces, 0);
  m_longLow = Piece(pieces, 1);
  m_shortHigh = Piece(pieces, 2);
  m_longHigh = Piece(pieces, 3);
}

bool CTarget_PairValue::Compare(double shortSide, double longSide) const {
  // Both sides must pass: a paper of 200 by 300 fails "<(210,297)", because 300 is not below 297.
  if (m_operator <= 3)
    return CompareWith(m_operator, shortSide, m_shortLow) && CompareWith(m_operator, longSide, m_longLow);
  if (m_operator <= 7) return CompareWith(m_operator - 4, shortSide, m_shortLow);
  if (m_operator <= 11) return CompareWith(m_operator - 8, longSide, m_longLow);
  if (m_operator == 12)
    return m_shortLow <= shortSide && shortSide <= m_shortHigh && m_longLow <= longSide && longSide <= m_longHigh;
  return false;
}

bool CTarget_PairValue::ReadDimensions(const std::string& feature, const std::string& option, double& shortSide,
                                       double& longSide) {
  std::vector<std::string> values;
  if (m_view == nullptr || m_view->GetOptionAttributeList(feature, option, "PaperDimension", values) != S_OK ||
      values.size() < 2)
    return false;
  const double a = ReadDecimalNumber(values[0]);
  const double b = ReadDecimalNumber(values[1]);
  // Sorting makes the result independent of orientation: 297 by 210 and 210 by 297 both give a
  // short side of 210 and a long side of 297.
  shortSide = std::min(a, b);
  longSide = std::max(a, b);
  return true;
}

bool CTarget_PairValue::IsMatched(const std::string& option) {
  ParseBounds();
  double shortSide = 0.0;
  double longSide = 0.0;
  // Dimensions come from the paper feature unless the target constrains the output paper, whose
  // options are looked up under their own feature.
  const std::string feature = m_feature == "OutputPaperSize" ? m_feature : std::string("PaperSize");
  // Unreadable dimensions fail whatever the negation.
  if (!ReadDimensions(feature, option, shortSide, longSide)) return false;
  return Compare(shortSide, longSide) != m_negation;
}

// Walks the "PaperSize" options even when the target's feature is "OutputPaperSize"; the final
// adjustment then adds the same-as-paper option if the current paper is among the hits. Negation
// is left to CollectMatchingOptions, and papers without readable dimensions are passed over.
bool CTarget_PairValue::CollectOptions(OptionList& options) {
  ParseBounds();
  std::vector<std::string> papers;
  if (m_view == nullptr || m_view->GetOptionNames("PaperSize", papers, 0) != S_OK) return false;
  for (const std::string& paper : papers) {
    double shortSide = 0.0;
    double longSide = 0.0;
    if (ReadDimensions("PaperSize", paper, shortSide, longSide) && Compare(shortSide, longSide))
      options.push_back(paper);
  }
  AdjustOutputPaperSizeOptions(options);
  return true;
}

}  // namespace Qvpf
