// The colour and font choosers over the input driver: the scripted choice
// and its record, cancels, the structures' checks, the size range and the
// face's bound, and the order they share with the file dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

class ChooserTest : public prntest::PlatformTest {
 protected:
  CHOOSECOLORW Colour() {
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.Flags = CC_RGBINIT;
    cc.rgbResult = 0x00123456;
    for (COLORREF& c : custom_) c = 0xFFFFFF;
    custom_[0] = 0x00123456;
    cc.lpCustColors = custom_;
    return cc;
  }
  CHOOSEFONTW Font(DWORD flags = 0x42043) {
    font_ = LOGFONTW{};
    font_.lfHeight = -48;
    font_.lfWeight = FW_NORMAL;
    std::memcpy(font_.lfFaceName, u"Arial", 12);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &font_;
    cf.Flags = flags;
    cf.nSizeMin = 8;
    cf.nSizeMax = 200;
    return cf;
  }

  COLORREF custom_[16] = {};
  LOGFONTW font_{};
};

TEST_F(ChooserTest, TheColourChooserTakesTheScriptedColourAndRecordsWhatItOffered) {
  qvplat::test::ScriptInput({"color:0x0000ff", "color:0x1"});
  CHOOSECOLORW cc = Colour();
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, 0x0000FFu);
  EXPECT_EQ(custom_[0], 0x123456u);
  cc = Colour();
  cc.Flags = 0;
  ASSERT_TRUE(ChooseColorW(&cc));
  const auto records = qvplat::test::ColorDialogs();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].flags, static_cast<DWORD>(CC_RGBINIT));
  EXPECT_EQ(records[0].initial, 0x123456u);
  ASSERT_EQ(records[0].custom.size(), 16u);
  EXPECT_EQ(records[0].custom[0], 0x123456u);
  EXPECT_EQ(records[0].custom[15], 0xFFFFFFu);
  EXPECT_TRUE(records[0].chosen);
  EXPECT_EQ(records[0].color, 0xFFu);
  // Without CC_RGBINIT the chooser starts at black.
  EXPECT_EQ(records[1].initial, 0u);
  EXPECT_LT(records[0].order, records[1].order);
}

TEST_F(ChooserTest, OtherActionsCancelAndStayWhileBadStructuresFail) {
  qvplat::test::ScriptInput({"click:1"});
  CHOOSECOLORW cc = Colour();
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, 0x123456u);
  EXPECT_EQ(qvplat::test::PendingInput(), 1u);
  CHOOSEFONTW cf = Font();
  EXPECT_FALSE(ChooseFontW(&cf));
  EXPECT_EQ(font_.lfHeight, -48);
  EXPECT_EQ(qvplat::test::PendingInput(), 1u);
  ASSERT_EQ(qvplat::test::FontDialogs().size(), 1u);
  EXPECT_FALSE(qvplat::test::FontDialogs()[0].chosen);

  cc.lStructSize = 64;
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  cc = Colour();
  cc.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
  cc = Colour();
  cc.hwndOwner = reinterpret_cast<HWND>(0x7777);
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_DIALOGFAILURE));
  cf = Font();
  cf.nSizeMin = 300;
  EXPECT_FALSE(ChooseFontW(&cf));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CFERR_MAXLESSTHANMIN));
  cf = Font();
  cf.lpLogFont = nullptr;
  EXPECT_FALSE(ChooseFontW(&cf));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
  // Malformed actions are refused when scripted.
  EXPECT_THROW(qvplat::test::ScriptInput({"color:123456"}), std::invalid_argument);
  EXPECT_THROW(qvplat::test::ScriptInput({"font:0"}), std::invalid_argument);
  EXPECT_THROW(qvplat::test::ScriptInput({"font:12,A,B"}), std::invalid_argument);
}

TEST_F(ChooserTest, TheFontChooserGivesTheSizeAtTheScreensResolutionAndKeepsTheFaceWithinItsField) {
  qvplat::test::ScriptInput({"font:36", "font:12,DejaVu Sans,bold,italic", "font:300",
                             "font:10," + std::string(32, 'F')});
  CHOOSEFONTW cf = Font();
  ASSERT_TRUE(ChooseFontW(&cf));
  EXPECT_EQ(font_.lfHeight, -MulDiv(36, 96, 72));
  EXPECT_EQ(std::u16string(font_.lfFaceName), u"Arial");
  EXPECT_EQ(font_.lfWeight, FW_NORMAL);
  EXPECT_EQ(cf.iPointSize, 360);
  cf = Font();
  ASSERT_TRUE(ChooseFontW(&cf));
  EXPECT_EQ(std::u16string(font_.lfFaceName), u"DejaVu Sans");
  EXPECT_EQ(font_.lfWeight, FW_BOLD);
  EXPECT_EQ(font_.lfItalic, 1);
  EXPECT_EQ(cf.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE);
  // Outside the range, and a face that does not fit: impossible, cancelled.
  cf = Font();
  EXPECT_FALSE(ChooseFontW(&cf));
  cf = Font();
  EXPECT_FALSE(ChooseFontW(&cf));
  EXPECT_EQ(qvplat::test::InputFailures().size(), 2u);

  // A face without its terminator is read no further than its field.
  cf = Font();
  for (WCHAR& c : font_.lfFaceName) c = u'G';
  qvplat::test::ScriptInput({"font:20"});
  ASSERT_FALSE(ChooseFontW(&cf));
  const auto records = qvplat::test::FontDialogs();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].face, u"Arial");
  EXPECT_EQ(records[0].height, -48);
  EXPECT_EQ(records[0].sizeMin, 8);
  EXPECT_EQ(records[0].sizeMax, 200);
  EXPECT_EQ(records[0].chosenHeight, -48);
  EXPECT_EQ(records[4].face.size(), 32u);
  EXPECT_FALSE(records[4].chosen);
}

}  // namespace
