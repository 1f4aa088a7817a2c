// The control base over a small layout: binding to items and features,
// availability, the permission rule, states on control and title, text
// variants, titles and their suffix, tool-tip texts by layout type, hot
// keys, help, the shared title font, refresh flags and moves in dialog
// units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/htmlhelp.h"
#include "platform/testhooks.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/adapters/dspinfo_text.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/controls/ctrlsubclass.h"
#include "ui/display/controls/texts/tooltip.h"

namespace {

using Qvpf::CCtrlBase;

const char kCtrlLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Media
{
  *Name: "&Media Size"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  {
    *Name: "&A4"
    *Action: OpenDialog DLG_D052_CustomForm
  }
  *Option: Letter
  {
    *Name: "&Letter"
  }
  *Option: Legal
  {
    *Name: "Legal"
  }
  *Option: Tabloid
  {
    *Name: "&Tabloid"
  }
}
*Feature: Units
{
  *Name: "Units"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
*Feature: IsHelpHotKeyDown
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Feature: pfsst_UseToolTip
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Tab: TAB_T001_A
{
  *Resource: RESDLL.Res.500
  *ComboBox: CMB_T001_Paper
  {
    *Feature: Media
    *Resource: RESDLL.Res.1001
    *Title: RESDLL.Res.1002
    *HelpTopic: paper.htm
  }
  *ComboBox: CMB_T001_Units
  {
    *Feature: Units
    *Resource: RESDLL.Res.1003
    *Title: RESDLL.Res.1004
  }
  *ComboBox: CMB_T001_Gone
  {
    *Feature: NoSuchFeature
    *Resource: RESDLL.Res.1005
    *Title: RESDLL.Res.1006
  }
  *StaticText: TXT_T001_PaperTitle
  {
    *Feature: Media
    *Resource: RESDLL.Res.1007
  }
  *ComboBox: CMB_T001_NoItems
  {
    *Feature: Units
  }
}
)";

// A picture that subclasses its own window through the shared procedure.
class Picture : public CCtrlBase {
 public:
  using CCtrlBase::CCtrlBase;
  LRESULT WindowProc(Qvpf::CMsgInfo& message) {
    if (message.message == WM_APP) dialogSeen = message.dialog;
    return subclass.CallPrevious(GetControlWindow(), message.message, message.wParam, message.lParam);
  }
  Qvpf::CCtrlSubclass subclass;
  HWND dialogSeen = nullptr;
};

class CtrlBaseTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kCtrlLayout);
    for (int id = 1001; id <= 1007; ++id) Item(id, u"template");
    facade_.strings[3] = u":";
  }
  std::unique_ptr<CCtrlBase> Paper(int32_t titleString = 3) {
    return Bound<CCtrlBase>("CMB_T001_Paper", titleString);
  }
  // The first refresh binds the adapter's feature.
  void Refresh(CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
};

TEST_F(CtrlBaseTest, BindsItemsTitleAndFeature) {
  auto paper = Paper();
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->GetItemId(), 1001);
  EXPECT_EQ(paper->GetTitleItemId(), 1002);
  EXPECT_EQ(paper->GetControlWindow(), GetDlgItem(host_, 1001));
  EXPECT_EQ(paper->GetTitleWindow(), GetDlgItem(host_, 1002));
  EXPECT_TRUE(paper->IsMyId(1001));
  EXPECT_FALSE(paper->IsMyId(1002));
  EXPECT_TRUE(paper->IsMyWindow(GetDlgItem(host_, 1001)));
  EXPECT_TRUE(paper->IsMyTitleWindow(GetDlgItem(host_, 1002)));
  EXPECT_EQ(paper->GetHelpTopic(Message(WM_HELP)), "paper.htm");
  Refresh(*paper);
  EXPECT_EQ(paper->GetFeatureName(), "Media");
  // The first refresh found a new binding and wrote the title.
  EXPECT_EQ(TextOf(1002), u"&Media Size:");

  // A control without items never matches id 0 or a null window.
  auto bare = Bound<CCtrlBase>("CMB_T001_NoItems", 0);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetItemId(), 0);
  EXPECT_FALSE(bare->IsMyId(0));
  EXPECT_FALSE(bare->IsMyWindow(nullptr));
  EXPECT_FALSE(bare->IsMyTitleWindow(nullptr));
  bare->ApplyState(Qvpf::kDspHidden, nullptr);  // no window to touch

  // A name the layout lacks throws from the constructor.
  EXPECT_THROW(CCtrlBase(&owner_, &facade_, host_, "CMB_T001_Nope", 0), std::invalid_argument);
}

TEST_F(CtrlBaseTest, UnavailableFeatureHidesControlAndTitle) {
  Qvpf::CToolTip tip;
  ASSERT_TRUE(tip.Create(host_, 256));
  CCtrlBase gone(&owner_, &facade_, host_, "CMB_T001_Gone", 3);
  EXPECT_FALSE(gone.Initialize(&tip));
  EXPECT_FALSE(Visible(1005));
  EXPECT_FALSE(Enabled(1005));
  EXPECT_FALSE(Visible(1006));
  EXPECT_FALSE(Enabled(1006));

  // A subclass that made its adapter is kept without the test and without
  // a tool.
  CCtrlBase made(&owner_, &facade_, host_, "CMB_T001_Gone", 3);
  made.SetDspInfo(std::make_unique<Qvpf::CDspInfo_Text>(&facade_, nullptr));
  const LRESULT toolsBefore = SendMessageW(tip.GetWindow(), TTM_GETTOOLCOUNT, 0, 0);
  EXPECT_TRUE(made.Initialize(&tip));
  EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETTOOLCOUNT, 0, 0), toolsBefore);
}

TEST_F(CtrlBaseTest, StatesOnControlAndTitle) {
  auto paper = Paper();
  struct Case {
    Qvpf::DisplayState state;
    bool visible, enabled;
  };
  for (const Case& c : {Case{0, true, true}, Case{5, true, true}, Case{6, true, false}, Case{7, false, false}}) {
    paper->ApplyState(c.state, nullptr);
    for (int id : {1001, 1002}) {
      EXPECT_EQ(Visible(id), c.visible) << c.state << " " << id;
      EXPECT_EQ(Enabled(id), c.enabled) << c.state << " " << id;
    }
  }
  // With a window, that window only.
  paper->ApplyState(0, nullptr);
  paper->ApplyState(7, GetDlgItem(host_, 1002));
  EXPECT_TRUE(Visible(1001));
  EXPECT_FALSE(Visible(1002));
}

TEST_F(CtrlBaseTest, PermissionRuleBySheetAndFeature) {
  auto paper = Paper();
  Refresh(*paper);
  owner_.SetMayChangeSettings(false);
  struct Case {
    int32_t sheet;
    const char* dataType;
    const char* property;
    Qvpf::DisplayState in, out;
  };
  for (const Case& c : {Case{1, "EXTERNAL", "", 0, 6}, Case{1, "TEMPORARY", "", 5, 6}, Case{1, "", "", 7, 7},
                        Case{1, "", "", 6, 6}, Case{2, "EXTERNAL", "", 0, 0}, Case{2, "EXTERNAL", "", 5, 5},
                        Case{2, "EXTERNAL_PRINTERDATA", "DEVICE_COMMUNICATION", 0, 0},
                        Case{2, "EXTERNAL_PRINTERDATA", "OTHER", 0, 6}, Case{2, "DEVMODE", "", 0, 6},
                        Case{2, "EXTERNAL", "", 7, 7}}) {
    owner_.SetKind(c.sheet);
    facade_.attributes[{"Media", "*OEMDataType:"}] = {c.dataType};
    facade_.attributes[{"Media", "*FeatureProperty:"}] = {c.property};
    EXPECT_EQ(paper->ApplyPermissionState(c.in), c.out) << c.sheet << " " << c.dataType << " " << c.in;
  }
  // GetState applies the rule only without permission, and hides a
  // feature the model does not offer.
  owner_.SetKind(1);
  EXPECT_EQ(paper->GetState(), 6);
  owner_.SetMayChangeSettings(true);
  EXPECT_EQ(paper->GetState(), 0);
  handler_.kinds["Media"] = 8;
  Refresh(*paper);
  EXPECT_EQ(paper->GetState(), 6);
  EXPECT_EQ(paper->GetDspState(), 6);
}

TEST_F(CtrlBaseTest, FormatTextPicksTheControlsVariant) {
  auto paper = Paper();
  struct Case {
    std::u16string text;
    std::u16string mine, others;
  };
  for (const Case& c : {
           Case{u"plain", u"plain", u"plain"},
           Case{u"C\rCMB_T001_Paper\rT\r\rD", u"T", u"D"},
           Case{u"C\rCMB_T001_Paper\rT", u"T", u"C"},
           Case{u"C\r", u"C", u"C"},
           Case{u"C\rCMB_T001_Paper\r", u"C", u"C"},
           Case{u"C\rCMB_T001_Paper", u"C", u"C"},
           Case{u"C\r\rD1\r\rD2\rCMB_T001_Paper\rT", u"T", u"D2"},
           Case{u"C\rOTHER\rX\rCMB_T001_Paper\rT\r", u"T", u"C"},
       }) {
    EXPECT_EQ(paper->FormatText(c.text), c.mine);
    CCtrlBase other(&owner_, &facade_, host_, "CMB_T001_Units", 0);
    EXPECT_EQ(other.FormatText(c.text), c.others);
  }
}

TEST_F(CtrlBaseTest, TitleWithItsSuffixOrThePlainName) {
  auto paper = Paper();
  Refresh(*paper);
  EXPECT_EQ(paper->GetTitleText(), u"&Media Size:");
  EXPECT_EQ(paper->GetDisplayText(), u"&Media Size:");
  // A suffix string the table lacks: the display name as it is.
  paper->SetTitleStringId(77);
  EXPECT_EQ(paper->GetTitleText(), u"&Media Size");
  paper->SetTitleStringId(0);
  EXPECT_EQ(paper->GetTitleText(), u"&Media Size");
}

TEST_F(CtrlBaseTest, ToolTipTextByLayoutType) {
  auto paper = Paper();
  auto units = Bound<CCtrlBase>("CMB_T001_Units", 3);
  auto title = Bound<CCtrlBase>("TXT_T001_PaperTitle", 0);
  for (CCtrlBase* c : {paper.get(), units.get(), title.get()}) Refresh(*c);
  auto tipOf = [&](CCtrlBase& control) {
    NMTTDISPINFOW record{};
    record.hdr.code = TTN_GETDISPINFOW;
    Qvpf::CMsgInfo message = Message(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(control.OnToolTipText(message), 0);
    EXPECT_EQ(record.lpszText, control.GetDisplayText().c_str());
    return std::u16string(record.lpszText);
  };
  // A combo box: its title without accelerators; "Units" without suffix.
  EXPECT_EQ(tipOf(*paper), u"Media Size:");
  EXPECT_EQ(tipOf(*units), u"Units");
  // A static text that is not one of the fold, staple or position titles.
  EXPECT_EQ(tipOf(*title), u"");
  // A record that is missing is left alone.
  Qvpf::CMsgInfo empty = Message(WM_NOTIFY, 0, 0);
  EXPECT_EQ(paper->OnToolTipText(empty), 0);
}

TEST_F(CtrlBaseTest, ToolTipShowsTheTextAskedForWhenItAppears) {
  auto paper = Paper();
  Refresh(*paper);
  Qvpf::CToolTip tip;
  ASSERT_TRUE(tip.Create(host_, 256));
  EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETMAXTIPWIDTH, 0, 0), 256);
  CCtrlBase units(&owner_, &facade_, host_, "CMB_T001_Units", 3);
  ASSERT_TRUE(units.Initialize(&tip));
  EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);
  s_tipControl = &units;
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0});  // the tip's delay passes at once
  qvplat::test::ClearShownTips();
  Refresh(units);
  ASSERT_TRUE(qvplat::test::Perform(host_, "hover:1003"));
  EXPECT_EQ(qvplat::test::ShownTips(), (std::vector<std::u16string>{u"Units"}));
}

TEST_F(CtrlBaseTest, HotKeysFromTitleOrVisibleOptions) {
  auto paper = Paper();
  Refresh(*paper);
  EXPECT_EQ(paper->GetHotKeys(), "M");
  // Without an accelerator in the title, the options' in option order; a
  // visible option without one ends the collection; disabled and hidden
  // options are skipped.
  Load(std::string(kCtrlLayout).replace(std::string(kCtrlLayout).find("&Media Size"), 11, "Media Size"));
  paper = Paper();
  Refresh(*paper);
  EXPECT_EQ(paper->GetFeatureDisplayName(), u"Media Size");
  ASSERT_EQ(paper->GetDspInfo()->GetOptionCount(), 4u);
  EXPECT_EQ(paper->GetDspInfo()->GetOptionDisplayName(0), u"&A4");
  EXPECT_EQ(paper->GetHotKeys(), "AL");
  handler_.optionKinds["Media"] = {{"Legal", 9}};  // hidden: Tabloid follows Letter
  Refresh(*paper);
  EXPECT_EQ(paper->GetHotKeys(), "ALT");
  // A disabled or hidden feature has none.
  handler_.kinds["Media"] = 9;
  Refresh(*paper);
  EXPECT_EQ(paper->GetHotKeys(), "");
}

TEST_F(CtrlBaseTest, HelpShowsTheTopicUnlessTheHelpKeyWasJustPressed) {
  auto paper = Paper();
  Refresh(*paper);
  owner_.helpFile = u"C:\\drv\\qv.chm";
  qvplat::test::ClearHtmlHelpCalls();
  Qvpf::CMsgInfo message = Message(WM_HELP);
  ASSERT_EQ(manager_->SetOptionString("IsHelpHotKeyDown", "True"), S_OK);
  EXPECT_EQ(paper->OnHelp(message), 0);
  std::string down;
  ASSERT_EQ(facade_.GetOptionString("IsHelpHotKeyDown", down), S_OK);
  EXPECT_EQ(down, "False");
  EXPECT_EQ(GetFocus(), GetDlgItem(host_, 1001));
  EXPECT_TRUE(qvplat::test::HtmlHelpCalls().empty());

  EXPECT_EQ(paper->OnHelp(message), 0);
  const auto calls = qvplat::test::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  EXPECT_EQ(calls[0].file, u"C:\\drv\\qv.chm::paper.htm");
  EXPECT_EQ(calls[0].caller, GetDesktopWindow());

  // No topic, no help; no context menu without the menus.
  auto units = Bound<CCtrlBase>("CMB_T001_Units", 3);
  EXPECT_EQ(units->OnHelp(message), 0);
  EXPECT_EQ(qvplat::test::HtmlHelpCalls().size(), 1u);
  Qvpf::CMsgInfo menu = Message(WM_CONTEXTMENU);
  EXPECT_EQ(paper->OnContextMenu(menu), 0);
}

TEST_F(CtrlBaseTest, OneSharedTitleFontUntilTheLastControlEnds) {
  ASSERT_EQ(CCtrlBase::LiveCount(), 0);
  auto paper = Paper();
  auto units = Bound<CCtrlBase>("CMB_T001_Units", 3);
  Refresh(*paper);
  Refresh(*units);
  const HFONT shared = CCtrlBase::SharedTitleFont();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(host_, 1002, WM_GETFONT, 0, 0)), shared);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(host_, 1004, WM_GETFONT, 0, 0)), shared);
  paper.reset();
  EXPECT_EQ(CCtrlBase::SharedTitleFont(), shared);
  units.reset();
  EXPECT_EQ(CCtrlBase::SharedTitleFont(), nullptr);
  EXPECT_EQ(GetObjectType(shared), 0u);  // deleted
  // The next title gets a new copy.
  SendDlgItemMessageW(host_, 1002, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  paper = Paper();
  Refresh(*paper);
  EXPECT_NE(CCtrlBase::SharedTitleFont(), nullptr);
}

TEST_F(CtrlBaseTest, RefreshRewritesTheTitleOnlyWhenTheBindingChanged) {
  auto paper = Paper();
  Refresh(*paper);
  ASSERT_EQ(TextOf(1002), u"&Media Size:");
  SetDlgItemTextW(host_, 1002, u"changed");
  // The state changes: shown again, title left.
  handler_.kinds["Media"] = 9;
  EXPECT_EQ(paper->GetChangeFlags(), Qvpf::kChangeState);
  handler_.kinds["Media"] = 0;
  Refresh(*paper);
  EXPECT_TRUE(Visible(1001));
  EXPECT_EQ(TextOf(1002), u"changed");
  EXPECT_EQ(paper->GetChangeFlags(), 0u);
}

TEST_F(CtrlBaseTest, SettingsAndActionsRead) {
  auto paper = Paper();
  Refresh(*paper);
  EXPECT_TRUE(paper->UseToolTip());
  ASSERT_EQ(manager_->SetOptionString("pfsst_UseToolTip", "Off"), S_OK);
  EXPECT_FALSE(paper->UseToolTip());
  EXPECT_TRUE(Qvpf::HasCurrentOption(&facade_, "Media", "A4"));
  EXPECT_FALSE(Qvpf::HasCurrentOption(&facade_, "Media", "a4"));
  EXPECT_FALSE(Qvpf::HasCurrentOption(&facade_, "NoSuchFeature", ""));
  // The feature's "*Action:": absent leaves the text, empty gives false.
  std::string action = "kept";
  EXPECT_TRUE(paper->GetAction(action));
  EXPECT_EQ(action, "kept");
  facade_.attributes[{"Media", "*Action:"}] = {};
  EXPECT_FALSE(paper->GetAction(action));
  facade_.attributes[{"Media", "*Action:"}] = {"OpenMenu", "MN_X"};
  EXPECT_TRUE(paper->HasOpenAction());
  // An option's action written on one line names no dialog (the target
  // stands in the action's block): nothing opens.
  EXPECT_EQ(paper->DoAction(0), 0);
  EXPECT_TRUE(paper->IsTitleBold());
}

TEST_F(CtrlBaseTest, SwitchesAreReadOnceInAPassAndAfreshInTheNext) {
  auto paper = Paper();
  {
    const Qvpf::CSwitchPass pass(&facade_);
    EXPECT_TRUE(paper->UseToolTip());
    ASSERT_EQ(manager_->SetOptionString("pfsst_UseToolTip", "Off"), S_OK);
    EXPECT_TRUE(paper->UseToolTip());
    EXPECT_TRUE(Qvpf::HasCurrentOption(&facade_, "pfsst_UseToolTip", "On"));
    // Other settings are read at every question.
    ASSERT_EQ(manager_->SetOptionString("Media", "Letter"), S_OK);
    EXPECT_TRUE(Qvpf::HasCurrentOption(&facade_, "Media", "Letter"));
    {
      // A pass begun inside another (a refresh sent while the page is
      // activated) reads for itself.
      const Qvpf::CSwitchPass inner(&facade_);
      EXPECT_FALSE(paper->UseToolTip());
    }
    // A pass answers only for its own data manager.
    ctrltest::StringDataMgr other;
    const Qvpf::CSwitchPass foreign(&other);
    EXPECT_FALSE(paper->UseToolTip());
  }
  EXPECT_FALSE(paper->UseToolTip());
}

TEST_F(CtrlBaseTest, MoveByDialogUnitsMovesLeftAndUp) {
  auto paper = Paper();
  HWND item = GetDlgItem(host_, 1001);
  RECT before{};
  GetWindowRect(item, &before);
  HDC dc = GetDC(host_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(host_, dc);
  paper->MoveByDialogUnits(8, -16, item);
  RECT after{};
  GetWindowRect(item, &after);
  EXPECT_EQ(after.left, before.left - metrics.tmAveCharWidth / 4 * 8);
  EXPECT_EQ(after.top, before.top + metrics.tmHeight / 8 * 16);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST_F(CtrlBaseTest, TextFittingInTheClientArea) {
  auto paper = Paper();
  HWND item = GetDlgItem(host_, 1001);
  SetWindowTextW(item, u"ok");
  EXPECT_TRUE(paper->IsTextFitting(item));
  SetWindowTextW(item, std::u16string(200, u'W').c_str());
  EXPECT_FALSE(paper->IsTextFitting(item));
}

TEST_F(CtrlBaseTest, ControlSubclassesItsOwnWindowOnce) {
  HWND item = GetDlgItem(host_, 1001);
  const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(item, GWLP_WNDPROC));
  {
    Picture picture(&owner_, &facade_, host_, "CMB_T001_Paper", 3);
    constexpr WNDPROC kProc = &Qvpf::ControlSubclassProc<Picture, &Picture::WindowProc>;
    ASSERT_TRUE(picture.subclass.Install(item, &picture, kProc));
    EXPECT_FALSE(picture.subclass.Install(item, &picture, kProc));
    EXPECT_EQ(picture.subclass.GetPrevious(), own);
    SendMessageW(item, WM_APP, 0, 0);
    EXPECT_EQ(picture.dialogSeen, host_);
    // The item's own procedure still answers.
    SetWindowTextW(item, u"kept");
    EXPECT_EQ(TextOf(1001), u"kept");
  }
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(item, GWLP_WNDPROC)), own);
  EXPECT_EQ(GetWindowLongPtrW(item, GWLP_USERDATA), 0);
}

}  // namespace
