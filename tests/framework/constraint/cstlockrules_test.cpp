// The customization-lock rules that follow a resolution on a customized
// driver, over a scripted handler with a real view and a map manager that
// marks features locked with "*CustomizeFlag: NotChange".
#include "framework/constraint/cstlockrules.h"

#include <gtest/gtest.h>

#include "tests/framework/constraint/cstaction_fakes.h"

namespace {

using actiontest::Events;
using actiontest::Evaluation;
using actiontest::LockHandler;
using actiontest::LockManager;
using actiontest::Text;
using Qvpf::CFinalSolutionsInfo;

// Each test locks features on the manager, scripts the final set for one requested pair in
// handler.finalSets, and calls Resolve. What the rules decided is then read from three places: the
// return value, the flags and pairs in `result`, and whatever is still pending in the handler's
// view.
class LockRulesTest : public ::testing::Test {
 protected:
  LockRulesTest() {
    // These are the present values that the rules fall back on, such as ImageOrder=LTR when a
    // locked image order has to stay. Tray is absent on purpose: the case with an unreadable
    // second locked feature depends on it having no present value.
    manager.options = {{"PaperSize", "A4"},   {"Duplex", "Off"},     {"Staple", "Off"},
                       {"MultipleUp", "1"},   {"ImageOrder", "LTR"}, {"Scale", "100"},
                       {"Orientation", "Portrait"}};
    // The order matters, because the substitute paper size is searched for in this sequence.
    // Moving B5 ahead of A5 would change what the paper-size cases prove.
    manager.groups[0] = {"A4", "Letter", "A5", "B5"};
  }

  // Resolves through the lock rules; the final set is left in `result`.
  bool Resolve(const std::string& feature, const std::string& option) {
    // A test may call Resolve several times, so the message flag and pairs of the previous call
    // must not carry over into the next expectation.
    result = CFinalSolutionsInfo();
    return Qvpf::ResolveChangeWithLayoutRules(&handler, nullptr, 0, feature, option, result);
  }
  // An empty string means that every value set for a trial has been taken back out of the view.
  std::string Pending() { return Text(handler.GetCstDMM()->GetOverrides()); }

  // The declaration order is needed: the manager takes the address of events and the handler that
  // of the manager, so each must be constructed before, and destroyed after, the member that
  // points to it.
  Events events;
  LockManager manager{&events};
  LockHandler handler{&manager};
  CFinalSolutionsInfo result;
};

// The same change meets the same lock in three situations. An uncustomized driver accepts
// Staple=On, a resolution that fails by itself brings up no message, and only a successful
// resolution on a customized driver is refused by the lock with a message.
TEST_F(LockRulesTest, RulesRunOnlyAfterAnAcceptedResolutionOfACustomizedDriver) {
  manager.Lock("Staple");
  handler.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Staple", "On"}};

  manager.customized = false;
  EXPECT_TRUE(Resolve("Duplex", "On"));
  EXPECT_FALSE(result.IsMessageNeeded());

  manager.customized = true;
  handler.resolveAnswer = false;
  EXPECT_FALSE(Resolve("Duplex", "On"));
  EXPECT_FALSE(result.IsMessageNeeded()) << "a refused resolution is not looked at again";

  handler.resolveAnswer = true;
  EXPECT_FALSE(Resolve("Duplex", "On"));
  EXPECT_TRUE(result.IsMessageNeeded());
  // Three calls give three resolutions, so the rules judge the set they were handed and do not
  // resolve again after refusing it.
  EXPECT_EQ(handler.resolveCalls, 3);
}

TEST_F(LockRulesTest, ChangeTouchingNoLockedFeatureIsAcceptedUnchanged) {
  manager.Lock("Staple");
  handler.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Scale", "90"}};
  EXPECT_TRUE(Resolve("Duplex", "On"));
  EXPECT_EQ(Text(result.GetSolutions()), "Duplex=On Scale=90");
  EXPECT_FALSE(result.IsMessageNeeded());
}

TEST_F(LockRulesTest, LockedDependentChangeIsRefusedWithTheMessageAndNoPartialPairs) {
  manager.Lock("Staple");
  manager.featureOptions["InstallableOptionList"] = {"Finisher", "Tray3"};
  handler.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Staple", "On"}};
  handler.resolvePartial = true;  // only a paper-size refusal may keep it

  EXPECT_FALSE(Resolve("Duplex", "On"));
  EXPECT_TRUE(result.IsMessageNeeded());
  EXPECT_FALSE(result.GetMessageVariant()) << "Staple is no installable option";
  EXPECT_FALSE(result.IsPartialAllowed());
  // A refusal leaves the resolved pairs in the result, including the locked Staple=On, while the
  // permission for a partial result is withdrawn.
  EXPECT_EQ(Text(result.GetSolutions()), "Duplex=On Staple=On");
  EXPECT_EQ(Pending(), "");
}

TEST_F(LockRulesTest, LockedInstallableOptionSelectsTheOtherMessage) {
  struct Case {
    std::vector<std::string> installable;
    bool listed;
    // The variant is expected only when the locked feature is itself in the installable list.
    // Finisher stands second in the first case, so looking at the first entry alone would not
    // pass. The last case leaves the list undefined instead of empty.
    bool variant;
  } cases[] = {{{"Tray3", "Finisher"}, true, true}, {{"Tray3"}, true, false}, {{}, false, false}};
  for (const Case& c : cases) {
    LockManager m(&events);
    m.options = manager.options;
    m.Lock("Finisher");
    if (c.listed) m.featureOptions["InstallableOptionList"] = c.installable;
    LockHandler h(&m);
    h.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Finisher", "None"}};
    CFinalSolutionsInfo solutions;
    EXPECT_FALSE(Qvpf::ResolveChangeWithLayoutRules(&h, nullptr, 0, "Duplex", "On", solutions));
    EXPECT_TRUE(solutions.IsMessageNeeded());
    EXPECT_EQ(solutions.GetMessageVariant(), c.variant) << c.installable.size();
  }
}

TEST_F(LockRulesTest, OrientationMovingTheMarginShiftIsAcceptedDespiteALock) {
  manager.Lock("Staple");
  handler.finalSets[{"Orientation", "Landscape"}] = {
      {"Orientation", "Landscape"}, {"Staple", "On"}, {"MarginShiftPosition", "Top"}};
  EXPECT_TRUE(Resolve("Orientation", "Landscape"));
  EXPECT_EQ(Text(result.GetSolutions()), "Orientation=Landscape Staple=On MarginShiftPosition=Top");

  // Without the MarginShiftPosition pair the exception no longer applies, and the locked Staple=On
  // refuses the same orientation change.
  handler.finalSets[{"Orientation", "Landscape"}] = {{"Orientation", "Landscape"}, {"Staple", "On"}};
  EXPECT_FALSE(Resolve("Orientation", "Landscape"));
  // Only a change of orientation is let through.
  handler.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Staple", "On"}, {"MarginShiftPosition", "Top"}};
  EXPECT_FALSE(Resolve("Duplex", "On"));
}

TEST_F(LockRulesTest, MultipleUpGoesAheadWithoutChangingALockedImageOrder) {
  manager.Lock("ImageOrder");
  // ImageOrder=RTL would alter the locked LTR, so that pair is dropped and MultipleUp=2 and
  // Scale=50 remain. The change passes only if these two hold up and LTR can stay beside them.
  handler.finalSets[{"MultipleUp", "2"}] = {{"MultipleUp", "2"}, {"ImageOrder", "RTL"}, {"Scale", "50"}};
  EXPECT_TRUE(Resolve("MultipleUp", "2"));
  EXPECT_EQ(Text(result.GetSolutions()), "MultipleUp=2 Scale=50");
  EXPECT_FALSE(result.IsMessageNeeded());
  // The remaining changes were tested as pending values, and then the
  // locked image order with its present value against them.
  EXPECT_EQ(handler.evaluated, (std::vector<std::string>{"MultipleUp=2 [MultipleUp=2 Scale=50]",
                                                         "Scale=50 [MultipleUp=2 Scale=50]",
                                                         "ImageOrder=LTR [MultipleUp=2 Scale=50]",
                                                         "ImageOrder=LTR [ImageOrder=LTR MultipleUp=2 Scale=50]"}));
  EXPECT_EQ(Pending(), "");
}

TEST_F(LockRulesTest, MultipleUpIsRefusedWhenTheLockedImageOrderCannotStay) {
  struct Case {
    const char* name;
    // The setup runs after the three-pair final set is scripted, so a case can append a further
    // pair to it. Lambdas without captures convert to this pointer type, which is why each works
    // only on the manager and handler passed in.
    void (*setup)(LockManager&, LockHandler&);
    bool accepted;
  } cases[] = {
      {"remaining pair unselectable", [](LockManager&, LockHandler& h) { h.constrained["MultipleUp"]["2"] = 5; },
       false},
      {"cause of a remaining pair unselectable",
       [](LockManager&, LockHandler& h) {
         // Scale=50 is not constrained itself. It is refused through its cause, Duplex=Off, which
         // carries the unselectable level 8.
         h.evaluations[{"Scale", "50"}] = Evaluation{{{"Duplex", "Off"}}, {}, 2};
         h.constrained["Duplex"]["Off"] = 8;
       },
       false},
      {"locked value asks for another remaining option",
       [](LockManager&, LockHandler& h) { h.evaluations[{"ImageOrder", "LTR"}] = Evaluation{{}, {{"MultipleUp", "1"}}, 1}; },
       false},
      {"locked value asks for the same remaining option",
       [](LockManager&, LockHandler& h) {
         // Asking for Scale=50 agrees with the remaining pair, and Duplex is not among the
         // remaining pairs, so Duplex=On contradicts nothing. The case before it fails because it
         // wants MultipleUp=1 where 2 remains.
         h.evaluations[{"ImageOrder", "LTR"}] = Evaluation{{}, {{"Scale", "50"}, {"Duplex", "On"}}, 1};
       },
       true},
      {"locked value unselectable", [](LockManager&, LockHandler& h) { h.constrained["ImageOrder"]["LTR"] = 9; },
       false},
      {"a second locked feature unreadable",
       [](LockManager& m, LockHandler& h) {
         m.Lock("Tray");
         h.finalSets[{"MultipleUp", "2"}].push_back({"Tray", "Auto"});
       },
       false},
      {"a second locked feature that can stay",
       [](LockManager& m, LockHandler& h) {
         // Staple has the present value Off and can keep it, so both locked pairs are dropped and
         // the accepted set is the same as with one lock.
         m.Lock("Staple");
         h.finalSets[{"MultipleUp", "2"}].push_back({"Staple", "On"});
       },
       true},
  };
  for (const Case& c : cases) {
    LockManager m(&events);
    m.options = manager.options;
    m.Lock("ImageOrder");
    LockHandler h(&m);
    h.finalSets[{"MultipleUp", "2"}] = {{"MultipleUp", "2"}, {"ImageOrder", "RTL"}, {"Scale", "50"}};
    c.setup(m, h);
    CFinalSolutionsInfo solutions;
    EXPECT_EQ(Qvpf::ResolveChangeWithLayoutRules(&h, nullptr, 0, "MultipleUp", "2", solutions), c.accepted)
        << c.name;
    EXPECT_EQ(solutions.IsMessageNeeded(), !c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(Text(solutions.GetSolutions()), "MultipleUp=2 Scale=50") << c.name;
    } else {
      // On refusal the dropped pairs must be back in the result: three pairs as a rule, four in
      // the case that appends Tray=Auto.
      const auto& requested = h.finalSets[std::make_pair(std::string("MultipleUp"), std::string("2"))];
      EXPECT_EQ(solutions.GetSolutions().size(), requested.size()) << c.name;
    }
    EXPECT_TRUE(h.GetCstDMM()->GetOverrides().empty()) << c.name;
  }
}

TEST_F(LockRulesTest, OnlyMultipleUpGetsTheImageOrderRepair) {
  manager.Lock("ImageOrder");
  handler.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"ImageOrder", "RTL"}};
  EXPECT_FALSE(Resolve("Duplex", "On"));
  EXPECT_TRUE(handler.evaluated.empty());
  // A multiple-up change blocked by another locked feature alone.
  manager.Lock("Staple");
  // ImageOrder is still locked but does not occur in this set, so there is nothing to repair and
  // the Staple lock refuses without a single evaluation.
  handler.finalSets[{"MultipleUp", "2"}] = {{"MultipleUp", "2"}, {"Staple", "On"}};
  EXPECT_FALSE(Resolve("MultipleUp", "2"));
  EXPECT_TRUE(handler.evaluated.empty());
}

// A paper-size change refused by a locked setting: the current paper size
// stands when it is still acceptable, else a substitute is chosen.
TEST_F(LockRulesTest, RefusedPaperSizeSubstitutesAnAcceptablePaperSize) {
  struct Case {
    const char* name;
    void (*setup)(LockManager&, LockHandler&);
    const char* substitute;  // null: nothing substituted
  } cases[] = {
      {"current still acceptable", [](LockManager&, LockHandler&) {}, nullptr},
      {"default option",
       [](LockManager&, LockHandler& h) { h.constrained["PaperSize"]["A4"] = 5; }, "Letter"},
      {"first acceptable in the manager's order",
       [](LockManager&, LockHandler& h) {
         h.constrained["PaperSize"] = {{"A4", 5}, {"Letter", 8}};
         // A4 and Letter fail by their own levels. A5 has none, but its cause Staple=Off gets
         // level 5 on the next line, so the search moves on to B5.
         h.evaluations[{"PaperSize", "A5"}] = Evaluation{{{"Staple", "Off"}}, {}, 5};
         h.constrained["Staple"]["Off"] = 5;
       },
       "B5"},
      {"none acceptable",
       [](LockManager&, LockHandler& h) { h.constrained["PaperSize"] = {{"A4", 5}, {"Letter", 5}, {"A5", 9}, {"B5", 8}}; },
       nullptr},
      {"default option unreadable",
       [](LockManager& m, LockHandler& h) {
         h.constrained["PaperSize"]["A4"] = 5;
         // Letter, A5 and B5 would all be acceptable here, yet nothing is substituted: an
         // unreadable default ends the search before the group list is tried.
         m.featureAttributes.erase({"PaperSize", "DefaultOption"});
       },
       nullptr},
      {"current unreadable",
       [](LockManager& m, LockHandler&) { m.options.erase("PaperSize"); }, "Letter"},
  };
  for (const Case& c : cases) {
    // A substitution must switch the partial permission on whatever it was before, while a refusal
    // without one must leave it as the resolution set it. Running each case with both starting
    // values tells the two apart.
    for (bool partialBefore : {false, true}) {
      LockManager m(&events);
      m.options = manager.options;
      m.groups = manager.groups;
      // The first value, Letter, counts as the default and is tried before the group list. The
      // case with an unreadable current size shows this, since it yields Letter although A4 is
      // unconstrained and comes first in the group.
      m.featureAttributes[{"PaperSize", "DefaultOption"}] = {"Letter", "A4"};
      m.Lock("Staple");
      LockHandler h(&m);
      h.finalSets[{"PaperSize", "A3"}] = {{"PaperSize", "A3"}, {"Staple", "On"}};
      h.resolvePartial = partialBefore;
      c.setup(m, h);
      CFinalSolutionsInfo solutions;
      EXPECT_FALSE(Qvpf::ResolveChangeWithLayoutRules(&h, nullptr, 0, "PaperSize", "A3", solutions)) << c.name;
      EXPECT_TRUE(solutions.IsMessageNeeded()) << c.name;
      if (c.substitute != nullptr) {
        EXPECT_EQ(Text(solutions.GetSolutions()), std::string("PaperSize=") + c.substitute) << c.name;
        EXPECT_TRUE(solutions.IsPartialAllowed()) << c.name;
      } else {
        EXPECT_EQ(Text(solutions.GetSolutions()), "PaperSize=A3 Staple=On") << c.name;
        EXPECT_EQ(solutions.IsPartialAllowed(), partialBefore) << c.name;
      }
      // Every candidate was tested on its own.
      for (const std::string& evaluation : h.evaluated) EXPECT_NE(evaluation.find("[] clear"), std::string::npos) << c.name << ": " << evaluation;
      EXPECT_TRUE(h.GetCstDMM()->GetOverrides().empty()) << c.name;
    }
  }
}

TEST_F(LockRulesTest, RemoveCustomizedFeaturesMovesLockedPairsInOrder) {
  manager.Lock("Staple");
  manager.Lock("Tray");
  manager.featureAttributes[{"Duplex", "*CustomizeFlag:"}] = {"DefaultOption"};  // a default, not a lock
  std::vector<Qvpf::ConstraintSolution> pairs = {
      {"Tray", "Auto", 0}, {"Duplex", "On", 0}, {"Staple", "On", 0}, {"Scale", "50", 0}};
  std::vector<std::string> names = {"stale"};
  EXPECT_TRUE(Qvpf::RemoveCustomizedFeatures(&handler, pairs, names));
  // The names follow the order of the pairs, not the order of the Lock calls, and the stale entry
  // is gone because the list is replaced.
  EXPECT_EQ(names, (std::vector<std::string>{"Tray", "Staple"}));
  EXPECT_EQ(Text(pairs), "Duplex=On Scale=50");
  // With no locked pair left the function returns false, empties the names and leaves the pairs
  // alone.
  EXPECT_FALSE(Qvpf::RemoveCustomizedFeatures(&handler, pairs, names));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(Text(pairs), "Duplex=On Scale=50");
}

TEST_F(LockRulesTest, AcceptableChangeNeedsASelectableOptionAndSelectableCauses) {
  // Levels are not a simple threshold: 3 and 6 pass here, while 5, 8 and 9 do not. Duplex=None has
  // no entry and counts as selectable.
  handler.constrained["Duplex"] = {{"On", 3}, {"Book", 5}, {"Off", 8}};
  handler.constrained["Staple"] = {{"On", 9}, {"Off", 6}};
  handler.evaluations[{"Scale", "50"}] = Evaluation{{{"Staple", "On"}}, {}, 5};
  // Both Scale evaluations end in 5, yet Scale=60 is accepted, so the difference comes from the
  // cause: Staple=Off at level 6 passes and Staple=On at level 9 does not.
  handler.evaluations[{"Scale", "60"}] = Evaluation{{{"Staple", "Off"}}, {}, 5};
  struct Case {
    const char* feature;
    const char* option;
    bool acceptable;
  } cases[] = {{"Duplex", "On", true},  {"Duplex", "Book", false}, {"Duplex", "Off", false},
               {"Duplex", "None", true}, {"Scale", "50", false},   {"Scale", "60", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Qvpf::IsChangeAcceptable(&handler, c.feature, c.option, true), c.acceptable)
        << c.feature << "=" << c.option;
  }
  EXPECT_EQ(Pending(), "");
  // Without clearing, the candidate stays pending for the caller.
  EXPECT_TRUE(Qvpf::IsChangeAcceptable(&handler, "Scale", "60", false));
  EXPECT_EQ(Pending(), "Scale=60");
}

}  // namespace
