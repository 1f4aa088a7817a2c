// The paper-size and zoom controls: the zoom texts of both variants over a
// manager with real paper geometry, the custom size spelled out in the
// paper-size combo box, the zoom text's tool tip, and the application-zoom
// check box and value box.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/tabs/zoom/checkbox_appzoom.h"
#include "ui/tabs/zoom/combobox_papersize.h"
#include "ui/tabs/zoom/dspinfo_papersize.h"
#include "ui/tabs/zoom/editbox_appzoom.h"
#include "ui/tabs/zoom/statictext_zoominfo_advancepaperselection.h"
#include "ui/tabs/zoom/zoomtext.h"

namespace {

// The composition over a manager whose papers are A4 and A3 with 5 mm
// margins, and the model's three strings.
class ZoomTextTest : public ::testing::Test {
 protected:
  // Lengths are in thousandths of a millimetre: name, sheet width and height, then the left, top,
  // right and bottom edges of the printable area. A4 prints on 200000 x 287000 and A3 on 287000 x
  // 410000. Those areas, not the sheets, are behind the 143% expected below; the sheets' ratio
  // would give 141%.
  void SetUp() override {
    manager_.SetPaper("A4", 210000, 297000, 5000, 5000, 205000, 292000);
    manager_.SetPaper("A3", 297000, 420000, 5000, 5000, 292000, 415000);
    // Left and right edges are both 500, so the printable width is zero while the height is not.
    // This drives the case of a scale with nothing to divide by.
    manager_.SetPaper("Strip", 1000, 297000, 500, 0, 500, 297000);
    manager_.options = {{"PaperSize", "A4"},       {"OutputPaperSize", "SameAsPaperSize"},
                        {"FitToNewPage", "Off"},   {"MultipleUp", "None"},
                        {"PageLayout", "Standard"}, {"ApplicationZoom", "Off"},
                        {"SpecifyZoomValue", "80"}, {"PDLKind", "PS"}};
    facade_.SetDeviceModelMgr(&manager_);
    // The percent string brings its own leading space and the combined-pages string has none, so
    // the expected texts differ in spacing. "%%" must come out as a single percent sign.
    facade_.strings = {{Qvpf::kZoomPaperJoinString, u" to "},
                       {Qvpf::kZoomCombinedPagesString, u"Several pages a sheet"},
                       {Qvpf::kZoomPercentString, u" (%d%%)"}};
    // Display names are looked up by feature and option together. The A3 name has two spaces
    // before its bracket on purpose: the expected "A4 to A3 (143%)" holds only if all blanks
    // before the bracket are dropped.
    facade_.optionNames = {{{"PaperSize", "A4"}, u"A4 (210 x 297 mm)"},
                           {{"OutputPaperSize", "A3"}, u"A3  (297 x 420 mm)"},
                           {{"PaperSize", "Strip"}, u"Strip"}};
  }
  // `expected` is the return value the composition must give. The text is handed back on failure
  // too, so a test can also check what a failed call leaves in it.
  std::u16string PostScript(bool expected = true) {
    std::u16string text;
    EXPECT_EQ(Qvpf::ComposeZoomText(&facade_, text), expected);
    return text;
  }
  // Works like PostScript() for the second variant, where a failed call may still leave a usable
  // beginning, such as the paper names without a zoom.
  std::u16string Other(bool expected = true) {
    std::u16string text;
    EXPECT_EQ(Qvpf::ComposeZoomTextQDN(&facade_, text), expected);
    return text;
  }

  // The facade is given this object's address, so the manager is declared first and is therefore
  // destroyed after the facade.
  prntest::FakeDeviceModelMgr manager_;
  ctrltest::StringDataMgr facade_;
};

TEST_F(ZoomTextTest, ThePostScriptTextIsTheFitPercentageOrTheCombinedPagesText) {
  // Without a new output paper the input paper is measured against itself.
  EXPECT_EQ(PostScript(), u"100%");
  // A different output paper alone changes nothing in this variant: FitToNewPage is still "Off",
  // so the text stays at 100% until it is switched on.
  manager_.options["OutputPaperSize"] = "A3";
  EXPECT_EQ(PostScript(), u"100%");
  manager_.options["FitToNewPage"] = "On";
  EXPECT_EQ(PostScript(), u"143%");
  // A paper without a printable width has no scale: 0, never a division.
  manager_.options["PaperSize"] = "Strip";
  EXPECT_EQ(PostScript(), u"0%");
  // The strip paper is still selected here, so this also shows that combined pages replace the
  // percentage whatever the papers would give.
  manager_.options["MultipleUp"] = "2Up";
  EXPECT_EQ(PostScript(), u"Several pages a sheet");
  // MultipleUp goes back to "None" so that the booklet layout alone has to produce the
  // combined-pages text.
  manager_.options["MultipleUp"] = "None";
  manager_.options["PageLayout"] = "Booklet";
  EXPECT_EQ(PostScript(), u"Several pages a sheet");
  manager_.options["PageLayout"] = "Standard";
  // An erased option stands for a setting that cannot be read. The call must then report failure
  // and leave the text empty, not show a percentage based on a guess.
  manager_.options.erase("OutputPaperSize");
  EXPECT_EQ(PostScript(false), u"");
  manager_.options.erase("PaperSize");
  EXPECT_EQ(PostScript(false), u"");
}

TEST_F(ZoomTextTest, TheOtherVariantNamesThePapersAndTheZoom) {
  // With "SameAsPaperSize" there is one paper to name, so neither the join string nor a second
  // name appears.
  EXPECT_EQ(Other(), u"A4 (100%)");
  // FitToNewPage is still "Off" here, yet the text shows 143%: unlike the PostScript variant, this
  // one follows the output paper without that option.
  manager_.options["OutputPaperSize"] = "A3";
  EXPECT_EQ(Other(), u"A4 to A3 (143%)");
  // An application zoom that is on takes precedence over the fit: the 80 of SpecifyZoomValue
  // replaces 143 although the papers are unchanged.
  manager_.options["ApplicationZoom"] = "On";
  EXPECT_EQ(Other(), u"A4 to A3 (80%)");
  // The zoom that cannot be read ends the text after the paper names.
  manager_.options.erase("SpecifyZoomValue");
  EXPECT_EQ(Other(false), u"A4 to A3");
  // SpecifyZoomValue is still missing, but combined pages need no number, so the call succeeds
  // again. The texts run together because the sample string has no leading space.
  manager_.options["PageLayout"] = "Booklet";
  EXPECT_EQ(Other(), u"A4 to A3Several pages a sheet");
  manager_.options.erase("OutputPaperSize");
  EXPECT_EQ(Other(false), u"");
}

TEST_F(ZoomTextTest, NamesAreShortenedAndTheNumberFormatShowsOtherConversionsLiterally) {
  // The name is cut at the opening bracket and the blank before it goes too. A name that starts
  // with the bracket therefore becomes empty.
  EXPECT_EQ(Qvpf::ShortPaperName(u"A4 (210 x 297 mm)"), u"A4");
  EXPECT_EQ(Qvpf::ShortPaperName(u"Letter"), u"Letter");
  EXPECT_EQ(Qvpf::ShortPaperName(u"(Custom)"), u"");
  EXPECT_EQ(Qvpf::FormatZoomNumber(u"%d%%", 143), u"143%");
  // Only the first "%d" is replaced. Every other conversion is copied as plain text, so a format
  // with "%s" or "%n" never makes the formatter look for arguments that do not exist.
  EXPECT_EQ(Qvpf::FormatZoomNumber(u"%s%d%n", 7), u"%s7%n");
  EXPECT_EQ(Qvpf::FormatZoomNumber(u"%d %d", 7), u"7 %d");
  // A long text is cut to ten characters.
  EXPECT_EQ(Qvpf::FormatZoomNumber(u"zoom: %d percent", 2147483647), u"zoom: 2147");
  std::u16string fit;
  // This gives the bare number without a percent sign. Like the second variant's text, it reaches
  // 143 with FitToNewPage "Off", and it fails when the output paper cannot be read.
  ASSERT_TRUE(Qvpf::GetAppZoomFitText(&facade_, fit));
  EXPECT_EQ(fit, u"100");
  manager_.options["OutputPaperSize"] = "A3";
  ASSERT_TRUE(Qvpf::GetAppZoomFitText(&facade_, fit));
  EXPECT_EQ(fit, u"143");
  manager_.options.erase("OutputPaperSize");
  EXPECT_FALSE(Qvpf::GetAppZoomFitText(&facade_, fit));
}

// The number that ends each *Resource is the id of the child window the control works on, so it
// must match an id created in ZoomControlsTest::SetUp. The custom page sizes are in tenths of a
// millimetre, and the "SpecifySize" name has two "%s" places, for width and then length. There is
// no output paper feature, which the last but one test relies on.
const char kZoomLayout[] = R"KWL(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: CustomSize
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Letter
  *Option: Letter
  {
    *Name: "Letter"
  }
  *Option: SpecifySize
  {
    *Name: "Custom (%s x %s mm)"
  }
}
*Feature: CustomPageWidth
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 100000
  *DefaultOption: 2100
}
*Feature: CustomPageLength
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 100000
  *DefaultOption: 2979
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PS
  *Option: PS
  *Option: QDN
}
*Feature: ApplicationZoom
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: ApplyZoomToApplication
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: Off
  *Option: On
}
*Feature: AppZoomValue
{
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Integer
  *MinValue: 25
  *MaxValue: 400
  *DefaultOption: 100
}
*Feature: ZoomTitle
{
  *OEMDataType: NODATA
}
*Dialog: DLG_D007_AdvancedPaperSelection
{
  *ComboBox: CMB_D007_PaperSize
  {
    *Resource: RESDLL.Res.701
    *Feature: CustomSize
  }
  *StaticText: TXT_D007_ZoomInfo
  {
    *Resource: RESDLL.Res.702
    *Feature: ZoomTitle
  }
}
*Tab: TAB_T016_TrayOutput
{
  *StaticText: TXT_T016_PaperSizeZoomInfo
  {
    *Resource: RESDLL.Res.3402
    *Feature: ZoomTitle
  }
}
*Tab: TAB_T020_Zoom
{
  *CheckBox: CHK_T020_ApplicationZoom
  {
    *Resource: RESDLL.Res.2001
    *Feature: ApplicationZoom
  }
  *EditBox: EDT_T020_SpecifyZoomValue
  {
    *Resource: RESDLL.Res.2002
    *Feature: AppZoomValue
  }
}
)KWL";

// Runs the real control classes on child windows of a test host, with settings taken from
// kZoomLayout. Tests hand messages straight to the handlers, so no message loop is needed.
class ZoomControlsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kZoomLayout);
    // These windows are children of host_, so it has to exist before this point. Each id repeats a
    // resource number of the layout; a changed id must be changed in both places.
    CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 30, 150, 200,
                    host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(701)), nullptr, nullptr);
    Item(702);
    Item(3402);
    CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 60, 80, 12, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(2001)), nullptr, nullptr);
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 80, 80, 12, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(2002)), nullptr, nullptr);
    facade_.strings = {{Qvpf::kZoomCombinedPagesString, u"Several pages a sheet"}};
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  // The result of the read is not checked here; a feature that cannot be read shows up as a
  // mismatch in the calling test.
  std::u16string Option(const char* feature) {
    std::u16string value;
    facade_.GetOptionWide(feature, value);
    return value;
  }
};

TEST_F(ZoomControlsTest, TheCustomSizeIsSpelledOutWithExactlyItsTwoSizes) {
  auto combo = Bound<Qvpf::CComboBox_PaperSize>("CMB_D007_PaperSize");
  ASSERT_NE(combo, nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CDspInfo_PaperSize*>(combo->GetDspInfo()), nullptr);
  Refresh(*combo);
  Qvpf::CDspInfo* adapter = combo->GetDspInfo();
  ASSERT_EQ(adapter->GetOptionCount(), 2u);
  EXPECT_EQ(adapter->GetOptionDisplayName(0), u"Letter");
  // Whole millimetres: 2979 tenths are 297.
  EXPECT_EQ(adapter->GetOptionDisplayName(1), u"Custom (210 x 297 mm)");
  WCHAR text[64] = {};
  // Row 1 is read from the window itself, to prove that the list was filled with the spelled-out
  // name and not with the raw "Custom (%s x %s mm)".
  SendMessageW(GetDlgItem(host_, 701), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"Custom (210 x 297 mm)");

  // A name with other conversions and more placeholders than sizes: they
  // stay as they are, and nothing is cut however long the name.
  const std::u16string longTail(600, u'x');
  facade_.optionNames[{"CustomSize", "SpecifySize"}] = u"%d%n %s/%s/%s " + longTail;
  // 15 tenths are 1 whole millimetre, cut and not rounded to 2. With the length still at 2979, the
  // first two "%s" become 1 and 297, and the third has no size left.
  ASSERT_EQ(facade_.SetOptionInt("CustomPageWidth", 15), S_OK);
  // This adapter has no control behind it, so the name is checked without the combo box and its
  // already filled list.
  Qvpf::CDspInfo_PaperSize adapterOnly(&facade_, nullptr);
  adapterOnly.SetFeature("CustomSize");
  EXPECT_EQ(adapterOnly.GetOptionDisplayName(1), u"%d%n 1/297/%s " + longTail);
}

TEST_F(ZoomControlsTest, TheZoomTextShowsThePercentageAndTipsOnlyForTheOtherVariant) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> made(creator.CreateControl("TXT_T016_PaperSizeZoomInfo", host_, "TAB_T016_TrayOutput", nullptr));
  auto* text = dynamic_cast<Qvpf::CStaticText_ZoomInfo_AdvancePaperSelection*>(made.get());
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->Initialize(nullptr));
  // The description's papers have no geometry here: the percentage is 0.
  facade_.SetOptionString("PDLKind", "PS");
  Refresh(*text);
  EXPECT_EQ(TextOf(3402), text->GetZoomText());
  EXPECT_EQ(text->GetDisplayName(), "TAB_T016_TrayOutput");
  NMTTDISPINFOW record{};
  Qvpf::CMsgInfo tip = Message(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record));
  text->OnToolTipText(tip);
  // Both sides are pointers, so this compares addresses: the record must point at the control's
  // own text and not at a copy. That text has to stay alive while the tip uses it.
  EXPECT_EQ(record.lpszText, text->GetZoomText().data());

  facade_.SetOptionString("PDLKind", "QDN");
  EXPECT_TRUE(text->UseToolTip());
  std::unique_ptr<Qvpf::CCtrlBase> dialogText(creator.CreateControl("TXT_D007_ZoomInfo", host_, "DLG_D007_AdvancedPaperSelection", nullptr));
  ASSERT_NE(dynamic_cast<Qvpf::CStaticText_ZoomInfo_AdvancePaperSelection*>(dialogText.get()), nullptr);
  ASSERT_TRUE(dialogText->Initialize(nullptr));
  // The same class serves the tab and the dialog, but the tip for this variant belongs to the tab.
  // The qualified call skips the override to get the base class's answer, which the dialog's
  // control must give.
  EXPECT_EQ(dialogText->UseToolTip(), text->CStaticText::UseToolTip());
}

TEST_F(ZoomControlsTest, CheckingTheApplicationZoomStartsAgainAt100InTheValueBox) {
  facade_.SetOptionString("AppZoomValue", "250");
  auto box = Bound<Qvpf::CEditBox_AppZoom>("EDT_T020_SpecifyZoomValue", 1);
  auto check = Bound<Qvpf::CCheckBox_AppZoom>("CHK_T020_ApplicationZoom", 0);
  ASSERT_TRUE(box && check);
  Qvpf::CMsgInfo activate = Message();
  box->OnPageActivate(activate);
  EXPECT_EQ(TextOf(2002), u"250");

  // Unchecking changes nothing else.
  HWND button = GetDlgItem(host_, 2001);
  // BM_SETCHECK changes the mark without sending BN_CLICKED, so the test passes the command to the
  // handler itself.
  SendMessageW(button, BM_SETCHECK, BST_UNCHECKED, 0);
  Qvpf::CMsgInfo click = Message(WM_COMMAND, MAKEWPARAM(2001, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  check->OnCommand(click);
  EXPECT_EQ(Option("AppZoomValue"), u"250");

  // The same click message serves again because it carries no check state; only the button's mark
  // differs. Checking must reset the stored 250 to 100, show it in the edit window without a
  // separate refresh, and move the focus there.
  SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
  check->OnCommand(click);
  EXPECT_EQ(Option("AppZoomValue"), u"100");
  EXPECT_EQ(TextOf(2002), u"100");
  EXPECT_EQ(GetFocus(), GetDlgItem(host_, 2002));
}

TEST_F(ZoomControlsTest, TheValueBoxFollowsTheFitOnlyWhileTheZoomIsNotAppliedOnAPostScriptModel) {
  facade_.SetOptionString("AppZoomValue", "250");
  auto box = Bound<Qvpf::CEditBox_AppZoom>("EDT_T020_SpecifyZoomValue", 1);
  ASSERT_NE(box, nullptr);
  // ApplyZoomToApplication is "On" by default, so the first refresh must leave 250 alone. The next
  // step turns it off but selects the other variant, which must not follow the fit either.
  Refresh(*box);
  EXPECT_EQ(Option("AppZoomValue"), u"250");
  facade_.SetOptionString("ApplyZoomToApplication", "Off");
  facade_.SetOptionString("PDLKind", "QDN");
  Refresh(*box);
  EXPECT_EQ(Option("AppZoomValue"), u"250");
  // This description has no output paper feature: nothing to follow.
  facade_.SetOptionString("PDLKind", "PS");
  Refresh(*box);
  EXPECT_EQ(Option("AppZoomValue"), u"250");
}

// A zoom that another control changed (the slider beside the box) shows at
// the next refresh, so that the box never writes its old text back.
TEST_F(ZoomControlsTest, TheValueBoxShowsAZoomChangedBesideIt) {
  facade_.SetOptionString("AppZoomValue", "250");
  auto box = Bound<Qvpf::CEditBox_AppZoom>("EDT_T020_SpecifyZoomValue", 1);
  ASSERT_NE(box, nullptr);
  Qvpf::CMsgInfo activate = Message();
  box->OnPageActivate(activate);
  EXPECT_EQ(TextOf(2002), u"250");
  // The setting changes behind the box while its window still shows 250. The refresh must carry
  // 175 from the setting to the window; the last check would fail if the old text were stored
  // instead.
  facade_.SetOptionString("AppZoomValue", "175");
  Refresh(*box);
  EXPECT_EQ(TextOf(2002), u"175");
  EXPECT_EQ(Option("AppZoomValue"), u"175");
}

}  // namespace
