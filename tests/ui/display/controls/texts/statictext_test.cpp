// The static texts and the static control: texts rewritten only on a
// change flag, states that follow the feature, the title font of titles,
// descriptions of the current option, unit names, and the information
// texts that keep their state without permission.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/texts/staticcontrol.h"
#include "ui/display/controls/texts/statictext.h"
#include "ui/display/controls/texts/statictext_info.h"
#include "ui/display/controls/texts/statictext_units.h"
#include "ui/display/controls/texts/statictextdescription.h"
#include "ui/display/controls/texts/statictexttitle.h"

namespace {

using Qvpf::CCtrlBase;

// The tab puts five texts on items 2001 to 2005, four of them following OutputColor and one
// following Units. Gray has no *Description and the Units options have no *Name, so the tests can
// check the empty description and unit names that come from the string table instead.
const char kTextLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: OutputColor
{
  *Name: "Color Mode"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Auto
  *Option: Auto
  {
    *Name: "Auto"
    *Description: "Pages with color print in color."
  }
  *Option: Color
  {
    *Name: "Color"
    *Description: "Every page prints in color."
  }
  *Option: Gray
  {
    *Name: "Gray"
  }
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
  *Option: Point
  *Option: Furlong
}
*Tab: TAB_T001_A
{
  *StaticText: TXT_T001_Plain
  {
    *Feature: OutputColor
    *Resource: RESDLL.Res.2001
  }
  *StaticTextTitle: TXT_T001_Title
  {
    *Feature: OutputColor
    *Resource: RESDLL.Res.2002
  }
  *StaticTextDescription: TXT_T001_Desc
  {
    *Feature: OutputColor
    *Resource: RESDLL.Res.2003
  }
  *StaticText: TXT_T001_Units
  {
    *Feature: Units
    *Resource: RESDLL.Res.2004
  }
  *StaticControl: STC_T001_Frame
  {
    *Feature: OutputColor
    *Resource: RESDLL.Res.2005
  }
}
)";

class StaticTextTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kTextLayout);
    // The starting text is one that no control writes, so a test can tell an item left alone from
    // one that was rewritten.
    for (int id = 2001; id <= 2005; ++id) Item(id, u"template");
    // Strings by resource id: 3 is the suffix a title is bound with, and the other three are the
    // unit names.
    facade_.strings = {{3, u":"}, {13093, u"mm"}, {13094, u"inch"}, {35235, u"pt"}};
  }
  // Binds the control to its layout entry under the tab. A titleString of 0 means no suffix; the
  // title test passes 3 to get the colon.
  template <class Text>
  std::unique_ptr<Text> Text_(const std::string& name, int32_t titleString = 0) {
    return Bound<Text>(name, std::string("TAB_T001_A"), titleString);
  }
  LRESULT Refresh(CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    return control.OnRefresh(message);
  }
};

TEST_F(StaticTextTest, TextIsRewrittenOnlyWhenAFlagIsSet) {
  auto text = Text_<Qvpf::CStaticText>("TXT_T001_Plain");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetDisplayName(), "TAB_T001_A");
  EXPECT_EQ(text->GetTitleItemId(), 2001);
  EXPECT_EQ(text->GetWindowForSubclass(), GetDlgItem(host_, 2001));
  EXPECT_EQ(Refresh(*text), 1);
  EXPECT_EQ(TextOf(2001), u"Color Mode");
  // The marker is written behind the control's back. The second refresh finds no change of state,
  // so it must survive; a control that wrote on every refresh would put "Color Mode" back.
  SetDlgItemTextW(host_, 2001, u"x");
  EXPECT_EQ(Refresh(*text), 1);
  EXPECT_EQ(TextOf(2001), u"x");
  // The feature becomes hidden: the text goes with it and is rewritten.
  handler_.kinds["OutputColor"] = 9;
  // Kind 9 hides the item, while kind 8 below shows it again but leaves it disabled, and kind 0
  // enables it.
  Refresh(*text);
  EXPECT_FALSE(Visible(2001));
  EXPECT_EQ(TextOf(2001), u"Color Mode");
  handler_.kinds["OutputColor"] = 8;
  Refresh(*text);
  EXPECT_TRUE(Visible(2001));
  EXPECT_FALSE(Enabled(2001));
  // Page activation is a refresh.
  handler_.kinds["OutputColor"] = 0;
  Qvpf::CMsgInfo message = Message();
  EXPECT_EQ(text->OnPageActivate(message), 1);
  EXPECT_TRUE(Enabled(2001));
}

TEST_F(StaticTextTest, ATextHoldsNoOptionsAndTakesOnlyItsTitlesHotKey) {
  // Both option names carry an ampersand, so a text that collected its options would report A and
  // C as hot keys. The feature's name, "Color Mode", has none, hence the empty answer below.
  facade_.optionNames[{"OutputColor", "Auto"}] = u"&Auto";
  facade_.optionNames[{"OutputColor", "Color"}] = u"&Color";
  auto text = Text_<Qvpf::CStaticText>("TXT_T001_Plain");
  ASSERT_NE(text, nullptr);
  Refresh(*text);
  EXPECT_EQ(text->GetDspInfo()->GetOptionCount(), 0u);
  EXPECT_EQ(text->GetHotKeys(), "");
  // An option's state is nothing the text shows: it is not rewritten.
  SetDlgItemTextW(host_, 2001, u"x");
  handler_.optionKinds["OutputColor"] = {{"Gray", 9}};
  // Hiding the option Gray leaves the feature's own state as it was, so no change flag is raised
  // and the marker stays.
  Refresh(*text);
  EXPECT_EQ(TextOf(2001), u"x");
  // Its feature's own state still decides.
  handler_.kinds["OutputColor"] = 8;
  Refresh(*text);
  EXPECT_FALSE(Enabled(2001));
  EXPECT_EQ(TextOf(2001), u"Color Mode");
}

TEST_F(StaticTextTest, TitlesTakeTheSuffixAndTheSharedFontPlainTextsNeither) {
  auto plain = Text_<Qvpf::CStaticText>("TXT_T001_Plain");
  // The plain text has to be refreshed first, while no shared title font exists yet. With the
  // title refreshed before it, the null check below could not tell which of the two had made the
  // font.
  Refresh(*plain);
  EXPECT_EQ(Qvpf::CCtrlBase::SharedTitleFont(), nullptr);
  auto title = Text_<Qvpf::CStaticTextTitle>("TXT_T001_Title", 3);
  Refresh(*title);
  // The feature's name followed by string 3.
  EXPECT_EQ(TextOf(2002), u"Color Mode:");
  ASSERT_NE(Qvpf::CCtrlBase::SharedTitleFont(), nullptr);
  // WM_GETFONT asks the item itself, so this proves that the font was really sent to the window
  // and not merely created.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(host_, 2002, WM_GETFONT, 0, 0)),
            Qvpf::CCtrlBase::SharedTitleFont());
  EXPECT_NE(reinterpret_cast<HFONT>(SendDlgItemMessageW(host_, 2001, WM_GETFONT, 0, 0)),
            Qvpf::CCtrlBase::SharedTitleFont());
}

TEST_F(StaticTextTest, DescriptionFollowsTheCurrentOption) {
  auto text = Text_<Qvpf::CStaticTextDescription>("TXT_T001_Desc");
  // Nothing has been chosen yet, so the default option Auto supplies the description.
  Refresh(*text);
  EXPECT_EQ(TextOf(2003), u"Pages with color print in color.");
  SetDlgItemTextW(host_, 2003, u"x");
  Refresh(*text);
  EXPECT_EQ(TextOf(2003), u"x");  // same description: not rewritten
  ASSERT_EQ(manager_->SetOptionString("OutputColor", "Color"), S_OK);
  Refresh(*text);
  EXPECT_EQ(TextOf(2003), u"Every page prints in color.");
  ASSERT_EQ(manager_->SetOptionString("OutputColor", "Gray"), S_OK);
  // Gray has no description. The text must be emptied, or it would go on describing Color.
  Refresh(*text);
  EXPECT_EQ(TextOf(2003), u"");
}

TEST_F(StaticTextTest, UnitNameOfTheCurrentUnit) {
  auto text = Text_<Qvpf::CStaticText_Units>("TXT_T001_Units");
  struct Case {
    const char* unit;
    std::u16string shown;
  };
  // Each case selects a different unit from the one before it, so the marker is overwritten every
  // time. Furlong is a valid option without a unit string and gives an empty text, yet the refresh
  // still answers 1.
  for (const Case& c : {Case{"Inches", u"inch"}, Case{"Millimeter", u"mm"}, Case{"Point", u"pt"},
                        Case{"Furlong", u""}}) {
    ASSERT_EQ(manager_->SetOptionString("Units", c.unit), S_OK);
    SetDlgItemTextW(host_, 2004, u"x");
    EXPECT_EQ(Refresh(*text), 1);
    EXPECT_EQ(TextOf(2004), c.shown) << c.unit;
  }
  // A unit string the table lacks empties the text.
  facade_.strings.erase(13094);
  ASSERT_EQ(manager_->SetOptionString("Units", "Inches"), S_OK);
  Refresh(*text);
  EXPECT_EQ(TextOf(2004), u"");
}

TEST_F(StaticTextTest, StaticControlFollowsTheStateAndKeepsItsText) {
  // Bound with the suffix string as a title would be, yet the item keeps "template": neither the
  // feature's name nor the colon is written.
  auto frame = Bound<Qvpf::CStaticControl>("STC_T001_Frame", 3);
  EXPECT_EQ(Refresh(*frame), 1);
  EXPECT_EQ(TextOf(2005), u"template");
  handler_.kinds["OutputColor"] = 9;
  // The same change to kind 9 makes a CStaticText rewrite its item. Here only the visibility
  // follows.
  Refresh(*frame);
  EXPECT_FALSE(Visible(2005));
  EXPECT_EQ(TextOf(2005), u"template");
  Qvpf::CMsgInfo message = Message(WM_CONTEXTMENU);
  EXPECT_EQ(frame->OnContextMenu(message), 0);
  EXPECT_EQ(frame->GetWindowForSubclass(), nullptr);
}

TEST_F(StaticTextTest, InformationTextKeepsItsStateWithoutPermission) {
  // Set before either control is refreshed, so their first state is already worked out without
  // permission.
  owner_.SetMayChangeSettings(false);
  auto plain = Text_<Qvpf::CStaticText>("TXT_T001_Plain");
  // The class comes from the template argument and not from the layout keyword, so a title's entry
  // serves here. Both controls follow OutputColor, whose kind is not set, which leaves the missing
  // permission as the only reason for item 2001 to be disabled.
  auto info = Text_<Qvpf::CStaticText_Info>("TXT_T001_Title");
  Refresh(*plain);
  Refresh(*info);
  EXPECT_FALSE(Enabled(2001));
  EXPECT_TRUE(Enabled(2002));
}

}  // namespace
