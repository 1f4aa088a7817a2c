// The sample printer's constraint entries: every entry loads, names only
// features and options of the sample description, and the entries cover
// every target kind, action kind and macro form. The rules are checked
// with a small chained resolution that follows the handler's steps
// (normal arrays with chained solutions, then every resulting pair against
// the forced arrays).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "framework/constraint/constraintlist.h"
#include "framework/constraint/cstmacro.h"
#include "framework/constraint/cstsyntax.h"
#include "tests/framework/constraint/cst_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::CConstraintsArray;
using Qvpf::CWhyCstInfo;
using ArrayList = std::vector<std::unique_ptr<CConstraintsArray>>;

// Holds the sample's normal and forced arrays and resolves changes against them. Two layers of
// state matter: tests write the installed settings into the manager's options, while a resolution
// puts its trial values into the view, where they shadow those settings until the overrides are
// cleared.
class SampleConstraintsTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // description being there.
    ASSERT_NE(Description(), nullptr);
    access_ = std::make_unique<Qvpf::CKWLAccess>(Description());
    manager_ = std::make_unique<csttest::DescriptionManager>(Description());
    // Rules that compare paper sides need these dimensions; the description manager is given them
    // separately.
    csttest::AddSamplePaperDimensions(*manager_);
    view_ = std::make_unique<Qvpf::CCstDMM>(manager_.get());
    {
      // The capture covers the loading alone. Its lines are copied out before it ends, and the
      // first test checks that there were none.
      csttest::DebugCapture capture;
      Qvpf::LoadConstraintsArrays(access_.get(), view_.get(), "*ConstraintsArray:", normal_);
      Qvpf::LoadConstraintsArrays(access_.get(), view_.get(), "*ForcedConstraintsArray:", forced_);
      loadLines_ = capture.Lines();
    }
  }

  // One result object passes through all the arrays, so the causes and solutions of several
  // matching entries add up in array order. When no entry matches, the kind stays 0.
  CWhyCstInfo Evaluate(const ArrayList& arrays, const std::string& feature, const std::string& option) {
    CWhyCstInfo why;
    for (const auto& array : arrays) array->Evaluate(nullptr, 0, feature, option, why);
    return why;
  }

  // One step of the chained resolution: evaluate with the candidate
  // pending, refuse an unselectable kind, follow the solutions of a change
  // kind one level deeper.
  bool ChangeOption(const std::string& feature, const std::string& option, bool forced, unsigned depth) {
    // Solutions that keep undoing each other would recurse without end. Stopping here counts as a
    // refusal, and the flag lets a test tell such a cycle from a real refusal.
    if (depth >= 20) {
      depthLimitReached_ = true;
      return false;
    }
    std::string present;
    // A feature that cannot be read counts as empty, so pseudo features such as Printing can be
    // changed too.
    if (view_->GetOption(feature, present) != S_OK) present.clear();
    // A solution that is already in force needs no further step. The requested change at depth 0
    // is still evaluated, because the forced pass asks about values that the normal pass has
    // already made pending.
    if (depth > 0 && present == option) return true;
    // Entries read settings through the view, so the candidate must be pending while they are
    // evaluated. The former value is put back right after, so that a refusal leaves this feature
    // as it was.
    view_->SetOption(feature, option);
    CWhyCstInfo why = Evaluate(forced ? forced_ : normal_, feature, option);
    view_->SetOption(feature, present);
    const int kind = why.GetKind();
    // Kinds 5, 8 and 9 refuse. Kinds 1 to 4 carry solutions to follow, and the others, 0 included,
    // accept the change without more steps.
    if (kind == 5 || kind == 8 || kind == 9) return false;
    // The option is set again before its solutions are followed, so their own evaluation sees it.
    // If a deeper step is refused, the settings made so far stay pending; Resolve clears them at
    // its end.
    view_->SetOption(feature, option);
    if (kind >= 1 && kind <= 4) {
      for (const auto& s : why.GetSolutions())
        if (!ChangeOption(s.feature, s.option, forced, depth + 1)) return false;
    }
    return true;
  }

  // The settings a change implies ("F=O ..."), or "refused".
  std::string Resolve(const std::string& feature, const std::string& option) {
    // Starts with nothing pending, so the outcome depends on the manager's options alone.
    view_->ClearOverrides();
    Qvpf::CFinalSolutionsInfo final;
    bool possible = ChangeOption(feature, option, false, 0);
    if (possible) {
      for (const auto& [f, o] : view_->GetOverrides()) final.AddSolution(f, o);
      // A chain may come back and change the requested feature itself. The change then did not
      // hold, even though no step was refused.
      possible = final.ContainsSolution(feature, option);
    }
    if (possible) {
      // The forced pass ignores what ChangeOption returns, so a refusal has to show in the pending
      // values. With this override gone, a refused request puts the installed value back; that
      // value then replaces the requested one in the final pairs, and ContainsSolution fails. For
      // another feature, a refusal leaves the value of the normal pass.
      view_->RemoveOverride(feature);
      const auto pairs = final.GetSolutions();
      for (const auto& pair : pairs) ChangeOption(pair.feature, pair.option, true, 0);
      // A feature that already has a pair gets its new option in place, and a new one goes to the
      // end. The pairs of the normal pass were added in name order, so changes that come only from
      // the forced pass stand last in the result.
      for (const auto& [f, o] : view_->GetOverrides()) final.AddSolution(f, o);
      possible = final.ContainsSolution(feature, option);
    }
    view_->ClearOverrides();
    if (!possible) return "refused";
    std::string out;
    // Settings equal to the installed ones are left out, except for the requested feature, which
    // is listed even when its value does not change.
    for (const auto& s : final.GetSolutions()) {
      std::string before;
      // Only what changes.
      if (manager_->GetOptionString(s.feature, before) == S_OK && before == s.option && s.feature != feature) continue;
      out += (out.empty() ? "" : " ") + s.feature + "=" + s.option;
    }
    return out;
  }

  // Collects the two lists apart and then merges them, because a forced kind follows other rules
  // than the strongest-wins rule within one list. A feature without a constraint has no key in the
  // map.
  std::map<std::string, int> ConstrainedFeatures() {
    Qvpf::CCstFeaturesInfo normal;
    Qvpf::CCstFeaturesInfo forced;
    for (const auto& array : normal_) array->CollectConstrainedFeatures(nullptr, 0, normal);
    for (const auto& array : forced_) array->CollectConstrainedFeatures(nullptr, 0, forced);
    normal.MergeForced(forced);
    std::map<std::string, int> out;
    for (const auto& f : normal.GetFeatures()) out[f.feature] = f.kind;
    return out;
  }

  std::unique_ptr<Qvpf::CKWLAccess> access_;
  std::unique_ptr<csttest::DescriptionManager> manager_;
  std::unique_ptr<Qvpf::CCstDMM> view_;
  ArrayList normal_;
  ArrayList forced_;
  std::vector<std::string> loadLines_;
  bool depthLimitReached_ = false;
};

TEST_F(SampleConstraintsTest, EveryEntryLoadsAndNamesOnlyFeaturesAndOptionsOfTheSample) {
  EXPECT_TRUE(loadLines_.empty()) << csttest::Join(loadLines_);
  // The lower bounds keep the loops below from passing on an empty load, and leave room for more
  // entries.
  ASSERT_GE(normal_.size(), 40u);
  ASSERT_GE(forced_.size(), 4u);

  // These two names have no option list in the description, but entries may be attached to them.
  const std::set<std::string> pseudo = {"Printing", "AllProp"};
  auto known = [&](const std::string& feature) { return manager_->optionLists.count(feature) != 0; };
  // An empty list belongs to a feature with free values, so whatever option is named for it is
  // accepted.
  auto isOption = [&](const std::string& feature, const std::string& option) {
    const auto& list = manager_->optionLists[feature];
    return list.empty() || std::find(list.begin(), list.end(), option) != list.end();
  };
  for (const ArrayList* arrays : {&normal_, &forced_}) {
    for (const auto& array : *arrays) {
      for (const auto& entry : array->GetConstraints()) {
        const std::string where = array->GetName() + ": " + entry->GetText();
        const std::string& feature = entry->GetFeatureName();
        EXPECT_TRUE(known(feature) || pseudo.count(feature)) << where;
        for (const auto& pair : entry->GetSolutions()) {
          EXPECT_TRUE(known(pair.feature)) << where << " solution " << pair.feature;
          // A macro or CURRENT_PAPERSIZE turns into a real option only during evaluation, so it
          // cannot be looked up in the list here.
          const bool resolvedLater = pair.option == "CURRENT_PAPERSIZE" || pair.option[0] == '@';
          EXPECT_TRUE(resolvedLater || isOption(pair.feature, pair.option)) << where << " solution " << pair.option;
        }
        // Every option the target names is an option of the feature (an
        // output size read at evaluation time can be "SameAsPaperSize").
        if (entry->GetTarget() == nullptr || !known(feature) ||
            entry->GetText().find("CURRENT_OUTPUTPAPERSIZE") != std::string::npos)
          continue;
        Qvpf::OptionList named;
        // With nothing pending, the target is expanded against the default settings. This also
        // covers macro targets, whose names do not appear in the entry text.
        entry->GetTarget()->CollectMatchingOptions(named);
        for (const auto& option : named) EXPECT_TRUE(isOption(feature, option)) << where << " names " << option;
      }
    }
  }
}

TEST_F(SampleConstraintsTest, EntriesCoverEveryTargetKindActionAndMacroForm) {
  std::set<int> targetKinds;
  std::set<int> actionKinds;
  std::set<std::string> keywords;
  for (const ArrayList* arrays : {&normal_, &forced_}) {
    for (const auto& array : *arrays) {
      for (const auto& entry : array->GetConstraints()) {
        targetKinds.insert(entry->GetTargetKind());
        actionKinds.insert(entry->GetActionKind());
        // The action word is read from the entry text again because a kind does not tell which
        // word was used: DIMOUTNOTALLOW, for one, reads as NOTALLOW in some states.
        Qvpf::ConstraintListElements elements;
        Qvpf::SplitListElements(entry->GetText(), elements);
        keywords.insert(elements.action);
        if (entry->IsNotSameAsPaperSize()) keywords.insert("NotSameAsPaperSize");
        if (dynamic_cast<const Qvpf::CTarget_Macro*>(entry->GetTarget())) keywords.insert("macro target");
        if (dynamic_cast<const Qvpf::CTarget_Logic*>(entry->GetTarget())) keywords.insert("composite target");
        for (const auto& pair : entry->GetSolutions())
          if (pair.option[0] == '@' || pair.option == "CURRENT_PAPERSIZE") keywords.insert(pair.option);
      }
    }
  }
  // The kinds are compared as whole sets, so a missing kind fails and so does one outside the
  // range. The keywords below need only be present, and others may occur.
  EXPECT_EQ(targetKinds, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(actionKinds, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (const char* expected : {"NORMAL", "SILENTCHANGE", "CHANGE", "SELECTIONCHANGE", "SELECTION", "NOTALLOW", "SHOW",
                               "CHECKED", "DIMOUT", "HIDE", "DIMOUTNOTALLOW", "NotSameAsPaperSize", "macro target",
                               "composite target", "@CM_OutputBin", "CURRENT_PAPERSIZE"})
    EXPECT_TRUE(keywords.count(expected)) << expected;

  // Macro forms: both keywords, switches on a feature and on a "$" global,
  // a switch inside a case, a block's own return after its switches.
  std::vector<std::string> constraintMacros;
  std::vector<std::string> macros;
  access_->GetValueStrings(nullptr, "*ConstraintMacro:", constraintMacros);
  access_->GetValueStrings(nullptr, "*Macro:", macros);
  EXPECT_FALSE(constraintMacros.empty());
  EXPECT_FALSE(macros.empty());
  Qvpf::NodeHandle colorModes;
  Qvpf::NodeHandle colorSwitch;
  // Each handle is used by the next call, so both lookups have to succeed first. Index 0 is the
  // first switch of the macro, and its value names a global with "$" instead of a feature.
  ASSERT_TRUE(access_->FindNode(nullptr, "*Macro:", "ColorModes", colorModes));
  ASSERT_TRUE(access_->FindNthNode(&colorModes, "*Switch:", 0, colorSwitch));
  std::string switchText;
  access_->GetNodeValue(&colorSwitch, switchText);
  EXPECT_EQ(switchText, "$ColorDevice");
}

TEST_F(SampleConstraintsTest, MacrosOfTheSample) {
  struct Case {
    const char* macro;
    std::map<std::string, std::string> settings;
    const char* expected;
  };
  // The PunchHoles rows show a switch within a case: 2_3_Holes offers 3Hole with Inch but not with
  // Mm, while 2_4_Holes needs no regional setting in its row.
  const Case cases[] = {
      {"@CM_PaperSize", {{"RegionalPaperSetting", "Inch"}}, "Letter,Legal,Statement,Executive,Tabloid,SpecifySize"},
      {"@CM_PaperSize",
       {{"RegionalPaperSetting", "Mm"}},
       "Letter,Legal,Statement,Executive,Tabloid,A3,A4,A5,B4,B5,SpecifySize"},
      {"@CM_OutputBin", {{"Finisher", "None"}}, "Auto,CenterTray,CenterTrayUpper,CenterTrayLower,SideTray,HCSTray,HCSTopTray"},
      {"@CM_OutputBin",
       {{"Finisher", "DFinisherFold"}},
       "Auto,CenterTray,CenterTrayUpper,CenterTrayLower,SideTray,HCSTray,HCSTopTray,CenterTrayALT,FinisherTray,TopTray,BookletTray,FoldTray,MainBin1,MainBin2,MainBin3,MainBin4,"
       "MainBin5,MainBin6,MainBin7,MainBin8,MainBin9,MainBin10"},
      {"@LargeOrCustomPaper", {}, "Legal,Tabloid,A3,B4,SpecifySize"},
      {"@ColorModes", {}, "Auto,Color,Gray"},
      {"@PunchHoles", {{"HolePunchingSettings", "None"}}, "None"},
      {"@PunchHoles", {{"HolePunchingSettings", "2_4_Holes"}}, "None,2Hole,4Hole"},
      {"@PunchHoles", {{"HolePunchingSettings", "2_3_Holes"}, {"RegionalPaperSetting", "Inch"}}, "None,2Hole,3Hole"},
      {"@PunchHoles", {{"HolePunchingSettings", "2_3_Holes"}, {"RegionalPaperSetting", "Mm"}}, "None,2Hole"},
      {"@CM_NoConstraintMessageFeatures", {}, "Printing,AllProp,PDLKind,SelectedFormName,SelectedFormType"},
  };
  for (const Case& c : cases) {
    // The settings are not restored between rows, so a row starts with what the earlier ones left
    // behind. A new row has to name each setting its macro depends on.
    for (const auto& [feature, option] : c.settings) manager_->options[feature] = option;
    Qvpf::OptionList options;
    EXPECT_TRUE(Qvpf::EvaluateOptionFilterMacro(Description(), manager_.get(), c.macro, options)) << c.macro;
    EXPECT_EQ(csttest::Join(options), c.expected) << c.macro;
  }
}

TEST_F(SampleConstraintsTest, ChainedChangesAndRefusals) {
  // The installation's defaults (the .kwls and the pre-configuration).
  EXPECT_EQ(manager_->options["Duplex"], "DuplexLongEdge");
  // Rows without settings of their own start from these defaults. The Envelope row without
  // settings expects Duplex=None just because Duplex starts as DuplexLongEdge; in the row before
  // it, Duplex is None already and is not listed.
  EXPECT_EQ(manager_->options["HardDisk"], "True");
  struct Case {
    std::map<std::string, std::string> settings;
    const char* feature;
    const char* option;
    const char* expected;
  };
  // The expected text lists settings by feature name and not in the order of the chain. In the
  // fold-and-staple row Collate is the last step, yet it comes first. Neighbouring rows often
  // differ in one setting to pin down a condition: a custom length of 5000 refuses duplex and 4000
  // does not, and a sample print needs two copies, not one.
  const Case cases[] = {
      // The pre-configuration enforces the duplex unit (a forced array).
      {{}, "DuplexOption", "False", "refused"},
      // Installable options removed take their settings with them.
      {{{"DuplexOption", "False"}}, "Duplex", "DuplexLongEdge", "refused"},
      {{{"JobType", "SecurePrint"}}, "HardDisk", "False", "HardDisk=False JobType=NormalPrint"},
      {{{"HardDisk", "False"}}, "JobType", "SamplePrint", "refused"},
      {{{"Finisher", "DFinisherFold"},
        {"StapleInMenu", "Staple1"},
        {"OutputBin", "FinisherTray"},
        {"FoldingType", "BiFoldSingleInside"}},
       "Finisher",
       "None",
       "Finisher=None FoldingType=Off OutputBin=Auto StapleInMenu=Off"},
      // A chain three steps deep: bi-fold and staple, two staples, the
      // finisher tray, collated.
      {{{"Finisher", "DFinisherFold"}, {"Collate", "Off"}},
       "FoldingType",
       "BiFoldAndStapleMultiple",
       "Collate=On FoldingType=BiFoldAndStapleMultiple OutputBin=FinisherTray StapleInMenu=Staple2"},
      {{}, "FoldingType", "BiFoldSingleInside", "refused"},  // no folding unit: DIMOUTNOTALLOW reads NOTALLOW
      {{{"Finisher", "DFinisherFold"}, {"PaperSize", "A5"}}, "FoldingType", "BiFoldSingleInside", "refused"},
      {{{"Finisher", "AFinisher"}, {"StapleInMenu", "Staple1"}},
       "OutputBin",
       "CenterTray",
       "OutputBin=CenterTray StapleInMenu=Off"},
      {{{"Finisher", "None"}}, "OutputBin", "FinisherTray", "refused"},
      {{{"Finisher", "AFinisher"}, {"PaperSize", "A5"}}, "StapleInMenu", "Staple1", "refused"},
      {{{"Finisher", "AFinisher"}, {"PaperSize", "B5"}, {"OutputBin", "FinisherTray"}},
       "StapleInMenu",
       "Staple1",
       "StapleInMenu=Staple1"},
      {{{"HolePunchingSettings", "2_4_Holes"}}, "PunchHoleInMenu", "3Hole", "refused"},
      {{{"HolePunchingSettings", "2_4_Holes"}}, "PunchHoleInMenu", "4Hole", "PunchHoleInMenu=4Hole"},
      // Media: a question, an informed change, a silent tray change.
      {{{"Duplex", "None"}}, "MediaType", "Envelope", "InputBin=BypassTray MediaType=Envelope PaperType=Envelope"},
      {{}, "MediaType", "Envelope", "Duplex=None InputBin=BypassTray MediaType=Envelope PaperType=Envelope"},
      {{{"MediaType", "Transparency"}, {"Duplex", "None"}},
       "Duplex",
       "DuplexShortEdge",
       "Duplex=DuplexShortEdge MediaType=Plain"},
      {{{"MediaType", "Envelope"}, {"Duplex", "None"}}, "Duplex", "DuplexShortEdge", "refused"},
      // Paper: the custom size and leaving it, value and paper-side rules.
      {{}, "PaperSize", "SpecifySize", "InputBin=BypassTray PaperSize=SpecifySize"},
      {{{"PaperSize", "SpecifySize"}, {"InputBin", "BypassTray"}}, "PaperSize", "A4", "InputBin=Auto PaperSize=A4"},
      {{{"PaperSize", "SpecifySize"}, {"CustomPageLength", "5000"}}, "Duplex", "DuplexShortEdge", "refused"},
      {{{"PaperSize", "SpecifySize"}, {"CustomPageLength", "4000"}},
       "Duplex",
       "DuplexShortEdge",
       "Duplex=DuplexShortEdge"},
      {{{"PaperSize", "B4"}}, "InputBin", "HCF", "refused"},
      {{{"PaperSize", "B4"}}, "InputBin", "Tray1", "refused"},
      {{{"TrayComposition", "2Tray"}}, "InputBin", "Tray3", "refused"},
      {{{"TrayComposition", "4Tray"}, {"InputBin", "Tray4"}},
       "TrayComposition",
       "1Tray",
       "InputBin=Auto TrayComposition=1Tray"},
      {{{"PaperSize", "A5"}}, "MultipleUp", "16Up", "MultipleUp=16Up PaperSize=A4"},
      // Output size: back to "same as paper size", the booklet follows.
      {{{"OutputPaperSize", "A4"}, {"PaperSize", "A3"}, {"BookletOutputPaperSize", "Letter"}},
       "PaperSize",
       "A4",
       "BookletOutputPaperSize=A4 OutputPaperSize=SameAsPaperSize PaperSize=A4"},
      {{{"EnableMixSizePrint", "True"}}, "OutputPaperSize", "A3", "refused"},
      {{{"OutputPaperSize", "A3"}},
       "EnableMixSizePrint",
       "True",
       "BookletOutputPaperSize=Letter EnableMixSizePrint=True OutputPaperSize=SameAsPaperSize"},
      // Job types: a fax takes off the finishing, and is black and white
      // (a forced rule, checked on every resulting setting: its changes come
      // last).
      {{{"FaxKit2", "True"}, {"StapleInMenu", "Staple1"}, {"Finisher", "AFinisher"}},
       "JobType",
       "Fax",
       "Duplex=None JobType=Fax StapleInMenu=Off OutputColor=Gray"},
      {{{"FaxKit2", "True"}, {"JobType", "Fax"}}, "OutputColor", "Color", "refused"},
      {{{"Copies", "1"}}, "JobType", "SamplePrint", "refused"},
      {{{"Copies", "2"}}, "JobType", "SamplePrint", "JobType=SamplePrint"},
  };
  for (const Case& c : cases) {
    // The whole map is saved and put back, which also removes settings that a row added, so the
    // rows do not depend on their order.
    const auto saved = manager_->options;
    for (const auto& [feature, option] : c.settings) manager_->options[feature] = option;
    EXPECT_EQ(Resolve(c.feature, c.option), c.expected) << c.feature << "=" << c.option;
    manager_->options = saved;
  }
}

// No change of any option, with the options installed or not, runs into a
// cycle of solutions that keep changing.
TEST_F(SampleConstraintsTest, NoChangeCyclesToTheDepthLimit) {
  const std::map<std::string, std::string> equipped = {{"Finisher", "DFinisherFold"},
                                                       {"HCFTray", "HCF2"},
                                                       {"TrayComposition", "4Tray"},
                                                       {"FaxKit2", "True"},
                                                       {"HolePunchingSettings", "2_3_Holes"},
                                                       {"Copies", "3"},
                                                       {"OutputPaperSize", "A4"},
                                                       {"Collate", "Off"},
                                                       {"Duplex", "None"}};
  // The first round uses the default installation and the second the equipped one, where more
  // options can be chosen and other chains of solutions are reached.
  for (int state = 0; state < 2; ++state) {
    const auto saved = manager_->options;
    if (state == 1)
      for (const auto& [feature, option] : equipped) manager_->options[feature] = option;
    int changes = 0;
    for (const auto& [feature, options] : manager_->optionLists) {
      for (const auto& option : options) {
        // ChangeOption sets this flag and does not reset it, so it is cleared before each change.
        depthLimitReached_ = false;
        // The result is ignored, since a refusal is a valid outcome here; what counts is that the
        // depth limit was not the cause.
        Resolve(feature, option);
        EXPECT_FALSE(depthLimitReached_) << feature << "=" << option << " in state " << state;
        ++changes;
      }
    }
    // Guards against passing without having tried anything, for example if the option lists were
    // empty.
    EXPECT_GT(changes, 200);
    manager_->options = saved;
  }
}

TEST_F(SampleConstraintsTest, OversizedCustomPaperIsRefused) {
  manager_->dimensions["SpecifySize"] = {300000, 400000};  // wider than A3
  EXPECT_EQ(Resolve("PaperSize", "SpecifySize"), "refused");
  manager_->dimensions["SpecifySize"] = {280000, 450000};  // longer than Tabloid
  // Evaluating directly shows what Resolve would hide. Two entries match: one offers the bypass
  // tray with kind 1, and the other refuses with kind 5 and offers A4. The stronger 5 becomes the
  // overall kind, but both solutions are kept, each with its own kind.
  CWhyCstInfo why = Evaluate(normal_, "PaperSize", "SpecifySize");
  EXPECT_EQ(why.GetKind(), 5);
  EXPECT_EQ(csttest::Settings(why.GetSolutions()), "InputBin=BypassTray/1 PaperSize=A4/5");
  // With sides that fit, the refusing entry no longer matches, and the tray change is followed as
  // usual.
  manager_->dimensions["SpecifySize"] = {210000, 297000};
  EXPECT_EQ(Resolve("PaperSize", "SpecifySize"), "InputBin=BypassTray PaperSize=SpecifySize");
}

// The kind the handler acts on: the forced pass, the normal one when it
// gives nothing. Without the fax kit the forced grey rule must stay silent,
// or its change kind would hide the refusal (and its message) of a fax.
TEST_F(SampleConstraintsTest, AFaxWithoutTheKitIsNotAllowedAndWithItTurnsGrey) {
  for (const auto& [kit, kind] : {std::pair<const char*, int>{"False", 5}, {"True", 1}}) {
    manager_->options["FaxKit2"] = kit;
    CWhyCstInfo why = Evaluate(forced_, "JobType", "Fax");
    // The normal arrays are asked only when the forced ones give 0. Without the kit this second
    // step supplies the 5; with it the forced pass already answers 1 and the normal arrays are not
    // consulted.
    if (why.GetKind() == 0) why = Evaluate(normal_, "JobType", "Fax");
    EXPECT_EQ(why.GetKind(), kind) << "FaxKit2=" << kit;
  }
}

// Printing=START and AllProp=OPEN are not settings but moments at which rules run, resolved like
// any other change. In the row with the empty user ID, JobType follows Printing although it sorts
// before it, so that change comes from the forced pass. The rows come in pairs in which one
// setting makes the rule silent.
TEST_F(SampleConstraintsTest, PrintTimeAndOpeningRules) {
  struct Case {
    std::map<std::string, std::string> settings;
    const char* feature;
    const char* option;
    const char* expected;
  };
  const Case cases[] = {
      {{{"OutputColor", "Gray"}, {"Resolution", "DPI1200"}}, "Printing", "START", "Printing=START Resolution=DPI600"},
      {{{"OutputColor", "Color"}, {"Resolution", "DPI1200"}}, "Printing", "START", "Printing=START"},
      {{{"JobType", "SecurePrint"}, {"SecurePrintUserID", ""}},
       "Printing",
       "START",
       "Printing=START JobType=NormalPrint"},
      {{{"JobType", "SecurePrint"}, {"SecurePrintUserID", "ab"}}, "Printing", "START", "Printing=START"},
      {{{"HardDisk", "False"}, {"JobType", "DelayedPrint"}}, "AllProp", "OPEN", "AllProp=OPEN JobType=NormalPrint"},
      {{{"HardDisk", "True"}, {"JobType", "DelayedPrint"}}, "AllProp", "OPEN", "AllProp=OPEN"},
  };
  for (const Case& c : cases) {
    const auto saved = manager_->options;
    for (const auto& [feature, option] : c.settings) manager_->options[feature] = option;
    EXPECT_EQ(Resolve(c.feature, c.option), c.expected) << c.feature << "=" << c.option;
    manager_->options = saved;
  }
}

TEST_F(SampleConstraintsTest, ConstrainedFeaturesByState) {
  manager_->options["DuplexOption"] = "False";
  manager_->options["Copies"] = "2";
  manager_->options["FaxKit2"] = "True";
  manager_->options["JobType"] = "Fax";
  // Reading a missing feature with [] gives 0, so a lost constraint fails the comparison cleanly.
  // Where a feature must be absent the checks use count, which does not insert a key.
  auto features = ConstrainedFeatures();
  EXPECT_EQ(features["Duplex"], 8);
  EXPECT_EQ(features["Collate"], 7);
  EXPECT_EQ(features["SecurePrintUserID"], 8);
  EXPECT_EQ(features["ZFoldHalfSheet"], 9);
  EXPECT_EQ(features["OutputColor"], 8);  // from a forced array
  manager_->options["FoldingType"] = "ZTriFoldSingleInside";
  manager_->options["JobType"] = "SecurePrint";
  manager_->options["Copies"] = "1";
  // The map is built anew after the settings change. DuplexOption and FaxKit2 keep their values
  // from above; the folding type, job type and copies are what differ.
  features = ConstrainedFeatures();
  EXPECT_EQ(features["ZFoldHalfSheet"], 6);
  EXPECT_EQ(features.count("Collate"), 0u);
  EXPECT_EQ(features.count("SecurePrintUserID"), 0u);
  EXPECT_EQ(features["OutputColor"], 6);  // the pre-configuration shows it

  // Constrained options of the input tray: hidden, shown, refused.
  Qvpf::CCstOptionsInfo options;
  // Options are collected from the normal arrays alone, so the kinds below are those before a
  // forced merge.
  for (const auto& array : normal_) array->CollectConstrainedOptions(nullptr, 0, "InputBin", options);
  std::map<std::string, int> kinds;
  for (const auto& o : options.GetOptions()) kinds[o.option] = o.kind;
  EXPECT_EQ(kinds["HCF"], 9);
  EXPECT_EQ(kinds["Tray3"], 5);  // two trays installed
  EXPECT_EQ(kinds["Tray4"], 5);
  EXPECT_EQ(kinds.count("Tray1"), 0u);
  manager_->options["HCFTray"] = "HCF1";
  manager_->options["TrayComposition"] = "4Tray";
  // A fresh list is needed because collecting adds to what is there and keeps the stronger kind:
  // the 9 of HCF from the first round would hide the 6 it has now.
  options = Qvpf::CCstOptionsInfo();
  for (const auto& array : normal_) array->CollectConstrainedOptions(nullptr, 0, "InputBin", options);
  // Comparing the whole list also shows that Tray3 and Tray4 are free again once four trays are
  // installed.
  EXPECT_EQ(options.GetOptions(), (std::vector<Qvpf::ConstrainedOption>{{"HCF", 6, ""}}));
}

}  // namespace
