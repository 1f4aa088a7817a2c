// The paper-handling and output items: mixed-size rotation, output face,
// offset stacking with the large-stack macros, tab paper, feed direction,
// tray substitution, interleaving and separator sheets, paper colour, the
// input tray, two-sided printing, trimming, square folding, the finisher
// and blank pages.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/feature/derived/featuremacro.h"
#include "jobheader/jclitems.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

// Sets paper and finishing options in the fixture's manager, emits one header item at a time and
// compares the text with the exact PJL line expected. PaperAttr and PaperSet build those expected
// lines, and Pcl and Emit pick the dialect and PDL kind; what Emit picks by default ends its lines
// in CR LF, while the PCL lines end in LF. The offset stacking test also replaces the feature
// macro evaluator by AnswerLargeStack, which reads its answers from one shared table and logs
// every expression. Within a test the options carry over from step to step, so the order of the
// statements matters.
std::string PaperAttr(const std::string& code, const std::string& value, const char* end = "\n") {
  return value.empty() ? "" : "@PJL SET JOBATTR=\"@" + code + "=" + value + "\"" + end;
}
// An empty value stands for "no line at all", not for a line with nothing after the equals sign.
// That lets one table hold both the written and the refused cases. The line end is fixed to LF, so
// a CR LF expectation has to be spelled out by the caller.
std::string PaperSet(const std::string& name, const std::string& value) {
  return value.empty() ? "" : "@PJL SET " + name + "=" + value + "\n";
}

// The large-stack macros' answers for the offset tests.
std::map<std::string, std::vector<std::string>>& LargeStackAnswers() {
  // The table lives in a function static because AnswerLargeStack is a plain function with no
  // fixture to reach. It outlasts a single test, so TearDown has to empty it.
  static std::map<std::string, std::vector<std::string>> answers;
  return answers;
}

// The macros evaluated, in order.
std::vector<std::string>& LargeStackEvaluations() {
  // Repeats are kept, so a test can tell one evaluation from two as well as check the order.
  static std::vector<std::string> evaluations;
  return evaluations;
}

// Stands in for the real macro evaluation: the expression is looked up word for word, and the
// device, the manager and the fourth argument play no part. A false return means the macro is not
// defined, and the caller's list is then left untouched.
bool AnswerLargeStack(Qvpf::CDeviceDescription_PlugIn*, Qvpf::IDeviceModelMgr*, const std::string& expression,
                      const std::string&, std::vector<std::string>& values) {
  // Logged before the lookup, so an expression without an answer still counts as evaluated.
  LargeStackEvaluations().push_back(expression);
  auto it = LargeStackAnswers().find(expression);
  if (it == LargeStackAnswers().end()) return false;
  values = it->second;
  return true;
}

// Every test that installs the evaluator relies on this fixture to take it out again, so a new
// test with macros belongs here and not directly on JobHeaderTest.
class PaperItemsTest : public JobHeaderTest {
 protected:
  // The evaluator and both statics are not members of the fixture. Left as they are, they would
  // answer macros, and add old log entries, in whichever test runs next in the same process.
  void TearDown() override {
    Qvpf::SetFeatureMacroEvaluator(nullptr);
    LargeStackAnswers().clear();
    LargeStackEvaluations().clear();
    JobHeaderTest::TearDown();
  }
  // Swaps the order of Emit's two arguments, because these tests vary the PDL kind far more often
  // than the dialect. Pcl<Item>(Qvpf::kPdlQdn) is therefore QDN output in the attribute dialect,
  // despite the helper's name.
  template <typename Item>
  std::string Pcl(Qvpf::PdlKind pdl = Qvpf::kPdlPcl, Qvpf::JclDialect dialect = Qvpf::kJclDialectPjlAttributes) {
    return Emit<Item>(dialect, pdl);
  }
};

TEST_F(PaperItemsTest, MixedSizeRotation) {
  manager_.options = {
      {"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"EnableMixSizePrint", "True"}};
  // The bind position picks the rotation value: Pattern1 gives ROTSEFLAND and Pattern2 gives
  // ROTLEFPORT. Pattern3 has no value, so the item stays silent and does not fall back to OFF.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Pattern1", "ROTSEFLAND"}, {"Pattern2", "ROTLEFPORT"}, {"Pattern3", ""}};
  for (const auto& [bind, value] : cases) {
    manager_.options["BindPosition"] = bind;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_MSDA>(), PaperAttr("MSDA", value)) << bind;
  }
  // BindPosition is still Pattern3 from the last row. With mixed sizes switched off the item
  // writes OFF all the same, so the pattern's value no longer matters, and a fax job gets the same
  // answer.
  manager_.options["EnableMixSizePrint"] = "False";
  EXPECT_EQ(Emit<Qvpf::CJclItem_MSDA>(), PaperAttr("MSDA", "OFF", "\r\n"));
  JobType("Fax");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_MSDA>(), PaperAttr("MSDA", "OFF"));
  // OFF still needs the BindPosition setting to exist: once it is erased, the line goes away
  // altogether.
  manager_.options.erase("BindPosition");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_MSDA>(), "");
  manager_.options["pfsst_MixSizeSettingPattern"] = "First";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_MSDA>(), "");
}

TEST_F(PaperItemsTest, OutputFaceAutoLooksAtPunchAndPaper) {
  manager_.options = {{"OutputOption", "FaceDownReverse"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FACE>(), PaperAttr("FACE", "DOWN_REVERSE"));
  // The two paper settings disagree on purpose, Tab2 for the job and Plain for the bypass tray, so
  // the result shows which of them was read. With CoilPunchTab, tab paper turns Auto into UP and
  // plain paper leaves it OFF.
  manager_.options = {{"OutputOption", "Auto"},
                      {"PunchHoleInMenu", "CoilPunchTab"},
                      {"InputBin", "Bypass"},
                      {"PaperType", "Tab2"},
                      {"BypassPaperType", "Plain"}};
  // PCL and QDN take the bypass tray's paper, KTVN and PostScript the job's.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FACE>(), PaperAttr("FACE", "OFF"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FACE>(Qvpf::kPdlKtvn), PaperAttr("FACE", "UP"));
  EXPECT_EQ(Emit<Qvpf::CJclItem_FACE>(), PaperAttr("FACE", "UP", "\r\n"));
  // Tab paper alone is not enough. PaperType is still Tab2, but with another punch pattern Auto
  // goes back to OFF.
  manager_.options["PunchHoleInMenu"] = "2Hole";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FACE>(Qvpf::kPdlKtvn), PaperAttr("FACE", "OFF"));
  // An output option outside the known ones writes nothing and is not treated as Auto.
  manager_.options["OutputOption"] = "Sideways";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FACE>(), "");
}

TEST_F(PaperItemsTest, OffsetStackingByPaperAndFinishing) {
  Qvpf::SetFeatureMacroEvaluator(AnswerLargeStack);
  LargeStackAnswers()["@CM_PaperType_CanOutput_OutputMethod_LargeStack"] = {"Plain", "Recycled"};
  LargeStackAnswers()["@CM_PaperSize_CanOutput_OutputMethod_LargeStack"] = {"A4", "Letter"};
  // The starting point passes every check: Plain and A4 are both in the macro answers, and there
  // is no booklet or fold. The quote and the line feed in PageOffset would end the PJL string
  // early, so each becomes one blank and 5 is followed by two blanks in OCSN.
  manager_.options = {{"Finisher", "AFinisher"},
                      {"PaperType", "Plain"},
                      {"PaperSize", "A4"},
                      {"OutputPaperSize", "SameAsPaperSize"},
                      {"OffsetStacking", "OffsetPerPage"},
                      {"PageOffset", "5\"\n"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(), PaperSet("JOBOFFSET", "PAGES") + PaperAttr("OCSN", "5  "));
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBOFFSET>(), "@PJL SET JOBOFFSET=PAGES\r\n" + PaperAttr("OCSN", "5  ", "\r\n"));
  // Each row spoils one condition of the accepted settings. Thick1 is not among the answered paper
  // types, Legal is not among the answered sizes, and a booklet or a fold rules out offset
  // stacking by itself.
  const std::vector<std::tuple<std::string, std::string, std::string>> refusals = {
      {"PaperType", "Thick1", ""},
      {"OutputPaperSize", "Legal", ""},
      {"BookletFinishing", "On", ""},
      {"FoldingType", "BiFoldSingleInside", ""}};
  for (const auto& [feature, option, unused] : refusals) {
    // Copied and put back in each round, so a refusal can only come from the option of its own row
    // and not from an earlier one.
    const auto saved = manager_.options;
    manager_.options[feature] = option;
    // A refusal is written out as JOBOFFSET=OFF with OCSN=0. The PageOffset value must not show
    // through here.
    EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(), PaperSet("JOBOFFSET", "OFF") + PaperAttr("OCSN", "0")) << feature;
    manager_.options = saved;
  }
  // A booklet or a fold refuses before any macro is evaluated; the size
  // macro is evaluated once for the paper and the output paper.
  LargeStackEvaluations().clear();
  manager_.options["BookletFinishing"] = "On";
  manager_.options["FoldingType"] = "BiFoldSingleInside";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(), PaperSet("JOBOFFSET", "OFF") + PaperAttr("OCSN", "0"));
  EXPECT_TRUE(LargeStackEvaluations().empty());
  manager_.options["BookletFinishing"] = "Off";
  manager_.options["FoldingType"] = "Off";
  // Letter differs from the paper size A4, so both sizes have to be looked up, yet one evaluation
  // answers for both. The log then holds the type macro followed by the size macro, each once.
  manager_.options["OutputPaperSize"] = "Letter";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(), PaperSet("JOBOFFSET", "PAGES") + PaperAttr("OCSN", "5  "));
  EXPECT_EQ(LargeStackEvaluations(), (std::vector<std::string>{"@CM_PaperType_CanOutput_OutputMethod_LargeStack",
                                                               "@CM_PaperSize_CanOutput_OutputMethod_LargeStack"}));
  // Legal is missing from the answer of A4 and Letter, so the output paper can refuse even though
  // the paper itself is accepted.
  manager_.options["OutputPaperSize"] = "Legal";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(), PaperSet("JOBOFFSET", "OFF") + PaperAttr("OCSN", "0"));
  manager_.options["OutputPaperSize"] = "SameAsPaperSize";
  // A macro the description does not define leaves the decision as it was.
  LargeStackAnswers().erase("@CM_PaperType_CanOutput_OutputMethod_LargeStack");
  // Thick1 was refused above while the type macro had an answer. With that answer erased it
  // passes, and OffsetPerJob writes ON without an OCSN line.
  manager_.options["PaperType"] = "Thick1";
  manager_.options["OffsetStacking"] = "OffsetPerJob";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(), PaperSet("JOBOFFSET", "ON"));
  // OffsetPerJob has no PostScript line, unlike OffsetPerPage, which was written for both PDL
  // kinds above.
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBOFFSET>(), "");
  // The second size evaluation finds the first one's paper types in the
  // shared list too.
  LargeStackAnswers()["@CM_PaperType_CanOutput_OutputMethod_LargeStack"] = {"Thick1", "Legal"};
  LargeStackAnswers()["@CM_PaperSize_CanOutput_OutputMethod_LargeStack"] = {"A4"};
  manager_.options["OutputPaperSize"] = "Legal";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(), PaperSet("JOBOFFSET", "ON"));
  // OCSN goes with some options only. Collated copies carry CollateOffset, here 2, None carries 0,
  // and OffsetPerSet has no OCSN line. An unknown option such as Sometimes writes neither line.
  const std::vector<std::tuple<std::string, std::string>> table = {
      {"OffsetPerCollate", PaperSet("JOBOFFSET", "COPIES") + PaperAttr("OCSN", "2")},
      {"None", PaperSet("JOBOFFSET", "OFF") + PaperAttr("OCSN", "0")},
      {"OffsetPerSet", PaperSet("JOBOFFSET", "SET")},
      {"Sometimes", ""}};
  manager_.options["CollateOffset"] = "2";
  for (const auto& [option, expected] : table) {
    manager_.options["OffsetStacking"] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_JOBOFFSET>(Qvpf::kPdlQdn), expected) << option;
  }
}

TEST_F(PaperItemsTest, TabPaperFeedDirectionAndSubstitution) {
  // Settings for all three items are present from the start, so each item has to pick out its own.
  // The default for PAPERDIRECTION with a Portrait bypass tray is LEF.
  manager_.options = {{"InterposerPaperType", "TabStock"},
                      {"BypassFeedOrientation", "Portrait"},
                      {"SubstituteTray", "EqualNearest"},
                      {"TabMarginShift", "NoShift"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_TABD>(), PaperAttr("TABD", "LEFT"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_PAPERDIRECTION>(), PaperSet("PAPERDIRECTION", "LEF"));
  // Feed direction TB swaps the meaning of the orientation: Portrait moves from LEF to SEF, and
  // Landscape then gives LEF.
  manager_.options["pfsst_FeedDirection"] = "TB";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_PAPERDIRECTION>(), PaperSet("PAPERDIRECTION", "SEF"));
  manager_.options["BypassFeedOrientation"] = "Landscape";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_PAPERDIRECTION>(), PaperSet("PAPERDIRECTION", "LEF"));
  // EqualNearest has no SPSE value, and neither has Larger in the table below, so both leave the
  // line out. TabMarginShift is NoShift throughout the loop and adds nothing.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SPSE>(), "");
  const std::vector<std::pair<std::string, std::string>> trays = {{"Printer", "AUTO"},     {"Display", "OFF"},
                                                                  {"BypassTray", "SMH"},   {"Nearest", "NEAR2"},
                                                                  {"EqualLarger", "BIG1"}, {"Larger", ""}};
  for (const auto& [tray, value] : trays) {
    manager_.options["SubstituteTray"] = tray;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_SPSE>(), PaperAttr("SPSE", value)) << tray;
  }
  // With no SubstituteTray setting left, the tab margin shift supplies the value instead, and
  // ShiftLeft asks for SMH.
  manager_.options["TabMarginShift"] = "ShiftLeft";
  manager_.options.erase("SubstituteTray");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SPSE>(), PaperAttr("SPSE", "SMH"));
  // Joining the three results checks in one go that none of these items writes anything for
  // PostScript, although the options would give lines under PCL.
  EXPECT_EQ(Emit<Qvpf::CJclItem_SPSE>() + Emit<Qvpf::CJclItem_TABD>() + Emit<Qvpf::CJclItem_PAPERDIRECTION>(), "");
}

TEST_F(PaperItemsTest, InterleavingSheetsAndTheirFeeder) {
  // Three copies turn the interleaving sheets off, though SeparatorOptions asks for printed ones.
  // With one copy the same settings give COPY and name the feeder, where Tray6A3HCF35 is shortened
  // to TRAY6.
  manager_.options = {{"Copies", "3"}, {"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray6A3HCF35"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SLIPSHEET>(), PaperSet("SLIPSHEET", "OFF"));
  manager_.options["Copies"] = "1";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SLIPSHEET>(), PaperSet("SLIPSHEET", "COPY") + PaperSet("SLIPSHEETFEEDER", "TRAY6"));
  manager_.options["SeparatorOptions"] = "None";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SLIPSHEET>(), PaperSet("SLIPSHEET", "OFF"));
  // The whole map is replaced, so Copies and SeparatorOptions are gone, and the QDN case is
  // decided by the OHPInsert settings alone. Bypass is written as SMH.
  manager_.options = {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Blank"}, {"OHPPaperTray", "Bypass"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SLIPSHEET>(Qvpf::kPdlQdn),
            PaperSet("SLIPSHEET", "BLANK") + PaperSet("SLIPSHEETFEEDER", "SMH"));
  // Tray5 has no feeder name. Only the SLIPSHEETFEEDER line is dropped; the sheets themselves are
  // still requested.
  manager_.options["OHPPaperTray"] = "Tray5";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SLIPSHEET>(Qvpf::kPdlQdn), PaperSet("SLIPSHEET", "BLANK"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SLIPSHEET>(Qvpf::kPdlKtvn), "");
}

TEST_F(PaperItemsTest, SeparatorAndInputTrays) {
  manager_.options["pfsst_DeviceType"] = "Printer";
  // Each row gives the tray option, the SPRT value and the INPT value. Size and capacity suffixes
  // are cut, so Tray3HC becomes INTRAY3 and Tray6A3HCF31 becomes INTRAY6. Tray5 and Tray8 can feed
  // separators but give no INPT line, and NONE exists for separators only.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {{"Tray1", "INTRAY1", "INTRAY1"},
                                                                                {"Tray3HC", "INTRAY3", "INTRAY3"},
                                                                                {"Tray5", "INTRAY5", ""},
                                                                                {"Tray6A3HCF31", "INTRAY6", "INTRAY6"},
                                                                                {"Tray7A3", "INTRAY7", "INTRAY7"},
                                                                                {"Tray8", "INTRAY8", ""},
                                                                                {"NoSeparators", "NONE", ""},
                                                                                {"Bypass", "", ""},
                                                                                {"Auto", "", ""}};
  for (const auto& [tray, separator, input] : cases) {
    manager_.options["Separators"] = tray;
    manager_.options["InputBin"] = tray;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_SPRT>(), PaperAttr("SPRT", separator)) << tray;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_INPT>(), PaperAttr("INPT", input)) << tray;
  }
  // The two refusals are tested one after the other. PaperType is removed before the device type
  // changes, so the second empty result comes from MFP and not from the paper type None.
  manager_.options["InputBin"] = "Tray2";
  manager_.options["PaperType"] = "None";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_INPT>(), "");
  manager_.options.erase("PaperType");
  manager_.options["pfsst_DeviceType"] = "MFP";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_INPT>(), "");
}

TEST_F(PaperItemsTest, PaperColourCommentBlock) {
  // The number of a custom colour loses its leading zero, Custom03 becoming Custom3, and Auto is
  // written as Unspecified. An unknown colour drops the begin and end comments as well, so an
  // empty block never appears.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Goldenrod", "Goldenrod"}, {"Custom03", "Custom3"}, {"Auto", "Unspecified"}, {"Beige", ""}};
  for (const auto& [option, colour] : cases) {
    manager_.options["PaperColor"] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_PaperColor>(),
              colour.empty() ? ""
                             : "@PJL COMMENT KLNbegin\n@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"" + colour +
                                   "\";\n@PJL COMMENT KLNend\n")
        << option;
  }
  manager_.options["PaperColor"] = "Red";
  // The block belongs to the PJL attribute dialect under PCL; the compact dialect and PostScript
  // leave it out.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_PaperColor>(Qvpf::kPdlPcl, Qvpf::kJclDialectCompact), "");
  EXPECT_EQ(Emit<Qvpf::CJclItem_PaperColor>(), "");
}

TEST_F(PaperItemsTest, TwoSidedPrintingAndBinding) {
  // One row holds the complete options for its run, because the loop replaces the map and nothing
  // is inherited from the row before.
  struct Case {
    std::map<std::string, std::string> options;
    std::string jobType, expected;
  };
  // The second row shows mixed sizes changing SHORTEDGE to SHORTEDGEADJ, and the fourth a booklet
  // layout overriding the long edge. A mailbox job prints one-sided whatever Duplex says, and OFF
  // still comes with BINDING=LONGEDGE. Manual duplex is the exception: it writes OFF with no
  // binding line. An unknown Duplex option and a fax job write nothing.
  const std::vector<Case> cases = {
      {{{"Duplex", "DuplexLongEdge"}}, "NormalPrint", PaperSet("DUPLEX", "ON") + PaperSet("BINDING", "LONGEDGE")},
      {{{"Duplex", "DuplexShortEdge"}, {"EnableMixSizePrint", "True"}},
       "NormalPrint",
       PaperSet("DUPLEX", "ON") + PaperSet("BINDING", "SHORTEDGEADJ")},
      {{{"Duplex", "None"}}, "NormalPrint", PaperSet("DUPLEX", "OFF") + PaperSet("BINDING", "LONGEDGE")},
      {{{"Duplex", "DuplexLongEdge"}, {"PageLayout", "Booklet"}},
       "NormalPrint",
       PaperSet("DUPLEX", "ON") + PaperSet("BINDING", "SHORTEDGE")},
      {{{"Duplex", "DuplexShortEdge"}}, "SaveToMailBox", PaperSet("DUPLEX", "OFF") + PaperSet("BINDING", "LONGEDGE")},
      {{{"Duplex", "DuplexShortEdge"}, {"pfsst_ManualDuplex", "True"}, {"ManualDuplex", "True"}},
       "NormalPrint",
       PaperSet("DUPLEX", "OFF")},
      {{{"Duplex", "Booklet"}}, "NormalPrint", ""},
      {{{"Duplex", "DuplexLongEdge"}}, "Fax", ""},
  };
  for (const Case& c : cases) {
    manager_.options = c.options;
    JobType(c.jobType);
    EXPECT_EQ(Pcl<Qvpf::CJclItem_DUPLEX>(), c.expected) << c.expected;
  }
}

TEST_F(PaperItemsTest, TrimSquareFoldFinisherAndBlankPages) {
  manager_.SetPaper("A4", 21000, 29700, 0, 0, 0, 0);
  manager_.options = {{"BookletTrim", "On"}, {"StandardPaperSize", "PaperSize"}, {"PaperSize", "A4"}};
  // The value is what is left of half the sheet after the trim. The A4 length 29700 is 297 mm,
  // half of it in whole millimetres is 148, and 148 - 10 gives 138. A width of 147 leaves 1, 148
  // leaves 0 and so no line, and -5 adds up to 153.
  const std::vector<std::pair<std::string, std::string>> trims = {
      {"10", "138"}, {"147", "1"}, {"148", ""}, {"-5", "153"}};
  for (const auto& [width, value] : trims) {
    manager_.options["TrimWidth"] = width;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_TRMR>(), PaperAttr("TRMR", value)) << width;
  }
  // Without StandardPaperSize there is no sheet length to start from, so the line is left out even
  // though trimming is on.
  manager_.options.erase("StandardPaperSize");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_TRMR>(), "");
  // Switching the trim off needs no paper size: 0 is written although StandardPaperSize is still
  // missing, and PostScript gets the line too.
  manager_.options["BookletTrim"] = "Off";
  EXPECT_EQ(Emit<Qvpf::CJclItem_TRMR>(), PaperAttr("TRMR", "0", "\r\n"));

  // Weaker maps to LEVEL1, while Medium has no level and drops the line. Off is decided before the
  // strength is looked at, since Medium is still set when OFF is written.
  manager_.options = {{"SquareFold", "On"}, {"Strength", "Weaker"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SQFD>(), PaperAttr("SQFD", "LEVEL1"));
  manager_.options["Strength"] = "Medium";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SQFD>(), "");
  manager_.options["SquareFold"] = "Off";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SQFD>(), PaperAttr("SQFD", "OFF"));

  manager_.options = {{"Finisher", "AFinisher"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FINISH>(), PaperSet("FINISH", "NONE"));
  // A fold is enough to turn FINISH on, but only with a finisher to do it: with Finisher set to
  // None the same fold gives NONE.
  manager_.options["ZFoldHalfSheet"] = "On";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FINISH>(), PaperSet("FINISH", "ON"));
  manager_.options["Finisher"] = "None";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FINISH>(), PaperSet("FINISH", "NONE"));

  manager_.options = {{"SkipBlankPages", "Off"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SBKP>(), PaperAttr("SBKP", "OFF"));
  // A fax job does not silence this item, unlike the duplex one above. The device setting Belmora
  // does, even with SkipBlankPages on.
  JobType("Fax");
  manager_.options["SkipBlankPages"] = "On";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SBKP>(), PaperAttr("SBKP", "ON"));
  manager_.options["pfsst_DevicePF"] = "Belmora";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SBKP>(), "");
}

}  // namespace
}  // namespace jobheadertest
