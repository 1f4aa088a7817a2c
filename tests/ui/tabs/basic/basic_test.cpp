// The Basic and General tabs' own controls over a small description: the
// application-zoom check box, the zoom box's read-only and text rules and
// its commit, the paper-size combo's custom size, the copies box, the
// output-colour group, the edge-erase page's open flag; and the advanced
// tray selection dialog and the edge-erase sheet over the installed sample.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/constraint/cstrecords.h"
#include "tests/ui/dialogs/jobtype/jobtype_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/poster/csthandler_poster.h"
#include "ui/tabs/basic/checkbox_applicationzoom.h"
#include "ui/tabs/basic/combobox_papersizeqdn.h"
#include "ui/tabs/basic/editbox_applicationzoom.h"
#include "ui/tabs/basic/proppageedgeerase.h"
#include "ui/tabs/basic/radiobuttons_outputcolor.h"

namespace {

// These tests drive real Win32 child windows through the control classes bound to them. The
// fixture loads this description, creates windows whose ids repeat its resource numbers, and binds
// a control class by the control's name. Each test then sets options through the facade, refreshes
// the control or hands it a notification built by hand, and reads the options and window state
// back. Order matters: windows and rules are set up before binding, and options are set before a
// refresh. The last tests use another fixture, which runs whole dialogs with scripted clicks and
// looks at them while they are open.
const char kBasicLayout[] = R"KWL(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*% While "ApplicationZoom" is "Off" the device model answers the fitting
*% zoom for "SpecifyZoomValue", not the stored one.
*Feature: ApplicationZoom
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: Off
  *Option: On
}
*Feature: SpecifyZoomValue
{
  *Name: "Zoom"
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Integer
  *MinValue: 25
  *MaxValue: 400
  *DefaultOption: 100
}
*Feature: MultipleUp
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: 2Up
}
*Feature: PageLayout
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: Booklet
  *Option: Poster
}
*% Not "PaperSize", whose custom size the device model offers only with
*% the custom-size features.
*Feature: PaperChoice
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  {
    *Name: "A4"
  }
  *Option: SpecifySize
  {
    *Name: "Custom Size"
    *Action: OpenDialog
    {
      *Target: DLG_D034_SpecifyPaperSize
    }
  }
}
*Feature: OutputColor
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Color
  *Option: Color
  *Option: Mono
}
*Feature: IsOpenAdvancedTraySelection
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Feature: IsOpenEdgeErasePropPage
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Tab: TAB_T013_Basic
{
  *CheckBox: CHK_T013_ApplicationZoom
  {
    *Resource: RESDLL.Res.1126
    *Feature: ApplicationZoom
  }
  *EditBox: EDT_T013_SpecifyZoomValue
  {
    *Resource: RESDLL.Res.1127
    *Feature: SpecifyZoomValue
  }
  *ComboBox: CMB_T013_PaperSize
  {
    *Resource: RESDLL.Res.1111
    *Feature: PaperChoice
  }
}
*PropPage: CTAB_C004_EdgeErase
{
}
*Tab: TAB_T019_General
{
  *RadioButtons: RBN_T019_OutputColor
  {
    *Feature: OutputColor
    *RadioButton: RBN_T019_Color
    {
      *Resource: RESDLL.Res.1901
    }
    *RadioButton: RBN_T019_Mono
    {
      *Resource: RESDLL.Res.1902
    }
  }
}
)KWL";

// The combo box with its action recorded instead of a dialog opened.
class PaperSizeCombo : public Qvpf::CComboBox_PaperSizeQDN {
 public:
  using CComboBox_PaperSizeQDN::CComboBox_PaperSizeQDN;
  // Records the option's index instead of its name, so a test compares against the order of
  // options in the layout: 0 is A4, 1 is SpecifySize.
  INT_PTR DoAction(unsigned option) override {
    actions.push_back(option);
    return 0;
  }
  std::vector<unsigned> actions;
};

// A page whose controls refuse to be left when told to.
class RefusingEdgeErasePage : public Qvpf::CPropPageEdgeErase {
 public:
  using CPropPageEdgeErase::CPropPageEdgeErase;
  bool Validate() override { return accept; }
  // Starts true so that the page can be left normally; setting it to false makes OnKillActive
  // answer nonzero and the page stay active.
  bool accept = true;
};

class BasicControlsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kBasicLayout);
    // The ids 1126, 1127 and 1111 must stay equal to the RESDLL.Res numbers in the layout. The
    // tests use the same numbers for GetDlgItem and for the WM_COMMAND parameters.
    CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 80, 12, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(1126)), nullptr, nullptr);
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 30, 80, 12, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(1127)), nullptr, nullptr);
    // For a drop-down combo box the height of 200 includes the dropped list, not just the closed
    // field.
    CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 50, 150, 200,
                    host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1111)), nullptr, nullptr);
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  // The result code is dropped, so a failed read does not report itself; it can only show up as an
  // unexpected value in the caller's comparison.
  std::string Current(const char* feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }
  // Gives the stored zoom only while "ApplicationZoom" is "On", which is its default here. A test
  // that turns it "Off" has to switch it back before reading.
  std::u16string Zoom() {
    std::u16string value;
    facade_.GetOptionWide("SpecifyZoomValue", value);
    return value;
  }
  // Passes the box the notification that Windows sends to the parent when an edit control loses
  // the focus: the id in the low word, EN_KILLFOCUS in the high word. No focus really moves, so
  // the text must be put into the window first.
  void LeaveBox(Qvpf::CCtrlBase& box) {
    Qvpf::CMsgInfo leave = Message(WM_COMMAND, MAKEWPARAM(1127, EN_KILLFOCUS),
                                   reinterpret_cast<LPARAM>(GetDlgItem(host_, 1127)));
    box.OnCommand(leave);
  }
  // Reads the style of the window itself, so that the test can check it separately from what the
  // control object answers in IsReadOnly.
  bool ReadOnly() { return (GetWindowLongW(GetDlgItem(host_, 1127), GWL_STYLE) & ES_READONLY) != 0; }
};

TEST_F(BasicControlsTest, TickingTheApplicationZoomStartsAt100WithTheFocusInTheBox) {
  // 250 lies within the 25 to 400 limits and differs from the default of 100, so a reset to 100
  // can be told from a value that was never touched.
  facade_.SetOptionString("SpecifyZoomValue", "250");
  auto check = Bound<Qvpf::CCheckBox_ApplicationZoom>("CHK_T013_ApplicationZoom", 0);
  ASSERT_NE(check, nullptr);
  HWND button = GetDlgItem(host_, 1126);
  Qvpf::CMsgInfo click = Message(WM_COMMAND, MAKEWPARAM(1126, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  // BM_SETCHECK changes the mark without sending BN_CLICKED, so the state is set first and the
  // click is then handed over by hand. With the mark off, the stored 250 has to survive.
  SendMessageW(button, BM_SETCHECK, BST_UNCHECKED, 0);
  check->OnCommand(click);
  EXPECT_EQ(Zoom(), u"250");
  SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
  check->OnCommand(click);
  EXPECT_EQ(Zoom(), u"100");
  EXPECT_EQ(GetFocus(), GetDlgItem(host_, 1127));
}

TEST_F(BasicControlsTest, TheZoomBoxIsReadOnlyOnlyWhileNothingSetsAZoom) {
  struct Case {
    const char* zoom;
    const char* nup;
    const char* layout;
    bool readOnly;
  };
  // With the zoom "Off", a booklet or 2Up makes the box writable, but a poster makes it read-only
  // even together with 2Up. With the zoom "On" the box is writable, poster or not.
  const Case cases[] = {{"Off", "None", "None", true},    {"Off", "None", "Booklet", false},
                        {"Off", "2Up", "None", false},    {"Off", "2Up", "Poster", true},
                        {"On", "None", "None", false},    {"On", "None", "Poster", false}};
  auto box = Bound<Qvpf::CEditBox_ApplicationZoom>("EDT_T013_SpecifyZoomValue", 1);
  ASSERT_NE(box, nullptr);
  for (const Case& c : cases) {
    // One box serves all the cases and the options keep their values between rounds, so each round
    // sets all three before the refresh that applies them.
    facade_.SetOptionString("ApplicationZoom", c.zoom);
    facade_.SetOptionString("MultipleUp", c.nup);
    facade_.SetOptionString("PageLayout", c.layout);
    Refresh(*box);
    EXPECT_EQ(ReadOnly(), c.readOnly) << c.zoom << " " << c.nup << " " << c.layout;
    EXPECT_EQ(box->IsReadOnly(), c.readOnly);
  }
}

TEST_F(BasicControlsTest, AWritableZoomBoxTakesOnlyNumbersWithinTheLimits) {
  facade_.SetOptionString("SpecifyZoomValue", "120");
  facade_.SetOptionString("ApplicationZoom", "Off");
  auto box = Bound<Qvpf::CEditBox_ApplicationZoom>("EDT_T013_SpecifyZoomValue", 1);
  ASSERT_NE(box, nullptr);
  Refresh(*box);
  ASSERT_TRUE(box->IsReadOnly());
  std::u16string text = u"abc";
  // A read-only box does not call any text wrong here; the same "abc" is refused below, once the
  // box is writable.
  EXPECT_FALSE(box->IsInvalidText(text));

  // A booklet leaves "ApplicationZoom" "Off" but the box writable.
  facade_.SetOptionString("PageLayout", "Booklet");
  Refresh(*box);
  ASSERT_FALSE(box->IsReadOnly());
  // The stored zoom, which the device model answers once the zoom is on.
  auto storedZoom = [&] {
    // Turns the zoom on just for the read and off again, so the next round meets the same "Off"
    // with booklet state. The box is not refreshed in between and stays writable.
    facade_.SetOptionString("ApplicationZoom", "On");
    const std::u16string zoom = Zoom();
    facade_.SetOptionString("ApplicationZoom", "Off");
    return zoom;
  };
  // The four texts are no number at all, a number with a letter behind it, a number above the
  // maximum of 400, and nothing. Leaving the box with any of them must keep the 120 set at the
  // start.
  for (const char16_t* bad : {u"abc", u"12a", u"999", u""}) {
    text = bad;
    EXPECT_TRUE(box->IsInvalidText(text)) << Qvpf::WideToUtf8(bad);
    SetWindowTextW(GetDlgItem(host_, 1127), bad);
    LeaveBox(*box);
    EXPECT_EQ(storedZoom(), u"120");
  }
  // The counterpart to the refused texts: 150 is within the limits and is written on leaving,
  // which shows that LeaveBox really reaches the commit.
  SetWindowTextW(GetDlgItem(host_, 1127), u"150");
  LeaveBox(*box);
  EXPECT_EQ(storedZoom(), u"150");
}

TEST_F(BasicControlsTest, TheCustomSizeOpensItsDialogWithoutWritingThePaperSize) {
  facade_.SetCstHandler(&handler_);
  auto combo = Bound<PaperSizeCombo>("CMB_T013_PaperSize");
  ASSERT_NE(combo, nullptr);
  Refresh(*combo);
  HWND list = GetDlgItem(host_, 1111);
  Qvpf::CMsgInfo chosen = Message(WM_COMMAND, MAKEWPARAM(1111, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
  // SELECTIONCHANGE still opens the dialog at once, without a question.
  handler_.actionKind = Qvpf::kCstSelectionChange;
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
  // CB_SETCURSEL sends no notification to the parent, so the selection is made first and
  // CBN_SELENDOK is then passed on by hand. Entry 1 is the custom size: its action is recorded
  // while the setting stays at A4.
  SendMessageW(list, CB_SETCURSEL, 1, 0);
  combo->OnCommand(chosen);
  EXPECT_EQ(combo->actions, std::vector<unsigned>{1});
  EXPECT_EQ(Current("PaperChoice"), "A4");
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
  // A choice that needs more goes the combo box's way; A4 never opens one.
  combo->actions.clear();
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  combo->OnCommand(chosen);
  EXPECT_EQ(Current("PaperChoice"), "A4");
  facade_.SetCstHandler(nullptr);
}

// Every change made through the paper-size combo goes through its poster
// rule, which wraps the data manager's rule and stays for the control's life.
TEST_F(BasicControlsTest, ThePaperSizeComboChangesThroughItsPosterRule) {
  // The rule is installed before the combo is bound, because the combo's poster rule wraps the one
  // the data manager holds.
  facade_.SetCstHandler(&handler_);
  auto combo = Bound<PaperSizeCombo>("CMB_T013_PaperSize");
  ASSERT_NE(combo, nullptr);
  Qvpf::CCstHandler_Poster* poster = combo->GetPosterHandler();
  ASSERT_NE(poster, nullptr);
  Qvpf::CDspInfo* adapter = combo->GetDspInfo();
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->GetConstraintSource(), poster);
  // A second Initialize must succeed without building a new adapter or poster rule; the pointers
  // fetched earlier have to stay the same.
  EXPECT_TRUE(combo->Initialize(nullptr));
  EXPECT_EQ(combo->GetDspInfo(), adapter);
  EXPECT_EQ(combo->GetPosterHandler(), poster);
  Qvpf::CWhyCstInfo why;
  // The caller owns the action that CreateAction returns. Its dynamic type shows that the poster
  // rule made it, not the wrapped handler.
  std::unique_ptr<Qvpf::CConstraintAction> action(poster->CreateAction("PaperChoice", "A4", why));
  EXPECT_NE(dynamic_cast<Qvpf::CConstraintAction_Poster*>(action.get()), nullptr);
  facade_.SetCstHandler(nullptr);
}

TEST_F(BasicControlsTest, TheOutputColourGroupBindsOnce) {
  // Both ids named by the group's radio buttons are prepared before the group is bound.
  Item(1901);
  Item(1902);
  auto group = Bound<Qvpf::CRadioButtons_OutputColor>("RBN_T019_OutputColor", Qvpf::kTitleSuffixString);
  ASSERT_NE(group, nullptr);
  Qvpf::CDspInfo* adapter = group->GetDspInfo();
  EXPECT_TRUE(group->Initialize(nullptr));
  EXPECT_EQ(group->GetDspInfo(), adapter);
}

TEST_F(BasicControlsTest, TheEdgeErasePageHoldsItsFlagWhileActive) {
  RefusingEdgeErasePage page(&owner_, &facade_, "CTAB_C004_EdgeErase", true);
  page.OnSetActive();
  EXPECT_EQ(Current("IsOpenEdgeErasePropPage"), "True");
  page.accept = false;
  // A nonzero answer to the kill-active notification keeps a property page active, so the flag
  // must remain "True" until a later attempt to leave succeeds.
  EXPECT_NE(page.OnKillActive(), 0);
  EXPECT_EQ(Current("IsOpenEdgeErasePropPage"), "True");
  page.accept = true;
  EXPECT_EQ(page.OnKillActive(), 0);
  EXPECT_EQ(Current("IsOpenEdgeErasePropPage"), "False");
}

// The empty subclass gives these tests a suite name of their own while they keep Run, Option and
// Text from the job-type fixture.
class BasicDisplaysTest : public jobtypetest::JobTypeDialogTest {};

TEST_F(BasicDisplaysTest, TheAdvancedTraySelectionHoldsItsFlag) {
  std::string flag;
  // "click:1" presses the button with id IDOK. The flag is copied in the callback, while the
  // dialog is open, because it is back to "False" once Run returns.
  EXPECT_EQ(Run("DLG_D066_AdvancedTraySelection", {"click:1"},
                [&](HWND) { flag = Option("IsOpenAdvancedTraySelection"); }),
            IDOK);
  EXPECT_EQ(flag, "True");
  EXPECT_EQ(Option("IsOpenAdvancedTraySelection"), "False");
}

// The sample's edge-erase sheet, opened as the Basic tab's button opens it:
// the page is shown with its controls and holds its flag while it is the
// active page; OK leaves it and lowers the flag, a cancelled sheet puts the
// settings, the flag among them, back as they were.
TEST_F(BasicDisplaysTest, TheSamplesEdgeEraseSheetShowsItsPageWithTheFlagUp) {
  struct Seen {
    std::string flag, box, width;
  };
  auto open = [&](std::vector<std::string> actions, Seen& seen) {
    return Run("DLG_D004_EdgeErase", std::move(actions), [&](HWND sheet) {
      // The controls are children of the page, not of the sheet, so their texts have to be looked
      // up through the current page's window.
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      seen = {Option("IsOpenEdgeErasePropPage"), Text(page, 8671), Text(page, 8672)};
    });
  };
  Seen seen;
  EXPECT_EQ(open({"click:8671", "click:1"}, seen), IDOK);
  EXPECT_EQ(seen.flag, "True");
  // The ampersand marks the access key; it is part of the window text even though it is not drawn
  // as such.
  EXPECT_EQ(seen.box, "&Erase Edges");
  EXPECT_EQ(seen.width, "4 mm");
  EXPECT_EQ(Option("EdgeErase"), "On");
  EXPECT_EQ(Option("IsOpenEdgeErasePropPage"), "False");

  // This run starts from the "On" that the first one left behind. The box is clicked again and
  // "click:2", IDCANCEL, closes the sheet, so a change that outlived the cancel would show as
  // something other than "On".
  EXPECT_EQ(open({"click:8671", "click:2"}, seen), IDCANCEL);
  EXPECT_EQ(seen.flag, "True");
  EXPECT_EQ(Option("EdgeErase"), "On");
  EXPECT_EQ(Option("IsOpenEdgeErasePropPage"), "False");
}

}  // namespace
