// The special-pages summary in the special pages dialog of the installed
// sample printer, run modally and driven by input actions: the list's rows,
// columns, selection and tool tips, the buttons' states and flows (delete,
// delete all, undo, move, the add flow's change code), the focus rules, the
// move buttons' pictures, and list 0 kept whole while another summary list
// lives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "platform/winuser.h"
#include "tests/ui/specialpages/sp_dialog_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/specialpages/summary/actionbitmap_sp.h"
#include "ui/specialpages/summary/button_sp_add.h"
#include "ui/specialpages/summary/button_sp_delete.h"
#include "ui/specialpages/summary/button_sp_edit.h"
#include "ui/specialpages/summary/button_sp_move.h"
#include "ui/specialpages/summary/button_sp_undo.h"
#include "ui/specialpages/summary/listview_sp_summary.h"

namespace {

using Qvpf::CListView_SP_Summary;

// Most tests fill list 0, store it and empty it, then run the dialog from a script of actions, so
// what the dialog shows comes from the settings and not from elements left in memory. Run calls
// the test's callback before an action, with the window then in front; a step counter picks the
// moment, and what the callback sees goes into locals that are checked once the dialog has closed.
// The controls and the tests share the one list 0, so its contents can be set against the stored
// bytes. The last two tests build a summary list or a move button by hand on a plain window.
constexpr char kDialog[] = "DLG_D045_SpecialPages";
// The ids count up from 5001, and the action scripts write them as digits: click:5003 is kDelete,
// click:5007 is kUndo. An item put in the middle would shift those after it away from the scripts.
// In the scripts click:1 is IDOK and click:2 is IDCANCEL.
enum Item {
  kList = 5001, kEdit, kDelete, kDeleteAll, kIncrease, kDecrease, kUndo, kAddCovers, kAddInserts, kAddExceptions,
  kCoversPicture, kInsertsPicture, kExceptionsPicture, kHelp
};

// The helpers that take a window ask the controls themselves through window calls and messages,
// while the others read list 0. A test can so tell a wrong list from a right list that is shown
// wrongly.
class SPSummaryTest : public sptest::SpecialPagesDialogTest {
 protected:
  void SetUp() override {
    SpecialPagesDialogTest::SetUp();
    // A skip in the base's SetUp returns from that function alone. Without this check the lines
    // below would use a facade that was given no manager.
    if (IsSkipped()) return;
    qvplat::test::ClearMessageBoxes();
    List().LoadFromSettings(&facade_);
    // The flag is static, so a value left by an earlier test would carry over into the focus
    // checks of this one.
    Qvpf::CButton_SP_Move::SetMoveFocusPending(false);
  }
  void TearDown() override {
    // An empty script replaces the old one, so that answers a test did not use up are not given to
    // the message boxes of the next.
    qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{});
    SpecialPagesDialogTest::TearDown();
  }
  // On a list without covers, "Both" adds a front cover at the start and a back cover at the end.
  // A failed ASSERT here leaves the helper but not the calling test, which goes on with a list
  // lacking its covers.
  void AddCovers() {
    Set("CoverOptions", "Both");
    ASSERT_EQ(List().ApplyCoverOptions(&facade_), 0);
  }
  // Stores list 0 and empties it, as a new sheet finds the document.
  void StoreAndForget() {
    // The value is reached through a pointer that the list hands out and the caller does not free,
    // so it is stored before the list is cleared. Clearing matters too: a list that still held the
    // same value would not be rebuilt on loading and would keep its old selection.
    DWORD size = 0;
    const BYTE* value = List().Serialize(&size);
    ASSERT_EQ(facade_.SetValue("SpecialPagesSummary", value, size), S_OK);
    List().Clear();
  }
  // Returns a copy, so a callback can keep the bytes of that moment and compare them after the
  // dialog has closed and the list has changed.
  std::vector<BYTE> Serialized() {
    DWORD size = 0;
    const BYTE* value = List().Serialize(&size);
    return std::vector<BYTE>(value, value + size);
  }
  static bool Focused(HWND dialog, int item) { return GetFocus() == GetDlgItem(dialog, item); }
  static int Rows(HWND dialog) {
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, kList), LVM_GETITEMCOUNT, 0, 0));
  }
  // Asks the control for the text it holds. The buffer takes 255 characters and the terminator, so
  // a longer cell comes back cut; a row that does not exist leaves the buffer as it was, empty.
  static std::u16string Cell(HWND dialog, int row, int column) {
    WCHAR text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(GetDlgItem(dialog, kList), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  // The control returns just the state bits named in the mask, so other bits of the row do not
  // disturb a comparison.
  static UINT RowState(HWND dialog, int row, UINT mask) {
    return static_cast<UINT>(SendMessageW(GetDlgItem(dialog, kList), LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
  }
  static bool TabStop(HWND dialog) {
    return (GetWindowLongPtrW(GetDlgItem(dialog, kList), GWL_STYLE) & WS_TABSTOP) != 0;
  }
  int32_t Mode() { return List().GetMode(); }
  std::vector<int32_t> Kinds() {
    std::vector<int32_t> kinds;
    for (const auto& e : List().GetElements()) kinds.push_back(e->GetKind());
    return kinds;
  }
};

// The stored order is front cover, insert, exception, back cover, so the rows are 0 to 3. Row 1 is
// the insert whose cells and tool tip are read, and row 4 is the first one past the end.
TEST_F(SPSummaryTest, TheDialogShowsTheListInItsColumnsAndFollowsTheSelection) {
  AddCovers();
  AddInserts("3");
  AddExceptions("5-7");
  StoreAndForget();
  std::vector<std::u16string> row1, headers;
  // The locals start at the opposite of what is expected, so a callback that did not run or that
  // left early at an ASSERT fails the checks below.
  bool report = false, gridAndFullRow = false, tabStop = false, backFollowed = false, editAlone = false;
  bool editMixed = true, focusMark = false;
  std::u16string tip, pastTip, typeText;
  std::vector<std::string> classes;
  // Step 0 is the dialog as it opens, before the selecting action; step 1 comes after row 0 is
  // selected and before OK.
  int step = 0;
  EXPECT_EQ(Run(kDialog, {"select:5001=0", "click:1"},
                [&](HWND modal) {
                  auto* list = ControlOf<CListView_SP_Summary>(modal, "LST_D045_SpecialPagesSummary");
                  ASSERT_NE(list, nullptr);
                  if (step == 0) {
                    HWND view = GetDlgItem(modal, kList);
                    report = (GetWindowLongPtrW(view, GWL_STYLE) & LVS_REPORT) != 0;
                    // The whole extended style is compared, not the two bits alone, so any further
                    // style set on the control fails the test as well.
                    gridAndFullRow = SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) ==
                                     (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
                    for (int c = 0; c < 3; ++c) {
                      WCHAR text[64] = {};
                      LVCOLUMNW column{};
                      column.mask = LVCF_TEXT;
                      column.pszText = text;
                      column.cchTextMax = 64;
                      SendMessageW(view, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
                      headers.push_back(text);
                    }
                    for (int c = 0; c < 3; ++c) row1.push_back(Cell(modal, 1, c));
                    tabStop = TabStop(modal);
                    // The list reads with its first entry selected.
                    focusMark = (RowState(modal, 0, LVIS_SELECTED) & LVIS_SELECTED) != 0;
                    tip = list->RowToolTip(1);
                    pastTip = list->RowToolTip(4);
                    // The expected type text is taken from the element, so the test does not
                    // depend on the wording of the printer's display names.
                    typeText = List().GetElements()[1]->GetTypeText(&facade_);
                    for (const char* name : {"BTN_D045_SpecialPagesEdit", "BTN_D045_IncreasePageOrder",
                                             "BMP_D045_AddInserts", "BTN_D045_SpecialPagesHelp"}) {
                      // typeid on the dereferenced pointer gives the class the object was created
                      // as, which shows that the control's name led to the intended class. The
                      // pointer's own type would be CCtrlBase for every name.
                      Qvpf::CCtrlBase* c = ControlOf<Qvpf::CCtrlBase>(modal, name);
                      classes.push_back(c == nullptr ? "none" : typeid(*c).name());
                    }
                  } else if (step == 1) {
                    // The front cover's row: the back cover's follows.
                    backFollowed = (RowState(modal, 3, LVIS_SELECTED) & LVIS_SELECTED) != 0 &&
                                   List().GetElements().back()->IsSelected();
                    // Front and back cover are both selected here and count as one kind, so Edit
                    // is enabled.
                    editAlone = Enabled(modal, kEdit);
                    // Covers and an insert together: no single kind to edit.
                    List().GetElements()[1]->SetListState(Qvpf::kSPSelected);
                    auto* edit = ControlOf<Qvpf::CButton_SP_Edit>(modal, "BTN_D045_SpecialPagesEdit");
                    ASSERT_NE(edit, nullptr);
                    // The selection was changed in the list's data and not in the control, so no
                    // notification reaches the button and its state has to be computed again by
                    // hand.
                    edit->UpdateState();
                    editMixed = Enabled(modal, kEdit);
                  }
                  ++step;
                }),
            IDOK);
  EXPECT_TRUE(report);
  EXPECT_TRUE(gridAndFullRow);
  EXPECT_EQ(headers, (std::vector<std::u16string>{u"Type", u"Pages", u"Paper"}));
  ASSERT_EQ(row1.size(), 3u);
  EXPECT_EQ(row1[0], typeText);
  EXPECT_FALSE(row1[1].empty());
  EXPECT_TRUE(tabStop);
  EXPECT_TRUE(focusMark);
  // Only the first column's header stands in the tip; the three cells are joined by a semicolon
  // and two spaces.
  EXPECT_EQ(tip, u"Type " + row1[0] + u";  " + row1[1] + u";  " + row1[2]);
  EXPECT_EQ(pastTip, u"");
  EXPECT_TRUE(backFollowed);
  EXPECT_TRUE(editAlone);
  EXPECT_FALSE(editMixed);
  EXPECT_EQ(classes, (std::vector<std::string>{typeid(Qvpf::CButton_SP_Edit).name(),
                                               typeid(Qvpf::CButton_SP_Move).name(),
                                               typeid(Qvpf::CActionBitmap_Inserts).name(),
                                               typeid(Qvpf::CButton_SP_Help).name()}));
}

// Add Inserts is checked with the rest because it needs no element or selection: it is the one
// button of the seven expected to be enabled.
TEST_F(SPSummaryTest, AnEmptyListHasNoTabStopAndItsButtonsAreDisabled) {
  bool tabStop = true;
  std::vector<bool> enabled;
  EXPECT_EQ(Run(kDialog, {"click:2"},
                [&](HWND modal) {
                  tabStop = TabStop(modal);
                  for (int item : {kEdit, kDelete, kDeleteAll, kIncrease, kDecrease, kUndo, kAddInserts})
                    enabled.push_back(Enabled(modal, item));
                }),
            IDCANCEL);
  EXPECT_FALSE(tabStop);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, false, true}));
}

TEST_F(SPSummaryTest, DeleteAsksFirstAndStoresWhatIsLeft) {
  AddInserts("3, 5");
  StoreAndForget();
  // The answers are used in order: the first click on Delete gets No, the second Yes.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDNO, IDYES});
  std::vector<size_t> counts;
  bool deleteFocused = false;
  std::vector<BYTE> storedAfter, listAfter;
  int step = 0;
  EXPECT_EQ(Run(kDialog, {"select:5001=0", "click:5003", "click:5003", "click:1"},
                [&](HWND modal) {
                  counts.push_back(List().GetElements().size());
                  // The fourth call comes after the second Delete and before OK. Taking the stored
                  // bytes there shows that the deletion itself stores the list, without waiting
                  // for the dialog to be confirmed.
                  if (step++ == 3) {
                    deleteFocused = Focused(modal, kDelete);
                    storedAfter = Stored();
                    listAfter = Serialized();
                  }
                }),
            IDOK);
  // No keeps both; Yes deletes the selected one.
  EXPECT_EQ(counts, (std::vector<size_t>{2, 2, 2, 1}));
  // An insert is left, so Delete stays usable and keeps the focus.
  EXPECT_TRUE(deleteFocused);
  EXPECT_EQ(storedAfter, listAfter);
  EXPECT_EQ(Captions(), (std::vector<std::string>{
                            "Delete Special Pages: Do you want to delete the selected special pages?",
                            "Delete Special Pages: Do you want to delete the selected special pages?"}));
}

TEST_F(SPSummaryTest, DeleteAllThenUndoMovesTheFocusAndRestoresTheStoredList) {
  AddInserts("3");
  AddExceptions("5-7");
  StoreAndForget();
  // Read back from the settings after the list was emptied, as the bytes that Undo has to bring
  // back exactly.
  const std::vector<BYTE> before = Stored();
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  std::vector<std::string> seen;
  int step = 0;
  EXPECT_EQ(Run(kDialog, {"click:5004", "click:5007", "click:1"},
                [&](HWND modal) {
                  if (step == 1) {
                    // The optional words appear only when their condition holds, so a missing word
                    // is checked too. The second expected string has no "undo enabled": after its
                    // one use Undo is disabled, and the focus is on Help.
                    seen.push_back("rows " + std::to_string(Rows(modal)) + ", mode " + std::to_string(Mode()) +
                                   (Focused(modal, kUndo) ? ", undo focused" : "") +
                                   (Stored() == Serialized() ? ", stored" : ""));
                  } else if (step == 2) {
                    seen.push_back("rows " + std::to_string(Rows(modal)) + ", mode " + std::to_string(Mode()) +
                                   (Enabled(modal, kUndo) ? ", undo enabled" : "") +
                                   (Focused(modal, kHelp) ? ", help focused" : ""));
                  }
                  ++step;
                }),
            IDOK);
  EXPECT_EQ(seen, (std::vector<std::string>{"rows 0, mode 6, undo focused, stored", "rows 2, mode 7, help focused"}));
  EXPECT_EQ(Stored(), before);
}

// Each change made through an add or edit dialog, or Delete, enables Undo
// on the page at once, and Undo brings back the list of before the change.
TEST_F(SPSummaryTest, EveryChangeEnablesAOneStepUndoThatRestoresTheList) {
  AddInserts("3");
  StoreAndForget();
  const struct {
    const char* what;
    std::vector<std::string> change;
  } cases[] = {
      {"add covers", {"click:5008", "select:3511=Front Cover", "click:1"}},
      {"add inserts", {"click:5009", "type:8102=6", "click:1"}},
      {"add exceptions", {"click:5010", "type:8121=5-7", "click:1"}},
      {"edit by the button", {"select:5001=0", "click:5002", "select:8101=Before the First Page", "click:1"}},
      {"edit by a double click", {"select:5001=0", "dblclick:5001=0", "select:8101=Before the First Page", "click:1"}},
      {"delete", {"select:5001=0", "click:5003"}},
  };
  for (const auto& c : cases) {
    // The script is set anew for each case, though only the delete case asks a question, so an
    // unused answer does not pile up for the next one.
    qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
    const std::vector<BYTE> before = Stored();
    std::vector<std::string> actions = c.change;
    // Two actions follow the change, Undo and the OK of the summary. The delete case has 2 + 2 = 4
    // actions, so the call with step 2 sees the change and the one with step 3 sees the list after
    // Undo. For the add cases the steps are 3 and 4.
    actions.insert(actions.end(), {"click:5007", "click:1"});
    bool undoEnabled = false, changed = false;
    std::vector<BYTE> restored;
    size_t step = 0;
    Run(kDialog, actions, [&](HWND modal) {
      // Before Undo: the change is made and stored, and Undo can take it back.
      if (step == actions.size() - 2) {
        // The callback gets whichever dialog is in front. The title proves that the add or edit
        // dialog has closed and that the button examined is the summary's.
        undoEnabled = Enabled(modal, kUndo) && Title(modal) == u"Special Pages";
        changed = Stored() != before;
      }
      // Read before the final OK, so the restored value comes from Undo and not from closing the
      // dialog.
      if (step == actions.size() - 1) restored = Stored();
      ++step;
    });
    EXPECT_TRUE(changed) << c.what;
    EXPECT_TRUE(undoEnabled) << c.what;
    EXPECT_EQ(restored, before) << c.what;
    // Emptied so that the next case reads the store again; otherwise it would meet the selection
    // this case left.
    List().Clear();
  }
}

TEST_F(SPSummaryTest, MovingAnInsertToTheTopOfItsRunPassesTheFocusOn) {
  AddInserts("3");
  // Both inserts follow page 3, so they form one run in which either can move. The second has its
  // own paper type, which makes their order visible in the stored bytes.
  Set("SPPaperType", "Thin");
  AddInserts("3");
  StoreAndForget();
  std::vector<std::string> seen;
  std::vector<BYTE> storedAfter, listAfter;
  int step = 0;
  auto* pictures = &seen;
  int32_t modeAfter = 0;
  EXPECT_EQ(Run(kDialog, {"select:5001=1", "click:5005", "click:1"},
                [&](HWND modal) {
                  auto* up = ControlOf<Qvpf::CButton_SP_Move>(modal, "BTN_D045_IncreasePageOrder");
                  auto* down = ControlOf<Qvpf::CButton_SP_Move>(modal, "BTN_D045_DecreasePageOrder");
                  ASSERT_NE(up, nullptr);
                  ASSERT_NE(down, nullptr);
                  // Each string holds the two directions (0 up, 1 down), the picture shown by each
                  // button, the focus and the first selected row; a start of -1 makes the search
                  // include row 0.
                  pictures->push_back(std::to_string(up->GetDirection()) + std::to_string(down->GetDirection()) +
                                      " up " + std::to_string(up->GetShownPicture()) + " down " +
                                      std::to_string(down->GetShownPicture()) +
                                      (Focused(modal, kDecrease) ? ", down focused" : "") +
                                      ", selected row " +
                                      std::to_string(SendMessageW(GetDlgItem(modal, kList), LVM_GETNEXTITEM,
                                                                  static_cast<WPARAM>(-1), LVNI_SELECTED)));
                  if (step++ == 2) {
                    storedAfter = Stored();
                    listAfter = Serialized();
                    modeAfter = Mode();
                  }
                }),
            IDOK);
  // With row 0 selected the insert cannot go up, so up shows 54448 and down 54447; with row 1
  // selected they show 54446 and 54449. After the move the insert is in row 0 again and up is
  // disabled, so the focus has gone to down.
  EXPECT_EQ(seen, (std::vector<std::string>{"01 up 54448 down 54447, selected row 0",
                                            "01 up 54446 down 54449, selected row 1",
                                            "01 up 54448 down 54447, down focused, selected row 0"}));
  EXPECT_EQ(storedAfter, listAfter);
  EXPECT_EQ(modeAfter, Qvpf::kSPModeMoved);
}

TEST_F(SPSummaryTest, ACancelledAddDialogLeavesTheChangeCodeAsItWas) {
  AddInserts("3");
  StoreAndForget();
  std::vector<std::string> titles;
  // Starts at -1 so that a run in which the add dialog did not open cannot pass.
  int32_t operationInside = -1;
  EXPECT_EQ(Run(kDialog, {"click:5009", "click:2", "click:1"},
                [&](HWND modal) {
                  titles.push_back(Qvpf::WideToUtf8(Title(modal)));
                  // The change code is set while the add dialog is open, so it has to be read
                  // inside the callback; after the cancel it is expected to be kSPOpNone again.
                  if (titles.back() == "Add Inserts") operationInside = List().GetOperation();
                }),
            IDOK);
  EXPECT_EQ(titles, (std::vector<std::string>{"Special Pages", "Add Inserts", "Special Pages"}));
  EXPECT_EQ(operationInside, Qvpf::kSPOpAddInserts);
  EXPECT_EQ(List().GetOperation(), Qvpf::kSPOpNone);
}

TEST_F(SPSummaryTest, AFullKindDisablesItsAddButtonAndPicture) {
  // The page list's text is limited: 250 pages in chunks.
  for (int first = 1; first <= 250; first += 25) {
    // Ten chunks of 25 pages: the first is 1 to 25, the last 226 to 250. That gives 250 inserts,
    // the number at which CanAddInsert turns false.
    std::string pages;
    for (int page = first; page < first + 25; ++page) pages += (page > first ? "," : "") + std::to_string(page);
    AddInserts(pages);
  }
  // Checked before the list is stored and emptied, since the answer depends on the elements it
  // holds.
  ASSERT_FALSE(List().CanAddInsert());
  StoreAndForget();
  std::vector<bool> enabled;
  LRESULT pictureClick = -1;
  EXPECT_EQ(Run(kDialog, {"click:2"},
                [&](HWND modal) {
                  enabled = {Enabled(modal, kAddInserts), Enabled(modal, kAddExceptions), Enabled(modal, kAddCovers)};
                  auto* picture = ControlOf<Qvpf::CActionBitmap_Inserts>(modal, "BMP_D045_AddInserts");
                  ASSERT_NE(picture, nullptr);
                  Qvpf::CMsgInfo click(WM_LBUTTONDOWN, 0, 0, modal);
                  // The handler is called directly, as a click on the picture would reach it. A
                  // result of 0 with the dialog still in front shows that the picture follows the
                  // same limit as its button.
                  pictureClick = picture->OnClicked(click);
                }),
            IDCANCEL);
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(pictureClick, 0);
}

TEST_F(SPSummaryTest, AStoredValueThatDoesNotReadShowsNothingAndStaysUntilTheUserChangesTheList) {
  // A record whose length byte is 0 cannot be stepped past: the reader
  // refuses the whole value.
  const std::vector<BYTE> unreadable = {1, 0, 0, 0, 3, 0, 9, 9, 9, 9};
  ASSERT_EQ(facade_.SetValue("SpecialPagesSummary", unreadable.data(), static_cast<DWORD>(unreadable.size())), S_OK);
  List().Clear();
  // The comparison uses what the store returns and not the array above, so it holds whatever size
  // the store gives the value. Confirming the dialog must not write the empty list over it.
  const std::vector<BYTE> before = Stored();
  ASSERT_FALSE(before.empty());
  int rows = -1;
  EXPECT_EQ(Run(kDialog, {"click:1"}, [&](HWND modal) { rows = Rows(modal); }), IDOK);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(Stored(), before);
}

// A summary list made on a window of its own, as the Special Pages tab's
// list lives under the special pages dialog.
TEST_F(SPSummaryTest, ClosingTheDialogLeavesTheTabsListWholeAndTheLastListEmptiesIt) {
  AddInserts("3, 5");
  StoreAndForget();
  HWND page = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  // For a child window the menu argument is its control id. The list view gets kList so that it
  // can be found on the page as it is in the dialog.
  HWND view = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD, 0, 0, 150, 150, page,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kList)), nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  auto tabList = std::make_unique<CListView_SP_Summary>(&owner_, &facade_, page, "LST_T010_SpecialPagesSummary");
  // No previous procedure yet: E_FAIL.
  Qvpf::CMsgInfo message(WM_NULL, 0, 0, page);
  EXPECT_EQ(tabList->CallPrevious(message), E_FAIL);
  // No dialog has opened yet to read the settings, so the test loads the list itself; the two
  // inserts are what must survive the dialog's closing.
  List().LoadFromSettings(&facade_);
  ASSERT_EQ(List().GetElements().size(), 2u);

  EXPECT_EQ(Run(kDialog, {"click:1"}), IDOK);
  // The dialog's own summary list is gone and the tab's is still counted. While one lives, list 0
  // keeps its elements; the reset below takes the count to 0, and the list is emptied.
  EXPECT_EQ(CListView_SP_Summary::LiveLists(), 1);
  EXPECT_EQ(List().GetElements().size(), 2u);

  // The list object goes before its window is destroyed, so its destructor still finds the
  // control.
  tabList.reset();
  EXPECT_EQ(CListView_SP_Summary::LiveLists(), 0);
  EXPECT_TRUE(List().GetElements().empty());
  DestroyWindow(page);
}

// The sample's data manager with the move button's "*Bitmap:" as a test
// gives it.
class BitmapDataMgr : public Qvpf::CDataMgr {
 public:
  // An empty vector stands for a description without the attribute; otherwise the strings are
  // handed out as they are.
  std::vector<std::string> bitmap;
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    // Other features and keywords go to the real data manager, so the button differs from the
    // sample's in its pictures alone.
    if (feature != "SPIncreasePageOrder" || keyword != "*Bitmap:") return CDataMgr::GetFeatureAttributeList(feature, keyword, values);
    if (bitmap.empty()) return E_FAIL;
    values = bitmap;
    return S_OK;
  }
};

TEST_F(SPSummaryTest, AMissingOrMalformedPictureLeavesTheNormalFaceButTheStateStillFollowsTheList) {
  BitmapDataMgr data;
  // The test's data manager is given the same handlers as the fixture's facade, because the base
  // class answers everything but the one attribute through them.
  data.SetDeviceModelMgr(manager_.get());
  data.SetCstHandler(handler_.get());
  data.SetLayoutHandler(&layout_);
  data.SetResourceHandler(resources_.get());
  data.SetPrinterHandle(Printer());
  HWND page = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIncrease)), nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  // The cases need a visible page. On a hidden one the refresh would leave the picture at 0 and
  // even the good pair would look like a bad one.
  ShowWindow(page, SW_SHOW);
  // Taken before a move button exists, so it is the window's own procedure, which must be back
  // after each button is destroyed.
  const LONG_PTR original = GetWindowLongPtrW(button, GWLP_WNDPROC);
  std::vector<std::string> real;
  ASSERT_EQ(facade_.GetFeatureAttributeList("SPIncreasePageOrder", "*Bitmap:", real), S_OK);
  ASSERT_EQ(real.size(), 2u);
  // After the real pair come a missing attribute, a single entry, a letter among the digits, a
  // minus sign, 4294967296 (one more than 32 unsigned bits hold) and an empty first entry. For
  // these the button shows 0, no picture.
  const struct {
    std::vector<std::string> bitmap;
    int32_t shown;
  } cases[] = {
      {real, 54448},  // cannot move: the disabled face
      {{}, 0},
      {{real[0]}, 0},
      {{real[0], "54a46"}, 0},
      {{real[0], "-54446"}, 0},
      {{real[0], "4294967296"}, 0},
      {{"", real[1]}, 0},
  };
  for (const auto& c : cases) {
    data.bitmap = c.bitmap;
    // Declared inside the loop, so the button is destroyed at the end of each pass and the next
    // one starts on a window with its original procedure.
    Qvpf::CButton_SP_Move move(&owner_, &data, page, "BTN_D045_IncreasePageOrder", kDialog, 0);
    ASSERT_TRUE(move.Initialize(nullptr));
    // Not yet subclassed: no previous procedure.
    Qvpf::CMsgInfo message(WM_NULL, 0, 0, page);
    EXPECT_EQ(move.CallPrevious(message), E_FAIL);
    // The pass before left the window disabled. Enabling it first makes the check below prove that
    // this refresh disabled it: list 0 is empty, so there is nothing to move.
    EnableWindow(button, TRUE);
    Qvpf::CMsgInfo refresh(WM_NULL, 0, 0, page);
    move.OnRefresh(refresh);
    EXPECT_EQ(move.GetShownPicture(), c.shown) << (c.bitmap.empty() ? "none" : c.bitmap.back());
    EXPECT_FALSE(IsWindowEnabled(button));
    // Initialize alone does not replace the window procedure; by the end of the refresh it is
    // replaced, even when no picture could be read.
    EXPECT_NE(GetWindowLongPtrW(button, GWLP_WNDPROC), original);
  }
  // Each button gave the window its procedure back.
  EXPECT_EQ(GetWindowLongPtrW(button, GWLP_WNDPROC), original);
  // On a page not shown yet the refresh leaves the face to the painting
  // that shows it.
  data.bitmap = real;
  ShowWindow(page, SW_HIDE);
  {
    // A new button starts with picture 0, so the value after the painting cannot come from an
    // earlier pass. The block ends its life before the page is destroyed.
    Qvpf::CButton_SP_Move move(&owner_, &data, page, "BTN_D045_IncreasePageOrder", kDialog, 0);
    ASSERT_TRUE(move.Initialize(nullptr));
    Qvpf::CMsgInfo refresh(WM_NULL, 0, 0, page);
    move.OnRefresh(refresh);
    EXPECT_EQ(move.GetShownPicture(), 0);
    ShowWindow(page, SW_SHOW);
    // Sends the paint messages to the page and its children before it returns. Without it the
    // painting would wait for a message loop, which this test does not run, and the picture would
    // still be 0 at the check.
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(move.GetShownPicture(), 54448);
  }
  DestroyWindow(page);
}

}  // namespace
