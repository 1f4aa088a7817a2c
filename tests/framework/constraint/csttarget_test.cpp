// The constraint targets: every kind and expression form, as a table of
// what each expression matches and which options it names.
#include "framework/constraint/csttarget.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>

#include "framework/constraint/cstmacro.h"
#include "framework/constraint/cstsyntax.h"
#include "tests/framework/constraint/cst_test_support.h"
#include "tests/support/platform_fixture.h"

namespace {

using Qvpf::CreateConstraintTarget;
using Qvpf::OptionList;

// FactoryDefault and DefaultOption differ for Duplex and OutputPaperSize, so a keyword that read
// the wrong one would show: for Duplex, DEFAULT must give None and CURRENT must give Long. Copies
// lists no options, so its targets name none. The order of the options matters, because negated
// targets name the remaining ones in this order.
const char kFixture[] = R"(
*Feature: PaperSize
{
  *FactoryDefault: A4
  *DefaultOption: A4
  *Option: Letter
  *Option: A3
  *Option: A4
  *Option: A5
  *Option: B5
}
*Feature: OutputPaperSize
{
  *FactoryDefault: SameAsPaperSize
  *DefaultOption: A3
  *Option: SameAsPaperSize
  *Option: A3
  *Option: A4
  *Option: A5
}
*Feature: Duplex
{
  *FactoryDefault: None
  *DefaultOption: Long
  *Option: None
  *Option: Long
  *Option: Short
}
*Feature: Copies
{
  *DefaultOption: 3
}
)";

class TargetTest : public csttest::ConstraintTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up before Load, and Load has to run before Make, which hands
    // the access and view pointers to each target.
    ConstraintTest::SetUp();
    Load(kFixture);
  }
  std::unique_ptr<Qvpf::CTarget> Make(const std::string& feature, const std::string& expression) {
    return CreateConstraintTarget(feature, expression, access_.get(), view_.get());
  }
  // Joins the named options in the order they were collected and keeps duplicates, so the expected
  // strings check order and repetition too. The row with three paper keywords gives "A4,A4,A3".
  std::string Named(Qvpf::CTarget& target) {
    OptionList options;
    target.CollectMatchingOptions(options);
    return csttest::Join(options);
  }
};

// Each row asks two separate questions: which options match, and which options the expression
// names. They can differ. "&Long" matches None and Short, because the previous option decides and
// it is Long, yet the option it names is Long.
TEST_F(TargetTest, ExpressionTable) {
  struct Case {
    const char* feature;
    const char* expression;
    int kind;
    std::vector<std::pair<const char*, bool>> matches;
    const char* named;
  };
  // Composites are worked out from left to right, with "*" first. ":A4+:A3-:A3" adds A3 and takes
  // it away again, leaving A4, while ":A4+:A3*:A3" intersects first and leaves both. ":!A4+:A4"
  // appends A4 after the papers of its first operand, hence its place at the end. These rows
  // report kind 1, although a plain ":" list reports 6. A comparison that cannot be read, such as
  // "#abc", matches nothing and its negation matches, but "^!WIDTH(1)" still rejects a paper
  // without known dimensions.
  const Case cases[] = {
      // Options.
      {"Duplex", ".None", 1, {{"None", true}, {"Long", false}}, "None"},
      {"Duplex", ".!None", 1, {{"None", false}, {"Long", true}, {"Short", true}}, "Long,Short"},
      {"Duplex", "None", 1, {{"None", true}}, "None"},
      {"PaperSize", ":LIST(A4,A3)", 6, {{"A4", true}, {"A3", true}, {"A5", false}}, "A4,A3"},
      {"PaperSize", ":!LIST(A4,A3)", 6, {{"A4", false}, {"Letter", true}, {"B5", true}}, "Letter,A5,B5"},
      {"PaperSize", ".(LIST(A5))", 1, {{"A5", true}}, "A5"},
      {"Duplex", "&Long", 2, {{"None", true}, {"Short", true}}, "Long"},  // the previous option decides
      {"Duplex", "&!Long", 2, {{"Long", false}}, "None,Short"},
      // Option keywords.
      {"Duplex", ".DEFAULT", 1, {{"None", true}, {"Long", false}}, "None"},
      {"Duplex", ".CURRENT", 1, {{"Long", true}}, "Long"},
      {"Duplex", ".LIST(DEFAULT_PAPERSIZE,CURRENT_PAPERSIZE,CURRENT_OUTPUTPAPERSIZE)", 1, {{"A4", true}}, "A4,A4,A3"},
      {"PaperSize", ".USER_PAPERSIZE", 1, {{"B5", true}, {"A4", false}}, "Letter,B5"},
      // Composites: "+" union, "-" difference, "*" intersection, binding
      // tighter than "+" and "-".
      {"PaperSize", ":A4+:A3-:A3", 1, {{"A4", true}, {"A3", false}, {"A5", false}}, "A4"},
      {"PaperSize", ":A4*:A3", 1, {{"A4", false}, {"A3", false}}, ""},
      {"PaperSize", ":!(:A4+:A3)", 1, {{"A4", false}, {"A3", false}, {"A5", true}}, "Letter,A5,B5"},
      {"PaperSize", ":LIST(A4,A3,A5)*:LIST(A3,A5)*:!A5", 1, {{"A3", true}, {"A5", false}, {"A4", false}}, "A3"},
      {"PaperSize", ":A4+:A3*:A3", 1, {{"A4", true}, {"A3", true}, {"A5", false}}, "A4,A3"},
      {"PaperSize", ":!A4+:A4", 1, {{"A4", true}, {"A5", true}}, "Letter,A3,A5,B5,A4"},
      {"PaperSize", ":Letter-R", 1, {{"Letter", true}, {"Letter-R", false}}, "Letter"},
      // Values: a "-" before a digit is no operator.
      {"Copies", "#>-5", 4, {{"-4", true}, {"0", true}, {"-5", false}, {"-6", false}}, ""},
      {"Copies", "#RANGE(10,20)", 4, {{"10", true}, {"20", true}, {"15", true}, {"9", false}, {"21", false}}, ""},
      {"Copies", "#>=2", 4, {{"2", true}, {"1", false}}, ""},
      {"Copies", "#<3", 4, {{"2.5", true}, {"3", false}}, ""},
      {"Copies", "#<=3", 4, {{"3", true}, {"4", false}}, ""},
      {"Copies", "#!>2", 4, {{"2", true}, {"3", false}}, ""},
      {"Copies", "#abc", 4, {{"0", false}, {"7", false}}, ""},
      {"Copies", "#!abc", 4, {{"0", true}}, ""},
      // Paper dimensions, in whichever order the two sides are listed.
      {"PaperSize",
       "^>=WIDTH(210000)",
       5,
       {{"A4", true}, {"Letter", true}, {"A3", true}, {"A5", false}},
       "Letter,A3,A4"},
      {"PaperSize", "^!>=WIDTH(210000)", 5, {{"A4", false}, {"A5", true}}, "A5,B5"},
      {"PaperSize", "^<(200000,280000)", 5, {{"A5", true}, {"B5", true}, {"A4", false}}, "A5,B5"},
      {"PaperSize", "^>=LENGTH(420000)", 5, {{"A3", true}, {"A4", false}}, "A3"},
      {"PaperSize", "^<WIDTH(182000)", 5, {{"A5", true}, {"B5", false}}, "A5"},
      {"PaperSize",
       "^RANGE(200000,270000,220000,300000)",
       5,
       {{"A4", true}, {"Letter", true}, {"B5", false}},
       "Letter,A4"},
      {"PaperSize", "^WIDTH(1)", 5, {{"A4", false}}, ""},
      {"PaperSize", "^!WIDTH(1)", 5, {{"A4", true}, {"Unknown", false}}, "Letter,A3,A4,A5,B5"},
      {"OutputPaperSize", "^>LENGTH(400000)", 5, {{"A3", true}, {"SameAsPaperSize", false}}, "A3"},
      // Text lengths never match an option and name none.
      {"Copies", "$<=8", 3, {{"x", false}}, ""},
  };
  // The USER_PAPERSIZE row depends on this entry: the keyword names just these two papers, so B5
  // matches and A4 does not.
  manager_->paperFilters[28] = {"Letter", "B5"};
  for (const Case& c : cases) {
    auto target = Make(c.feature, c.expression);
    EXPECT_EQ(target->GetKind(), c.kind) << c.expression;
    for (const auto& [option, expected] : c.matches)
      EXPECT_EQ(target->IsMatched(option), expected) << c.feature << c.expression << " for " << option;
    EXPECT_EQ(Named(*target), c.named) << c.feature << c.expression;
  }
}

// The pending None does not count: the device model still holds Long, so "&Long" matches whichever
// option is asked about. The same target object then follows a change to Short, which shows that
// the previous option is read at each match and not when the target is built.
TEST_F(TargetTest, PreviousOptionIgnoresPendingValues) {
  view_->SetOption("Duplex", "None");
  auto target = Make("Duplex", "&Long");
  EXPECT_TRUE(target->IsMatched("None"));
  manager_->options["Duplex"] = "Short";
  EXPECT_FALSE(target->IsMatched("Long"));
  // With no value to read, the target matches nothing.
  manager_->options.erase("Duplex");
  EXPECT_FALSE(target->IsMatched("Long"));
  EXPECT_FALSE(Make("Duplex", "&!Long")->IsMatched("Long"));  // unreadable: no match, negated or not
}

// Both features have a pending value, yet CURRENT gives Long and CURRENT_PAPERSIZE gives A4, the
// values of the device model.
TEST_F(TargetTest, CurrentKeywordsReadTheDeviceModelNotPendingValues) {
  view_->SetOption("Duplex", "Short");
  view_->SetOption("PaperSize", "A5");
  EXPECT_EQ(Named(*Make("Duplex", ".CURRENT")), "Long");
  EXPECT_EQ(Named(*Make("Duplex", ".CURRENT_PAPERSIZE")), "A4");
  // A CURRENT that cannot be read adds no entry to the list, so DEFAULT alone supplies None.
  manager_->options.erase("Duplex");
  EXPECT_EQ(Named(*Make("Duplex", ".LIST(CURRENT,DEFAULT)")), "None");
}

// An output size of SameAsPaperSize stands for the paper size in effect, and here the pending
// value does count, unlike for the CURRENT keywords. With A4 pending, ":A4" therefore covers
// SameAsPaperSize as well, while ":!A4" must leave it out, since choosing it would give A4 after
// all.
TEST_F(TargetTest, OutputPaperSizeNamesSameAsPaperSizeForTheCurrentPaper) {
  // The current (pending) paper size is named by the expression.
  view_->SetOption("PaperSize", "A4");
  EXPECT_EQ(Named(*Make("OutputPaperSize", ":A4")), "A4,SameAsPaperSize");
  EXPECT_TRUE(Make("OutputPaperSize", ":A4")->IsMatched("SameAsPaperSize"));
  EXPECT_FALSE(Make("OutputPaperSize", ":A3")->IsMatched("SameAsPaperSize"));
  EXPECT_FALSE(Make("OutputPaperSize", ":!A4")->IsMatched("SameAsPaperSize"));
  EXPECT_EQ(Named(*Make("OutputPaperSize", ":!A4")), "A3,A5");
  view_->SetOption("PaperSize", "A3");
  // Each operand of a composite adds it after its own options.
  EXPECT_EQ(Named(*Make("OutputPaperSize", ".(:A3+:A5)")), "A3,SameAsPaperSize,A5");
  // Other features are not adjusted.
  EXPECT_EQ(Named(*Make("PaperSize", ":A3")), "A3");
}

// The limits are exact: "$<=8" accepts eight characters and refuses nine, and "$<1" accepts just
// the empty text.
TEST_F(TargetTest, TextLengthTable) {
  struct Case {
    const char* expression;
    size_t length;
    bool expected;
  };
  const Case cases[] = {
      {"$<=8", 8, true}, {"$<=8", 9, false}, {"$<1", 0, true},  {"$<1", 1, false}, {"$>3", 4, true},
      {"$>3", 3, false}, {"$>=3", 3, true},  {"$abc", 0, true}, {"$!<1", 5, false}};  // negation is not applied
  for (const Case& c : cases) {
    auto target = Make("UserID", c.expression);
    EXPECT_EQ(target->GetKind(), 3);
    EXPECT_EQ(target->IsLengthMatched(WString(c.length, WCH('x'))), c.expected) << c.expression << " " << c.length;
  }
  // Length counts UTF-16 units.
  EXPECT_TRUE(Make("UserID", "$<=2")->IsLengthMatched(WSTR("\U0001F600")));
  // This one character is a surrogate pair and counts as two units, so it passes "<=2" and fails
  // "<2".
  EXPECT_FALSE(Make("UserID", "$<2")->IsLengthMatched(WSTR("\U0001F600")));
  // A target that is not about text length answers false here, even for empty text.
  EXPECT_FALSE(Make("UserID", ".A")->IsLengthMatched(WSTR("")));
}

// Without a leading sign the mode is union. "-:A3" loses its sign and then its separator, which
// leaves A3. A "!" belongs to the whole target only when the rest is one operand or is fully
// enclosed. Were it lifted out of ":!A4+:A4", the result would change from every paper to every
// paper but A4.
TEST_F(TargetTest, ParseStripsOperatorSeparatorNegationAndEnclosingParentheses) {
  struct Case {
    const char* expression;
    int combine;
    bool negated;
    const char* stripped;
  };
  const Case cases[] = {
      {".!None", Qvpf::kCombineUnion, true, "None"},
      {"-:A3", Qvpf::kCombineDifference, false, "A3"},
      {"*:!(A3)", Qvpf::kCombineIntersection, true, "A3"},
      {"+.(A)(B)", Qvpf::kCombineUnion, false, "(A)(B)"},  // the first ")" does not end it
      {".((A)", Qvpf::kCombineUnion, false, "((A)"},       // never closed
      {":!(:A4+:A3)", Qvpf::kCombineUnion, true, ":A4+:A3"},
      {":!A4+:A4", Qvpf::kCombineUnion, false, "!A4+:A4"},  // "!" stays with its operand
  };
  for (const Case& c : cases) {
    auto target = Make("PaperSize", c.expression);
    EXPECT_EQ(target->GetCombineMode(), c.combine) << c.expression;
    EXPECT_EQ(target->IsNegated(), c.negated) << c.expression;
    EXPECT_EQ(target->GetExpression(), c.stripped) << c.expression;
  }
}

// A sign at the very start is the combine mode and does not make a composite, so "-&A" is still a
// previous-option target; a further operator does. The minus in "#<-1" belongs to the number. A
// macro is recognised behind a negation and inside LIST, but two macros joined by "+" form a
// composite. Each temporary target lives until its full expression ends, so the cast of its raw
// pointer is valid.
TEST_F(TargetTest, FactoryPicksTheClass) {
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_Logic*>(Make("F", ".A+B").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_Logic*>(Make("F", "  -A-B").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_Value*>(Make("F", "#<-1").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_Macro*>(Make("F", ".!@M").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_Macro*>(Make("F", ".LIST(@M)").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_Logic*>(Make("F", ".@M+@N").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_PreOption*>(Make("F", "-&A").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_String*>(Make("F", "$>1").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CTarget_PairValue*>(Make("F", "^>(1,2)").get()), nullptr);
  // ":" changes the reported kind to 6 and not the class. The exact type is compared because a
  // dynamic_cast would also accept a derived class.
  auto trigger = Make("F", ":A");
  EXPECT_EQ(trigger->GetKind(), 6);
  EXPECT_EQ(prntest::DynamicType(trigger), typeid(Qvpf::CTarget_Option));
}

// A composite whose operators all stand inside parentheses that do not
// enclose it reads as the expression without the operators: an option list
// here. It used to split into nothing but itself until the nesting limit,
// which left the whole entry dead.
TEST_F(TargetTest, OperatorsOnlyInsideAListReadAsAnOptionList) {
  // Reaching the nesting limit would leave a line here, so the empty capture at the end shows that
  // parsing ended by itself.
  csttest::DebugCapture capture;
  auto target = Make("PaperSize", ":LIST(Letter-R,A4)");
  ASSERT_NE(dynamic_cast<Qvpf::CTarget_Logic*>(target.get()), nullptr);
  // Inside the list the minus is part of the name: Letter-R matches as a whole and Letter alone
  // does not. Without the list, ":Letter-R" is a difference that yields Letter.
  EXPECT_TRUE(target->IsMatched("Letter-R"));
  EXPECT_TRUE(target->IsMatched("A4"));
  EXPECT_FALSE(target->IsMatched("Letter"));
  EXPECT_EQ(Named(*target), "Letter-R,A4");
  auto negated = Make("PaperSize", ":!LIST(Letter-R,A4)");
  EXPECT_FALSE(negated->IsMatched("A4"));
  EXPECT_TRUE(negated->IsMatched("A5"));
  // Letter-R is not an option of the fixture, so the negation takes away A4 alone.
  EXPECT_EQ(Named(*negated), "Letter,A3,A5,B5");
  // One level deeper: a union of two such lists, negated as a whole.
  auto nested = Make("PaperSize", ":!(LIST(Letter-R)+LIST(A4-B,A4))");
  // The inner "+" joins {Letter-R} with {A4-B, A4}, and the outer "!" then applies to the union.
  // Of those three names only A4 is an option of the fixture, so the other four papers remain.
  EXPECT_FALSE(nested->IsMatched("A4"));
  EXPECT_TRUE(nested->IsMatched("A5"));
  EXPECT_EQ(Named(*nested), "Letter,A3,A5,B5");
  EXPECT_EQ(Qvpf::CCstNestingGuard::CurrentDepth(), 0);
  EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
