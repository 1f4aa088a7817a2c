// Each common control that a key changes tells its owner as the platform's
// does, found by a probe of the platform under Wine: a closed drop-down list
// changed by Up, Down, Home, End, Page Down or a typed letter sends
// CBN_SELENDOK then CBN_SELCHANGE; list boxes LBN_SELCHANGE; list views
// LVN_ITEMCHANGED; trees TVN_SELCHANGING and TVN_SELCHANGED; an up-down
// UDN_DELTAPOS then its scroll message; a trackbar its scroll code then
// TB_ENDTRACK; a check box on Space and a radio button on an arrow BN_CLICKED.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace keychange {
namespace {

// OwnerProc is a plain callback with no way to reach the fixture, so SetUp points this at log_ and
// TearDown clears it. While it is null, Log drops what it is given, which covers messages sent as
// the dialog is made or destroyed.
std::vector<std::string>* g_log = nullptr;

void Log(std::string line) {
  if (g_log != nullptr) g_log->push_back(std::move(line));
}

// The owner is a dialog, so that the dialog keys (a radio group's arrows)
// apply; it answers nothing itself.
INT_PTR CALLBACK OwnerProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Returning FALSE leaves each message to the dialog's default handling. TVN_SELCHANGING and
  // UDN_DELTAPOS ask the owner's leave, so a TRUE result there could stop the very change a test
  // waits for.
  switch (msg) {
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      // A command that comes from a control carries its window handle in lParam; one from a menu
      // or an accelerator has zero there and is not logged.
      if (lParam == 0) break;
      // Notification codes overlap between control classes: CBN_SELCHANGE and LBN_SELCHANGE are
      // both 1. The id therefore has to pick the class first, and the ids passed to Child in the
      // tests must agree with 7 for the combo box and 1 for the list box.
      if (id == 7) {
        if (code == CBN_SELENDOK) Log("CBN_SELENDOK");
        if (code == CBN_SELCHANGE) Log("CBN_SELCHANGE");
        if (code == CBN_DROPDOWN) Log("CBN_DROPDOWN");
        if (code == CBN_CLOSEUP) Log("CBN_CLOSEUP");
        if (code == CBN_SELENDCANCEL) Log("CBN_SELENDCANCEL");
      } else if (id == 1 && code == LBN_SELCHANGE) {
        Log("LBN_SELCHANGE");
      } else if (code == BN_CLICKED) {
        // The id is part of the line so that the radio test can tell a click on button 12 from one
        // on 11.
        Log("BN_CLICKED " + std::to_string(id));
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->code == TVN_SELCHANGINGW) Log("TVN_SELCHANGING");
      if (hdr->code == TVN_SELCHANGEDW) Log("TVN_SELCHANGED");
      if (hdr->code == LVN_ITEMCHANGED) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // An item that loses the selection is reported too. Keeping only those with LVIS_SELECTED
        // in the new state gives one line for each move: going from row 0 to row 1 logs just item
        // 1.
        if (nm->uNewState & LVIS_SELECTED) Log("LVN_ITEMCHANGED " + std::to_string(nm->iItem));
      }
      if (hdr->code == UDN_DELTAPOS) {
        const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
        // The two numbers are joined with nothing between them, so position 5 with delta 1 reads
        // "51".
        Log("UDN_DELTAPOS " + std::to_string(nm->iPos) + std::to_string(nm->iDelta));
      }
      return FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // lParam is the control's handle, and zero for a window's own scroll bar. The low word alone
      // is the scroll code; the high word can hold a position and is left out of the log.
      if (lParam != 0) Log((msg == WM_HSCROLL ? "WM_HSCROLL " : "WM_VSCROLL ") + std::to_string(LOWORD(wParam)));
      return FALSE;
    default: break;
  }
  return FALSE;
}

// Gives each test a fresh owner dialog and log. A test makes a control with Child, sends it keys
// through Press, and compares the returned lines with the notifications OwnerProc logged in
// between.
class KeyChangeTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A template of no items: style, extended style, count, place, size,
    // then no menu, the dialog class and no title.
    alignas(4) WORD tmpl[12] = {};
    const DWORD style = WS_POPUP | WS_VISIBLE;
    // The 32-bit style goes in as two words, low word first, which is its order in memory.
    tmpl[0] = LOWORD(style);
    tmpl[1] = HIWORD(style);
    // The style fills words 0 and 1, the extended style 2 and 3, the item count 4, and the place 5
    // and 6, so the width and height are words 7 and 8, in dialog units.
    tmpl[7] = 300;
    tmpl[8] = 200;
    owner_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl), nullptr, &OwnerProc, 0);
    ASSERT_NE(owner_, nullptr);
    // Set last: if the dialog could not be made, the assertion above has already left SetUp and
    // the pointer stays null.
    g_log = &log_;
  }
  void TearDown() override {
    // Cleared before the window goes, so that nothing sent during destruction is logged and no
    // pointer to this fixture's log_ outlives it.
    g_log = nullptr;
    DestroyWindow(owner_);
    PlatformTest::TearDown();
  }
  // For a child window the menu argument is its control id, which comes back in the low word of
  // WM_COMMAND's wParam; that is how OwnerProc knows the sender.
  HWND Child(LPCWSTR cls, DWORD style, int id, LPCWSTR text = u"", int cx = 120, int cy = 100) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, cx, cy, owner_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // The log the keys made, one key after the other, the control focused first.
  std::vector<std::string> Press(HWND control, const std::vector<std::string>& keys) {
    SetFocus(control);
    EXPECT_TRUE(qvplat::test::Perform(owner_, "wait:0"));
    // Cleared after the focus change and the wait, so that whatever setting up the control or
    // focusing it logged does not count as the keys' doing.
    log_.clear();
    // The keys are performed on the dialog, not on the control, so the focus set above decides who
    // gets them.
    for (const std::string& key : keys) EXPECT_TRUE(qvplat::test::Perform(owner_, "key:" + key)) << key;
    return log_;
  }
  using Log = std::vector<std::string>;
  HWND owner_ = nullptr;
  Log log_;
};

TEST_F(KeyChangeTest, AClosedDropDownListChangedByAKeyTellsItsOwnerTheChoiceEnded) {
  HWND combo = Child(u"ComboBox", CBS_DROPDOWNLIST, 7);
  // The list is not sorted, so the indexes follow this order, 0 to 4. Banana at 1 and Berry at 4
  // share a letter, which lets the cases check where a typed search starts.
  for (LPCWSTR t : {u"Apple", u"Banana", u"Cherry", u"Date", u"Berry"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  const Log change{"CBN_SELENDOK", "CBN_SELCHANGE"};
  struct Case {
    int from;
    std::string key;
    int to;
    Log log;
  };
  // A typed letter searches from the item after the current one: "b" from 0 finds Banana at 1, but
  // from 1 it finds Berry at 4. Where the selection cannot move, as with Up at 0 or a letter no
  // item begins with, the log must be empty.
  const Case cases[] = {
      {0, "down", 1, change},   {1, "up", 0, change},     {0, "end", 4, change},  {4, "home", 0, change},
      {0, "pagedown", 4, change}, {4, "pageup", 0, change}, {0, "c", 2, change},    {0, "b", 1, change},
      {1, "b", 4, change},      {0, "up", 0, {}},         {4, "end", 4, {}},      {0, "z", 0, {}},
  };
  for (const Case& c : cases) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
    EXPECT_EQ(Press(combo, {c.key}), c.log) << c.key << " from " << c.from;
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.to) << c.key << " from " << c.from;
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  }
  // Open, the list tells each move, and the choice ends with Enter or Escape.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // With the list down, a move sends CBN_SELCHANGE without CBN_SELENDOK, since the choice has not
  // ended yet.
  EXPECT_EQ(Press(combo, {"alt+down", "down"}), (Log{"CBN_DROPDOWN", "CBN_SELCHANGE"}));
  // This relies on the list still being open from the line before; only the log was cleared
  // between the two calls.
  EXPECT_EQ(Press(combo, {"return"}), (Log{"CBN_SELENDOK", "CBN_CLOSEUP"}));
  EXPECT_EQ(Press(combo, {"alt+down", "down", "escape"}),
            (Log{"CBN_DROPDOWN", "CBN_SELCHANGE", "CBN_SELENDCANCEL", "CBN_CLOSEUP"}));
}

// Each control is destroyed before the next kind is made, as they all take the same place in the
// dialog.
TEST_F(KeyChangeTest, EveryOtherControlAKeyChangesTellsItsOwner) {
  // Without LBS_NOTIFY a list box does not tell its parent about selection changes.
  HWND list = Child(u"ListBox", LBS_NOTIFY, 1);
  for (LPCWSTR t : {u"One", u"Two", u"Three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // Nothing is selected at first, so the first Down lands on item 0 and the second on 1.
  EXPECT_EQ(Press(list, {"down", "down"}), (Log{"LBN_SELCHANGE", "LBN_SELCHANGE"}));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Press(list, {"t"}), (Log{"LBN_SELCHANGE"})) << "a letter finds the next item it begins";
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  DestroyWindow(list);

  HWND view = Child(WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 2);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = 100;
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < 3; ++i) {
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<LPWSTR>(u"Row");
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  // The first Down goes to row 0, not 1, because no row had the focus or the selection before.
  EXPECT_EQ(Press(view, {"down", "down"}), (Log{"LVN_ITEMCHANGED 0", "LVN_ITEMCHANGED 1"}));
  DestroyWindow(view);

  HWND tree = Child(WC_TREEVIEWW, TVS_HASBUTTONS, 3);
  HTREEITEM first = nullptr;
  for (int i = 0; i < 2; ++i) {
    TVINSERTSTRUCTW in{};
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<LPWSTR>(u"Item");
    auto* item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    if (first == nullptr) first = item;
  }
  // The caret has to start on the first item for Down to have somewhere to go. What this selection
  // itself logs is wiped when Press clears the log.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(Press(tree, {"down"}), (Log{"TVN_SELCHANGING", "TVN_SELCHANGED"}));
  DestroyWindow(tree);

  HWND edit = Child(u"Edit", ES_NUMBER, 4, u"5", 60, 20);
  // UDS_ARROWKEYS lets the up-down take the arrow keys of its buddy, so the keys below go to the
  // edit. UDS_SETBUDDYINT writes the new position back as the edit's text.
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                              0, 0, 0, 0, owner_, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spin, UDM_SETRANGE32, 0, 10);
  SendMessageW(spin, UDM_SETPOS32, 0, 5);
  // UDN_DELTAPOS comes before the change, so it holds the old position 5 and the step 1; the
  // scroll message follows with SB_THUMBPOSITION, which is 4.
  EXPECT_EQ(Press(edit, {"up"}), (Log{"UDN_DELTAPOS 51", "WM_VSCROLL 4"}));
  WCHAR text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"6");
  DestroyWindow(spin);
  DestroyWindow(edit);

  HWND bar = Child(TRACKBAR_CLASSW, 0, 6, u"", 150, 30);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendMessageW(bar, TBM_SETPOS, TRUE, 50);
  SendMessageW(bar, TBM_SETPAGESIZE, 0, 10);
  // Each key gives its own code and then TB_ENDTRACK, 8: TB_LINEDOWN is 1, TB_PAGEDOWN 3 and
  // TB_TOP 6. The position runs from 50 to 51, to 61, and to 0.
  EXPECT_EQ(Press(bar, {"right", "pagedown", "home"}),
            (Log{"WM_HSCROLL 1", "WM_HSCROLL 8", "WM_HSCROLL 3", "WM_HSCROLL 8", "WM_HSCROLL 6", "WM_HSCROLL 8"}));
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 0);
  DestroyWindow(bar);

  HWND check = Child(u"Button", BS_AUTOCHECKBOX, 8, u"Check", 80, 20);
  EXPECT_EQ(Press(check, {"space"}), (Log{"BN_CLICKED 8"}));
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  DestroyWindow(check);

  // WS_GROUP starts the radio group here; the second button lacks it and so belongs to the same
  // group, which is what lets an arrow key move between them.
  HWND r1 = Child(u"Button", WS_GROUP | BS_AUTORADIOBUTTON, 11, u"One", 80, 20);
  HWND r2 = CreateWindowExW(0, u"Button", u"Two", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 40, 80, 20, owner_,
                            reinterpret_cast<HMENU>(12), nullptr, nullptr);
  SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
  // Down moves the focus to the second button and clicks it, and the automatic style then clears
  // the first, as the checks below confirm.
  EXPECT_EQ(Press(r1, {"down"}), (Log{"BN_CLICKED 12"}));
  EXPECT_EQ(GetFocus(), r2);
  EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

}  // namespace
}  // namespace keychange
