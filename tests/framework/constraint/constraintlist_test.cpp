// The constraint lists: parsing of "*Constraint:" values, the conjunction
// of an array's entries, results, causes and solutions, the constrained
// features and options, and malformed entries.
#include "framework/constraint/constraintlist.h"

#include <gtest/gtest.h>

#include "framework/constraint/cstmacro.h"
#include "tests/framework/constraint/cst_test_support.h"

namespace {

using Qvpf::CConstraint;
using Qvpf::CConstraintsArray;
using Qvpf::ConstraintSolution;
using Qvpf::CWhyCstInfo;

// The defaults decide which conditions hold when a test starts: Duplex None, Staple Off, Binding
// Left, PaperSize A4, Finisher None. UserID declares no options, so its value is plain text of
// three characters. CM_OutputBin returns Auto and Center while Finisher is None and adds
// FinisherTray for another finisher. Changing a default here changes the expected causes and kinds
// in many tests below.
const char kFeatures[] = R"(
*DimoutNotAllowPolicy: NOTALLOW
*Feature: Duplex
{
  *FactoryDefault: None
  *DefaultOption: None
  *Option: None
  *Option: DuplexNoTumble
  *Option: DuplexTumble
}
*Feature: Staple
{
  *DefaultOption: Off
  *Option: Off
  *Option: A
  *Option: B
}
*Feature: Binding
{
  *DefaultOption: Left
  *Option: Left
  *Option: Top
}
*Feature: PaperSize
{
  *FactoryDefault: A4
  *DefaultOption: A4
  *Option: A4
  *Option: A3
  *Option: A5
}
*Feature: OutputPaperSize
{
  *DefaultOption: SameAsPaperSize
  *Option: SameAsPaperSize
  *Option: A4
  *Option: A3
}
*Feature: Finisher
{
  *DefaultOption: None
  *Option: None
  *Option: Inner
}
*Feature: OutputBin
{
  *DefaultOption: Auto
  *Option: Auto
  *Option: Center
  *Option: FinisherTray
}
*Feature: UserID
{
  *DefaultOption: abc
}
*ConstraintMacro: CM_OutputBin
{
  *Switch: Finisher
  {
    *Case: None
    {
      *Return: LIST(Auto,Center)
    }
  }
  *Return: LIST(Auto,Center,FinisherTray)
}
)";

// LoadArrays has to run before Evaluate or Parse, even with empty text, because it creates the
// access and the view that both of them pass on.
class ConstraintListTest : public csttest::ConstraintTest {
 protected:
  // Loads the fixture features followed by `arrays`.
  void LoadArrays(const std::string& arrays) {
    // Load replaces the description, access, manager and view together. A second call within a
    // test therefore starts again from the declared defaults, and the arrays built over the
    // earlier view are dropped before new ones are read.
    Load(std::string(kFeatures) + arrays);
    arrays_.clear();
    Qvpf::LoadConstraintsArrays(access_.get(), view_.get(), "*ConstraintsArray:", arrays_);
  }
  // The candidate is set as a pending value while the arrays evaluate it,
  // as the handler does.
  CWhyCstInfo Evaluate(const std::string& feature, const std::string& option) {
    // One result object passes through the arrays in loading order, so causes and solutions add up
    // and a later array can replace an earlier one's message. Evaluate must return true even when
    // nothing matches; the kind, 0 in that case, tells the two apart.
    CWhyCstInfo why;
    view_->SetOption(feature, option);
    for (const auto& array : arrays_) EXPECT_TRUE(array->Evaluate(nullptr, 0, feature, option, why));
    // This drops each pending value, also one that the test set itself before the call. A value
    // set only in the manager's options stays.
    view_->ClearOverrides();
    return why;
  }
  // Parses one entry outside an array. The result goes to parsed_, which the next call overwrites,
  // while the reason for a failure stays with the returned entry.
  std::unique_ptr<CConstraint> Parse(const std::string& value) {
    auto entry = std::make_unique<CConstraint>(access_.get(), view_.get());
    parsed_ = entry->ParseList(value);
    return entry;
  }
  // Leaves out the kinds, since a parsed entry has a single action kind that is checked
  // separately. Two solutions read "PaperSize=A4,Duplex=None"; an entry without solutions gives an
  // empty string.
  static std::string Pairs(const CConstraint& entry) {
    std::string out;
    for (const auto& p : entry.GetSolutions()) out += (out.empty() ? "" : ",") + p.feature + "=" + p.option;
    return out;
  }

  std::vector<std::unique_ptr<CConstraintsArray>> arrays_;
  bool parsed_ = false;
};

// The rows fix the numbers that the other tests use. Target kinds follow the sign after the
// feature name: 0 for no sign, 1 for ".", 2 for "&", 3 for "$", 4 for "#", 5 for "^" and 6 for
// ":". Action kinds are 0 NORMAL, 1 SILENTCHANGE, 2 CHANGE, 3 SELECTIONCHANGE, 4 SELECTION, 5
// NOTALLOW, 6 SHOW, 7 CHECKED, 8 DIMOUT and 9 HIDE.
TEST_F(ConstraintListTest, ParseTable) {
  LoadArrays("");
  struct Case {
    const char* value;
    const char* feature;
    int targetKind;
    int actionKind;
    const char* solutions;
    const char* message;
  };
  // A solution is split at its first period, so "Binding.Top.Left" gives the option "Top.Left",
  // and a bare "Staple" stands for both feature and option. DEFAULT reads "*FactoryDefault:" and
  // not "*DefaultOption:", which is why Binding has none. An element after the message is ignored.
  // DIMOUTNOTALLOW gives 5 here because the fixture's policy is NOTALLOW.
  const Case cases[] = {
      {"LIST(Duplex.None,NOTALLOW,NONE)", "Duplex", 1, 5, "", ""},
      {"LIST(Staple:A,SILENTCHANGE,Duplex.DuplexNoTumble,MSG_1)", "Staple", 6, 1, "Duplex=DuplexNoTumble", "MSG_1"},
      {"LIST(Binding,DIMOUT,NONE)", "Binding", 0, 8, "", ""},
      // Load-time keywords; an item whose keyword cannot be resolved (no
      // "*FactoryDefault:" of Binding) is dropped alone; NONE adds nothing.
      {"LIST(PaperSize^>(1,2),HIDE,LIST(PaperSize.DEFAULT,Duplex.DEFAULT,NONE,Staple.CURRENT,Binding.DEFAULT))",
       "PaperSize", 5, 9, "PaperSize=A4,Duplex=None,Staple=Off", ""},
      {"LIST(UserID$<1,SHOW,PaperSize.DEFAULT_PAPERSIZE)", "UserID", 3, 6, "PaperSize=A4", ""},
      {"LIST(Copies#>=2,CHECKED,Staple)", "Copies", 4, 7, "Staple=Staple", ""},
      // Evaluation-time keywords stay as text.
      {"LIST(Duplex&None,CHANGE,LIST(Staple.CURRENT_PAPERSIZE,Staple.@M),M)", "Duplex", 2, 2,
       "Staple=CURRENT_PAPERSIZE,Staple=@M", "M"},
      {"LIST(Staple.A,SELECTIONCHANGE,NONE)", "Staple", 1, 3, "", ""},
      {"LIST(Staple.A,SELECTION,Binding.Top.Left)", "Staple", 1, 4, "Binding=Top.Left", ""},
      {"LIST(OutputPaperSize_NotSameAsPaperSize:LIST(A4,A3),NOTALLOW,NONE)", "OutputPaperSize", 6, 5, "", ""},
      {"LIST(Finisher.!LIST(A,B),DIMOUTNOTALLOW,NONE)", "Finisher", 1, 5, "", ""},
      {"LIST(Staple.@M,NORMAL,NONE)", "Staple", 1, 0, "", ""},
      {"LIST(Staple.A+B,NORMAL,NONE)", "Staple", 1, 0, "", ""},
      {"LIST(Staple.A,NOTALLOW,NONE,M,extra)", "Staple", 1, 5, "", "M"},
  };
  for (const Case& c : cases) {
    auto entry = Parse(c.value);
    ASSERT_TRUE(parsed_) << c.value << ": " << entry->GetParseError();
    EXPECT_EQ(entry->GetFeatureName(), c.feature) << c.value;
    EXPECT_EQ(entry->GetTargetKind(), c.targetKind) << c.value;
    EXPECT_EQ(entry->GetActionKind(), c.actionKind) << c.value;
    EXPECT_EQ(Pairs(*entry), c.solutions) << c.value;
    EXPECT_EQ(entry->GetMessage(), c.message) << c.value;
    // The suffix is cut from the feature name and kept as a flag, so the expected flag is read
    // from the row's own text instead of a further column.
    EXPECT_EQ(entry->IsNotSameAsPaperSize(), std::string(c.value).find("_NotSame") != std::string::npos);
    // An entry with kind 0 names a whole feature and has no target object, so code that uses the
    // target has to look for null first.
    EXPECT_EQ(entry->GetTarget() == nullptr, c.targetKind == 0) << c.value;
  }
}

TEST_F(ConstraintListTest, MalformedEntriesTable) {
  LoadArrays("");
  // The enclosing parentheses are checked before the elements are counted: in
  // "LIST(Staple.(A,NOTALLOW,NONE)" the last ")" closes only the inner one, and the depth ends at
  // 1 instead of 0. Action names are case-sensitive, so "notallow" is as unknown as "FORBID".
  const std::pair<const char*, const char*> cases[] = {
      {"LIST(Staple.A,NOTALLOW)", "fewer than three elements"},
      {"Staple.A,NOTALLOW,NONE", "no \"(\" opens the list"},
      {"LIST(Staple.A,FORBID,NONE)", "unknown action \"FORBID\""},
      {"LIST(Staple.A,notallow,NONE)", "unknown action \"notallow\""},
      {"LIST(.A,NOTALLOW,NONE)", "the target names no feature"},
      {"LIST(Staple.A,NOTALLOW,NONE", "the list's parentheses do not enclose it"},
      {"LIST(Staple.(A,NOTALLOW,NONE)", "the list's parentheses do not enclose it"},
      {"", "no \"(\" opens the list"},
  };
  for (const auto& [value, reason] : cases) {
    auto entry = Parse(value);
    EXPECT_FALSE(parsed_) << value;
    EXPECT_EQ(entry->GetParseError(), reason) << value;
  }
}

TEST_F(ConstraintListTest, DimoutNotAllowFollowsThePolicyEachTimeItIsParsed) {
  LoadArrays("");
  EXPECT_EQ(Parse("LIST(Staple.A,DIMOUTNOTALLOW,NONE)")->GetActionKind(), 5);
  // An entry in the globals table wins over the description's NOTALLOW, so the policy can change
  // without loading again. Just the exact text "NOTALLOW" gives 5; "DIMOUT" and the lower-case
  // spelling both give 8.
  manager_->globals["*DimoutNotAllowPolicy:"] = "DIMOUT";
  EXPECT_EQ(Parse("LIST(Staple.A,DIMOUTNOTALLOW,NONE)")->GetActionKind(), 8);
  manager_->globals["*DimoutNotAllowPolicy:"] = "notallow";
  EXPECT_EQ(Parse("LIST(Staple.A,DIMOUTNOTALLOW,NONE)")->GetActionKind(), 8);
}

// The rest of an array still applies when one of its entries is
// malformed; each left-out entry is named on the debugger output.
TEST_F(ConstraintListTest, MalformedEntryIsSkippedAndTheArrayStillApplies) {
  // The capture has to exist before the arrays are loaded, because the skipped entries are
  // reported during loading and not during evaluation.
  csttest::DebugCapture capture;
  LoadArrays(R"(
*ConstraintsArray: Mixed
{
  *Constraint: LIST(Duplex.None, NORMAL, NONE)
  *Constraint: LIST(Staple.A, NOTALLOW)
  *Constraint: LIST(Staple.B, FORBID, NONE)
  *Constraint: Staple.B,NOTALLOW,NONE
  *Constraint: LIST(Staple.B, NOTALLOW, NONE, MSG_B)
}
)");
  ASSERT_EQ(arrays_.size(), 1u);
  EXPECT_EQ(arrays_[0]->GetName(), "Mixed");
  // Of the five entries the first and the last remain. The three between them give one output line
  // each, in the order of the description.
  ASSERT_EQ(arrays_[0]->GetConstraints().size(), 2u);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  // The entry is quoted without the blank that the description has after its comma, so expected
  // texts have to be written without blanks too.
  EXPECT_EQ(lines[0],
            "QVCST: constraint array \"Mixed\": entry \"LIST(Staple.A,NOTALLOW)\" skipped: fewer than three "
            "elements\n");
  EXPECT_NE(lines[1].find("unknown action \"FORBID\""), std::string::npos);
  EXPECT_NE(lines[2].find("\"Staple.B,NOTALLOW,NONE\""), std::string::npos);

  // Duplex is None, so the NORMAL entry holds as the condition and Staple.B refuses with kind 5.
  // The cause carries the condition's own kind, 0, and not the refusal's. Option A gives 0 below
  // since its only entry was the skipped one.
  CWhyCstInfo why = Evaluate("Staple", "B");
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(why.GetMessageName(), "MSG_B");
  EXPECT_EQ(csttest::Settings(why.GetCauses()), "Duplex=None/0");
  EXPECT_EQ(Evaluate("Staple", "A").GetKind(), 0);
}

// Each entry plays both parts: it matches a change of its own feature and is a condition for
// changes of the other. The pair therefore refuses Staple A while Duplex is None, and equally
// Duplex None while Staple is A. The cause names the other entry's feature, with that entry's kind
// 5.
TEST_F(ConstraintListTest, ConjunctionOfTwoRefusals) {
  LoadArrays(R"(
*ConstraintsArray: DuplexStaple
{
  *Constraint: LIST(Duplex.None, NOTALLOW, NONE)
  *Constraint: LIST(Staple.A, NOTALLOW, NONE)
}
)");
  CWhyCstInfo why = Evaluate("Staple", "A");
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(why.GetCauses(), (std::vector<ConstraintSolution>{{"Duplex", "None", 5}}));
  EXPECT_EQ(Evaluate("Staple", "B").GetKind(), 0);
  EXPECT_EQ(Evaluate("Duplex", "DuplexTumble").GetKind(), 0);  // Staple is Off

  // This makes A the present value in the manager, as if chosen earlier, so that the refusal can
  // be tried from the Duplex side.
  manager_->options["Staple"] = "A";
  why = Evaluate("Duplex", "None");
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(why.GetCauses(), (std::vector<ConstraintSolution>{{"Staple", "A", 5}}));
  EXPECT_EQ(Evaluate("Duplex", "DuplexTumble").GetKind(), 0);
}

// With ":" in place of "." the entry acts when its own feature changes and at no other time. The
// solution carries the entry's kind 1 and the cause the condition's kind 0, so the two lists
// differ in their last number.
TEST_F(ConstraintListTest, NormalConditionAndTriggerWithSolution) {
  LoadArrays(R"(
*ConstraintsArray: StapleNeedsDuplex
{
  *Constraint: LIST(Duplex.None, NORMAL, NONE)
  *Constraint: LIST(Staple:A, SILENTCHANGE, Duplex.DuplexNoTumble)
}
)");
  CWhyCstInfo why = Evaluate("Staple", "A");
  EXPECT_EQ(why.GetKind(), 1);
  EXPECT_EQ(why.GetSolutions(), (std::vector<ConstraintSolution>{{"Duplex", "DuplexNoTumble", 1}}));
  EXPECT_EQ(csttest::Settings(why.GetCauses()), "Duplex=None/0");
  // The trigger is never a condition: no change of Duplex is restricted.
  manager_->options["Staple"] = "A";
  for (const char* option : {"None", "DuplexNoTumble", "DuplexTumble"})
    EXPECT_EQ(Evaluate("Duplex", option).GetKind(), 0);
  // Nor does it list constrained options.
  Qvpf::CCstOptionsInfo options;
  arrays_[0]->CollectConstrainedOptions(nullptr, 0, "Staple", options);
  EXPECT_TRUE(options.GetOptions().empty());
}

// Kind and message do not travel together. The second array's SILENTCHANGE leaves the kind at the
// first one's 5, yet its missing message replaces MSG_REFUSED with an empty one, and its solution
// is still added.
TEST_F(ConstraintListTest, LastMatchingEntrysMessageStands) {
  LoadArrays(R"(
*ConstraintsArray: First
{
  *Constraint: LIST(Staple.A, NOTALLOW, NONE, MSG_REFUSED)
}
*ConstraintsArray: Second
{
  *Constraint: LIST(Staple.A, SILENTCHANGE, Binding.Top)
}
)");
  CWhyCstInfo why = Evaluate("Staple", "A");
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(why.GetMessageName(), "");
  EXPECT_EQ(csttest::Settings(why.GetSolutions()), "Binding=Top/1");
}

TEST_F(ConstraintListTest, FeatureEntriesGiveTheFeatureAKindWhileConditionsHold) {
  LoadArrays(R"(
*ConstraintsArray: BindingNeedsFinisher
{
  *Constraint: LIST(Finisher.None, NORMAL, NONE)
  *Constraint: LIST(Binding, DIMOUT, NONE)
  *Constraint: LIST(OutputBin, HIDE, NONE)
}
)");
  Qvpf::CCstFeaturesInfo features;
  EXPECT_TRUE(arrays_[0]->CollectConstrainedFeatures(nullptr, 0, features));
  // The two feature entries do not count as conditions for each other: both are listed, in entry
  // order, as soon as Finisher is None.
  EXPECT_EQ(features.GetFeatures(), (std::vector<Qvpf::ConstrainedFeature>{{"Binding", 8}, {"OutputBin", 9}}));
  // A feature entry never matches a change of its feature.
  EXPECT_EQ(Evaluate("Binding", "Top").GetKind(), 0);
  manager_->options["Finisher"] = "Inner";
  // Without clearing, the two features collected above would still be in the list and hide that
  // the failed condition adds none.
  features.Clear();
  arrays_[0]->CollectConstrainedFeatures(nullptr, 0, features);
  EXPECT_TRUE(features.GetFeatures().empty());
}

TEST_F(ConstraintListTest, NotSameAsPaperSizeNeverMatchesSameAsPaperSize) {
  LoadArrays(R"(
*ConstraintsArray: OutputSize
{
  *Constraint: LIST(OutputPaperSize_NotSameAsPaperSize:LIST(A4,A3), NOTALLOW, NONE, MSG)
}
*ConstraintsArray: PlainOutputSize
{
  *Constraint: LIST(OutputPaperSize:A4, CHECKED, NONE)
}
)");
  // PaperSize is A4: the plain target names and matches SameAsPaperSize.
  EXPECT_EQ(Evaluate("OutputPaperSize", "SameAsPaperSize").GetKind(), 7);
  // A3 is in the suffixed entry's list but is not the plain entry's A4, so this 5 comes from the
  // first array alone.
  EXPECT_EQ(Evaluate("OutputPaperSize", "A3").GetKind(), 5);
  Qvpf::CCstOptionsInfo options;
  arrays_[0]->CollectConstrainedOptions(nullptr, 0, "OutputPaperSize", options);
  // Trigger entries list no constrained options.
  EXPECT_TRUE(options.GetOptions().empty());

  LoadArrays(R"(
*ConstraintsArray: OutputSize
{
  *Constraint: LIST(OutputPaperSize_NotSameAsPaperSize.LIST(A4,A3), NOTALLOW, NONE, MSG)
}
)");
  // No CHECKED array is loaded this time, so the suffixed entry's failure to match shows as 0 and
  // not as 7.
  EXPECT_EQ(Evaluate("OutputPaperSize", "SameAsPaperSize").GetKind(), 0);
  EXPECT_EQ(Evaluate("OutputPaperSize", "A4").GetKind(), 5);
  options = Qvpf::CCstOptionsInfo();
  arrays_[0]->CollectConstrainedOptions(nullptr, 0, "OutputPaperSize", options);
  // The same entry written with "." does list its options, in the order of its LIST and each with
  // the entry's kind and message.
  EXPECT_EQ(options.GetOptions(), (std::vector<Qvpf::ConstrainedOption>{{"A4", 5, "MSG"}, {"A3", 5, "MSG"}}));
}

TEST_F(ConstraintListTest, SolutionKeywordsLoadTimeAndEvaluationTime) {
  LoadArrays(R"(
*ConstraintMacro: FirstBin
{
  *Return: LIST(Center,Auto)
}
*ConstraintsArray: Keywords
{
  *Constraint: LIST(Staple.A, SILENTCHANGE, LIST(Duplex.CURRENT, Binding.CURRENT_PAPERSIZE,)"
            R"( OutputBin.@FirstBin, OutputBin.@Missing, Binding.CURRENT_OUTPUTPAPERSIZE, Duplex.DEFAULT))
}
)");
  // CURRENT was replaced by None when the array was loaded, so this later change must not show in
  // the solutions.
  manager_->options["Duplex"] = "DuplexTumble";  // after loading: CURRENT stays what it was
  manager_->options.erase("OutputPaperSize");    // unreadable: nothing is added
  CWhyCstInfo why;
  view_->SetOption("PaperSize", "A5");  // evaluation-time keywords see pending values
  // Staple is not set in the view here: the option passed in is enough for the entry to match.
  arrays_[0]->Evaluate(nullptr, 0, "Staple", "A", why);
  // Traced in order: CURRENT gives the None from loading, CURRENT_PAPERSIZE the pending A5, and
  // @FirstBin the first item of the macro's list, Center. The unknown macro and the erased output
  // size add nothing, and DEFAULT gives the factory default None. Duplex therefore appears twice,
  // as equal solutions are not merged.
  EXPECT_EQ(csttest::Settings(why.GetSolutions()), "Duplex=None/1 Binding=A5/1 OutputBin=Center/1 Duplex=None/1");
}

// "UserID$<1" asks for a text shorter than one character. The default "abc" has three and fails,
// the empty text has none and holds, and the pending "x" has one and fails again.
TEST_F(ConstraintListTest, ConditionsOnUnknownAndUnreadableFeaturesAndTextLengths) {
  LoadArrays(R"(
*ConstraintsArray: Unknown
{
  *Constraint: LIST(NoSuchFeature.X, NORMAL, NONE)
  *Constraint: LIST(Staple.A, NOTALLOW, NONE)
}
*ConstraintsArray: Unreadable
{
  *Constraint: LIST(Binding.Left, NORMAL, NONE)
  *Constraint: LIST(Staple.B, NOTALLOW, NONE)
}
*ConstraintsArray: UserIdNeeded
{
  *Constraint: LIST(UserID$<1, NORMAL, NONE)
  *Constraint: LIST(Duplex.DuplexTumble, NOTALLOW, NONE)
}
)");
  // A condition on a feature the device model does not know is ignored.
  EXPECT_EQ(Evaluate("Staple", "A").GetKind(), 5);
  // A known feature that cannot be read makes the entry not apply.
  EXPECT_EQ(Evaluate("Staple", "B").GetKind(), 5);
  // Erasing the option leaves Binding declared but without a present value, unlike NoSuchFeature,
  // which is not declared at all. The two cases have opposite results.
  manager_->options.erase("Binding");
  EXPECT_EQ(Evaluate("Staple", "B").GetKind(), 0);
  // Text-length conditions read the (wide) value.
  EXPECT_EQ(Evaluate("Duplex", "DuplexTumble").GetKind(), 0);
  manager_->options["UserID"] = "";
  CWhyCstInfo why = Evaluate("Duplex", "DuplexTumble");
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(csttest::Settings(why.GetCauses()), "UserID=/0");
  // A pending value counts as the present value.
  view_->SetOption("UserID", "x");
  // The result still holds kind 5 from the call before, so a fresh one is needed for the 0 to mean
  // anything.
  why = CWhyCstInfo();
  arrays_[2]->Evaluate(nullptr, 0, "Duplex", "DuplexTumble", why);
  EXPECT_EQ(why.GetKind(), 0);
}

TEST_F(ConstraintListTest, ConstrainedOptionsOfActingConditions) {
  LoadArrays(R"(
*ConstraintsArray: PaperRules
{
  *Constraint: LIST(Duplex.None, NORMAL, NONE)
  *Constraint: LIST(PaperSize.LIST(A3,A5), NOTALLOW, NONE, MSG_SIZE)
  *Constraint: LIST(PaperSize.A4, NORMAL, NONE)
}
)");
  Qvpf::CCstOptionsInfo options;
  // An entry is not its own condition: with the current A4 the refusal of
  // A3 and A5 applies; the NORMAL entry lists nothing.
  arrays_[0]->CollectConstrainedOptions(nullptr, 0, "PaperSize", options);
  EXPECT_EQ(options.GetOptions(), (std::vector<Qvpf::ConstrainedOption>{{"A3", 5, "MSG_SIZE"}, {"A5", 5, "MSG_SIZE"}}));

  options = Qvpf::CCstOptionsInfo();
  LoadArrays(R"(
*ConstraintsArray: PaperRules
{
  *Constraint: LIST(Duplex.None, NORMAL, NONE)
  *Constraint: LIST(PaperSize.LIST(A3,A5), NOTALLOW, NONE, MSG_SIZE)
  *Constraint: LIST(PaperSize:A4, HIDE, NONE)
}
*ConstraintsArray: More
{
  *Constraint: LIST(PaperSize.!A5, CHECKED, NONE, MSG_CHECKED)
}
)");
  // With A3 present, neither of the other PaperSize entries is asked to hold: entries of the
  // feature in question are not conditions for each other.
  manager_->options["PaperSize"] = "A3";
  for (const auto& array : arrays_) array->CollectConstrainedOptions(nullptr, 0, "PaperSize", options);
  // The arrays share one list. PaperRules enters A3 and A5 with 5; "!A5" then stands for the
  // remaining declared options A4 and A3 with 7. A3 keeps its place but takes the later kind and
  // message, A4 is added at the end, and A5 stays as it was.
  EXPECT_EQ(options.GetOptions(), (std::vector<Qvpf::ConstrainedOption>{
                                      {"A3", 7, "MSG_CHECKED"}, {"A5", 5, "MSG_SIZE"}, {"A4", 7, "MSG_CHECKED"}}));
  options = Qvpf::CCstOptionsInfo();
  // Duplex is the only condition from another feature in PaperRules, so changing it away from None
  // switches off the whole array.
  manager_->options["Duplex"] = "DuplexTumble";
  arrays_[0]->CollectConstrainedOptions(nullptr, 0, "PaperSize", options);
  EXPECT_TRUE(options.GetOptions().empty());
}

TEST_F(ConstraintListTest, MacroSwitchesReachedByMatchingEntries) {
  LoadArrays(R"(
*ConstraintsArray: OutputBinByFinisher
{
  *Constraint: LIST(OutputBin.!@CM_OutputBin, NOTALLOW, OutputBin.Auto)
  *Constraint: LIST(Duplex, SHOW, NONE)
  *Constraint: LIST(AllProp:OPEN, SILENTCHANGE, NONE)
}
)");
  Qvpf::CMacroSwitchMap recorder;
  // The view works with the test's own recorder, which is gone before the fixture's view is, so
  // the view has to be given null before the test ends.
  view_->SetMacroSwitchMap(&recorder);
  // Finisher is None, so the macro returns Auto and Center; the "!" turns that into a match for
  // FinisherTray. Reading the macro passes its switch on Finisher, which is what the recorder
  // notes.
  CWhyCstInfo why = Evaluate("OutputBin", "FinisherTray");
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(csttest::Settings(why.GetSolutions()), "OutputBin=Auto/5");
  // Every entry but the trigger copies the switches with its own kind.
  EXPECT_EQ(csttest::Settings(why.GetMacroSwitches()), "Finisher=None/5 Finisher=None/6");
  // Nothing matches: the recorder is cleared for each entry, nothing copied.
  why = Evaluate("OutputBin", "Center");
  EXPECT_EQ(why.GetKind(), 0);
  EXPECT_TRUE(why.GetMacroSwitches().empty());
  EXPECT_TRUE(recorder.GetSwitches().empty());
  // Without a recorder no switches are added.
  view_->SetMacroSwitchMap(nullptr);
  EXPECT_TRUE(Evaluate("OutputBin", "FinisherTray").GetMacroSwitches().empty());
  // The return value tells whether switches could be added: false here, as the view has no
  // recorder.
  EXPECT_FALSE(arrays_[0]->GetConstraints()[0]->AddMacroSwitches(why));
}

TEST_F(ConstraintListTest, ArraysLoadInDescriptionOrderByKeyword) {
  LoadArrays(R"(
*ConstraintsArray: B
{
  *Constraint: LIST(Staple.A, NOTALLOW, NONE)
}
*ForcedConstraintsArray: F
{
  *Constraint: LIST(Staple.B, NOTALLOW, NONE)
  *Constraint: LIST(Staple.Off, SHOW, NONE)
}
*ConstraintsArray: A
{
  *Constraint: LIST(Duplex.None, NOTALLOW, NONE)
}
)");
  // The forced array between the two is left out because its keyword differs, and B stays before A
  // because the order is the description's and not the alphabet's.
  ASSERT_EQ(arrays_.size(), 2u);
  EXPECT_EQ(arrays_[0]->GetName(), "B");
  EXPECT_EQ(arrays_[1]->GetName(), "A");
  std::vector<std::unique_ptr<CConstraintsArray>> forced;
  // The same description is read again with the other keyword into a list of its own; the 1
  // returned matches the single array found.
  EXPECT_EQ(Qvpf::LoadConstraintsArrays(access_.get(), view_.get(), "*ForcedConstraintsArray:", forced), 1u);
  EXPECT_EQ(forced[0]->GetConstraints().size(), 2u);
  EXPECT_EQ(forced[0]->GetConstraints()[1]->GetText(), "LIST(Staple.Off,SHOW,NONE)");
}

}  // namespace
