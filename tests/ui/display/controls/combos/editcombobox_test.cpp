// Edit-combos: the list with its accelerators and the feature's text in the
// edit part with the caret after it, the edit part subclassed once at the
// first refresh (hot keys handled there, other keys passed on) and given
// back its procedure when the control ends, when a lost focus commits; the
// favorite name box's checks (blank, characters, bytes, lengths) and its
// selection-made flag; IsBlankText.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/blanktext.h"
#include "ui/display/controls/combos/editcombobox.h"
#include "ui/display/controls/combos/editcombobox_favorite.h"

namespace {

// The numbers after RESDLL.Res are the dialog item ids 3001 and 3002, which SetUp gives to its two
// combo boxes, so both places must change together. FavoriteName carries the limits that the name
// cases rely on: bytes from hex 20 to 7E, without 2A, the asterisk. IsDefultCancelBtnDown starts
// as False so that the hot key test can see it turn True.
const char kEditComboLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: IsDefultCancelBtnDown
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Feature: FontSize
{
  *Name: "Font Size"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Twelve
  *Option: Ten
  {
    *Name: "1&0"
  }
  *Option: Twelve
  {
    *Name: "12"
  }
}
*Feature: FavoriteName
{
  *Name: "Name"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *MaxLength: 8
  *MinMaxSb: 20,7E
  *InhibitCharsSb: 2A
  *DefaultOption: Mine
  *Option: Mine
}
*Tab: TAB_T001_A
{
  *EditComboBox: CMB_T001_FontSize
  {
    *Resource: RESDLL.Res.3001
    *Feature: FontSize
  }
  *EditComboBox: CMB_T001_Favorite
  {
    *Resource: RESDLL.Res.3002
    *Feature: FavoriteName
  }
}
)";

// A favorite name box of at most 8 bytes and at least 2 characters.
class FavoriteNameBox : public Qvpf::CEditComboBox_Favorite {
 public:
  using CEditComboBox_Favorite::CEditComboBox_Favorite;
  // The base must succeed first; its failure is passed on, and Bound then gives the test a null
  // pointer. SetupInput names the feature whose character rules the box applies.
  bool Initialize(Qvpf::CToolTip* toolTip) override {
    if (!CEditComboBox_Favorite::Initialize(toolTip)) return false;
    SetupInput("FavoriteName");
    return true;
  }
  // Counted in bytes: "12345678" still passes and "123456789" does not.
  DWORD GetNameByteLimit() override { return 8; }
  // One character, as in "M", is refused.
  DWORD GetNameMinLength() override { return 2; }
};

class EditComboBoxTest : public ctrltest::ControlsTest {
 protected:
  // The host window must exist before its children, so the base runs first. CBS_DROPDOWN matters:
  // a CBS_DROPDOWNLIST combo has no edit part to subclass or to type into. The buttons exist only
  // to take the focus: leaving for 2, 3110 or 3033 must not commit, while 1500 stands for an
  // ordinary item.
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kEditComboLayout);
    for (int id : {3001, 3002}) {
      HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 150, 100, host_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      ASSERT_NE(combo, nullptr);
    }
    for (int id : {2, 3110, 3033, 1500}) {
      ASSERT_NE(CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 200, 50, 14, host_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr),
                nullptr);
    }
  }
  HWND Combo(int id = 3001) { return GetDlgItem(host_, id); }
  // GetComboBoxInfo needs cbSize filled in beforehand. If it fails, the zeroed record makes the
  // result null.
  HWND EditOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndItem;
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  // CB_GETLBTEXT takes no buffer size, so the texts in these layouts must stay below 64
  // characters. An error count of -1 gives an empty list.
  std::vector<std::u16string> Items(HWND combo) {
    std::vector<std::u16string> items;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char16_t text[64] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  // Packs a notification as a combo box sends it to its parent: the item id in the low word, the
  // code in the high word and the combo's window as lParam.
  Qvpf::CMsgInfo Notice(int id, WORD code) {
    return Message(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Combo(id)));
  }
};

TEST_F(EditComboBoxTest, ListKeepsAcceleratorsAndTheEditPartShowsTheText) {
  // The feature's text is the current option's display name.
  facade_.attributes[{"FontSize", "*MaxLength:"}] = {"4"};
  auto combo = Bound<Qvpf::CEditComboBox>("CMB_T001_FontSize");
  ASSERT_NE(combo, nullptr);
  Qvpf::CMsgInfo activate = Message();
  // Activating the page is enough to fill the list and the edit part; no refresh is sent here.
  combo->OnPageActivate(activate);
  EXPECT_EQ(Items(Combo()), (std::vector<std::u16string>{u"1&0", u"12"}));
  // The list shows the *Name texts, but the edit part shows the option's own name, "Twelve" and
  // not "12". All six characters arrive although *MaxLength is set to 4.
  EXPECT_EQ(combo->GetEditText(), u"Twelve");
  DWORD start = 0, end = 0;
  SendMessageW(Combo(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Start and end are equal, so nothing is selected, and 6 is the position just after "Twelve".
  EXPECT_EQ(start, 6u);
  EXPECT_EQ(end, 6u);
  combo->SetEditText(u"");
  EXPECT_EQ(combo->GetEditText(), u"");
}

TEST_F(EditComboBoxTest, EditPartIsSubclassedOnceAndGivenBackItsProcedure) {
  HWND edit = EditOf(Combo());
  ASSERT_NE(edit, nullptr);
  // Read before the control exists, as this is the value that must be back after the inner block
  // destroys it.
  const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  {
    auto combo = Bound<Qvpf::CEditComboBox>("CMB_T001_FontSize");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetEditWindow(), nullptr);
    Refresh(*combo);
    EXPECT_EQ(combo->GetEditWindow(), edit);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Qvpf::CEditComboBox::EditWindowProc));
    // A second subclassing would save EditWindowProc as the procedure to go back to. The check
    // just below would still pass then; the one after the block would not.
    Refresh(*combo);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Qvpf::CEditComboBox::EditWindowProc));
    // Alt+D in the edit part is the hot key's; typing reaches the edit.
    EXPECT_EQ(SendMessageW(edit, WM_SYSKEYDOWN, 'D', 0), 1);
    std::string down;
    ASSERT_EQ(facade_.GetOptionString("IsDefultCancelBtnDown", down), S_OK);
    EXPECT_EQ(down, "True");
    // Emptied first, so that the typed character is the whole text whatever the refresh had put
    // there.
    SetWindowTextW(edit, u"");
    SendMessageW(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ(combo->GetEditText(), u"x");
  }
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
}

TEST_F(EditComboBoxTest, LosingTheFocusCommitsUnlessToCancelOrDefaultsOrWhileBlocked) {
  auto combo = Bound<Qvpf::CEditComboBox>("CMB_T001_FontSize");
  Qvpf::CMsgInfo kill = Notice(3001, CBN_KILLFOCUS);
  Qvpf::CMsgInfo update = Notice(3001, CBN_EDITUPDATE);
  EXPECT_FALSE(combo->ShouldCommit(nullptr));
  EXPECT_TRUE(combo->ShouldCommit(&update));
  // The notice doesn't say which window gains the focus, so the test really moves it before each
  // question.
  for (int id : {2, 3110, 3033}) {
    SetFocus(GetDlgItem(host_, id));
    EXPECT_FALSE(combo->ShouldCommit(&kill)) << id;
  }
  SetFocus(GetDlgItem(host_, 1500));
  EXPECT_TRUE(combo->ShouldCommit(&kill));
  // With the focus on no window at all, the text is committed too.
  SetFocus(nullptr);
  EXPECT_TRUE(combo->ShouldCommit(&kill));
  // Leaving the page blocks the commit until the page is active again.
  SetFocus(GetDlgItem(host_, 1500));
  Qvpf::CMsgInfo page = Message();
  // The focus is on 1500, which committed a moment ago, so only the deactivated page can explain
  // the refusal that follows.
  EXPECT_EQ(combo->OnPageDeactivate(page), 0);
  EXPECT_FALSE(combo->ShouldCommit(&kill));
  combo->OnPageActivate(page);
  EXPECT_EQ(combo->GetFlags(), 0);
  EXPECT_TRUE(combo->ShouldCommit(&kill));
  // The base handles both notices without doing anything.
  EXPECT_EQ(combo->OnCommand(kill), 1);
  EXPECT_EQ(combo->OnCommand(update), 1);
}

// Each case pairs a name with the blank rule. Three spaces show the difference: they are refused
// when blanks are rejected and pass otherwise, since a space is hex 20, the lowest byte allowed.
// The tab lies below that range, and the asterisk lies inside it but is inhibited.
TEST_F(EditComboBoxTest, FavoriteNamesPassTheCharacterRulesAndTheLimits) {
  auto box = Bound<FavoriteNameBox>("CMB_T001_Favorite");
  ASSERT_NE(box, nullptr);
  const struct {
    const char16_t* name;
    bool rejectBlank;
    bool valid;
  } cases[] = {
      {u"Mine", true, true},       {u"12345678", true, true},  {u"123456789", true, false},  // bytes
      {u"M", true, false},                                                                      // too short
      {u"   ", true, false},       {u"   ", false, true},      {u"A*B", false, false},       // a forbidden byte
      {u"A\tB", false, false},                                                                  // out of range
      {u"\u00e9t\u00e9", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(box->IsValidName(c.name, c.rejectBlank), c.valid) << c.rejectBlank;
  std::u16string longName = u"ABCDEFGHIJ";
  // Ten characters of one byte each are cut to the limit of eight.
  box->TruncateToLimit(longName);
  EXPECT_EQ(longName, u"ABCDEFGH");
}

// CBN_SELENDOK sets the flag; closing the list, cancelling or typing in the edit part clears it.
// Opening the list must leave it alone.
TEST_F(EditComboBoxTest, FavoriteKnowsASelectionFromTheListUntilTheListCloses) {
  auto box = Bound<FavoriteNameBox>("CMB_T001_Favorite");
  Qvpf::CMsgInfo select = Notice(3002, CBN_SELENDOK);
  Qvpf::CMsgInfo close = Notice(3002, CBN_CLOSEUP);
  Qvpf::CMsgInfo cancel = Notice(3002, CBN_SELENDCANCEL);
  Qvpf::CMsgInfo edit = Notice(3002, CBN_EDITUPDATE);
  Qvpf::CMsgInfo drop = Notice(3002, CBN_DROPDOWN);
  box->OnCommand(select);
  EXPECT_TRUE(box->IsSelectionMade());
  box->OnCommand(drop);  // other notices leave it
  EXPECT_TRUE(box->IsSelectionMade());
  box->OnCommand(close);
  EXPECT_FALSE(box->IsSelectionMade());
  // The flag is set anew before each ending, or the second round would pass without proving
  // anything. The results differ: the cancel notice is left unhandled with 0, the edit update is
  // answered with 1.
  for (Qvpf::CMsgInfo* ending : {&cancel, &edit}) {
    box->OnCommand(select);
    EXPECT_EQ(box->OnCommand(*ending), ending == &cancel ? 0 : 1);
    EXPECT_FALSE(box->IsSelectionMade());
  }
}

// An empty text doesn't count as blank, so a caller that wants to refuse both has to test for
// emptiness itself.
TEST(BlankText, OnlyWhiteSpaceAndNotEmpty) {
  EXPECT_TRUE(Qvpf::IsBlankText(u" "));
  EXPECT_TRUE(Qvpf::IsBlankText(u" \t\r\n\v\f"));
  EXPECT_FALSE(Qvpf::IsBlankText(u""));
  EXPECT_FALSE(Qvpf::IsBlankText(u" a "));
}

}  // namespace
