// The text helpers of the constraint lists and the engine's view with its
// pending values.
#include "framework/constraint/cstsyntax.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include "framework/constraint/cstdmm.h"
#include "tests/framework/constraint/cst_test_support.h"

namespace {

using Qvpf::ConstraintListElements;
using Qvpf::FindTopLevelChar;

// The result for "not found" is the index of the last character, which is also a valid hit: "abc"
// gives 2 with no comma in it. A caller therefore has to look at the character at the returned
// index. In "((a)b)" the parenthesis at 3 only returns to depth one, so the one at 5 is reported.
TEST(CstSyntax, FindTopLevelCharTable) {
  struct Case {
    const char* text;
    size_t start;
    const char* set;
    size_t expected;
  };
  const Case cases[] = {
      {"a,b", 0, ",", 1},     {"(a,b),c", 0, ",", 5},  // the comma inside the parentheses is not at top level
      {"(a,b),c", 1, ",", 2},                          // counting starts at the start: inside, it is
      {"abc", 0, ",", 2},                              // none: the last character
      {"abc", 2, ",", 2},                              // start at the last character
      {"abc", 7, ",", 7},                              // start past the end
      {"(a)", 0, ")", 2},                              // the closing parenthesis itself counts
      {"((a)b)", 0, ")", 5},  {"a)b,c", 0, ",", 3},    // more ")" than "(" is still top level
      {"", 0, ",", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindTopLevelChar(c.text, c.start, c.set), c.expected) << c.text;
}

// The count covers empty elements and those past the fourth, while the four fields hold just the
// first four. "X(a,b,c,d,e)" counts five and drops "e", and "LIST()" counts one empty element.
TEST(CstSyntax, SplitListElementsTable) {
  struct Case {
    const char* value;
    size_t count;
    bool wellFormed;
    const char* target;
    const char* action;
    const char* solutions;
    const char* message;
  };
  // In "LIST((a,b,c)" the second parenthesis hides both commas and uses up the one that closes, so
  // a single element is left and the list counts as not closed. In "LIST(a,b,c" the third element
  // is counted, but its field stays empty.
  const Case cases[] = {
      {"LIST(A.x,NOTALLOW,NONE)", 3, true, "A.x", "NOTALLOW", "NONE", ""},
      {"LIST(A.x,CHANGE,B.y,MSG)", 4, true, "A.x", "CHANGE", "B.y", "MSG"},
      // Commas inside parentheses belong to the element.
      {"LIST(A:LIST(A4,A3),SELECTIONCHANGE,LIST(B.y,C.z),M)", 4, true, "A:LIST(A4,A3)", "SELECTIONCHANGE",
       "LIST(B.y,C.z)", "M"},
      // The word before "(" is not compared; fifth elements are counted,
      // not kept.
      {"X(a,b,c,d,e)", 5, true, "a", "b", "c", "d"},
      {"LIST(a,b,c,)", 4, true, "a", "b", "c", ""},
      {"LIST(a,b)", 2, true, "a", "b", "", ""},
      {"LIST()", 1, true, "", "", "", ""},
      // Malformed: the list is not closed, or is closed early.
      {"LIST(a,b,c", 3, false, "a", "b", "", ""},
      {"LIST(a,b),c)", 3, false, "a", "b)", "c", ""},
      {"LIST((a,b,c)", 1, false, "(a,b,c", "", "", ""},
  };
  for (const Case& c : cases) {
    ConstraintListElements e;
    // The return value and wellFormed answer different questions. The malformed rows still return
    // true, so a caller must check wellFormed before it relies on the fields.
    ASSERT_TRUE(Qvpf::SplitListElements(c.value, e)) << c.value;
    EXPECT_EQ(e.count, c.count) << c.value;
    EXPECT_EQ(e.wellFormed, c.wellFormed) << c.value;
    EXPECT_EQ(e.target, c.target) << c.value;
    EXPECT_EQ(e.action, c.action) << c.value;
    EXPECT_EQ(e.solutions, c.solutions) << c.value;
    EXPECT_EQ(e.message, c.message) << c.value;
  }
  ConstraintListElements e;
  // Text without an opening parenthesis is no list at all, and this is the case that returns
  // false.
  EXPECT_FALSE(Qvpf::SplitListElements("Duplex.None,NOTALLOW,NONE", e));
  // A parenthesis with nothing after it still splits, but into zero elements, unlike "LIST()" with
  // its one empty element.
  EXPECT_TRUE(Qvpf::SplitListElements("LIST(", e));
  EXPECT_EQ(e.count, 0u);
  EXPECT_FALSE(e.wellFormed);
}

// Reading accepts a leading blank or sign and stops at the first character that does not belong to
// the number, so "+2.5x" gives 2.5. Text without digits gives 0, which a caller cannot tell from a
// real zero. "nan" must give 0 too, although strtod would accept it. Integers that are too large
// stop at 2147483647 instead of wrapping.
TEST(CstSyntax, NumbersReadTheSameInEveryForm) {
  EXPECT_EQ(Qvpf::ReadDecimalNumber("-5"), -5.0);
  EXPECT_EQ(Qvpf::ReadDecimalNumber("+2.5x"), 2.5);
  EXPECT_EQ(Qvpf::ReadDecimalNumber(" 297000"), 297000.0);
  EXPECT_EQ(Qvpf::ReadDecimalNumber("Auto"), 0.0);
  EXPECT_EQ(Qvpf::ReadDecimalNumber("nan"), 0.0);
  EXPECT_EQ(Qvpf::ReadDecimalNumber(""), 0.0);
  EXPECT_EQ(Qvpf::ReadDecimalInteger("10)"), 10);
  EXPECT_EQ(Qvpf::ReadDecimalInteger("-3"), -3);
  EXPECT_EQ(Qvpf::ReadDecimalInteger("99999999999"), 2147483647);
  EXPECT_EQ(Qvpf::ReadDecimalInteger("x"), 0);
}

TEST(CstSyntax, NestingGuardTripsOnceAndResets) {
  // The capture stands outside the inner block, so it outlives the guards and collects what they
  // report in all.
  csttest::DebugCapture capture;
  {
    // The guards are held on the heap so that the loop can keep them alive together; the nesting
    // depth is the number of guards living at one time. Exactly kMaxNesting of them fit, and the
    // next one trips.
    std::vector<std::unique_ptr<Qvpf::CCstNestingGuard>> guards;
    for (int i = 0; i < Qvpf::CCstNestingGuard::kMaxNesting; ++i) {
      guards.push_back(std::make_unique<Qvpf::CCstNestingGuard>("test", "x"));
      EXPECT_FALSE(guards.back()->Exceeded());
    }
    EXPECT_FALSE(Qvpf::CCstNestingGuard::Tripped());
    guards.push_back(std::make_unique<Qvpf::CCstNestingGuard>("test", "x"));
    EXPECT_TRUE(guards.back()->Exceeded());
    EXPECT_TRUE(Qvpf::CCstNestingGuard::Tripped());
    // Once tripped, every further guard of the same evaluation fails, even
    // after unwinding a few levels.
    guards.resize(5);
    // Five guards are left, far below the limit, so this one fails because of the tripped state
    // and not because of its depth.
    Qvpf::CCstNestingGuard again("test", "y");
    EXPECT_TRUE(again.Exceeded());
  }
  // With the last guard destroyed the depth is back at 0 and the tripped state has gone with it,
  // so the next evaluation starts afresh.
  EXPECT_EQ(Qvpf::CCstNestingGuard::CurrentDepth(), 0);
  EXPECT_FALSE(Qvpf::CCstNestingGuard::Tripped());
  Qvpf::CCstNestingGuard fresh("test", "z");
  EXPECT_FALSE(fresh.Exceeded());
  // Two guards were exceeded, but one line is reported for the whole evaluation.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].find("nesting deeper than 32"), std::string::npos) << capture.Lines()[0];
}

class CstDmmTest : public csttest::ConstraintTest {};

// GetOption prefers the pending value, while GetCurrentOption goes past it to the device model.
// After Duplex is set to Long, the first answers Long and the second still None.
TEST_F(CstDmmTest, PendingValuesShadowTheDeviceModelNarrowAndWide) {
  Load("*Feature: Duplex\n{\n*DefaultOption: None\n*Option: None\n*Option: Long\n}\n");
  Qvpf::CCstDMM& view = *view_;
  std::string text;
  WString wide;
  ASSERT_EQ(view.GetOption("Duplex", text), S_OK);
  EXPECT_EQ(text, "None");

  EXPECT_EQ(view.SetOption("Duplex", "Long"), S_OK);
  ASSERT_EQ(view.GetOption("Duplex", text), S_OK);
  EXPECT_EQ(text, "Long");
  ASSERT_EQ(view.GetOptionW("Duplex", wide), S_OK);
  EXPECT_EQ(wide, WSTR("Long"));
  ASSERT_EQ(view.GetCurrentOption("Duplex", text), S_OK);
  EXPECT_EQ(text, "None");
  EXPECT_EQ(manager_->options["Duplex"], "None");  // the device model is untouched

  // Unknown features are simply held and read back.
  EXPECT_EQ(view.GetOption("Printing", text), E_FAIL);
  EXPECT_EQ(view.SetOptionInt("Printing", -12), S_OK);
  // The wide text is stored as UTF-8, so U+00E9 reads back as the two bytes C3 A9.
  EXPECT_EQ(view.SetOptionW("AllProp", WSTR("OPEN\u00e9")), S_OK);
  ASSERT_EQ(view.GetOption("AllProp", text), S_OK);
  EXPECT_EQ(text, "OPEN\xc3\xa9");
  // The overrides come out sorted by feature name and not in the order they were set: Duplex was
  // set first and AllProp last.
  std::vector<std::string> order;
  for (const auto& [feature, option] : view.GetOverrides()) order.push_back(feature + "=" + option);
  EXPECT_EQ(order, (std::vector<std::string>{"AllProp=OPEN\xc3\xa9", "Duplex=Long", "Printing=-12"}));
  // A lone high surrogate has no UTF-8 form, so the value is refused.
  EXPECT_EQ(view.SetOptionW("Bad", WString(1, WCH('\xd800'))), E_FAIL);

  // Removing the override uncovers the device model's own value again.
  view.RemoveOverride("Duplex");
  ASSERT_EQ(view.GetOption("Duplex", text), S_OK);
  EXPECT_EQ(text, "None");
  view.ClearOverrides();
  EXPECT_TRUE(view.GetOverrides().empty());
}

// PageOrder is known although the loaded description does not list it. Other names must match a
// listed feature exactly, including case.
TEST_F(CstDmmTest, KnownFeaturesArePageOrderAndTheListedOnes) {
  Load("*Feature: Duplex\n{\n*Option: None\n}\n");
  EXPECT_TRUE(view_->IsFeatureKnown("Duplex"));
  EXPECT_TRUE(view_->IsFeatureKnown("PageOrder"));
  EXPECT_FALSE(view_->IsFeatureKnown("duplex"));
  EXPECT_FALSE(view_->IsFeatureKnown("Printing"));
  EXPECT_EQ(view_->GetDeviceModelMgr(), manager_.get());
  EXPECT_EQ(view_->GetMacroSwitchMap(), nullptr);
}

}  // namespace
