// The finishing, output and copies items: staples and their positions,
// punching, folding, the booklet items, the output bin, copies, pages per
// sheet, the tab margin shift, margins, tray selection and manual duplex.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "jobheader/jclitems.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

// An empty value stands for "the item writes nothing", so a table can list silent cases beside the
// others. The line end defaults to the one Pcl output has; output of a plain Emit needs "\r\n"
// passed in.
std::string FinishingAttr(const std::string& code, const std::string& value, const char* end = "\n") {
  return value.empty() ? "" : "@PJL SET JOBATTR=\"@" + code + "=" + value + "\"" + end;
}
// The value is unquoted and the line end fixed, so this fits Pcl output only.
std::string FinishingSet(const std::string& name, const std::string& value) {
  return value.empty() ? "" : "@PJL SET " + name + "=" + value + "\n";
}

class FinishingItemsTest : public JobHeaderTest {
 protected:
  template <typename Item>
  std::string Pcl(Qvpf::PdlKind pdl = Qvpf::kPdlPcl) {
    return Emit<Item>(Qvpf::kJclDialectPjlAttributes, pdl);
  }
  // Replaces the whole option map, so nothing from one case carries over into the next.
  std::string Staple(const std::map<std::string, std::string>& options) {
    manager_.options = options;
    return Pcl<Qvpf::CJclItem_STAPLE>();
  }
};

// The position is found in one of three ways. Normally the 1Staple or 2Staple option names it,
// with one part for portrait and one for landscape. With mixed sizes that option is passed over,
// and paper size or orientation decides. When mixed sheets also rotate to fit, the binding
// position decides together with the size. A saddle fold comes before all of these, even with
// stapling off.
TEST_F(FinishingItemsTest, StaplePositions) {
  using Options = std::map<std::string, std::string>;
  // P_TL_L_TL shows that the layout counts too: portrait 2Up gives BOTTOMLEFT, but portrait 4Up
  // and landscape 32Up give TOPLEFT. Staple4 reads 2Staple as Staple2 does and ends in QUAD
  // instead of DUAL. An unknown position or count, such as P_X or Staple3, writes no line. With
  // mixed sizes P_T_L_R is ignored and A3 leads to LEFTDUAL. With rotation, Pattern1 gives TOPLEFT
  // for B4 but TOPRIGHT when no size is set.
  const std::vector<std::pair<Options, std::string>> cases = {
      {{{"FoldingType", "BiFoldAndStapleMultiple"}, {"StapleInMenu", "Off"}}, "SADDLE"},
      {{{"StapleInMenu", "Off"}}, "NONE"},
      {{}, ""},
      // By position, without mixed sizes.
      {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"Orientation", "Portrait"}, {"MultipleUp", "2Up"}},
       "BOTTOMLEFT"},
      {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"Orientation", "Portrait"}, {"MultipleUp", "4Up"}},
       "TOPLEFT"},
      {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"Orientation", "Landscape"}, {"MultipleUp", "32Up"}},
       "TOPLEFT"},
      {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}}, "TOPLEFT"},
      {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}, "BOTTOMRIGHT"},
      {{{"StapleInMenu", "Staple2"}, {"2Staple", "P_R_L_B"}}, "RIGHTDUAL"},
      {{{"StapleInMenu", "Staple4"}, {"2Staple", "P_T_L_R"}}, "TOPQUAD"},
      {{{"StapleInMenu", "Staple2"}, {"2Staple", "P_X"}}, ""},
      {{{"StapleInMenu", "Staple3"}, {"2Staple", "P_T_L_R"}}, ""},
      // By orientation, with mixed sizes.
      {{{"StapleInMenu", "Staple2"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A3"}, {"2Staple", "P_T_L_R"}},
       "LEFTDUAL"},
      {{{"StapleInMenu", "Staple4"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "8KAI_VKR"}}, "LEFTQUAD"},
      {{{"StapleInMenu", "Staple2"}, {"EnableMixSizePrint", "True"}, {"Orientation", "Landscape"}}, "BOTTOMDUAL"},
      {{{"StapleInMenu", "Staple4"}, {"EnableMixSizePrint", "True"}, {"Orientation", "Portrait"}}, "TOPQUAD"},
      {{{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}, {"Orientation", "Landscape"}}, "BOTTOMLEFT"},
      {{{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}}, ""},
      // By the binding position when the sheets rotate to fit.
      {{{"StapleInMenu", "Staple1"},
        {"EnableMixSizePrint", "True"},
        {"pfsst_MixSizeSettingPattern", "Second"},
        {"FitToOrientation", "On"},
        {"BindPosition", "Pattern1"},
        {"MixPageSize_RM", "B4"}},
       "TOPLEFT"},
      {{{"StapleInMenu", "Staple2"},
        {"EnableMixSizePrint", "True"},
        {"pfsst_MixSizeSettingPattern", "Second"},
        {"FitToOrientation", "On"},
        {"BindPosition", "Pattern1"}},
       "TOPDUAL"},
      {{{"StapleInMenu", "Staple1"},
        {"EnableMixSizePrint", "True"},
        {"pfsst_MixSizeSettingPattern", "Second"},
        {"FitToOrientation", "On"}},
       "TOPLEFT"},
      {{{"StapleInMenu", "Staple1"},
        {"EnableMixSizePrint", "True"},
        {"pfsst_MixSizeSettingPattern", "Second"},
        {"FitToOrientation", "On"},
        {"BindPosition", "Pattern2"},
        {"MixPageSize_RM", "Tabloid"}},
       "BOTTOMLEFT"},
      {{{"StapleInMenu", "Staple1"},
        {"EnableMixSizePrint", "True"},
        {"pfsst_MixSizeSettingPattern", "Second"},
        {"FitToOrientation", "On"},
        {"BindPosition", "Pattern1"}},
       "TOPRIGHT"},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Staple(cases[i].first), FinishingSet("STAPLE", cases[i].second)) << "case " << i;
  manager_.options = {{"StapleInMenu", "Off"}};
  // Off gives NONE through Pcl, yet in the fixture's default format the item stays silent.
  EXPECT_EQ(Emit<Qvpf::CJclItem_STAPLE>(), "");
}

TEST_F(FinishingItemsTest, PunchAndFold) {
  const std::vector<std::pair<std::string, std::string>> punches = {{"2Hole", "TWO"}, {"4Hole", "FOUR"}, {"None", ""}};
  for (const auto& [option, value] : punches) {
    manager_.options["PunchHoleInMenu"] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_PNHN>(), FinishingAttr("PNHN", value)) << option;
  }
  manager_.options = {{"FoldingType", "BiFoldAndStapleMultiple"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FOLD>(), FinishingAttr("FOLD", "BIFOLDMULTIOUTSIDE"));
  // FoldingType is still set underneath. A half-sheet Z-fold bound on the right takes its place,
  // but with TopBind the item falls back to the bi-fold.
  manager_.options["ZFoldHalfSheet"] = "On";
  manager_.options["ZFoldHalfSheetOrientation"] = "RightBind";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FOLD>(), FinishingAttr("FOLD", "ZFOLDRIGHT"));
  manager_.options["ZFoldHalfSheetOrientation"] = "TopBind";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FOLD>(), FinishingAttr("FOLD", "BIFOLDMULTIOUTSIDE"));
  // Assigning the whole map also drops the Z-fold options, which would otherwise still be in play.
  manager_.options = {{"FoldingType", "ZTriFoldSingleOutside"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FOLD>(), FinishingAttr("FOLD", "LETTERZFOLDOUTSIDE"));
  EXPECT_EQ(Emit<Qvpf::CJclItem_FOLD>(), "");
}

TEST_F(FinishingItemsTest, BookletItems) {
  manager_.options = {
      {"PageLayout", "Booklet"}, {"BookletFinishing", "On"}, {"Divide", "CustomSubsets"}, {"BindEdge", "RightBottom"}};
  // The custom division shows as MANUALDIVIDE here and makes BKDN below take its number from
  // SheetsPerSubsets.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKLT>(), FinishingAttr("BKLT", "MANUALDIVIDE"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKSG>(), FinishingAttr("BKSG", "RIGHT"));
  // Any number of sheets is written whole.
  for (const char* sheets : {"5", "99", "100", "150", "-9", "-10", "-123"}) {
    manager_.options["SheetsPerSubsets"] = sheets;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_BKDN>(), FinishingAttr("BKDN", sheets)) << sheets;
  }
  // With automatic division BKDN turns to MaxBookletNumber; the -123 left in SheetsPerSubsets no
  // longer matters.
  manager_.options["Divide"] = "AutoSubsets";
  // The value is what follows the last underscore: Max_a_20 gives 20, and 15 without an underscore
  // writes nothing. A quote and a line feed come out as two spaces, so the attribute stays on one
  // line and within its quotes.
  const std::vector<std::pair<std::string, std::string>> maxima = {
      {"Max_15", "15"}, {"Max_a_20", "20"}, {"15", ""}, {"Max_\"\n", "  "}};
  for (const auto& [option, value] : maxima) {
    manager_.options["MaxBookletNumber"] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_BKDN>(), FinishingAttr("BKDN", value)) << option;
  }
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKLT>(), FinishingAttr("BKLT", "AUTODIVIDE"));
  // Without booklet finishing BKLT still writes OFF, while BKDN and BKSG fall silent.
  manager_.options["BookletFinishing"] = "Off";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKLT>(), FinishingAttr("BKLT", "OFF"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKDN>() + Pcl<Qvpf::CJclItem_BKSG>(), "");
  manager_.options = {{"PageLayout", "Normal"}, {"BindEdge", "LeftTop"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKLT>(), FinishingAttr("BKLT", "OFF"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKSG>(), "");
  // A missing PageLayout is not the same as Normal: BKSG is silent for Normal but writes the edge
  // when the option is absent.
  manager_.options.erase("PageLayout");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BKSG>(), FinishingAttr("BKSG", "LEFT"));
}

// An accepted bin yields two lines, the bin and the page order. INVERSE needs both SIDETRAY and
// BackToFront; OUTBIN104 with BackToFront stays NORMAL. A bin that is not accepted, including
// "maintray" in lower case, suppresses the page order line as well.
TEST_F(FinishingItemsTest, OutputBinAndPageOrder) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"OUTBIN7", "FrontToBack", FinishingSet("OUTBIN", "OUTBIN7") + FinishingAttr("PODR", "NORMAL")},
      {"OUTBIN104", "BackToFront", FinishingSet("OUTBIN", "OUTBIN104") + FinishingAttr("PODR", "NORMAL")},
      {"SIDETRAY", "BackToFront", FinishingSet("OUTBIN", "SIDETRAY") + FinishingAttr("PODR", "INVERSE")},
      {"SIDETRAY", "FrontToBack", FinishingSet("OUTBIN", "SIDETRAY") + FinishingAttr("PODR", "NORMAL")},
      {"OUTBIN11", "FrontToBack", ""},
      {"maintray", "FrontToBack", ""}};
  for (const auto& [bin, order, expected] : cases) {
    manager_.options = {{"PJLOutputBin", bin}, {"PageOrder", order}};
    EXPECT_EQ(Pcl<Qvpf::CJclItem_OUTBIN>(), expected) << bin;
  }
}

TEST_F(FinishingItemsTest, CopiesAndCollation) {
  // Five copies go to QTY when the device collates and to COPIES when collation is off. With
  // collation on but DeviceCollate False both are 1, and with DeviceCollate missing neither line
  // is written.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"On", "True", FinishingSet("COPIES", "1") + FinishingSet("QTY", "5")},
      {"On", "False", FinishingSet("COPIES", "1") + FinishingSet("QTY", "1")},
      {"Off", "", FinishingSet("COPIES", "5") + FinishingSet("QTY", "1")},
      {"On", "", ""}};
  for (const auto& [collate, device, expected] : cases) {
    manager_.options = {{"Copies", "5"}, {"PJLCollate", collate}};
    // The option is left out instead of being set to an empty text, so the last case tests a
    // missing option.
    if (!device.empty()) manager_.options["DeviceCollate"] = device;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_COPIES>(), expected) << collate << " " << device;
  }
  // The options of the last table row are still in place, collation on and no DeviceCollate. A fax
  // job gives the same results as the table, first without and then with that option.
  JobType("Fax");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_COPIES>(), "");
  manager_.options["DeviceCollate"] = "True";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_COPIES>(), FinishingSet("COPIES", "1") + FinishingSet("QTY", "5"));
  manager_.options.erase("PJLCollate");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_COPIES>(), "");
}

TEST_F(FinishingItemsTest, PagesPerSheet) {
  // The page count comes from the job information and not from an option, so it stays 4 while the
  // layouts below change.
  info_->SetShort(Qvpf::kPagesPerSide, 4);
  manager_.options = {{"PageLayout", "Booklet"}};
  EXPECT_EQ(Emit<Qvpf::CJclItem_NLPP>(), FinishingAttr("NLPP", "N4", "\r\n"));
  // For a booklet the PCL output says N2 whatever the count, while the default format reports the
  // real count, N4.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_NLPP>(), FinishingAttr("NLPP", "N2"));
  manager_.options = {{"PageLayout", "Poster"}, {"PosterMode", "2x2"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_NLPP>(), FinishingAttr("NLPP", "P4"));
  // A poster size the item does not know writes nothing; it does not fall back to the page count.
  manager_.options["PosterMode"] = "5x5";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_NLPP>(), "");
  manager_.options = {{"PageLayout", "Normal"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_NLPP>(), FinishingAttr("NLPP", "N4"));
  info_->SetShort(Qvpf::kPagesPerSide, 1);
  // One page per side is written as a bare 1, without the N that larger counts carry.
  EXPECT_EQ(Emit<Qvpf::CJclItem_NLPP>(), FinishingAttr("NLPP", "1", "\r\n"));
}

TEST_F(FinishingItemsTest, TabMarginShiftAndMargins) {
  manager_.options = {{"TabMarginShift", "NoShift"}};
  EXPECT_EQ(Emit<Qvpf::CJclItem_TABS>(), FinishingAttr("TABS", "OFF", "\r\n"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_IEXT>(), FinishingAttr("IEXT", "STANDARD"));
  // IEXT follows the tab shift as long as no Margins option is set: STANDARD without a shift,
  // EXTEND with one.
  manager_.options["TabMarginShift"] = "ShiftLeft";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_IEXT>(), FinishingAttr("IEXT", "EXTEND"));
  // The value is written back as a number, whatever else its text holds.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"12", "12"}, {"-6mm", "-6"}, {"+7", "7"}, {"abc", "0"}, {"13\"\n@PJL", "13"}};
  // Only the leading number is used: "-6mm" gives -6, "+7" loses its sign, and a text without
  // digits gives 0. The quote and line break after 13 therefore do not reach the output.
  for (const auto& [text, value] : values) {
    manager_.options["TabMarginShiftValue"] = text;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_TABS>(), FinishingAttr("TABS", value)) << text;
  }
  manager_.options["Margins"] = "None";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_IEXT>(), FinishingAttr("IEXT", "EXTEND"));
  // The tab shift is still on and would give EXTEND, so a Margins option that is present takes
  // precedence, even when its value writes no line.
  manager_.options["Margins"] = "Wide";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_IEXT>(), "");
  // A fax job writes no TABS line although the shift and its value are still set.
  JobType("Fax");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_TABS>(), "");
}

TEST_F(FinishingItemsTest, TraySelectionAndManualDuplex) {
  manager_.options = {{"InputBin", "Auto"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_TRCH>(), FinishingAttr("TRCH", "ON"));
  manager_.options["InputBin"] = "Tray2";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_TRCH>(), FinishingAttr("TRCH", "OFF"));
  // pfsst_ManualDuplex has to be True for a line to appear at all. ManualDuplex must then be
  // exactly "True"; "On" counts as off.
  manager_.options = {{"pfsst_ManualDuplex", "True"}, {"ManualDuplex", "On"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_VURMANUALDUP>(), FinishingSet("VURMANUALDUP", "OFF"));
  manager_.options["ManualDuplex"] = "True";
  // No Duplex option is set yet, so the binding falls back to the long edge. The BINDING line
  // comes before the switch itself.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_VURMANUALDUP>(),
            FinishingSet("BINDING", "LONGEDGE") + FinishingSet("VURMANUALDUP", "ON"));
  manager_.options["Duplex"] = "DuplexShortEdge";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_VURMANUALDUP>(Qvpf::kPdlKtvn),
            FinishingSet("BINDING", "SHORTEDGE") + FinishingSet("VURMANUALDUP", "ON"));
  // Duplex None silences the item although manual duplex is still on, so not even an OFF line
  // appears.
  manager_.options["Duplex"] = "None";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_VURMANUALDUP>(), "");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_VURMANUALDUP>(Qvpf::kPdlQdn), "");
  manager_.options["pfsst_ManualDuplex"] = "False";
  // The long edge and ManualDuplex would both ask for output, so the silence here is due to
  // pfsst_ManualDuplex alone.
  manager_.options["Duplex"] = "DuplexLongEdge";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_VURMANUALDUP>(), "");
}

}  // namespace
}  // namespace jobheadertest
