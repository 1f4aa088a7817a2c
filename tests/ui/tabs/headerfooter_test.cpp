// The header and footer controls: the printed items' columns and their
// double click, the font name stored when none is, the style boxes' font,
// the colour swatches, and the two size boxes' rules (whole points, and
// one decimal kept at a multiple of 0.5).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/tabs/headerfooter/checkbox_hffontbolditalic.h"
#include "ui/tabs/headerfooter/combobox_hffontcolor.h"
#include "ui/tabs/headerfooter/dspinfo_hffont.h"
#include "ui/tabs/headerfooter/editcombobox_fontsize.h"
#include "ui/tabs/headerfooter/editcombobox_hffontsize.h"
#include "ui/tabs/headerfooter/listbox_hfprinteditems.h"

namespace {

// An item finds its two settings by name: Date goes with HFDateToPrint and HFDatePosition, User
// with HFUserToPrint and HFUserPosition. Both size boxes share HFFontSize and so its range of 6 to
// 72. HFFontName starts empty, the state the font-name test needs.
const char kHeaderFooterLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: HFPrintedItems
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Date
  *Option: Date
  {
    *Name: "Date"
  }
  *Option: User
  {
    *Name: "User"
  }
}
*Feature: HFDateToPrint
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  {
    *Name: "No"
  }
  *Option: On
  {
    *Name: "Yes"
  }
}
*Feature: HFDatePosition
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: RightBottom
  *Option: LeftTop
  *Option: RightBottom
}
*Feature: HFUserToPrint
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: Off
  *Option: On
}
*Feature: HFUserPosition
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Middle
  *Option: Middle
}
*Feature: HFFontName
{
  *OEMDataType: TEMPORARY
  *DataType: STR(32)
  *InputType: Text
  *MaxLength: 31
  *DefaultOption: ""
}
*Feature: HFFontSize
{
  *Name: "&Size"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *MinLength: 1
  *MaxLength: 4
  *MinValue: 6
  *MaxValue: 72
  *DefaultOption: 10
  *Option: 8
  *Option: 10
  *Option: 12
}
*Feature: HFFontItalic
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Dialog: DLG_D056_A
{
  *ListBox: LST_D056_HFPrintedItems
  {
    *Feature: HFPrintedItems
    *Resource: RESDLL.Res.5601
  }
  *EditComboBox: CMB_D056_HFFontSize
  {
    *Feature: HFFontSize
    *Resource: RESDLL.Res.5602
  }
  *EditComboBox: CMB_D054_FontSetupNotAppFontSize
  {
    *Feature: HFFontSize
    *Resource: RESDLL.Res.5603
  }
  *CheckBox: CHK_D056_HFFontItalic
  {
    *Feature: HFFontItalic
    *Resource: RESDLL.Res.5604
  }
}
)";

class HeaderFooterTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kHeaderFooterLayout);
    // For a child window Win32 takes the menu argument as the control id, here equal to the
    // *Resource number. An owner-drawn list keeps its strings only with LBS_HASSTRINGS.
    list_ = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                            10, 10, 300, 60, host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(5601)), nullptr,
                            nullptr);
    for (int id : {5602, 5603})
      CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 80, 80, 100, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    CreateWindowExW(0, u"Button", u"Italic", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 200, 80, 12, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(5604)), nullptr, nullptr);
    // 20521 and 20526 are position texts, 20540 the font name to store and 20555 the face of the
    // style boxes. HFUserPosition's Middle has no text here, which the second row of the list
    // relies on.
    facade_.strings = {{20521, u"Top Left"}, {20526, u"Bottom Right"}, {20540, u"Serif"}, {20555, u"Sans"}};
  }
  // Reads from the facade, so a check sees what was stored and not what the control shows.
  std::string Option(const char* feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }
  HWND list_ = nullptr;
};

TEST_F(HeaderFooterTest, PrintedItemsShowWhereAnItemPrintsAndADoubleClickSwitchesIt) {
  auto list = Bound<Qvpf::CListBox_HFPrintedItems>("LST_D056_HFPrintedItems");
  ASSERT_NE(list, nullptr);
  auto message = Message();
  list->OnRefresh(message);
  std::u16string name, printed, position;
  // Not printed: no position.
  list->RowTexts(0, name, printed, position);
  // The position stays empty although HFDatePosition already stands at RightBottom; HFDateToPrint
  // at Off decides.
  EXPECT_EQ(name, u"Date");
  EXPECT_EQ(printed, u"No");
  EXPECT_EQ(position, u"");
  // LB_SETCURSEL picks the row without notifying the parent. The double click then acts on this
  // selection, as its message names the list but no row.
  SendMessageW(list_, LB_SETCURSEL, 0, 0);
  auto dblclk = Message(WM_COMMAND, MAKEWPARAM(5601, LBN_DBLCLK), reinterpret_cast<LPARAM>(list_));
  list->OnCommand(dblclk);
  EXPECT_EQ(Option("HFDateToPrint"), "On");
  list->RowTexts(0, name, printed, position);
  EXPECT_EQ(printed, u"Yes");
  EXPECT_EQ(position, u"Bottom Right");
  // A position option without a text shows none.
  list->RowTexts(1, name, printed, position);
  // User is printed by default, so the empty text comes from the missing string for Middle and not
  // from the rule for unprinted items.
  EXPECT_EQ(position, u"");
  // Without permission the double click changes nothing.
  owner_.SetMayChangeSettings(false);
  // Row 0 is still selected and its setting is On, so a click that got through would have turned
  // it Off.
  list->OnCommand(dblclk);
  EXPECT_EQ(Option("HFDateToPrint"), "On");
}

TEST_F(HeaderFooterTest, FontNameIsStoredWhenNoneIsAndSwatchesHaveTheirColours) {
  // The adapter works without a control here. Reading has a side effect: while HFFontName is
  // empty, ReadValue writes the name from string 20540 into the setting, so the feature must be
  // set first.
  Qvpf::CDspInfo_HFFont font(&facade_);
  font.SetFeature("HFFontName");
  font.ReadValue();
  std::u16string stored;
  facade_.GetOptionWide("HFFontName", stored);
  EXPECT_EQ(stored, u"Serif");

  struct Swatch {
    const char* option;
    COLORREF colour;
  };
  // A COLORREF is laid out 0x00BBGGRR: 0x0033FF is full red with green 0x33 and no blue. "Teal", a
  // name without a swatch of its own, gives 0, the same as Black.
  for (const Swatch& s : {Swatch{"Black", 0x000000}, Swatch{"Red", 0x0033FF}, Swatch{"Orange", 0x3399FF},
                          Swatch{"Yellow", 0x00CCFF}, Swatch{"Green", 0x658963}, Swatch{"Blue", 0xCC6633},
                          Swatch{"Purple", 0x93518D}, Swatch{"Teal", 0x000000}})
    EXPECT_EQ(Qvpf::CComboBox_HFFontColor::SwatchColor(s.option), s.colour) << s.option;
}

TEST_F(HeaderFooterTest, StyleBoxIsDrawnInItsStyleOnce) {
  auto italic = Bound<Qvpf::CCheckBox_HFFontBoldItalic>("CHK_D056_HFFontItalic", 0);
  ASSERT_NE(italic, nullptr);
  auto message = Message();
  italic->OnPageActivate(message);
  const HFONT font = italic->GetFont();
  ASSERT_NE(font, nullptr);
  LOGFONTW made{};
  ASSERT_EQ(GetObjectW(font, sizeof made, &made), static_cast<int>(sizeof made));
  // The italic box is drawn bold as well as slanted, 700 being FW_BOLD.
  EXPECT_EQ(made.lfWeight, 700);
  EXPECT_EQ(made.lfItalic, TRUE);
  EXPECT_EQ(std::u16string(made.lfFaceName), u"Sans");
  italic->OnPageActivate(message);
  // The handle must survive a second activation; a font made anew each time would leave the
  // earlier one to be freed.
  EXPECT_EQ(italic->GetFont(), font);
}

TEST_F(HeaderFooterTest, SizeBoxesAcceptTheirNumbersOnly) {
  auto whole = Bound<Qvpf::CEditComboBox_HFFontSize>("CMB_D056_HFFontSize");
  auto decimal = Bound<Qvpf::CEditComboBox_FontSize>("CMB_D054_FontSetupNotAppFontSize");
  ASSERT_TRUE(whole && decimal);
  auto message = Message();
  whole->OnRefresh(message);
  decimal->OnRefresh(message);
  EXPECT_EQ(whole->GetMinimum(), 6);
  EXPECT_EQ(whole->GetMaximum(), 72);
  struct Case {
    const char16_t* typed;
    const char16_t* whole;    // empty: refused
    const char16_t* decimal;  // empty: refused
  };
  // The decimal box rounds down to a multiple of 0.5: 12.3 becomes 12.0 though 12.5 is nearer. 72
  // passes and 73 does not, so the maximum is inclusive. Leading zeros are dropped (007), while a
  // second decimal (12.75), a missing whole part (.5) and a sign are refused by both boxes.
  const Case cases[] = {
      {u"007", u"7", u"7.0"},      {u"12", u"12", u"12.0"},    {u"12.7", u"", u"12.5"},
      {u"12.3", u"", u"12.0"},     {u"12.5", u"", u"12.5"},    {u"72", u"72", u"72.0"},
      {u"73", u"", u""},           {u"5", u"", u""},           {u"1a", u"", u""},
      {u"", u"", u""},             {u"-8", u"", u""},          {u"9999", u"", u""},
      {u"12.75", u"", u""},        {u".5", u"", u""},          {u"99999", u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string normalised;
    const bool wholeOk = whole->NormaliseText(c.typed, normalised);
    // A refused text is compared as empty, whatever NormaliseText left in normalised. Clearing it
    // afterwards keeps the first box's result out of the second check.
    EXPECT_EQ(wholeOk ? normalised : u"", c.whole) << qvplat::ToUtf8(c.typed);
    normalised.clear();
    const bool decimalOk = decimal->NormaliseText(c.typed, normalised);
    EXPECT_EQ(decimalOk ? normalised : u"", c.decimal) << qvplat::ToUtf8(c.typed);
  }
}

TEST_F(HeaderFooterTest, LeavingTheSizeBoxStoresTheNumberOrShowsTheRange) {
  auto whole = Bound<Qvpf::CEditComboBox_HFFontSize>("CMB_D056_HFFontSize");
  ASSERT_NE(whole, nullptr);
  auto message = Message();
  whole->OnRefresh(message);
  whole->SetEditText(u"007");
  // CBN_KILLFOCUS is what a combo box sends its parent on losing the focus. Handling it must
  // normalise both the stored value and the visible text to 7.
  auto leave = Message(WM_COMMAND, MAKEWPARAM(5602, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(whole->GetControlWindow()));
  whole->OnEditKillFocus(leave);
  EXPECT_EQ(whole->GetDspInfo()->GetText(), u"7");
  EXPECT_EQ(whole->GetEditText(), u"7");
  // Above the maximum: the message, and the stored size comes back.
  qvplat::test::ClearMessageBoxes();
  // 99 is over the maximum of 72. The number of messages is checked exactly, so the record is
  // emptied before this step, and once more at the end so that none is left for another test.
  whole->SetEditText(u"99");
  EXPECT_FALSE(whole->Validate());
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(whole->GetEditText(), u"7");
  qvplat::test::ClearMessageBoxes();
}

}  // namespace
