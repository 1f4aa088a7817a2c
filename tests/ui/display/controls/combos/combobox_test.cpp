// The combo boxes: list items are the visible options, choices go through
// the constraints (and run the option's action when it is picked again),
// owner drawing shows the option states, and the extension switch widens
// the list and gives the cut-off text as the tip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/controls/combos/iconiccombobox.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspmessages.h"

namespace {

const char kComboLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: OutputColor
{
  *Name: "Color &Mode"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Auto
  *Option: Auto
  {
    *Name: "&Auto"
  }
  *Option: Black
  {
    *Name: "Black"
  }
  *Option: Cyan
  {
    *Name: "Cyan"
  }
  *Option: Deep
  {
    *Name: "Deep magenta with every shade of a long winter evening"
  }
}
*Feature: pfsst_UseComboBoxExtension
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: On
  *Option: Off
}
*Feature: pfsst_UseToolTip
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: On
  *Option: Off
}
*Tab: TAB_T001_A
{
  *ComboBox: CMB_T001_Color
  {
    *Feature: OutputColor
    *Resource: RESDLL.Res.3001
  }
  *IconicComboBox: CMB_T001_Iconic
  {
    *Feature: OutputColor
    *Resource: RESDLL.Res.3002
  }
}
)";

// A combo box that records the actions it is asked to run.
class RecordingCombo : public Qvpf::CComboBox {
 public:
  using CComboBox::CComboBox;
  INT_PTR DoAction(unsigned option) override {
    actions.push_back(option);
    return 0;
  }
  std::vector<unsigned> actions;
};

class ComboBoxTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kComboLayout);
    facade_.strings = {{3, u":"}};
    MakeCombo(3001);
    MakeCombo(3002);
  }
  HWND MakeCombo(int id) {
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                                         CBS_HASSTRINGS,
                                 10, 10, 120, 200, host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                 nullptr);
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return combo;
  }
  HWND Combo(int id = 3001) { return GetDlgItem(host_, id); }
  std::vector<std::u16string> Items(int id = 3001) {
    std::vector<std::u16string> items;
    const LRESULT count = SendMessageW(Combo(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[128] = {};
      SendMessageW(Combo(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  // The user picks list item `item` and confirms it.
  LRESULT Pick(Qvpf::CComboBox& combo, int item, int id = 3001) {
    SendMessageW(Combo(id), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    Qvpf::CMsgInfo message =
        Message(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(Combo(id)));
    return combo.OnCommand(message);
  }
  // Whether a display refresh waits in the queue (and takes it out).
  bool RefreshPosted() {
    MSG msg{};
    return PeekMessageW(&msg, host_, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE) != FALSE;
  }
  std::u16string TipOf(Qvpf::CToolTip& tip, HWND window) {
    WCHAR text[256] = {};
    TOOLINFOW info{};
    info.cbSize = tip.GetToolInfoSize();
    info.hwnd = tip.GetParent();
    info.uId = reinterpret_cast<UINT_PTR>(window);
    info.uFlags = TTF_IDISHWND;
    info.lpszText = text;
    SendMessageW(tip.GetWindow(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    return text;
  }
  // List item `item` drawn into a white bitmap.
  std::vector<COLORREF> Drawn(Qvpf::CComboBox& combo, UINT item, UINT state) {
    return DrawnItem(combo, ODT_COMBOBOX, 3001, Combo(), item, state);
  }
};

TEST_F(ComboBoxTest, ListHoldsTheVisibleOptionsAndFollowsTheCurrentOne) {
  handler_.optionKinds["OutputColor"] = {{"Black", Qvpf::kCstHide}};
  ASSERT_EQ(manager_->SetOptionString("OutputColor", "Cyan"), S_OK);
  auto combo = Bound<Qvpf::CComboBox>("CMB_T001_Color");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetTitleStringId(), 3);
  Refresh(*combo);
  // Accelerators are stripped; "Black" is hidden.
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Auto", u"Cyan",
                                                  u"Deep magenta with every shade of a long winter evening"}));
  EXPECT_EQ(SendMessageW(Combo(), CB_GETCURSEL, 0, 0), 1);
  // Every option hidden: an empty list.
  handler_.optionKinds["OutputColor"] = {{"Auto", 9}, {"Black", 9}, {"Cyan", 9}, {"Deep", 9}};
  Refresh(*combo);
  EXPECT_TRUE(Items().empty());
  // The drop-down list window counts as the control's.
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(Combo(), &info));
  EXPECT_TRUE(combo->IsMyWindow(info.hwndList));
  EXPECT_TRUE(combo->IsMyWindow(Combo()));
  EXPECT_FALSE(combo->IsMyWindow(host_));
}

TEST_F(ComboBoxTest, ChoiceGoesThroughTheConstraintsAndRepickRunsTheAction) {
  handler_.optionKinds["OutputColor"] = {{"Black", Qvpf::kCstHide}};
  auto combo = Bound<RecordingCombo>("CMB_T001_Color");
  Refresh(*combo);
  // Item 1 is "Cyan" (option 2) because "Black" has no item.
  EXPECT_EQ(Pick(*combo, 1), 1);
  EXPECT_EQ(Option(*manager_, "OutputColor"), "Cyan");
  ASSERT_EQ(handler_.actionLog.size(), 1u);
  EXPECT_EQ(handler_.actionLog[0].option, "Cyan");
  EXPECT_EQ(combo->actions, (std::vector<unsigned>{2}));
  EXPECT_TRUE(RefreshPosted());
  // The current option picked again: no change, its action again, and a
  // refresh all the same.
  EXPECT_EQ(Pick(*combo, 1), 1);
  EXPECT_EQ(handler_.actionLog.size(), 1u);
  EXPECT_EQ(combo->actions, (std::vector<unsigned>{2, 2}));
  EXPECT_TRUE(RefreshPosted());
  // A refused change runs no action; the refresh puts the list back.
  handler_.actionApplies = false;
  Pick(*combo, 0);
  EXPECT_EQ(Option(*manager_, "OutputColor"), "Cyan");
  EXPECT_EQ(combo->actions.size(), 2u);
  Refresh(*combo);
  EXPECT_EQ(SendMessageW(Combo(), CB_GETCURSEL, 0, 0), 1);
  // Without a selection nothing is chosen.
  SendMessageW(Combo(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Qvpf::CMsgInfo message =
      Message(WM_COMMAND, MAKEWPARAM(3001, CBN_SELENDOK), reinterpret_cast<LPARAM>(Combo()));
  EXPECT_EQ(combo->OnCommand(message), 1);
  EXPECT_EQ(handler_.actionLog.size(), 2u);
  EXPECT_EQ(combo->actions.size(), 2u);
  // Other notifications are left to the dialog.
  Qvpf::CMsgInfo change = Message(WM_COMMAND, MAKEWPARAM(3001, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Combo()));
  EXPECT_EQ(combo->OnCommand(change), 0);
}

TEST_F(ComboBoxTest, ExtensionWidensTheListAndTipsTheCutOffText) {
  ASSERT_EQ(manager_->SetOptionString("OutputColor", "Deep"), S_OK);
  Qvpf::CToolTip tip;
  ASSERT_TRUE(tip.Create(host_, 256));
  // Both switches off: no tip wanted, the list keeps its default width.
  auto plain = std::make_unique<Qvpf::CComboBox>(&owner_, &facade_, host_, "CMB_T001_Color");
  EXPECT_FALSE(plain->UseToolTip());
  ASSERT_TRUE(plain->Initialize(&tip));
  Refresh(*plain);
  EXPECT_EQ(plain->GetDroppedWidth(), 0);
  EXPECT_EQ(TipOf(tip, Combo()), u"");
  plain.reset();

  ASSERT_EQ(manager_->SetOptionString("pfsst_UseComboBoxExtension", "On"), S_OK);
  auto combo = std::make_unique<Qvpf::CComboBox>(&owner_, &facade_, host_, "CMB_T001_Color");
  EXPECT_TRUE(combo->UseToolTip());
  ASSERT_TRUE(combo->Initialize(&tip));
  Refresh(*combo);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(Combo(), &info));
  const int itemWidth = info.rcItem.right - info.rcItem.left;
  const std::u16string deep = u"Deep magenta with every shade of a long winter evening";
  const int needed = combo->MeasureText(deep) + GetSystemMetrics(SM_CXSMICON) + 4;
  ASSERT_GT(needed, itemWidth);
  EXPECT_TRUE(combo->IsTextCutOff());
  EXPECT_EQ(combo->GetDroppedWidth(), needed + GetSystemMetrics(SM_CXVSCROLL) + 4);
  EXPECT_EQ(TipOf(tip, Combo()), deep);
  Qvpf::CMsgInfo drop = Message(WM_COMMAND, MAKEWPARAM(3001, CBN_DROPDOWN), reinterpret_cast<LPARAM>(Combo()));
  EXPECT_EQ(combo->OnCommand(drop), 1);
  EXPECT_EQ(SendMessageW(Combo(), CB_GETDROPPEDWIDTH, 0, 0), combo->GetDroppedWidth());
  // The texts fit: the list takes the control's width, and the tip is the
  // title when tips are on.
  handler_.optionKinds["OutputColor"] = {{"Deep", Qvpf::kCstHide}};
  ASSERT_EQ(manager_->SetOptionString("OutputColor", "Auto"), S_OK);
  ASSERT_EQ(manager_->SetOptionString("pfsst_UseToolTip", "On"), S_OK);
  Refresh(*combo);
  EXPECT_FALSE(combo->IsTextCutOff());
  EXPECT_EQ(combo->GetDroppedWidth(), itemWidth);
  EXPECT_EQ(TipOf(tip, Combo()), u"Color Mode:");
}

TEST_F(ComboBoxTest, AKeptWidthIsTheOneOfItsFont) {
  auto combo = Bound<Qvpf::CComboBox>("CMB_T001_Color");
  const std::u16string text = u"Deep magenta with every shade of a long winter evening";
  auto fontOf = [](int height) {
    LOGFONTW font{};
    font.lfHeight = height;
    std::char_traits<char16_t>::copy(font.lfFaceName, u"Tahoma", 7);
    return CreateFontIndirectW(&font);
  };
  HFONT small = fontOf(-11), large = fontOf(-22);
  const auto previous = SendMessageW(host_, WM_GETFONT, 0, 0);
  SendMessageW(host_, WM_SETFONT, reinterpret_cast<WPARAM>(small), FALSE);
  const int first = combo->MeasureText(text);
  EXPECT_GT(first, 0);
  EXPECT_EQ(combo->MeasureText(text), first);
  SendMessageW(host_, WM_SETFONT, reinterpret_cast<WPARAM>(large), FALSE);
  EXPECT_GT(combo->MeasureText(text), first);
  EXPECT_GT(combo->MeasureText(text + u"!"), combo->MeasureText(text));
  // Another font object of the same description measures alike.
  HFONT again = fontOf(-11);
  SendMessageW(host_, WM_SETFONT, reinterpret_cast<WPARAM>(again), FALSE);
  EXPECT_EQ(combo->MeasureText(text), first);
  SendMessageW(host_, WM_SETFONT, static_cast<WPARAM>(previous), FALSE);
  for (HFONT font : {small, large, again}) DeleteObject(font);
}

TEST_F(ComboBoxTest, OwnerDrawingShowsTheOptionStates) {
  // Black disabled, Cyan not allowed, Deep asks.
  handler_.optionKinds["OutputColor"] = {{"Black", Qvpf::kCstDimout}, {"Cyan", Qvpf::kCstNotAllow},
                                         {"Deep", Qvpf::kCstSelection}};
  auto combo = Bound<Qvpf::CComboBox>("CMB_T001_Color");
  Refresh(*combo);
  ASSERT_EQ(Items().size(), 4u);
  // A selected disabled option is drawn on the button face, a selected
  // normal one on the highlight.
  EXPECT_EQ(At(Drawn(*combo, 1, ODS_SELECTED), 190, 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(At(Drawn(*combo, 0, ODS_SELECTED), 190, 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(At(Drawn(*combo, 0, 0), 190, 1), RGB(255, 255, 255));
  // Icons: none for a normal or disabled option, one for "not allowed"
  // and for "asks".
  EXPECT_FALSE(IconDrawn(Drawn(*combo, 0, 0)));
  EXPECT_FALSE(IconDrawn(Drawn(*combo, 1, 0)));
  EXPECT_TRUE(IconDrawn(Drawn(*combo, 2, 0)));
  EXPECT_TRUE(IconDrawn(Drawn(*combo, 3, 0)));
  // Nothing to draw for a focus change or a negative item.
  DRAWITEMSTRUCT focus{};
  focus.itemAction = ODA_FOCUS;
  Qvpf::CMsgInfo message = Message(WM_DRAWITEM, 3001, reinterpret_cast<LPARAM>(&focus));
  EXPECT_EQ(combo->OnDrawItem(message), 0);
  focus.itemAction = ODA_DRAWENTIRE;
  focus.itemID = static_cast<UINT>(-1);
  EXPECT_EQ(combo->OnDrawItem(message), 0);
}

TEST_F(ComboBoxTest, ItemHeightsFollowTheFontAndTheIconicItemsAreTaller) {
  auto combo = Bound<Qvpf::CComboBox>("CMB_T001_Color");
  auto iconic = Bound<Qvpf::CIconicComboBox>("CMB_T001_Iconic");
  Qvpf::CMsgInfo message = Message();
  combo->OnPageActivate(message);
  iconic->OnPageActivate(message);
  HDC dc = GetDC(Combo());
  const int fromFont = combo->ItemHeightFromFont(dc);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(Combo(), dc);
  EXPECT_GT(fromFont, 0);
  EXPECT_EQ(combo->ItemHeightFromFont(nullptr), 0);
  EXPECT_EQ(SendMessageW(Combo(), CB_GETITEMHEIGHT, 0, 0), fromFont);
  EXPECT_EQ(SendMessageW(Combo(3002), CB_GETITEMHEIGHT, 0, 0), static_cast<int>(dpi / 96.0 * 26));
  EXPECT_EQ(SendMessageW(Combo(), CB_GETMINVISIBLE, 0, 0), 10);
  EXPECT_EQ(Items(3002).size(), 4u);
}

TEST_F(ComboBoxTest, FactoryMakesTheIconicComboBoxForItsType) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> iconic(creator.CreateControl("CMB_T001_Iconic", host_, "TAB_T001_A", nullptr));
  EXPECT_NE(dynamic_cast<Qvpf::CIconicComboBox*>(iconic.get()), nullptr);
}

}  // namespace
