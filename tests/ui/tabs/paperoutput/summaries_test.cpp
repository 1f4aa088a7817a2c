// The paper and finishing summaries: the lines each setting gives (fax,
// automatic and numbered trays, the bypass tray by device and page
// description language, covers, transparencies, tab numbers, mixed sizes),
// the tray's reported paper only with bidirectional communication, and the
// menus the boxes open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/tabs/paperoutput/paperoutput_fixture.h"
#include "ui/tabs/paperoutput/editbox_finishingsummary.h"
#include "ui/tabs/paperoutput/editbox_papersummary.h"

namespace {

using Qvpf::CEditBox_FinishingSummary;
using Qvpf::CEditBox_PaperSummary;

class SummaryTest : public potest::PaperOutputTest {
 protected:
  void SetUp() override {
    PaperOutputTest::SetUp();
    Item(3010);
    Item(3011);
    Item(3012);
    Item(3020);
  }
  std::unique_ptr<CEditBox_PaperSummary> Paper(const std::string& name = "EDT_T003_PaperSummary") {
    return std::make_unique<CEditBox_PaperSummary>(&owner_, &data_, host_, name);
  }
  std::u16string PaperText() { return Paper()->BuildSummary(); }
  std::u16string FinishingText() {
    return CEditBox_FinishingSummary(&owner_, &data_, host_, "EDT_T003_FinishingSummary").BuildSummary();
  }
};

TEST_F(SummaryTest, AutomaticTrayShowsColourAndTypeButNoTrayLine) {
  EXPECT_EQ(PaperText(), u"Paper Size: A4 (210 x 297 mm)\r\nPaper Color: White\r\nPaper Type: Plain Paper [64-90]");
  // A fax names its paper size only, and has no finishing.
  Set("JobType", "Fax");
  EXPECT_EQ(PaperText(), u"Paper Size: A4 (210 x 297 mm)");
  EXPECT_EQ(FinishingText(), u"");
}

TEST_F(SummaryTest, NumberedTrayShowsItsReportedPaperOnlyWithBidirectionalCommunication) {
  Set("InputBin", "Tray1");
  // The type is a tab paper: its number in the sequence follows its name.
  EXPECT_EQ(PaperText(), u"Paper Size: A4 (210 x 297 mm)\r\nTray: Tray 1 (A4, Blue, Tab Stock 2 (3))");
  Bidi(false);
  EXPECT_EQ(PaperText(), u"Paper Size: A4 (210 x 297 mm)\r\nTray: Tray 1");
  // Tray 2 comes after the bypass tray, which takes a number: it reads the
  // reports of tray 3, a custom size and a custom type by its own name.
  Bidi(true);
  Set("InputBin", "Tray2");
  EXPECT_EQ(PaperText(), u"Paper Size: A4 (210 x 297 mm)\r\nTray: Tray 2 (210x297mm, Card [A])");
  data_.attributes[{"Units", "DefaultOption"}] = {"Inches"};
  EXPECT_EQ(PaperText(), u"Paper Size: A4 (210 x 297 mm)\r\nTray: Tray 2 (8.2x11.6\", Card [A])");
}

TEST_F(SummaryTest, BypassTrayNamesItsPaperTypeByDeviceAndLanguage) {
  struct Case {
    const char* device;
    const char* pdl;
    std::u16string text;
  };
  const Case cases[] = {
      // A printer names the type in the bypass line only.
      {"Printer", "PS", u"Paper Size: A4 (210 x 297 mm)\r\nBypass Tray, Tab Stock 2 (3)"},
      {"Printer", "PCL", u"Paper Size: A4 (210 x 297 mm)\r\nBypass Tray, Thin Paper"},
      // A multifunction device shows no type line for a chosen tray.
      {"MFP", "PS", u"Paper Size: A4 (210 x 297 mm)\r\nBypass Tray, Tab Stock 2 (3)"},
  };
  Set("InputBin", "Bypass");
  Set("PaperType", "Tab2");
  for (const Case& c : cases) {
    Set("pfsst_DeviceType", c.device);
    Set("PDLKind", c.pdl);
    EXPECT_EQ(PaperText(), c.text) << c.device << " " << c.pdl;
  }
  // A printer's numbered tray still shows the type line.
  Set("pfsst_DeviceType", "Printer");
  Set("InputBin", "Tray1");
  Bidi(false);
  EXPECT_EQ(PaperText(), u"Paper Size: A4 (210 x 297 mm)\r\nPaper Type: Tab Stock 2 (3)\r\nTray: Tray 1");
}

TEST_F(SummaryTest, CoversMixedSizesAndTransparencies) {
  Set("PaperColor", "Blue");
  Set("EnableMixSizePrint", "True");
  Set("AddFrontCover", "On");
  Set("FrontCoverTray", "Bypass");
  Set("BypassPaperType", "Tab2");
  Set("SeparatorOptions", "Blank");
  // The mixed-size line names the partner size; the cover's bypass
  // type is always "BypassPaperType"; the transparency tray "Auto" is
  // string 3044.
  EXPECT_EQ(PaperText(),
            u"Paper Size: A4 (210 x 297 mm)\r\nMixed Sizes: A3\r\nPaper Color: Blue\r\nPaper Type: Plain Paper [64-90]"
            u"\r\nFront Cover: Bypass Tray, Tab Stock 2 (3)\r\nTransparencies: Automatic");
  auto paper = Paper();
  std::u16string line;
  Set("FrontCoverTray", "Interposer");
  Set("InterposerPaperType", "TabStock");
  ASSERT_TRUE(paper->BuildSpecialPaperLine("AddFrontCover", "FrontCoverTray", 3040, line));
  EXPECT_EQ(line, u"Front Cover: Inserter, Tab Stock");
  Set("FrontCoverTray", "Tray1");
  ASSERT_TRUE(paper->BuildSpecialPaperLine("AddFrontCover", "FrontCoverTray", 3040, line));
  EXPECT_EQ(line, u"Front Cover: Tray 1 (A4, Blue, Tab Stock 2 (3))");
  // A switch that cannot be read gives no cover line; an unreadable
  // transparency switch still gives its line.
  EXPECT_FALSE(paper->BuildSpecialPaperLine("AddBackCover", "BackCoverTray", 3041, line));
  Set("OHPPaperTray", "Bypass");
  ASSERT_TRUE(paper->BuildTransparencyLine(line));
  EXPECT_EQ(line, u"Transparencies: Bypass Tray, Transparency");
  Set("SeparatorOptions", "None");
  EXPECT_FALSE(paper->BuildTransparencyLine(line));
}

TEST_F(SummaryTest, FinishingLinesLosePositionsWithMixedSizes) {
  Set("StapleInMenu", "Staple1");
  Set("PunchHoleInMenu", "2Hole");
  Set("FoldingType", "BiFoldMutiple");
  Set("ZFoldHalfSheet", "On");
  // The staple position on its own line, accelerators kept in the option
  // and dropped from the position; the folding label keeps its marks, its
  // value loses them.
  EXPECT_EQ(FinishingText(),
            u"1 &Staple:\r\nTop Left\r\n2 Holes:\r\nLeft Side\r\n&Bi-Fold: Bi-Fold Multiple\r\nZ-Fold: Left Edge"
            u"\r\nCollated");
  Set("EnableMixSizePrint", "True");
  Set("FoldingType", "Odd");
  EXPECT_EQ(FinishingText(), u"1 &Staple\r\n2 Holes\r\nOdd Label: Odd Fold\r\nZ-Fold\r\nCollated");
}

TEST_F(SummaryTest, MenuNamesFollowTheButtons) {
  EXPECT_EQ(Paper()->GetMenuName(), "MN_SelectPaper");
  EXPECT_EQ(Paper("EDT_D007_PaperSummary")->GetMenuName(), "");
  EnableWindow(GetDlgItem(host_, 3012), FALSE);
  EXPECT_EQ(Paper()->GetMenuName(), "");
  // The layout has no finishing button: the box opens its menu rather
  // than stopping the page on the layout's error.
  EXPECT_EQ(CEditBox_FinishingSummary(&owner_, &data_, host_, "EDT_T003_FinishingSummary").GetMenuName(),
            "MN_SelectFinishing");
}

TEST_F(SummaryTest, RefreshShowsTheTextInTheBox) {
  auto paper = Paper();
  ASSERT_TRUE(paper->Initialize(nullptr));
  auto message = Message();
  EXPECT_EQ(paper->OnRefresh(message), 1);
  EXPECT_EQ(TextOf(3010), PaperText());
}

}  // namespace
