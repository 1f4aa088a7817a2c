// The output-bin rule: the bin each combination of finishing settings calls
// for, and the final set of a resolution.
#include "framework/constraint/csthandler_outputbin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/framework/rules/rules_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

using Qvpf::CCstHandler_OutputBin;
using Qvpf::CFinalSolutionsInfo;

// Runs the output-bin handler over an in-memory device and checks which tray it picks and what its
// resolution reports. Each test overlays a few settings on a device with its finishing options
// off, then either asks for the tray name through Bin or calls ResolveChange and looks at the pair
// it may return. Paper lists come from a fake base handler whose macro table is keyed by this
// expression, so the text must match the one the handler evaluates. The manager is only read by
// the handler; the tests themselves change its settings.
constexpr const char* kMacro = "@CM_PaperSize_All_CanOutput_OutputBin_AFinisher";

// Records the paper feature the macro was evaluated for.
class MacroHandler : public prntest::FakeCstHandler {
 public:
  std::vector<std::string> macroFeatures;
  // The feature is recorded before the base class answers, so a call counts even when the macro
  // table has no entry.
  bool EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                           std::vector<std::string>& options) override {
    macroFeatures.push_back(feature);
    return prntest::FakeCstHandler::EvaluateMacroTarget(expression, feature, options);
  }
};

class OutputBinTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    // A device with every finishing option off.
    manager.options = {
        {"Finisher", "None"},       {"Stacker", "False"},        {"OutputMethod", "None"},
        {"OffsetCatchTray", "False"}, {"OffsetStacking", "None"}, {"StapleInMenu", "Off"},
        {"PunchHoleInMenu", "None"}, {"PageLayout", "None"},      {"BookletFinishing", "None"},
        {"FoldingType", "None"},    {"ZFoldHalfSheet", "Off"},    {"InnerOutputTray", "False"},
        {"JobType", "Normal"},      {"OutputBin", "Auto"},
    };
    // With these two papers listed, A4 leads the A finisher to FinisherTray and Letter can lead it
    // to SideTray.
    base.macros[kMacro] = {"A4", "A3"};
  }

  // Reads the conditions first, then turns them into a name. A new handler for each call keeps
  // anything read for one case out of the next.
  std::string Bin() {
    CCstHandler_OutputBin handler(&base, &manager);
    Qvpf::OutputBinConditions conditions;
    handler.ReadOutputConditions(conditions);
    // This start value is no tray name, so a handler that answers true without writing a name
    // fails the comparison.
    std::string name = "unset";
    EXPECT_TRUE(handler.GetOutputBinName(conditions, name));
    return name;
  }

  rulestest::MapManager manager;
  MacroHandler base;
};

struct BinCase {
  const char* what;
  // Settings over the all-off device; a null option makes the feature
  // unreadable.
  std::vector<std::pair<const char*, const char*>> settings;
  // Device-wide keywords, such as "*SBFinisherType:"; the asterisk and colon are part of the key.
  std::vector<std::pair<const char*, const char*>> globals;
  // The tray depends on the finisher even for equal settings: StapleInMenu=Staple1 with
  // FoldingType=BiFoldAndStapleMultiple gives CenterTray on Light, BookletTray on CFinisherBooklet
  // and DFinisher, and FinisherTray on SBFinisher.
  const char* bin;
};

// Many rows differ from a neighbour in one setting, which shows what that setting overrides. D
// with a stacker gives HCSTopTray; half-sheet z-fold turns that into TopTray, stapling into
// FinisherTray. The catch tray matters by finisher: with offset on, it moves Light back to
// CenterTray and SB to CenterTrayALT, but leaves D at FinisherTray. With "*SBFinisherType:" at
// USEFOROFFSET, SB stays at FinisherTray too.
const BinCase kBinCases[] = {
    // No finisher.
    {"all off", {}, {}, "CenterTray"},
    {"inner tray", {{"InnerOutputTray", "True"}}, {}, "CenterTrayLower"},
    {"stacker before inner tray", {{"Stacker", "On"}, {"InnerOutputTray", "True"}}, {}, "HCSTopTray"},
    {"unreadable stacker counts as set", {{"Stacker", nullptr}}, {}, "HCSTopTray"},
    {"unreadable finisher", {{"Finisher", nullptr}, {"Stacker", "On"}}, {}, "CenterTray"},
    {"unknown finisher", {{"Finisher", "XFinisher"}, {"StapleInMenu", "Staple1"}}, {}, "CenterTray"},

    // Output methods.
    {"large stack", {{"OutputMethod", "LargeStack"}}, {}, "FinisherTray"},
    {"face up", {{"OutputMethod", "FaceUp"}}, {}, "SideTray"},
    {"mail bin 1", {{"OutputMethod", "MailBin1"}}, {}, "MainBin1"},
    {"mail bin 10", {{"OutputMethod", "MailBin10"}, {"Finisher", "DFinisher"}}, {}, "MainBin10"},
    {"high-capacity stack", {{"OutputMethod", "HCStack"}}, {}, "HCSTray"},
    {"face down, inner tray", {{"OutputMethod", "FaceDown"}, {"InnerOutputTray", "True"}}, {}, "CenterTrayUpper"},
    {"face down, finisher",
     {{"OutputMethod", "FaceDown"}, {"InnerOutputTray", "True"}, {"Finisher", "Light"}}, {}, "CenterTray"},
    {"top without finisher", {{"OutputMethod", "Top"}}, {}, "CenterTray"},
    {"top with finisher", {{"OutputMethod", "Top"}, {"Finisher", "Light"}}, {}, "TopTray"},
    {"method outside the list",
     {{"OutputMethod", "MailBin11"}, {"Finisher", "DFinisher"}, {"Stacker", "On"}}, {}, "CenterTray"},
    {"unreadable method", {{"OutputMethod", nullptr}, {"Finisher", "BFinisher"}}, {}, "CenterTray"},

    // Saving to the mailbox ignores the output method.
    {"mailbox, D finisher",
     {{"JobType", "SaveToMailBox"}, {"Finisher", "DFinisher"}, {"OutputMethod", "MailBin3"}}, {}, "CenterTray"},
    {"mailbox, B finisher", {{"JobType", "SaveToMailBox"}, {"Finisher", "BFinisher"}}, {}, "CenterTrayALT"},
    {"mailbox, SB finisher", {{"JobType", "SaveToMailBox"}, {"Finisher", "SBFinisher"}}, {}, "CenterTrayALT"},
    {"mailbox, A finisher",
     {{"JobType", "SaveToMailBox"}, {"Finisher", "AFinisher"}, {"OutputMethod", "FaceUp"}}, {}, "FinisherTray"},

    // Light finisher.
    {"light", {{"Finisher", "Light"}}, {}, "CenterTray"},
    {"light, staple", {{"Finisher", "Light"}, {"StapleInMenu", "Staple1"}}, {}, "FinisherTray"},
    {"light, offset", {{"Finisher", "Light"}, {"OffsetStacking", "On"}}, {}, "FinisherTray"},
    {"light, offset to catch tray",
     {{"Finisher", "Light"}, {"OffsetStacking", "On"}, {"OffsetCatchTray", "True"}}, {}, "CenterTray"},
    {"light, saddle staple only",
     {{"Finisher", "Light"}, {"StapleInMenu", "Staple1"}, {"FoldingType", "BiFoldAndStapleMultiple"}}, {},
     "CenterTray"},

    // B finisher.
    {"B", {{"Finisher", "BFinisher"}}, {}, "CenterTrayALT"},
    {"B, offset", {{"Finisher", "BFinisher"}, {"OffsetStacking", "On"}}, {}, "FinisherTray"},
    {"B, staple", {{"Finisher", "BFinisher"}, {"StapleInMenu", "Staple2"}}, {}, "FinisherTray"},

    // C finishers.
    {"C", {{"Finisher", "CFinisher"}}, {}, "TopTray"},
    {"C, centre default", {{"Finisher", "CFinisher"}}, {{"*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "True"}},
     "CenterTrayALT"},
    {"C, centre default, punch",
     {{"Finisher", "CFinisher"}, {"PunchHoleInMenu", "2Holes"}, {"EnableMixSizePrint", "True"}},
     {{"*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "True"}}, "TopTray"},
    {"C, staple", {{"Finisher", "CFinisher"}, {"StapleInMenu", "Staple1"}}, {}, "FinisherTray"},
    {"C booklet, saddle staple",
     {{"Finisher", "CFinisherBooklet"}, {"StapleInMenu", "Staple1"}, {"FoldingType", "BiFoldAndStapleMultiple"}},
     {}, "BookletTray"},
    {"C booklet, booklet layout",
     {{"Finisher", "CFinisherBooklet"}, {"PageLayout", "Booklet"}, {"BookletFinishing", "FoldAndStaple"}}, {},
     "BookletTray"},
    {"C, poster with fold and staple",
     {{"Finisher", "CFinisher"}, {"PageLayout", "Poster"}, {"BookletFinishing", "FoldAndStaple"}}, {}, "TopTray"},
    {"C, bi-fold", {{"Finisher", "CFinisher"}, {"FoldingType", "BiFoldSingleInside"}}, {}, "BookletTray"},
    {"C, tri-fold", {{"Finisher", "CFinisher"}, {"FoldingType", "CTriFoldSingleInside"}}, {}, "TopTray"},
    {"C, offset", {{"Finisher", "CFinisher"}, {"OffsetStacking", "On"}}, {}, "TopTray"},

    // D finishers.
    {"D with stacker", {{"Finisher", "DFinisher"}, {"Stacker", "On"}}, {}, "HCSTopTray"},
    {"D without stacker", {{"Finisher", "DFinisher"}}, {}, "TopTray"},
    {"D, front cover from interposer",
     {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"AddFrontCover", "On"}, {"FrontCoverTray", "Interposer"}}, {},
     "TopTray"},
    {"D, front cover from a tray",
     {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"AddFrontCover", "On"}, {"FrontCoverTray", "Tray1"}}, {},
     "HCSTopTray"},
    {"D, interposer chosen without a cover",
     {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"AddFrontCover", "Off"}, {"FrontCoverTray", "Interposer"}}, {},
     "HCSTopTray"},
    {"D, back cover from interposer",
     {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"AddBackCover", "On"}, {"BackCoverTray", "Interposer"}}, {},
     "TopTray"},
    {"D, separators from interposer",
     {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"InsertSeparators", "On"}, {"SeparatorTray", "Interposer"}}, {},
     "TopTray"},
    {"D, separators tray 8", {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"Separators", "Tray8"}}, {}, "TopTray"},
    {"D, special page constraint", {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"SP_CNST_6868", "True"}}, {},
     "TopTray"},
    {"D, staple", {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"StapleInMenu", "Staple1"}}, {}, "FinisherTray"},
    {"D, punch",
     {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"PunchHoleInMenu", "2Holes"}, {"EnableMixSizePrint", "True"}},
     {}, "TopTray"},
    {"D, half-sheet z-fold", {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"ZFoldHalfSheet", "On"}}, {},
     "TopTray"},
    {"D, z-fold", {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"FoldingType", "ZTriFoldSingleInside"}}, {},
     "FoldTray"},
    {"D fold, c-fold", {{"Finisher", "DFinisherFold"}, {"FoldingType", "CTriFoldSingleOutside"}}, {}, "FoldTray"},
    {"D fold, bi-fold", {{"Finisher", "DFinisherFold"}, {"FoldingType", "BiFoldMutiple"}}, {}, "BookletTray"},
    {"D, saddle staple",
     {{"Finisher", "DFinisher"}, {"StapleInMenu", "Staple1"}, {"FoldingType", "BiFoldAndStapleMultiple"}}, {},
     "BookletTray"},
    {"D, booklet layout",
     {{"Finisher", "DFinisher"}, {"PageLayout", "Booklet"}, {"BookletFinishing", "FoldAndStaple"}}, {},
     "BookletTray"},
    {"D, offset", {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"OffsetStacking", "On"}}, {}, "FinisherTray"},
    {"D, offset to catch tray",
     {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"OffsetStacking", "On"}, {"OffsetCatchTray", "True"}}, {},
     "FinisherTray"},

    // SB finisher.
    {"SB", {{"Finisher", "SBFinisher"}}, {}, "CenterTrayALT"},
    {"SB, punch", {{"Finisher", "SBFinisher"}, {"PunchHoleInMenu", "2Holes"}, {"EnableMixSizePrint", "True"}}, {},
     "FinisherTray"},
    {"SB, saddle staple counts",
     {{"Finisher", "SBFinisher"}, {"StapleInMenu", "Staple1"}, {"FoldingType", "BiFoldAndStapleMultiple"}}, {},
     "FinisherTray"},
    {"SB, bi-fold", {{"Finisher", "SBFinisher"}, {"FoldingType", "BiFoldSingleOutside"}}, {}, "FinisherTray"},
    {"SB, z-fold", {{"Finisher", "SBFinisher"}, {"FoldingType", "ZTriFoldSingleOutside"}}, {}, "CenterTrayALT"},
    {"SB, offset", {{"Finisher", "SBFinisher"}, {"OffsetStacking", "On"}}, {}, "FinisherTray"},
    {"SB, offset to catch tray",
     {{"Finisher", "SBFinisher"}, {"OffsetStacking", "On"}, {"OffsetCatchTray", "True"}}, {}, "CenterTrayALT"},
    {"SB, offset to catch tray, finisher offsets",
     {{"Finisher", "SBFinisher"}, {"OffsetStacking", "On"}, {"OffsetCatchTray", "True"}},
     {{"*SBFinisherType:", "USEFOROFFSET"}}, "FinisherTray"},

    // A finisher: the paper size decides between finisher and side tray.
    {"A, no side tray", {{"Finisher", "AFinisher"}, {"SideOutputTray", "False"}, {"PDLKind", "PCL"},
                         {"FitToNewPage", "Off"}, {"PaperSize", "Letter"}}, {}, "FinisherTray"},
    {"A, PCL, listed paper", {{"Finisher", "AFinisher"}, {"PDLKind", "PCL"}, {"FitToNewPage", "Off"},
                              {"PaperSize", "A4"}, {"OutputPaperSize", "Letter"}}, {}, "FinisherTray"},
    {"A, PCL, paper not listed", {{"Finisher", "AFinisher"}, {"SideOutputTray", "True"}, {"PDLKind", "PCL"},
                                  {"FitToNewPage", "Off"}, {"PaperSize", "Letter"}, {"OutputPaperSize", "A4"}}, {},
     "SideTray"},
    {"A, KTVN, fit to output size", {{"Finisher", "AFinisher"}, {"PDLKind", "KTVN"}, {"FitToNewPage", "On"},
                                     {"PaperSize", "A4"}, {"OutputPaperSize", "Letter"}}, {}, "SideTray"},
    {"A, PCL, fit unreadable", {{"Finisher", "AFinisher"}, {"PDLKind", "PCL"}, {"PaperSize", "Letter"}}, {},
     "FinisherTray"},
    {"A, QDN, same as paper", {{"Finisher", "AFinisher"}, {"PDLKind", "QDN"}, {"OutputPaperSize", "SameAsPaperSize"},
                               {"PaperSize", "Letter"}}, {}, "SideTray"},
    {"A, QDN, output size", {{"Finisher", "AFinisher"}, {"PDLKind", "QDN"}, {"OutputPaperSize", "A3"},
                             {"PaperSize", "Letter"}}, {}, "FinisherTray"},
    {"A, other language", {{"Finisher", "AFinisher"}, {"PDLKind", "PS"}, {"PaperSize", "Letter"}}, {},
     "FinisherTray"},
    {"A, paper unreadable", {{"Finisher", "AFinisher"}, {"PDLKind", "PCL"}, {"FitToNewPage", "Off"}}, {},
     "FinisherTray"},
};

TEST_F(OutputBinTest, BinForEachCombinationOfSettings) {
  // Features missing from this start device, such as PDLKind, PaperSize or FitToNewPage, are
  // unreadable in a row that does not set them. The row "A, PCL, fit unreadable" relies on that:
  // Letter gives FinisherTray there, while the row with FitToNewPage=Off and the same paper gives
  // SideTray.
  const auto defaults = manager.options;
  for (const BinCase& c : kBinCases) {
    SCOPED_TRACE(c.what);
    manager.options = defaults;
    manager.globals.clear();
    for (const auto& [feature, option] : c.settings) {
      // Null is handled apart because a std::string cannot be made from it. Erasing the entry
      // leaves the manager with no value for that feature.
      if (option == nullptr)
        manager.options.erase(feature);
      else
        manager.options[feature] = option;
    }
    for (const auto& [keyword, value] : c.globals) manager.globals[keyword] = value;
    EXPECT_EQ(Bin(), c.bin);
  }
}

// Which paper counts depends on PDLKind. PCL follows FitToNewPage: On takes OutputPaperSize, Off
// takes PaperSize. QDN follows the output size itself: SameAsPaperSize leads back to PaperSize, A5
// to OutputPaperSize. PS gives an empty feature name, yet the macro is still evaluated.
TEST_F(OutputBinTest, AFinisherAsksTheMacroForThePaperFeatureInUse) {
  manager.options["Finisher"] = "AFinisher";
  manager.options["PaperSize"] = "Letter";
  manager.options["OutputPaperSize"] = "Letter";
  const struct {
    const char* pdl;
    const char* fit;
    const char* output;
    const char* feature;
  } cases[] = {
      {"PCL", "On", "Letter", "OutputPaperSize"}, {"PCL", "Off", "Letter", "PaperSize"},
      {"QDN", "On", "SameAsPaperSize", "PaperSize"}, {"QDN", "On", "A5", "OutputPaperSize"},
      {"PS", "On", "Letter", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pdl) + " " + c.output);
    manager.options["PDLKind"] = c.pdl;
    manager.options["FitToNewPage"] = c.fit;
    manager.options["OutputPaperSize"] = c.output;
    // The fake is shared by all cases, so old records must go; the comparison then demands exactly
    // one evaluation per case.
    base.macroFeatures.clear();
    Bin();
    // For PS this expects a list with one empty string, which is not the same as an empty list:
    // the call has to happen.
    EXPECT_EQ(base.macroFeatures, std::vector<std::string>{c.feature});
  }
  // A macro that cannot be evaluated keeps the finisher tray.
  base.macros.clear();
  // The paper is still Letter, which the macro did not list and which these settings would send to
  // SideTray. With no list to compare against, the handler stays at FinisherTray.
  manager.options["PDLKind"] = "PCL";
  manager.options["FitToNewPage"] = "Off";
  EXPECT_EQ(Bin(), "FinisherTray");
}

// The settings call for HCSTopTray throughout. The three resolutions compare it with CenterTray,
// with itself and with a missing value, and only a difference produces a pair.
TEST_F(OutputBinTest, ResolutionReportsOnlyAChangedBin) {
  manager.options["Finisher"] = "DFinisher";
  manager.options["Stacker"] = "On";
  manager.options["OutputBin"] = "CenterTray";
  // One handler serves all three calls while OutputBin changes in between, so the current bin has
  // to be read again at each call.
  CCstHandler_OutputBin handler(&base, &manager);
  // The requested change plays no part, and the base handler never resolves.
  base.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Collate", "On"}};

  // The object collects pairs, so each call gets a new one; a shared one would still hold the pair
  // of the call before.
  CFinalSolutionsInfo changed;
  // Duplex=On goes in, but the only pair that comes out is for OutputBin: neither the request nor
  // the base handler's Collate=On is reported.
  EXPECT_TRUE(handler.ResolveChange(nullptr, 0, "Duplex", "On", changed));
  ASSERT_EQ(changed.GetSolutions().size(), 1u);
  EXPECT_EQ(changed.GetSolutions()[0].feature, "OutputBin");
  EXPECT_EQ(changed.GetSolutions()[0].option, "HCSTopTray");

  manager.options["OutputBin"] = "HCSTopTray";
  CFinalSolutionsInfo same;
  EXPECT_TRUE(handler.ResolveChange(nullptr, 0, "Duplex", "On", same));
  EXPECT_TRUE(same.GetSolutions().empty());

  // An unreadable current bin differs from every choice.
  manager.options.erase("OutputBin");
  CFinalSolutionsInfo unreadable;
  // Even a request for OutputBin itself does not count: CenterTray is asked for and the settings
  // still give HCSTopTray.
  EXPECT_TRUE(handler.ResolveChange(nullptr, 0, "OutputBin", "CenterTray", unreadable));
  ASSERT_EQ(unreadable.GetSolutions().size(), 1u);
  EXPECT_EQ(unreadable.GetSolutions()[0].option, "HCSTopTray");

  EXPECT_TRUE(base.resolved.empty());
  // ResolveChange only reports the pair; the manager has recorded no set after three calls.
  EXPECT_TRUE(manager.sets.empty());
}

// A tray that is merely the default for the finisher does not replace Auto. The reason counts, not
// the tray name: a plain C finisher gives TopTray in kBinCases and Auto stays, while D with a
// stacker and punching also gives TopTray and replaces it. A chosen output method replaces Auto as
// well.
TEST_F(OutputBinTest, AutoStaysUnlessTheFinishingCallsForATray) {
  struct AutoCase {
    const char* what;
    // Unlike the rows of kBinCases, these must not hold a null option, because it is assigned
    // straight to a std::string.
    std::vector<std::pair<const char*, const char*>> settings;
    const char* bin;  // null: "Auto" stays
  };
  // The four rows with a null bin do have a tray in kBinCases: CenterTray, CenterTrayLower,
  // TopTray and HCSTopTray in turn. An empty result here therefore means that Auto was kept on
  // purpose, not that no tray was found.
  const AutoCase cases[] = {
      {"no finisher", {}, nullptr},
      {"inner tray", {{"InnerOutputTray", "True"}}, nullptr},
      {"C finisher", {{"Finisher", "CFinisher"}}, nullptr},
      {"D finisher with stacker", {{"Finisher", "DFinisher"}, {"Stacker", "On"}}, nullptr},
      {"C, staple", {{"Finisher", "CFinisher"}, {"StapleInMenu", "Staple1"}}, "FinisherTray"},
      {"C, bi-fold", {{"Finisher", "CFinisher"}, {"FoldingType", "BiFoldSingleInside"}}, "BookletTray"},
      {"D with stacker, punch",
       {{"Finisher", "DFinisher"}, {"Stacker", "On"}, {"PunchHoleInMenu", "2Holes"}, {"EnableMixSizePrint", "True"}},
       "TopTray"},
      {"light, offset", {{"Finisher", "Light"}, {"OffsetStacking", "On"}}, "FinisherTray"},
      {"output method chosen", {{"OutputMethod", "FaceUp"}}, "SideTray"},
      {"output method at the default tray", {{"OutputMethod", "Top"}, {"Finisher", "Light"}}, "TopTray"},
  };
  const auto initial = manager.options;
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(c.what);
    manager.options = initial;
    for (const auto& [feature, option] : c.settings) manager.options[feature] = option;
    CCstHandler_OutputBin handler(&base, &manager);
    CFinalSolutionsInfo solutions;
    EXPECT_TRUE(handler.ResolveChange(nullptr, 0, "", "", solutions));
    if (c.bin == nullptr) {
      EXPECT_TRUE(solutions.GetSolutions().empty());
    } else {
      // Guards the index in the next line. A failed ASSERT_EQ ends the whole test, so the
      // remaining rows are then not tried.
      ASSERT_EQ(solutions.GetSolutions().size(), 1u);
      EXPECT_EQ(solutions.GetSolutions()[0].option, c.bin);
    }
  }
}

}  // namespace
