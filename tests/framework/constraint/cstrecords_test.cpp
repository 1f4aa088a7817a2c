// The records of the constraint engine: uniqueness, strongest kinds, the
// forced merge and insertion orders.
#include "framework/constraint/cstrecords.h"

#include <gtest/gtest.h>

namespace {

using Qvpf::CCstFeaturesInfo;
using Qvpf::CCstOptionsInfo;
using Qvpf::CFinalSolutionsInfo;
using Qvpf::ConstrainedFeature;
using Qvpf::ConstrainedOption;
using Qvpf::ConstraintSolution;
using Qvpf::CWhyCstInfo;

// The larger number is the stronger kind. Duplex goes from 1 to 8 and ignores the later 3, and
// raising it does not move it behind Staple, because an entry keeps the place where its feature
// was first added.
TEST(CstFeaturesInfo, KeepsStrongestKindInFirstPlace) {
  CCstFeaturesInfo info;
  info.AddFeature("Duplex", 1);
  info.AddFeature("Staple", 5);
  info.AddFeature("Duplex", 8);
  info.AddFeature("Duplex", 3);
  info.AddFeature("duplex", 2);  // another name: case counts
  EXPECT_EQ(info.GetFeatures(), (std::vector<ConstrainedFeature>{{"Duplex", 8}, {"Staple", 5}, {"duplex", 2}}));
  info.Clear();
  EXPECT_TRUE(info.GetFeatures().empty());
}

TEST(CstFeaturesInfo, MergeForcedTable) {
  struct Case {
    int stored;
    int forced;
    int expected;
  };
  // A forced change kind never weakens a refusing or display kind; the
  // forced kind wins otherwise, even when lower.
  const Case cases[] = {{8, 1, 8}, {3, 1, 1}, {9, 6, 6}, {5, 5, 5}, {5, 4, 5},
                        {1, 9, 9}, {0, 0, 0}, {6, 2, 6}, {4, 0, 0}, {2, 7, 7}};
  // Each row builds two fresh lists that hold the one feature F, so the result depends on the two
  // kinds alone. In {8, 1} and {6, 2} the forced change kind leaves the stored kind standing,
  // while in {9, 6} a forced 6 lowers even a stored 9.
  for (const Case& c : cases) {
    CCstFeaturesInfo normal;
    normal.AddFeature("F", c.stored);
    CCstFeaturesInfo forced;
    forced.AddFeature("F", c.forced);
    normal.MergeForced(forced);
    // This is a fatal assertion because the next check indexes the first element.
    ASSERT_EQ(normal.GetFeatures().size(), 1u);
    EXPECT_EQ(normal.GetFeatures()[0].kind, c.expected) << c.stored << " + forced " << c.forced;
  }
}

// Features present in both lists keep the place they have in the normal list: A goes from 1 to 6,
// and B stays at 8 against a forced 1. The features found only in the forced list follow in the
// forced list's order, and New2 is appended although its kind is 0.
TEST(CstFeaturesInfo, MergeForcedAppendsNewFeaturesAfterThePass) {
  CCstFeaturesInfo normal;
  normal.AddFeature("A", 1);
  normal.AddFeature("B", 8);
  CCstFeaturesInfo forced;
  forced.AddFeature("New1", 5);
  forced.AddFeature("B", 1);
  forced.AddFeature("A", 6);
  forced.AddFeature("New2", 0);
  normal.MergeForced(forced);
  EXPECT_EQ(normal.GetFeatures(), (std::vector<ConstrainedFeature>{{"A", 6}, {"B", 8}, {"New1", 5}, {"New2", 0}}));
  // The forced list is unchanged; merging a list into itself keeps it.
  EXPECT_EQ(forced.GetFeatures().size(), 4u);
  // Source and destination are one object here. A merge that took its own entries for new ones
  // would end with eight instead of four.
  forced.MergeForced(forced);
  EXPECT_EQ(forced.GetFeatures().size(), 4u);
}

// Kind and message travel as a pair. A4 starts as 3 with "first"; an equal 3 does not replace that
// text, 5 replaces both parts, and the later 2 is dropped together with its message. "a4" differs
// in case and so gets an entry of its own.
TEST(CstOptionsInfo, MessageOfTheFirstEntryOfTheStrongestKind) {
  CCstOptionsInfo info;
  info.AddOption("A4", 3, "first");
  info.AddOption("A4", 3, "same kind");
  info.AddOption("A3", 1, "");
  info.AddOption("A4", 5, "stronger");
  info.AddOption("A4", 2, "weaker");
  info.AddOption("a4", 1, "case");
  EXPECT_EQ(info.GetOptions(),
            (std::vector<ConstrainedOption>{{"A4", 5, "stronger"}, {"A3", 1, ""}, {"a4", 1, "case"}}));
}

// B5 comes first in the forced list but lands last in the result, because the entries the normal
// list already holds keep their places. A4 drops from 3 to 1 and must not keep "normal3", which
// would explain a kind that no longer applies.
TEST(CstOptionsInfo, MergeForcedReplacesKindAndMessageTogether) {
  CCstOptionsInfo normal;
  normal.AddOption("A4", 3, "normal3");
  normal.AddOption("A3", 8, "normal8");
  CCstOptionsInfo forced;
  forced.AddOption("B5", 5, "forcedNew");
  forced.AddOption("A3", 1, "forced1");  // a change kind does not weaken 8
  forced.AddOption("A4", 1, "forced1");  // lowers a change kind, message too
  normal.MergeForced(forced);
  EXPECT_EQ(normal.GetOptions(),
            (std::vector<ConstrainedOption>{{"A4", 1, "forced1"}, {"A3", 8, "normal8"}, {"B5", 5, "forcedNew"}}));
}

// The three lists follow different rules. Causes are unique by feature and the first one wins,
// even against the higher kind 9, while solutions and macro switches keep duplicates. The overall
// kind is simply overwritten, so setting 3 and then 1 leaves 1.
TEST(CstWhyInfo, FirstCausePerFeatureSolutionsAndSwitchesInOrder) {
  CWhyCstInfo why;
  EXPECT_EQ(why.GetKind(), 0);
  why.AddCause("Duplex", "None", 5);
  why.AddCause("Staple", "A", 1);
  why.AddCause("Duplex", "LongEdge", 9);  // ignored: Duplex is a cause already
  why.AddSolution("PaperSize", "A4", 1);
  why.AddSolution("PaperSize", "A4", 1);  // kept twice
  why.AddSolution("InputBin", "Auto", 2);
  why.AddMacroSwitch("Finisher", "None", 5);
  why.AddMacroSwitch("Finisher", "None", 5);
  why.SetKind(3);
  why.SetKind(1);  // stored as given
  why.SetMessageName("WARNING_1");
  EXPECT_EQ(why.GetCauses(), (std::vector<ConstraintSolution>{{"Duplex", "None", 5}, {"Staple", "A", 1}}));
  EXPECT_EQ(why.GetSolutions(),
            (std::vector<ConstraintSolution>{{"PaperSize", "A4", 1}, {"PaperSize", "A4", 1}, {"InputBin", "Auto", 2}}));
  EXPECT_EQ(why.GetMacroSwitches().size(), 2u);
  EXPECT_EQ(why.GetKind(), 1);
  EXPECT_EQ(why.GetMessageName(), "WARNING_1");

  // Clear resets the kind and the message name as well as the lists, so one object can serve
  // several evaluations in a row.
  why.Clear();
  EXPECT_EQ(why.GetKind(), 0);
  EXPECT_EQ(why.GetMessageName(), "");
  EXPECT_TRUE(why.GetCauses().empty());
  EXPECT_TRUE(why.GetSolutions().empty());
  EXPECT_TRUE(why.GetMacroSwitches().empty());
}

// Adding PaperSize a second time overwrites A4 with A3 in the first position. Pairs added this way
// compare equal to entries of kind 0. ContainsSolution needs an exact, case-sensitive match of
// both feature and option, so the overwritten A4 is no longer found.
TEST(CstFinalSolutions, OnePairPerFeatureInFirstPlaceFlagsSurviveClear) {
  CFinalSolutionsInfo final;
  EXPECT_FALSE(final.IsMessageNeeded());
  EXPECT_FALSE(final.GetMessageVariant());
  EXPECT_FALSE(final.IsPartialAllowed());
  final.AddSolution("PaperSize", "A4");
  final.AddSolution("InputBin", "Auto");
  final.AddSolution("PaperSize", "A3");
  EXPECT_EQ(final.GetSolutions(), (std::vector<ConstraintSolution>{{"PaperSize", "A3", 0}, {"InputBin", "Auto", 0}}));
  EXPECT_TRUE(final.ContainsSolution("PaperSize", "A3"));
  EXPECT_FALSE(final.ContainsSolution("PaperSize", "A4"));
  EXPECT_FALSE(final.ContainsSolution("papersize", "A3"));
  EXPECT_FALSE(final.ContainsSolution("PaperSize", "a3"));

  // The three flags start out false and are separate from the pairs. Emptying the pairs must leave
  // them set, so a caller that starts a new round of solutions does not have to set them again.
  final.SetMessageNeeded(true);
  final.SetMessageVariant(true);
  final.SetPartialAllowed(true);
  final.ClearSolutions();
  EXPECT_TRUE(final.GetSolutions().empty());
  EXPECT_TRUE(final.IsMessageNeeded());
  EXPECT_TRUE(final.GetMessageVariant());
  EXPECT_TRUE(final.IsPartialAllowed());
}

}  // namespace
