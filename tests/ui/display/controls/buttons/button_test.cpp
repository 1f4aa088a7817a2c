// The push buttons: what each "*Action:" does (menus, dialogs, a sheet at a
// page, the page's and every page's defaults), clicks only, the state kept
// without permission, the opening mark in titles, the display's help
// topic, the Cancel-like press protocol, and the summary buttons' menus
// below their summary box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/htmlhelp.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/buttons/button_dot.h"
#include "ui/display/controls/buttons/buttonsummary.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/display/dspmessages.h"
#include "ui/display/dsppropsheet.h"

namespace {

using Qvpf::CButton;

const char kButtonLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Paper
{
  *Name: "Paper"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  {
    *Name: "A4"
  }
  *Option: Letter
  {
    *Name: "Letter"
  }
}
*Feature: Tone
{
  *Name: "Tone"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Light
  *Option: Light
  *Option: Dark
}
*Feature: IsHelpHotKeyDown
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Feature: IsDefultCancelBtnDown
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Feature: OK
{
  *Name: "OK"
  *OEMDataType: NODATA
}
*Feature: Cancel
{
  *Name: "Cancel"
  *OEMDataType: NODATA
}
*Feature: Help
{
  *Name: "Help"
  *OEMDataType: NODATA
}
*Feature: Defaults
{
  *Name: "Defaults"
  *OEMDataType: NODATA
  *Action: Default
}
*Feature: DefaultAll
{
  *Name: "Reset All"
  *OEMDataType: NODATA
  *Action: DefaultAll
}
*Feature: PaperMenu
{
  *Name: "Paper"
  *OEMDataType: NODATA
  *Action: OpenMenu
  {
    *Target: MN_T001_Menu
  }
}
*Feature: Opener
{
  *Name: "Setup"
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_T001_Plain
  }
}
*Feature: OpenVersions
{
  *Name: "Versions"
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_T001_Plain
  }
}
*Tab: TAB_T001_A
{
  *HelpTopic: tab.htm
  *ComboBox: CMB_T001_Paper
  {
    *Feature: Paper
    *Resource: RESDLL.Res.100
  }
  *PushButton: BTN_T001_OK
  {
    *Feature: OK
    *Resource: RESDLL.Res.101
  }
  *PushButton: BTN_T001_Cancel
  {
    *Feature: Cancel
    *Resource: RESDLL.Res.102
  }
  *PushButton: BTN_T001_Help
  {
    *Feature: Help
    *Resource: RESDLL.Res.103
  }
  *PushButton: BTN_T001_Defaults
  {
    *Feature: Defaults
    *Resource: RESDLL.Res.104
  }
  *PushButton: BTN_T001_DefaultAll
  {
    *Feature: DefaultAll
    *Resource: RESDLL.Res.105
  }
  *PushButton: BTN_T001_Menu
  {
    *Feature: PaperMenu
    *Resource: RESDLL.Res.106
  }
  *PushButton: BTN_T001_Opener
  {
    *Feature: Opener
    *Resource: RESDLL.Res.107
  }
  *PushButton: BTN_T001_Versions
  {
    *Feature: OpenVersions
    *Resource: RESDLL.Res.108
  }
  *PushButton: BTN_T003_SelectFinishing
  {
    *Feature: PaperMenu
    *Resource: RESDLL.Res.109
  }
  *PushButton: BTN_T006_Watermark
  {
    *Feature: PaperMenu
    *Resource: RESDLL.Res.110
  }
  *PushButton: BTN_T003_JobTypeSetup
  {
    *Feature: Defaults
    *Resource: RESDLL.Res.111
  }
  *EditBox: EDT_T003_FinishingSummary
  {
    *Feature: Paper
    *Resource: RESDLL.Res.112
  }
}
*Tab: TAB_T001_B
{
  *ComboBox: CMB_T001_Tone
  {
    *Feature: Tone
    *Resource: RESDLL.Res.200
  }
}
*Dialog: DLG_T001_Plain
{
  *Resource: RESDLL.Res.300
}
*PropSheet: PSH_T001_Sheet
{
  *Resource: RESDLL.Res.400
}
*Menu: MN_T001_Menu
{
  *MenuItem: MI_T001_Paper
  {
    *Feature: Paper
  }
}
)";

// The dialogs the buttons open: they record how they were run and end
// with OK.
std::vector<std::string> g_runs;

class RecordingDlg : public Qvpf::CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  INT_PTR DoModal() override {
    // The suffix appears only if a parent window was set before DoModal, so the expected text
    // "dialog DLG_T001_Plain parented" also proves that order.
    g_runs.push_back("dialog " + GetName() + (GetParentWindow() != nullptr ? " parented" : ""));
    return IDOK;
  }
};

class RecordingSheet : public Qvpf::CDspPropSheet {
 public:
  using CDspPropSheet::CDspPropSheet;
  INT_PTR DoModal() override {
    g_runs.push_back("sheet " + GetName() + " at " + m_page);
    return IDOK;
  }
  // Keeps the page's name as given instead of looking it up, so a test can name a page that the
  // layout does not define. If this is not called, the run is recorded with "at -".
  void SetStartPage(const std::string& name) override { m_page = name; }

 private:
  std::string m_page = "-";
};

Qvpf::CDspBase* MakeDialog(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new RecordingDlg(owner, dataMgr, name, permission);
}
Qvpf::CDspBase* MakeSheet(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new RecordingSheet(owner, dataMgr, name, permission);
}

class ButtonTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kButtonLayout);
    facade_.strings = {{3, u":"}, {4, u"..."}};
    // The IDs are the last parts of the layout's resource names: 100 to 112 for the first tab, 200
    // for the box on the second. The windows must exist before Button() activates a control, since
    // activation subclasses them.
    for (int id = 100; id <= 112; ++id) Window(id);
    Window(200);
    g_runs.clear();
    Qvpf::CDspCreator::Register(Qvpf::CDspCreator::Table::Dialog, "DLG_T001_Plain", &MakeDialog);
    // The sheet is registered in the dialog table too, under its own name, because the open action
    // is expected to reach both kinds.
    Qvpf::CDspCreator::Register(Qvpf::CDspCreator::Table::Dialog, "PSH_T001_Sheet", &MakeSheet);
  }
  void TearDown() override {
    Qvpf::CDspCreator::ClearRegistrations();
    ControlsTest::TearDown();
  }
  HWND Window(int id) {
    // Rows are 14 apart and windows 12 high, so neighbours do not overlap: ID 109 lies at 5 + 14 *
    // 9 = 131 and ID 112 at 173. ID 200 falls on row 0 together with ID 100, which does not matter
    // as no test uses their positions.
    const int row = id % 20;
    HWND window = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 10, 5 + 14 * row, 80, 12, host_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    return window;
  }
  // Returns null when the creator yields no push button or Initialize fails; the control is then
  // still owned by the first pointer and is deleted. Ownership moves to the returned pointer only
  // after both checks, so there is one owner at each point.
  std::unique_ptr<CButton> Button(const std::string& name, const char* display = "TAB_T001_A") {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(name, host_, display, nullptr));
    auto* button = dynamic_cast<CButton*>(control.get());
    if (button == nullptr || !button->Initialize(nullptr)) return nullptr;
    control.release();
    // As the display does when the page opens: the first refresh binds the
    // feature and subclasses the window.
    Qvpf::CMsgInfo message = Message();
    button->OnPageActivate(message);
    return std::unique_ptr<CButton>(button);
  }
  // A notification of the button's window; the record tells whether the
  // refresh was posted.
  LRESULT Notify(CButton& button, WORD code, bool* refreshed = nullptr) {
    // Packs the notification as Windows does for WM_COMMAND: control ID in the low word, code in
    // the high word, window handle in lParam. It goes straight to OnCommand, so no parent window
    // procedure takes part.
    Qvpf::CMsgInfo message = Message(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.GetItemId()), code),
                                     reinterpret_cast<LPARAM>(button.GetControlWindow()));
    const LRESULT result = button.OnCommand(message);
    if (refreshed != nullptr) *refreshed = message.refreshPosted;
    return result;
  }
  std::string Current(const char* feature) { return Option(*manager_, feature); }
};

TEST_F(ButtonTest, DefaultsResetTheButtonsDisplayAndDefaultAllEveryPage) {
  ASSERT_EQ(manager_->SetOptionString("Paper", "Letter"), S_OK);
  ASSERT_EQ(manager_->SetOptionString("Tone", "Dark"), S_OK);
  auto defaults = Button("BTN_T001_Defaults");
  ASSERT_NE(defaults, nullptr);
  bool refreshed = false;
  EXPECT_EQ(Notify(*defaults, BN_CLICKED, &refreshed), 1);
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(GetFocus(), defaults->GetControlWindow());
  EXPECT_EQ(Current("Paper"), "A4");
  EXPECT_EQ(Current("Tone"), "Dark") << "a feature of another page";
  // Paper is already back at A4, so Tone is what shows the wider reach of this action: it belongs
  // to the second tab, which the first button left alone.
  auto all = Button("BTN_T001_DefaultAll");
  EXPECT_EQ(Notify(*all, BN_CLICKED), 1);
  EXPECT_EQ(Current("Tone"), "Light");
}

TEST_F(ButtonTest, OnlyAClickActs) {
  ASSERT_EQ(manager_->SetOptionString("Paper", "Letter"), S_OK);
  auto defaults = Button("BTN_T001_Defaults");
  auto menu = Button("BTN_T001_Menu");
  for (WORD code : {static_cast<WORD>(BN_SETFOCUS), static_cast<WORD>(BN_KILLFOCUS)}) {
    // Starts as true so that the false expected below must come from the message.
    bool refreshed = true;
    EXPECT_EQ(Notify(*defaults, code, &refreshed), 0) << code;
    EXPECT_FALSE(refreshed);
    Notify(*menu, code);
  }
  EXPECT_EQ(Current("Paper"), "Letter");
  EXPECT_TRUE(qvplat::test::RecordedMenus().empty());
}

TEST_F(ButtonTest, OpenMenuTracksTheMenuBelowTheButtonAndItsChoiceActs) {
  auto button = Button("BTN_T001_Menu");
  ASSERT_NE(button, nullptr);
  // The choice is queued before the click because the menu is tracked inside the notification. The
  // menu has one item bound to the Paper feature, and the script picks that feature's option by
  // its name.
  qvplat::test::ScriptInput({"menu:Letter"});
  bool refreshed = false;
  EXPECT_EQ(Notify(*button, BN_CLICKED, &refreshed), 1);
  EXPECT_TRUE(refreshed);
  const auto menus = qvplat::test::RecordedMenus();
  ASSERT_EQ(menus.size(), 1u);
  RECT rect{};
  GetWindowRect(button->GetControlWindow(), &rect);
  EXPECT_EQ(menus[0].at.x, rect.left);
  EXPECT_EQ(menus[0].at.y, rect.bottom);
  // The menu belongs to the dialog window, not to the button it is placed under.
  EXPECT_EQ(menus[0].owner, host_);
  EXPECT_EQ(Current("Paper"), "Letter");
  EXPECT_EQ(GetFocus(), button->GetControlWindow());
  // A menu the layout lacks, or a name of another kind, opens nothing.
  for (const char* name : {"MN_T001_Nope", "TAB_T001_B"}) {
    // Overrides the action the layout gave: the first value is the verb, the second its target.
    // The click still answers 1 when nothing opens, so the result says that the click was handled,
    // not that a menu appeared.
    facade_.attributes[{"PaperMenu", "*Action:"}] = {"OpenMenu", name};
    EXPECT_EQ(Notify(*button, BN_CLICKED), 1) << name;
  }
  EXPECT_EQ(qvplat::test::RecordedMenus().size(), 1u);
}

TEST_F(ButtonTest, OpenDialogRunsADialogOrASheetAtItsPage) {
  auto button = Button("BTN_T001_Opener");
  ASSERT_NE(button, nullptr);
  struct Case {
    std::vector<std::string> action;
    std::vector<std::string> runs;
  };
  // Each case pairs the action's values with the runs they should cause. An empty list means
  // nothing opened, either because the target is unknown or absent, or because the verb is not
  // recognised.
  const Case cases[] = {
      {{"OpenDialog", "DLG_T001_Plain"}, {"dialog DLG_T001_Plain parented"}},
      {{"OpenDialog", "PSH_T001_Sheet", "CTAB_T001_Two"}, {"sheet PSH_T001_Sheet at CTAB_T001_Two"}},
      // Three values for a plain dialog: opened as the dialog it is.
      {{"OpenDialog", "DLG_T001_Plain", "CTAB_T001_Two"}, {"dialog DLG_T001_Plain parented"}},
      // A sheet without a page value opens as a dialog would.
      {{"OpenDialog", "PSH_T001_Sheet"}, {"sheet PSH_T001_Sheet at -"}},
      {{"OpenDialog", "DLG_T001_Missing"}, {}},
      {{"OpenDialog"}, {}},
      {{"Frobnicate", "DLG_T001_Plain"}, {}},
  };
  for (const Case& c : cases) {
    // Runs accumulate in a global list, so each case has to start from an empty one.
    g_runs.clear();
    facade_.attributes[{"Opener", "*Action:"}] = c.action;
    bool refreshed = false;
    EXPECT_EQ(Notify(*button, BN_CLICKED, &refreshed), 1);
    // The refresh is expected in every case, including those that open nothing.
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(g_runs, c.runs) << c.action.size();
  }
}

TEST_F(ButtonTest, WithoutPermissionClosingHelpAndOpeningButtonsStayUsable) {
  // Permission is withdrawn before any button is built, so each one goes through initialization
  // and its first refresh without it.
  owner_.SetMayChangeSettings(false);
  for (const char* name : {"BTN_T001_OK", "BTN_T001_Cancel", "BTN_T001_Help", "BTN_T001_Menu", "BTN_T001_Opener"}) {
    auto button = Button(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->GetState(), Qvpf::kDspNormal) << name;
  }
  // The defaults button would change settings, unlike the five above, which close, show help or
  // merely open something.
  EXPECT_EQ(Button("BTN_T001_Defaults")->GetState(), Qvpf::kDspDisabled);
}

TEST_F(ButtonTest, OpeningButtonsCarryTheOpeningMark) {
  struct Case {
    const char* name;
    std::u16string title;
  };
  // The action alone does not decide the mark. Opener and Versions both open the same dialog, yet
  // only Opener gets it, while JobTypeSetup carries a Default action and gets it all the same; the
  // last check shows that this button is of a type of its own.
  for (const Case& c : {Case{"BTN_T001_Opener", u"Setup..."}, Case{"BTN_T001_Menu", u"Paper..."},
                        Case{"BTN_T001_Versions", u"Versions"}, Case{"BTN_T001_Defaults", u"Defaults"},
                        Case{"BTN_T003_JobTypeSetup", u"Defaults..."}}) {
    auto button = Button(c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->GetTitleText(), c.title) << c.name;
    EXPECT_EQ(TextOf(button->GetItemId()), c.title) << c.name << ": the caption is the title";
  }
  EXPECT_EQ(prntest::DynamicType(Button("BTN_T003_JobTypeSetup")), typeid(Qvpf::CButton_DOT));
}

TEST_F(ButtonTest, HelpShowsTheDisplaysTopicUnlessTheHelpKeyJustDid) {
  owner_.helpFile = u"C:\\drv\\help.chm";
  auto help = Button("BTN_T001_Help");
  qvplat::test::ClearHtmlHelpCalls();
  // Help answers 0 where the defaults, menu and dialog buttons answer 1.
  EXPECT_EQ(Notify(*help, BN_CLICKED), 0);
  auto calls = qvplat::test::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The address joins the owner's help file and the tab's help topic with "::".
  EXPECT_EQ(calls[0].file, u"C:\\drv\\help.chm::tab.htm");
  // With the flag set, the next click shows nothing and puts the flag back to False. The count of
  // calls therefore stays at 1, and the flag suppresses a single click, not all later ones.
  ASSERT_EQ(manager_->SetOptionString("IsHelpHotKeyDown", "True"), S_OK);
  Notify(*help, BN_CLICKED);
  EXPECT_EQ(qvplat::test::HtmlHelpCalls().size(), 1u);
  EXPECT_EQ(Current("IsHelpHotKeyDown"), "False");
  EXPECT_EQ(GetFocus(), help->GetControlWindow());
}

TEST_F(ButtonTest, AbandonedPressOnACancelLikeButtonReplaysTheWaitingEditCheckOnce) {
  auto cancel = Button("BTN_T001_Cancel");
  ASSERT_NE(cancel, nullptr);
  HWND window = cancel->GetControlWindow();
  // Empties the host's queue of WM_COMMAND messages and counts those that report a lost focus for
  // edit 1234 with no window handle. Other commands are removed uncounted, so each call covers
  // only what was posted since the one before.
  auto replays = [&] {
    int count = 0;
    MSG msg{};
    while (PeekMessageW(&msg, host_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      if (msg.wParam == MAKEWPARAM(1234, EN_KILLFOCUS) && msg.lParam == 0) ++count;
    }
    return count;
  };
  // The press raises a shared setting that tells others a Cancel-like button is down. While it is
  // down, an edit losing focus can hand its ID to the button, which answers 1 and holds it until
  // the release.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Current(Qvpf::kCancelButtonDownKey), "True");
  EXPECT_EQ(SendMessageW(window, Qvpf::WM_DSP_CANCELFOCUS, 0, 1234), 1);
  EXPECT_EQ(cancel->GetPendingEditId(), 1234);
  // Released left of the button: the press was abandoned.
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-3), 5));
  EXPECT_EQ(Current(Qvpf::kCancelButtonDownKey), "False");
  EXPECT_EQ(replays(), 1);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 500));
  EXPECT_EQ(replays(), 0) << "a second release finds nothing pending";
  // A release inside goes ahead with the click: nothing is replayed then
  // or later.
  SendMessageW(window, Qvpf::WM_DSP_CANCELFOCUS, 0, 1234);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(replays(), 0);
  // Other buttons take no part; a button gives its window back when it ends.
  auto opener = Button("BTN_T001_Opener");
  // The same press on an opening button must leave the shared setting at False, or edits would
  // defer their checks to a button that never replays them.
  SendMessageW(opener->GetControlWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Current(Qvpf::kCancelButtonDownKey), "False");
  SendMessageW(opener->GetControlWindow(), WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  cancel.reset();
  // The window outlives the button object, so the message now reaches the window's own procedure
  // and gets 0 instead of 1.
  EXPECT_EQ(SendMessageW(window, Qvpf::WM_DSP_CANCELFOCUS, 0, 1234), 0);
}

TEST_F(ButtonTest, SummaryButtonsOpenTheirMenuBelowTheSummaryBox) {
  auto finishing = Button("BTN_T003_SelectFinishing");
  ASSERT_NE(dynamic_cast<Qvpf::CButtonSummary*>(finishing.get()), nullptr);
  // An empty script leaves no choice waiting, so the menu is opened and recorded but nothing is
  // picked.
  qvplat::test::ScriptInput({});
  Notify(*finishing, BN_CLICKED);
  RECT summary{};
  GetWindowRect(GetDlgItem(host_, 112), &summary);
  ASSERT_EQ(qvplat::test::RecordedMenus().size(), 1u);
  // The two places differ: the button with ID 109 ends at 131 + 12 = 143 in the host, while the
  // summary box with ID 112 ends at 173 + 12 = 185. A menu placed below the button would fail
  // here.
  EXPECT_EQ(qvplat::test::RecordedMenus()[0].at.y, summary.bottom);
  // The watermark summary is not in this layout: below the button itself.
  auto watermark = Button("BTN_T006_Watermark");
  // The button is still of the summary type without its box, so the fallback to its own lower edge
  // happens when the menu opens, not when the control is created.
  ASSERT_NE(dynamic_cast<Qvpf::CButtonSummary*>(watermark.get()), nullptr);
  Notify(*watermark, BN_CLICKED);
  RECT own{};
  GetWindowRect(watermark->GetControlWindow(), &own);
  ASSERT_EQ(qvplat::test::RecordedMenus().size(), 2u);
  EXPECT_EQ(qvplat::test::RecordedMenus()[1].at.y, own.bottom);
}

}  // namespace
