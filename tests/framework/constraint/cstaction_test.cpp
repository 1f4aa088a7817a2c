// The constraint actions: what each kind sets, which messages it makes and
// shows in which order, and what it answers, over a scripted handler (the
// lock rules running for real on a customized driver), a map manager and a
// creator of recording messages.
#include "framework/constraint/cstaction.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/framework/constraint/cst_test_support.h"
#include "framework/constraint/csthandler.h"
#include "tests/framework/constraint/cstaction_engine.h"
#include "tests/framework/constraint/cstaction_fakes.h"

namespace {

using actiontest::Events;
using actiontest::FakeCreator;
using actiontest::LockHandler;
using actiontest::LockManager;
using Qvpf::CConstraintAction;
using Qvpf::CWhyCstInfo;

// Checks the constraint actions twice: first over scripted doubles, then over a handler built from
// a small compiled description. In the first part the manager and the messages write to one event
// list, so comparing that list checks both what was done and in which order. Settings, scripts and
// events outlive a single run, so loops clear the list and restore what the next run depends on.
// The second part lets the handler itself choose the action and looks at the settings that result
// when a rule touches a locked feature.
class ActionTest : public ::testing::Test {
 protected:
  // Starts uncustomized, so the lock rules stay out of the way until a test turns them on. The
  // recorded cause, Binding=Right, differs from the pair to be set, Binding=Left, so a message
  // that mixed up causes and changes would give a different event text.
  ActionTest() {
    manager.customized = false;
    manager.options = {{"WarningDisplaying", "Show"}, {"Duplex", "Off"}, {"Staple", "Off"}, {"PaperSize", "A4"}};
    manager.groups[0] = {"A4", "Letter", "A5"};
    manager.featureAttributes[{"PaperSize", "DefaultOption"}] = {"Letter"};
    handler.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Staple", "On"}, {"Binding", "Left"}};
    why.SetMessageName("MSG");
    why.AddCause("Binding", "Right", 3);
  }

  // Makes the action of `kind`, executes it once and deletes it.
  bool Execute(int32_t kind, const std::string& feature = "Duplex", const std::string& option = "On",
               Qvpf::CCstMessageCreator* messages = nullptr, bool useCreator = true) {
    std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(kind));
    EXPECT_EQ(action->GetKind(), kind);
    // A default argument cannot name the member creator, so null stands for it here;
    // useCreator=false is what lets a real null reach the action.
    if (messages == nullptr && useCreator) messages = &creator;
    return action->Execute(feature, option, &manager, why, &handler, messages);
  }
  bool ExecuteWithoutCreator(int32_t kind) { return Execute(kind, "Duplex", "On", nullptr, false); }

  // The list comes first because manager and creator keep its address: members are destroyed in
  // reverse order, so it outlives both. In the same way the handler follows the manager its view
  // is built on.
  Events events;
  LockManager manager{&events};
  LockHandler handler{&manager};
  FakeCreator creator{&events};
  CWhyCstInfo why;
};

const std::vector<std::string> kAppliedSet = {"set Duplex=On", "set Staple=On", "set Binding=Left"};

// Puts the sets after the message events in an expected list: the message must be gone before the
// first setting moves.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(CreateConstraintActionTest, EachKindGetsItsClass) {
  struct Case {
    int32_t kind;
    bool (*is)(CConstraintAction*);
  } cases[] = {
      {0, [](CConstraintAction* a) { return dynamic_cast<Qvpf::CConstraintAction_Normal*>(a) != nullptr; }},
      {1, [](CConstraintAction* a) { return dynamic_cast<Qvpf::CConstraintAction_SilentChange*>(a) != nullptr; }},
      {2, [](CConstraintAction* a) { return dynamic_cast<Qvpf::CConstraintAction_Change*>(a) != nullptr; }},
      {3, [](CConstraintAction* a) { return dynamic_cast<Qvpf::CConstraintAction_SelectionChange*>(a) != nullptr; }},
      {4, [](CConstraintAction* a) { return dynamic_cast<Qvpf::CConstraintAction_Selection*>(a) != nullptr; }},
      {5, [](CConstraintAction* a) { return dynamic_cast<Qvpf::CConstraintAction_NotAllow*>(a) != nullptr; }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(c.kind));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(c.is(action.get())) << c.kind;
    EXPECT_EQ(action->GetKind(), c.kind);
  }
  // The kinds tried outside 0 to 5, even negative ones, share one class but keep their own number:
  // 42 still answers 42.
  for (int32_t kind : {6, 7, 8, 9, -1, 42}) {
    std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(kind));
    EXPECT_NE(dynamic_cast<Qvpf::CConstraintAction_NoSolution*>(action.get()), nullptr) << kind;
    EXPECT_EQ(action->GetKind(), kind);
  }
}

TEST_F(ActionTest, NormalSetsTheOptionWithoutResolving) {
  EXPECT_TRUE(Execute(Qvpf::kCstNormal));
  EXPECT_EQ(events, (std::vector<std::string>{"set Duplex=On"}));
  EXPECT_EQ(handler.resolveCalls, 0);

  manager.refusedSets = {"Duplex"};
  EXPECT_FALSE(Execute(Qvpf::kCstNormal, "Duplex", "Off"));
  std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(Qvpf::kCstNormal));
  EXPECT_FALSE(action->ResolveAndApply("Duplex", "Off", &manager, &handler));
}

// Kind 1 is silent, kind 2 informs with the changes to be made, and kind 3 asks with the causes
// first and the changes second. For kinds 2 and 3, hiding warnings drops the message and applies
// the set as if accepted.
TEST_F(ActionTest, AcceptedChangeShowsWhatItsKindShowsAndAppliesTheFinalSet) {
  struct Case {
    int32_t kind;
    bool warnings;
    std::vector<std::string> events;
  } cases[] = {
      {1, true, kAppliedSet},
      {2, true,
       Then({"ShowCauses kind2:MSG Duplex=On [Duplex=On Staple=On Binding=Left]", "delete kind2:MSG"}, kAppliedSet)},
      {2, false, kAppliedSet},
      {3, true,
       Then({"ConfirmChanges kind3:MSG Duplex=On [Binding=Right] [Duplex=On Staple=On Binding=Left]",
             "delete kind3:MSG"},
            kAppliedSet)},
      {3, false, kAppliedSet},
      // The selection's message decides whatever the warning setting.
      {4, false,
       Then({"ShowCauses kind4:MSG Duplex=On [Duplex=On Staple=On Binding=Left]", "delete kind4:MSG"}, kAppliedSet)},
  };
  for (const Case& c : cases) {
    events.clear();
    manager.options["WarningDisplaying"] = c.warnings ? "Show" : "Hide";
    EXPECT_TRUE(Execute(c.kind)) << c.kind;
    EXPECT_EQ(events, c.events) << c.kind << (c.warnings ? " warnings" : " silent");
  }
}

// A No comes back through ConfirmChanges for kind 3 and through ShowCauses for kind 4. Either way
// the message is deleted and no set event follows, because the answer is taken before anything is
// applied.
TEST_F(ActionTest, DeclinedQuestionLeavesEverythingAsItWas) {
  creator.script.confirm = false;
  EXPECT_FALSE(Execute(Qvpf::kCstSelectionChange));
  EXPECT_EQ(events, (std::vector<std::string>{
                        "ConfirmChanges kind3:MSG Duplex=On [Binding=Right] [Duplex=On Staple=On Binding=Left]",
                        "delete kind3:MSG"}));
  EXPECT_EQ(manager.options["Duplex"], "Off");

  events.clear();
  creator.script.showCauses = false;
  EXPECT_FALSE(Execute(Qvpf::kCstSelection));
  EXPECT_EQ(events, (std::vector<std::string>{"ShowCauses kind4:MSG Duplex=On [Duplex=On Staple=On Binding=Left]",
                                              "delete kind4:MSG"}));
}

// Without a creator no message appears: information is skipped, a question
// that cannot be asked is a No, and the selection takes the standard
// message's answer (accept).
TEST_F(ActionTest, WithoutMessagesNothingIsShownAndAnUnaskedQuestionIsNo) {
  // Kind 3 shows the difference: with warnings on it has to ask, cannot, and sets nothing; with
  // warnings off no question is due and the set is applied.
  struct Case {
    int32_t kind;
    bool warnings;
    bool applied;
  } cases[] = {{1, true, true},  {2, true, true},  {3, true, false},
               {3, false, true}, {4, true, true},  {5, true, false}};
  for (const Case& c : cases) {
    for (bool creatorMakesNothing : {false, true}) {
      events.clear();
      manager.options["WarningDisplaying"] = c.warnings ? "Show" : "Hide";
      creator.script.noMessages = creatorMakesNothing;
      const bool answer = creatorMakesNothing ? Execute(c.kind) : ExecuteWithoutCreator(c.kind);
      EXPECT_EQ(answer, c.applied) << c.kind;
      EXPECT_EQ(events, c.applied ? kAppliedSet : std::vector<std::string>{}) << c.kind;
    }
  }
}

// The creator answers kind 3 with a message that is not a CCstMessage_08, so ConfirmChanges is not
// available on it. The single delete event shows that it was released without being shown.
TEST_F(ActionTest, SelectionChangeWithAMessageThatAsksNothingIsNotApplied) {
  creator.script.plainQuestion = true;
  EXPECT_FALSE(Execute(Qvpf::kCstSelectionChange));
  EXPECT_EQ(events, (std::vector<std::string>{"delete kind3:MSG"}));
}

// The message lists the causes held in why, in the order they were added: Binding=Right from the
// constructor, then Staple=On from here. The handler is not asked, as there is no change to
// resolve.
TEST_F(ActionTest, NotAllowShowsTheCausesAndSetsNothing) {
  why.AddCause("Staple", "On", 5);
  EXPECT_FALSE(Execute(Qvpf::kCstNotAllow));
  EXPECT_EQ(events, (std::vector<std::string>{"ShowCauses kind5:MSG Duplex=On [Binding=Right Staple=On]",
                                              "delete kind5:MSG"}));
  EXPECT_EQ(handler.resolveCalls, 0);
  std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(Qvpf::kCstNotAllow));
  EXPECT_FALSE(action->ResolveAndApply("Duplex", "On", &manager, &handler));
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(ActionTest, DisplayKindsNeverApply) {
  for (int32_t kind : {6, 7, 8, 9, 12}) {
    EXPECT_FALSE(Execute(kind)) << kind;
    std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(kind));
    EXPECT_FALSE(action->ResolveAndApply("Duplex", "On", &manager, &handler)) << kind;
  }
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(handler.resolveCalls, 0);
}

// On a customized driver a change that would move a locked setting is
// refused with the warning of the lock; nothing is set.
TEST_F(ActionTest, LockedRefusalShowsItsWarning) {
  manager.customized = true;
  manager.Lock("Staple");
  for (bool installable : {false, true}) {
    // Listing the locked feature as installable switches the warning from 113 to 115. The plain
    // case runs first because the list is not taken out again.
    if (installable) manager.featureOptions["InstallableOptionList"] = {"Staple"};
    const std::string warning = installable ? "WARNING_115" : "WARNING_113";
    for (int32_t kind : {1, 2, 3, 4}) {
      events.clear();
      EXPECT_FALSE(Execute(kind)) << kind;
      // The name has no kind prefix because the warning comes from CreateByName. It appears
      // through Show, even for the silent kind 1, and replaces the usual message of kinds 2 to 4.
      EXPECT_EQ(events, (std::vector<std::string>{"Show " + warning, "delete " + warning})) << kind;
    }
  }
  EXPECT_EQ(manager.options["Duplex"], "Off");
}

TEST_F(ActionTest, RefusedPaperSizeAppliesTheSubstituteBeforeTheWarning) {
  manager.customized = true;
  manager.Lock("Staple");
  // A3 is refused because its final set moves the locked Staple from Off to On. With A4 marked as
  // not allowed as well, the paper cannot simply stay as it is, so it goes to Letter.
  handler.finalSets[{"PaperSize", "A3"}] = {{"PaperSize", "A3"}, {"Staple", "On"}};
  handler.constrained["PaperSize"]["A4"] = Qvpf::kCstNotAllow;  // the current size no longer fits
  for (int32_t kind : {1, 2, 3, 4}) {
    events.clear();
    // The previous kind left Letter behind; each run must start from the size that has to be
    // replaced.
    manager.options["PaperSize"] = "A4";
    EXPECT_FALSE(Execute(kind, "PaperSize", "A3")) << kind;
    EXPECT_EQ(events, (std::vector<std::string>{"set PaperSize=Letter", "Show WARNING_113", "delete WARNING_113"}))
        << kind;
  }
  // Resolving without messages still sets the substitute, and still answers
  // that the requested change was not made.
  events.clear();
  manager.options["PaperSize"] = "A4";
  std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(Qvpf::kCstSilentChange));
  EXPECT_FALSE(action->ResolveAndApply("PaperSize", "A3", &manager, &handler));
  EXPECT_EQ(events, (std::vector<std::string>{"set PaperSize=Letter"}));
}

// A refusal that asks for no message (a plain resolution) is still a
// refusal for every kind: no question about changes that cannot be made,
// nothing set, the answer false.
TEST_F(ActionTest, RefusalWithoutMessageIsReportedAsRefused) {
  // The handler still adds its three pairs, but answers false without flagging them partial, so
  // none is set. No lock is involved here, hence no warning.
  handler.resolveAnswer = false;
  for (int32_t kind : {1, 2, 3, 4}) {
    events.clear();
    EXPECT_FALSE(Execute(kind)) << kind;
    EXPECT_TRUE(events.empty()) << kind << ": " << (events.empty() ? "" : events.front());
    std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(kind));
    EXPECT_FALSE(action->ResolveAndApply("Duplex", "On", &manager, &handler)) << kind;
  }
  // Pairs flagged partial are set although the change was refused.
  handler.resolvePartial = true;
  for (int32_t kind : {1, 2, 3, 4}) {
    events.clear();
    EXPECT_FALSE(Execute(kind)) << kind;
    EXPECT_EQ(events, kAppliedSet) << kind;
  }
}

// ResolveAndApply takes no message creator, so even kinds 3 and 4, which ask in Execute, apply the
// set directly. WarningDisplaying is Show here, so hidden warnings are not the reason.
TEST_F(ActionTest, ResolveAndApplyNeverTalksToTheUser) {
  for (int32_t kind : {1, 2, 3, 4}) {
    events.clear();
    std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(kind));
    EXPECT_TRUE(action->ResolveAndApply("Duplex", "On", &manager, &handler)) << kind;
    EXPECT_EQ(events, kAppliedSet) << kind;
  }
}

TEST_F(ActionTest, SetsTheManagerRefusesAreLoggedAndKeptWhileTheRestIsApplied) {
  manager.refusedSets = {"Staple"};
  csttest::DebugCapture debug;
  // Made here instead of through the fixture's Execute, which deletes its action, because the
  // failed pairs are read from the action afterwards.
  std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(Qvpf::kCstSilentChange));
  EXPECT_TRUE(action->Execute("Duplex", "On", &manager, why, &handler, &creator));
  EXPECT_EQ(events, (std::vector<std::string>{"set Duplex=On", "set Staple=On failed", "set Binding=Left"}));
  auto* base = dynamic_cast<Qvpf::CConstraintActionBase*>(action.get());
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->GetFailedSolutions().size(), 1u);
  EXPECT_EQ(base->GetFailedSolutions()[0].feature, "Staple");
  const auto lines = debug.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Staple=On"), std::string::npos) << lines[0];
}

TEST_F(ActionTest, MissingManagerOrHandlerSetsNothing) {
  for (int32_t kind : {0, 1, 2, 3, 4}) {
    std::unique_ptr<CConstraintAction> action(Qvpf::CreateConstraintAction(kind));
    EXPECT_FALSE(action->Execute("Duplex", "On", nullptr, why, &handler, &creator)) << kind;
    // Kind 0 is left out because it sets its option without resolving, so a null handler does not
    // stop it.
    if (kind != 0) {
      EXPECT_FALSE(action->Execute("Duplex", "On", &manager, why, nullptr, &creator)) << kind;
    }
  }
  EXPECT_TRUE(events.empty());
}

}  // namespace

// ---------------------------------------------------------------------------
// The actions over the real constraint handler of a small description.

namespace {

// Both rules lead to a feature marked NotChange whose default differs from what the rule wants:
// MultipleUp=2 silently asks for ImageOrder=RTL, and Duplex=On asks for Staple=On with a message.
const char kLockedDescription[] = R"(*DimoutNotAllowPolicy: NOTALLOW
*Feature: MultipleUp
{
  *DefaultOption: 1
  *Option: 1
  *Option: 2
}
*Feature: ImageOrder
{
  *DefaultOption: LTR
  *CustomizeFlag: NotChange
  *Option: LTR
  *Option: RTL
}
*Feature: Duplex
{
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: Staple
{
  *DefaultOption: Off
  *CustomizeFlag: NotChange
  *Option: Off
  *Option: On
}
*Feature: WarningDisplaying
{
  *DefaultOption: Show
  *Option: Show
  *Option: Hide
}
*ConstraintsArray: Layout
{
  *Constraint: LIST(MultipleUp.2, SILENTCHANGE, ImageOrder.RTL)
}
*ConstraintsArray: Finishing
{
  *Constraint: LIST(Duplex.On, CHANGE, Staple.On)
}
)";

class ActionEngineTest : public csttest::ConstraintTest {
 protected:
  // The order is fixed: the base fixture first, then Load, which provides description_, then the
  // manager built on it, and last the handler built on both.
  void SetUp() override {
    csttest::ConstraintTest::SetUp();
    Load(kLockedDescription);
    customized_ = std::make_unique<actiontest::CustomizedDescriptionManager>(description_.get());
    handler_.reset(Qvpf::CreateConstraintHandler(description_.get(), customized_.get()));
    ASSERT_NE(handler_, nullptr);
  }

  // The data manager's way: the handler makes the action, which is run once.
  bool Change(const std::string& feature, const std::string& option) {
    CWhyCstInfo why;
    std::unique_ptr<CConstraintAction> action(handler_->CreateAction(feature, option, why));
    if (action == nullptr) return false;
    const bool applied = action->Execute(feature, option, customized_.get(), why, handler_.get(), &creator_);
    // Evaluating an option can leave values pending in the handler's view. They must be gone after
    // the action, or a later evaluation would see settings that were not made.
    EXPECT_TRUE(handler_->GetCstDMM()->GetOverrides().empty()) << "pending values left behind";
    return applied;
  }

  Events events_;
  FakeCreator creator_{&events_};
  std::unique_ptr<actiontest::CustomizedDescriptionManager> customized_;
  std::unique_ptr<Qvpf::ICstHandler> handler_;
};

// The lock does not block this change: MultipleUp=2 goes through, the RTL it would bring is
// dropped, and no warning appears. In the Duplex test below the lock refuses the whole change
// instead.
TEST_F(ActionEngineTest, MultipleUpKeepsTheLockedImageOrder) {
  EXPECT_TRUE(Change("MultipleUp", "2"));
  EXPECT_EQ(customized_->options["MultipleUp"], "2");
  EXPECT_EQ(customized_->options["ImageOrder"], "LTR");
  EXPECT_TRUE(events_.empty());

  // Without customization the image order follows.
  customized_->customized = false;
  customized_->options["MultipleUp"] = "1";
  EXPECT_TRUE(Change("MultipleUp", "2"));
  EXPECT_EQ(customized_->options["ImageOrder"], "RTL");
}

TEST_F(ActionEngineTest, ChangeOfALockedSettingIsRefusedWithTheWarning) {
  EXPECT_FALSE(Change("Duplex", "On"));
  EXPECT_EQ(events_, (std::vector<std::string>{"Show WARNING_113", "delete WARNING_113"}));
  EXPECT_EQ(customized_->options["Duplex"], "Off");
  EXPECT_EQ(customized_->options["Staple"], "Off");

  events_.clear();
  customized_->customized = false;
  EXPECT_TRUE(Change("Duplex", "On"));
  // Nothing follows the colon in the tag because the rule gives no message name. The list holds
  // the requested pair as well as the one the rule adds.
  EXPECT_EQ(events_, (std::vector<std::string>{"ShowCauses kind2: Duplex=On [Duplex=On Staple=On]", "delete kind2:"}));
  EXPECT_EQ(customized_->options["Staple"], "On");
}

}  // namespace
