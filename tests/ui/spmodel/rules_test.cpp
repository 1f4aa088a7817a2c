// The special-page rules over a data manager answering from maps: the rule
// table against its flag names, the custom-size macro syntax and test, and
// evaluation runs over list 0 of the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/specialpages/sp_fixture.h"
#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/spmacros.h"
#include "ui/spmodel/spregistry.h"
#include "ui/spmodel/sprules.h"

namespace {

namespace m = Qvpf::spmacro;

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& flag : Qvpf::SpecialPageRuleFlagNames()) data_.options[flag] = "True";  // stale
    // Every macro lists the plain paper; the sizes macros A4 as well.
    for (const auto& [macro, feature] : CandidateMacros()) data_.macros[macro] = {"A4", "Plain"};
    List().Clear();
  }
  void TearDown() override { List().Clear(); }
  static std::vector<std::pair<std::string, std::string>> CandidateMacros() {
    Qvpf::CSPRuleContext probe(nullptr);
    std::vector<std::pair<std::string, std::string>> macros;
    for (const auto& [macro, list] : probe.Candidates()) macros.emplace_back(macro, "");
    return macros;
  }
  static Qvpf::CSP_ListViewDisplayInfo& List() {
    const int32_t id = 0;
    return *Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &id);
  }
  static void Add(std::unique_ptr<Qvpf::CSPElement> e) {
    const_cast<Qvpf::CSP_ListViewDisplayInfo::Elements&>(List().GetElements()).push_back(std::move(e));
  }
  std::set<std::string> Evaluate() {
    data_.sets.clear();
    data_.resolved.clear();
    Qvpf::CSPRuleContext rules(&data_);
    rules.EvaluateSpecialPageRules();
    std::set<std::string> raised;
    for (const std::string& flag : Qvpf::SpecialPageRuleFlagNames())
      if (data_.options[flag] == "True") raised.insert(flag);
    return raised;
  }
  static std::unique_ptr<Qvpf::CSP_CoverElement> Cover(int32_t kind, const std::string& printing,
                                                       const std::string& tray = "Off",
                                                       const std::string& type = "Plain") {
    return std::make_unique<Qvpf::CSP_CoverElement>("Both", "A4", "White", type, printing, tray, "Millimeter", 0, 0,
                                                    kind, 0);
  }
  static bool Has(const std::set<std::string>& flags, const std::string& flag) { return flags.count(flag) == 1; }

  sptest::SpecialPagesDataMgr data_;
};

TEST_F(RulesTest, TableHoldsEveryFlagOnce) {
  const auto& names = Qvpf::SpecialPageRuleFlagNames();
  EXPECT_EQ(names.size(), 243u);
  const Qvpf::CSPRuleContext context(nullptr);
  const auto& candidates = context.Candidates();
  int number = 0;
  size_t flags = 2;  // the two after the walk
  for (const Qvpf::SPRule& rule : Qvpf::SpecialPageRules()) {
    EXPECT_EQ(rule.number, ++number);
    EXPECT_NE(rule.flags[0].flag, nullptr) << rule.number;
    for (const Qvpf::SPRuleFlag& flag : rule.flags) {
      if (flag.flag == nullptr) continue;
      flags += flag.mirror != nullptr ? 2 : 1;
      for (const char* name : {flag.flag, flag.mirror}) {
        if (name != nullptr) {
          EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name;
        }
      }
      // Every macro a test names is one the context evaluates.
      for (const char* macro : {flag.macro, flag.macro2}) {
        if (macro != nullptr) {
          EXPECT_EQ(candidates.count(macro), 1u) << macro;
        }
      }
    }
  }
  EXPECT_EQ(number, 88);
  EXPECT_EQ(flags, 243u);  // no name is raised by two rows
}

TEST(CustomSizeMacroTest, ReadsTheReturnText) {
  const struct {
    const char* text;
    Qvpf::CustomSizeLimits limits;
  } cases[] = {
      {"CustomSize^RANGE(100000,140000,300000,450000)^>WIDTH(280000)^<=LENGTH(420000)-end",
       {100000, 140000, 300000, 450000, 280000, 420000, ">", "<="}},
      {"CustomSize^RANGE(1,2,3,4)^>=WIDTH(5)^<WIDTH(6)-x-y", {1, 2, 3, 4, 6, 0, "<", ""}},
      // Pieces that are missing read as 0; an unknown condition is skipped.
      {"CustomSize^RANGE(7,8)", {7, 8, 0, 0, 0, 0, "", ""}},
      {"CustomSize", {}},
      {"N^RANGE( 9 , x, 3,99999999999)^=WIDTH(5)^>HEIGHT(2)^>LENGTH", {9, 0, 3, 2147483647, 0, 0, "", ">"}},
      {"a-b^RANGE(1,1,1,1)", {}},
  };
  for (const auto& c : cases) {
    const Qvpf::CustomSizeLimits got = Qvpf::ParseCustomSizeText(c.text);
    EXPECT_EQ(std::tie(got.minWidth, got.minLength, got.maxWidth, got.maxLength, got.widthValue, got.lengthValue,
                       got.widthOperator, got.lengthOperator),
              std::tie(c.limits.minWidth, c.limits.minLength, c.limits.maxWidth, c.limits.maxLength,
                       c.limits.widthValue, c.limits.lengthValue, c.limits.widthOperator, c.limits.lengthOperator))
        << c.text;
  }
  // No description: all zero.
  const Qvpf::CustomSizeLimits none = Qvpf::ParseCustomSizeMacro(nullptr, m::kCustomStaple);
  EXPECT_EQ(none.maxWidth, 0);
}

TEST_F(RulesTest, EmptyListLeavesEveryFlagFalse) {
  EXPECT_TRUE(Evaluate().empty());
  // Each stale flag written once, to its final value; the has-pages flag
  // only by the reset.
  EXPECT_EQ(data_.sets.size(), Qvpf::SpecialPageRuleFlagNames().size());
  EXPECT_EQ(std::count(data_.sets.begin(), data_.sets.end(), std::make_pair(std::string("SP_CNST_7645"),
                                                                             std::string("False"))),
            1);
  EXPECT_EQ(std::count_if(data_.sets.begin(), data_.sets.end(),
                          [](const auto& s) { return s.first == "SP_CNST_7031"; }),
            1);
  // Nothing changed: the next run writes nothing.
  EXPECT_TRUE(Evaluate().empty());
  EXPECT_TRUE(data_.sets.empty());
}

TEST_F(RulesTest, AFlagThatStaysRaisedIsNotWrittenAgain) {
  Add(sptest::Exception(2, 3));
  const std::set<std::string> first = Evaluate();
  ASSERT_TRUE(Has(first, "SP_CNST_6589"));
  // The same list again: the flags reset and raised again end as they
  // were, and no write gives a flag the value it holds (the writes before
  // a resolving row bring the settings to the run's state first).
  std::map<std::string, std::string> held = data_.options;
  const std::set<std::string> again = Evaluate();
  EXPECT_EQ(again, first);
  EXPECT_LT(data_.sets.size(), Qvpf::SpecialPageRuleFlagNames().size() / 4);
  for (const auto& [flag, value] : data_.sets) {
    EXPECT_NE(held[flag], value) << flag;
    held[flag] = value;
  }
  // A change of the list is followed: without the page every flag falls.
  List().Clear();
  EXPECT_TRUE(Evaluate().empty());
  EXPECT_EQ(data_.options["SP_CNST_6589"], "False");
}

TEST_F(RulesTest, OneExceptionRunsTheExceptionRulesOnly) {
  Add(sptest::Exception(2, 3));  // A4 plain: in every list
  const std::set<std::string> raised = Evaluate();
  EXPECT_TRUE(Has(raised, "SP_CNST_7031"));
  EXPECT_TRUE(Has(raised, "SP_CNST_6589"));  // all at once: presence
  EXPECT_TRUE(Has(raised, "SP_CNST_7019"));
  EXPECT_FALSE(Has(raised, "SP_CNST_6558"));  // inserts
  EXPECT_FALSE(Has(raised, "SP_CNST_6551"));  // covers
  EXPECT_FALSE(Has(raised, "SP_CNST_6683_2HOLES"));
  EXPECT_FALSE(Has(raised, "SP_CNST_PaperType_PrePrinted"));  // duplex "None"

  // Other paper breaks the exception's size and type rules; the mirrors
  // follow their flags.
  List().Clear();
  auto other = sptest::Exception(2, 3);
  other->SetPaperSize("Tabloid");
  other->SetPaperType("Tab3");
  other->SetExceptionDuplex("DuplexLongEdge");
  Add(std::move(other));
  data_.macros[m::kTypePrePrinted] = {"Tab3"};
  const std::set<std::string> broken = Evaluate();
  for (const char* flag : {"SP_CNST_6683_2HOLES", "SP_CNST_7112_2HOLES", "SP_CNST_6688_COIL", "SP_CNST_6693_Z_FOLD",
                           "SP_CNST_6664", "SP_CNST_7183_HCSTACK", "SP_CNST_PaperType_PrePrinted", "SP_CNST_6663"})
    EXPECT_TRUE(Has(broken, flag)) << flag;
  EXPECT_FALSE(Has(broken, "SP_CNST_6624"));  // covers
  // "(resolve)" flags go through the constraints.
  EXPECT_NE(std::find(data_.resolved.begin(), data_.resolved.end(),
                      std::make_pair(std::string("SP_CNST_PaperType_PrePrinted"), std::string("True"))),
            data_.resolved.end());
}

TEST_F(RulesTest, CoverConditions) {
  data_.kinds["SPTray8Inserter"] = 9;
  // A blank cover from the inserter on paper no macro lists.
  auto inserter = Cover(Qvpf::kSPFrontCover, "Blank", "On", "Odd");
  inserter->SetPaperSize("Odd");
  Add(std::move(inserter));
  std::set<std::string> raised = Evaluate();
  for (const char* skipped : {"SP_CNST_6624", "SP_CNST_6700_2HOLES", "SP_CNST_6701", "SP_CNST_6721",
                              "SP_CNST_6724_TOP", "SP_CNST_6626_COIL", "SP_CNST_7076"})
    EXPECT_FALSE(Has(raised, skipped)) << skipped;
  for (const char* counted : {"SP_CNST_6868", "SP_CNST_7645", "SP_CNST_6704", "SP_CNST_6729_Z_FOLD", "SP_CNST_7181_NONE",
                              "SP_CNST_6614", "SP_CNST_6551"})
    EXPECT_FALSE(Has(raised, counted) != (std::string(counted) != "SP_CNST_6614")) << counted;

  // Printed covers skip the blank rows and meet row 81; the back cover row 83.
  List().Clear();
  data_.macros[m::kSPTypeTab] = {"Tab1"};
  Add(Cover(Qvpf::kSPFrontCover, "Printed", "Off", "Tab1"));
  Add(Cover(Qvpf::kSPBackCover, "Front", "Off", "Plain"));
  raised = Evaluate();
  EXPECT_TRUE(Has(raised, "SP_CNST_7965_7966_7967_7968_INDEX1_2"));
  EXPECT_TRUE(Has(raised, "SP_CNST_SC16251"));
  EXPECT_TRUE(Has(raised, "SP_CNST_7915"));
  EXPECT_TRUE(Has(raised, "SP_CNST_6618_OPTION"));
  EXPECT_TRUE(Has(raised, "SP_CNST_6618_COVER"));
  EXPECT_FALSE(Has(raised, "SP_CNST_6700_2HOLES"));
  // The first cover broke row 1 (type Tab1 not punchable); the second does
  // not lower it.
  EXPECT_TRUE(Has(raised, "SP_CNST_6624"));
  EXPECT_FALSE(Has(raised, "SP_CNST_PaperType_PrePrinted"));  // printing "Both" only
}

TEST_F(RulesTest, TypeAndSizeTests) {
  auto thin = sptest::Insert(2);
  thin->SetPaperType("thin");
  thin->SetPaperSize("A4");
  Add(std::move(thin));
  EXPECT_FALSE(Has(Evaluate(), "SP_CNST_6624_6644_6681_THIN_PAPER"));  // case counts
  List().GetElements()[0]->SetPaperType("Thin");
  std::set<std::string> raised = Evaluate();
  EXPECT_TRUE(Has(raised, "SP_CNST_6624_6644_6681_THIN_PAPER"));
  // Rows 78-80 decide "_HCSTACK" and "_MAILBIN" by the "None" list.
  data_.macros[m::kTypeZFoldHalfSheet].push_back("Thin");
  data_.macros[m::kTypeOutNone].push_back("Thin");
  data_.macros[m::kTypeOutHCStack].clear();
  raised = Evaluate();
  EXPECT_FALSE(Has(raised, "SP_CNST_7185_HCSTACK"));
  EXPECT_FALSE(Has(raised, "SP_CNST_7185_MAILBIN"));
  EXPECT_TRUE(Has(raised, "SP_CNST_7185_TOP"));
  EXPECT_TRUE(Has(raised, "SP_CNST_6654_HCSTACK"));

  // A macro that yields paper sizes for the staple type test raises its
  // rows for every element.
  data_.macros[m::kTypeStaple] = {"A4", "Letter"};
  List().GetElements()[0]->SetPaperType("Plain");
  EXPECT_TRUE(Has(Evaluate(), "SP_CNST_6623"));
  // A flag the description lacks is skipped, never made.
  data_.options.erase("SP_CNST_6623");
  Evaluate();
  EXPECT_EQ(data_.options.count("SP_CNST_6623"), 1u);  // read back as the map's default
  EXPECT_EQ(std::count_if(data_.sets.begin(), data_.sets.end(), [](const auto& s) { return s.first == "SP_CNST_6623"; }),
            0);
}

TEST_F(RulesTest, CustomSizes) {
  // A macro the description lacks gives an all-zero range: every custom
  // size fails, and the flags rise through the constraints.
  auto insert = sptest::Insert(2);
  insert->SetPaperSize("SpecifySize");
  insert->SetCustomWidth(2100);
  insert->SetCustomLength(2970);
  Add(std::move(insert));
  const std::set<std::string> raised = Evaluate();
  for (const char* flag : {"SP_CNST_6621", "SP_CNST_6629", "SP_CNST_6627", "SP_CNST_6632", "SP_CNST_6663"})
    EXPECT_TRUE(Has(raised, flag)) << flag;
  EXPECT_NE(std::find(data_.resolved.begin(), data_.resolved.end(),
                      std::make_pair(std::string("SP_CNST_6621"), std::string("True"))),
            data_.resolved.end());
  EXPECT_TRUE(Has(raised, "SP_CNST_6630"));  // row 8 looks "SpecifySize" itself up in its list
}

TEST(CustomSizeTest, RangeAndSideConditions) {
  const char* const invert = "C^RANGE(100000,140000,300000,450000)^>WIDTH(280000)^>LENGTH(420000)-end";
  const struct {
    const char* text;
    int32_t width, length;
    bool fails;
  } cases[] = {
      {invert, 2900, 4300, true},   // both conditions hold
      {invert, 2900, 4100, false},  // only the width's
      {invert, 3100, 3000, true},   // wider than the range
      {invert, 999, 3000, true},    // narrower
      {"C^RANGE(100000,140000,300000,450000)^>WIDTH(280000)-end", 2900, 4300, false},  // no length condition
      {"C^RANGE(182000,182000,297000,432000)-end", 2100, 2970, false},  // 210.0 mm compared as 210000
      {"C^RANGE(100000,140000,300000,450000)^>=WIDTH(210000)^<=LENGTH(297000)-end", 2100, 2970, true},
      {"no range at all", 1, 1, true},
      {"no range at all", 0, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Qvpf::CustomSizeFails(Qvpf::ParseCustomSizeText(c.text), c.width, c.length), c.fails)
        << c.text << " " << c.width << "x" << c.length;
}

}  // namespace
