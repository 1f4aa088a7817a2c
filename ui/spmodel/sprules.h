// The special-page rules as data: each row names the element kinds and
// conditions it looks at, its flags ("SP_CNST_" features, "True" when some
// special page breaks the row's restriction) and each flag's test against
// the description's candidate macros. CSPRuleContext interprets the rows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

// The kinds a row looks at, one bit per element kind.
enum SPRuleKinds : uint8_t {
  kRuleFrontCover = 1u << 1,
  kRuleBackCover = 1u << 2,
  kRuleInserts = 1u << 3,
  kRuleExceptions = 1u << 4,
  kRuleCovers = kRuleFrontCover | kRuleBackCover,
  kRuleAllKinds = kRuleCovers | kRuleInserts | kRuleExceptions,
};

// Further conditions on the element, all of which must hold.
enum SPRuleCondition : uint8_t {
  kRuleBlank = 1u << 0,              // printing options "Blank"
  kRuleNotFromInserter = 1u << 1,    // inserter tray not "On"
  kRuleFromInserter = 1u << 2,       // inserter tray "On"
  kRulePrinted = 1u << 3,            // printing options not "Blank"
  kRuleFrontOrBack = 1u << 4,        // printing options "Front" or "Back"
  kRuleCoverNotBoth = 1u << 5,       // cover options not "Both"
  kRulePrintsBothSides = 1u << 6,    // covers printing "Both", exceptions whose duplex is not "None"
};

enum class SPRuleTest : uint8_t {
  kPresence,          // the element itself
  kSizeNotIn,         // size not in macro
  kTypeNotIn,         // type not in macro
  kSizeInNeither,     // size in neither macro nor macro2
  kSizeIn,            // size in macro
  kTypeIn,            // type in macro
  kTypeNotInEither,   // type not in macro, or not in macro2
  kTypeIsThin,        // type exactly "Thin"
  kInserterHidden,    // "SPTray8Inserter" is hidden by the constraints
  kPrintingPrinted,   // printing options "Printed"
  kCoverOptionsSet,   // cover options not "None"
};

enum class SPRuleStyle : uint8_t {
  kEach,        // each flag read, tested and raised by itself
  kAllAtOnce,   // the first flag read, every flag raised together
  kReadFirst,   // every flag read before any is raised
};

struct SPRuleFlag {
  const char* flag = nullptr;
  SPRuleTest test = SPRuleTest::kPresence;
  const char* macro = nullptr;
  const char* macro2 = nullptr;
  // Set to the flag's value after its test, so the two always end equal.
  const char* mirror = nullptr;
};

inline constexpr size_t kMaxRuleFlags = 7;

struct SPRule {
  int number = 0;
  uint8_t kinds = 0;
  uint8_t conditions = 0;
  SPRuleStyle style = SPRuleStyle::kEach;
  // Raised through the constraint-resolving change, not a plain set.
  bool resolve = false;
  // For a custom size ("SpecifySize") this macro's custom-size test
  // replaces the size test; null where the list test stands.
  const char* customMacro = nullptr;
  SPRuleFlag flags[kMaxRuleFlags] = {};
};

// The rows in evaluation order.
std::span<const SPRule> SpecialPageRules();
// The flags the walk leaves to the end: the inserter-tray summary and the
// one that says the document has special pages.
inline constexpr char kInserterSummaryFlag[] = "SP_CNST_7645";
inline constexpr char kHasSpecialPagesFlag[] = "SP_CNST_7031";
// Every flag name of the rows (mirrors included) and the two above, each
// once, sorted.
const std::vector<std::string>& SpecialPageRuleFlagNames();

// What the custom-size test reads out of a macro's first "*Return:";
// sizes in thousandths of a millimetre, all zero or empty when absent.
struct CustomSizeLimits {
  int32_t minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  int32_t widthValue = 0, lengthValue = 0;
  std::string widthOperator, lengthOperator;  // ">", ">=", "<", "<=" or empty
};

// The limits of a "*ConstraintMacro:" of the description (the name with or
// without its "@"); all zero when the macro, its "*Return:" or its text is
// missing.
CustomSizeLimits ParseCustomSizeMacro(IDataMgr* dataMgr, const std::string& macro);
// The same from a "*Return:" text.
CustomSizeLimits ParseCustomSizeText(std::string_view text);
// Whether a custom size (tenths of a millimetre) fails the limits: outside
// the range, or inside it with both side conditions holding.
bool CustomSizeFails(const CustomSizeLimits& limits, int32_t customWidth, int32_t customLength);

}  // namespace Qvpf
