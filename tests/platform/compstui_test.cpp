// The common property-sheet UI: the caller's function through INIT,
// GET_INFO_HEADER and DESTROY, the standard tree-view page with its
// "name: selection" lines, the item callback's reasons and the lines it
// has read again, SET_RESULT, callers that fail or add nothing, and number,
// trackbar and text items edited on the tree page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

// Holds what the callbacks log and the memory the sheet works on. The structures point at one
// another (ui to items and page, items to their types, types to their parameter arrays), so the
// record has to stay at one address and outlive the CommonPropertySheetUIW call that uses it.
struct CommonSheetRecord {
  std::vector<std::string> reasons;
  std::vector<int> callbacks;
  bool failInit = false;
  bool addNothing = false;
  // The items are marked changed before the page shows; whether the copies
  // were still marked when the page became active.
  bool markBeforeShown = false;
  bool markedAtActivation = false;
  LONG_PTR setResultAnswer = 0;
  std::string tree;
  OPTPARAM sizes[2]{};
  OPTPARAM copiesUnit[2]{};
  OPTTYPE sizeType{};
  OPTTYPE copiesType{};
  OPTITEM items[3]{};
  DLGPAGE page{};
  COMPROPSHEETUI ui{};
  std::u16string title = u"Sample Printer Document Properties";
};
// The sheet calls plain function pointers, so the callbacks find the running test's record through
// this global. SetUp points it at the fixture's record and TearDown clears it; a sheet run outside
// that span would dereference null.
CommonSheetRecord* g_sheet = nullptr;

// Logs the reason before doing anything else, so the callbacks vector mirrors the exact order of
// calls. Three reasons then do more: activation samples a flag, a new page size changes the
// copies, and applying takes the window dump.
LONG CommonSheetItemCallback(PCPSUICBPARAM p) {
  g_sheet->callbacks.push_back(p->Reason);
  if (p->Reason == CPSUICB_REASON_SETACTIVE) g_sheet->markedAtActivation = g_sheet->items[2].Flags & OPTIF_CHANGED;
  // The item is recognised by its address, so this branch depends on the sheet handing back a
  // pointer into the caller's own array and not to a copy.
  if (p->Reason == CPSUICB_REASON_SEL_CHANGED && p->pCurItem == &g_sheet->items[1]) {
    // A new size changes the copies too.
    g_sheet->items[2].Sel = 5;
    // The mark tells the sheet which item to read again, and the returned action tells it to look
    // for marks. The test later expects "Copies: 5 copies" on the tree and the mark cleared from
    // the item.
    g_sheet->items[2].Flags |= OPTIF_CHANGED;
    return CPSUICB_ACTION_OPTIF_CHANGED;
  }
  // The dump is taken here because the windows are still alive; after CommonPropertySheetUIW
  // returns they are gone. The page's parent is dumped, not the page, so that the sheet's title is
  // part of the text.
  if (p->Reason == CPSUICB_REASON_APPLYNOW) {
    g_sheet->tree = qvplat::test::WindowTree(GetParent(p->hDlg));
  }
  return CPSUICB_ACTION_NONE;
}

// Answers the sheet's reasons: a positive value accepts, a negative one reports failure and 0
// stands for a reason not handled. INIT builds the items and adds the page; the later reasons log
// themselves and pass values between the sheet and the record.
LONG CommonSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  CommonSheetRecord* r = g_sheet;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      r->reasons.push_back("init");
      // Fails before a page is added and before UserData is set, which is why the error test
      // expects "destroy 0 user 0".
      if (r->failInit) return -1;
      if (r->addNothing) return 1;
      r->sizes[0] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"Letter"), 0, 0, {}};
      r->sizes[1] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"A4"), 0, 0, {}};
      r->copiesUnit[0] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"copies"), 0, 0, {}};
      // For an up-down item the first parameter carries the unit shown after the number, and the
      // second carries the range in its IconID and lParam fields: 1 to 999 here.
      r->copiesUnit[1] = OPTPARAM{sizeof(OPTPARAM), 0, 0, nullptr, 1, 999, {}};
      r->sizeType = OPTTYPE{sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 2, 0, r->sizes, 0, {}, {}};
      r->copiesType = OPTTYPE{sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, r->copiesUnit, 0, {}, {}};
      for (OPTITEM& item : r->items) {
        item.cbSize = sizeof(OPTITEM);
        item.Flags = OPTIF_CALLBACK;
      }
      // Level gives the depth in the tree. "Paper" at 0 is a heading without an option type, so
      // its line is the bare name; the two items at level 1 become its children and show "name:
      // selection".
      r->items[0].Level = 0;
      r->items[0].pName = const_cast<LPWSTR>(u"Paper");
      r->items[1].Level = 1;
      r->items[1].pName = const_cast<LPWSTR>(u"Page Size");
      r->items[1].pOptType = &r->sizeType;
      r->items[2].Level = 1;
      r->items[2].pName = const_cast<LPWSTR>(u"Copies");
      r->items[2].pOptType = &r->copiesType;
      // The selection of an up-down item is the number itself, while that of the combo box is an
      // index into its parameters. Page Size keeps the zero it was initialised with and so starts
      // at "Letter".
      r->items[2].Sel = 1;
      if (r->markBeforeShown) {
        for (OPTITEM& item : r->items) item.Flags |= OPTIF_CHANGED;
      }
      // A page without a dialog procedure or template of its own: DP_STD_TREEVIEWPAGE in the last
      // field asks for the standard tree page.
      r->page = DLGPAGE{sizeof(DLGPAGE), 0, nullptr, const_cast<LPWSTR>(u"Advanced"), 0, {DP_STD_TREEVIEWPAGE}};
      r->ui.cbSize = sizeof(COMPROPSHEETUI);
      r->ui.Flags = CPSUIF_UPDATE_PERMISSION;
      r->ui.pfnCallBack = &CommonSheetItemCallback;
      r->ui.pOptItem = r->items;
      r->ui.cOptItem = 3;
      r->ui.pDlgPage = &r->page;
      r->ui.cDlgPage = 1;
      DWORD added = 0;
      const LONG_PTR page = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                  reinterpret_cast<LPARAM>(&r->ui), reinterpret_cast<LPARAM>(&added));
      // Success needs both answers: a page handle that is not null and a count of exactly one
      // added page.
      if (page == 0 || added != 1) return -1;
      // Setting a result from within INIT makes the sheet call this function with SET_RESULT. That
      // entry comes before the header in the expected order: "init", "setresult 1", "header".
      r->setResultAnswer = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, page, CPSUI_OK);
      // The value has to survive until the last call. DESTROY writes it into the log, so "user 7"
      // there shows that the sheet keeps UserData between reasons.
      info->UserData = 7;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      r->reasons.push_back("header");
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      // The sheet receives a bare pointer into the record's string, so the title must not be
      // reassigned or resized while the sheet is up.
      header->pTitle = r->title.data();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      r->reasons.push_back("setresult " + std::to_string(result->Result));
      // Copies the reported result into the info block, the way a sheet function hands a result on
      // to the level above it.
      info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // In these tests lParam is 1 after OK and 0 after a cancel or a failed INIT, so the logged
      // text tells how the sheet ended.
      r->reasons.push_back("destroy " + std::to_string(lParam) + " user " + std::to_string(info->UserData));
      return 1;
    default:
      return 0;
  }
}

// Gives each test a fresh record and checks afterwards that the sheet left no page and no window
// behind.
class CommonSheetTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The owner window is requested before the count. If this call creates it, it belongs to the
    // baseline and TearDown does not take it for a leak.
    prntest::OwnerWindow();
    baseline_ = qvplat::test::LiveWindowCount();
    g_sheet = &record_;
  }
  void TearDown() override {
    // The leak checks run before the base class tears down, so that its cleanup cannot hide a
    // window or page the sheet left open.
    g_sheet = nullptr;
    EXPECT_EQ(qvplat::test::LivePropertySheetPages(), 0u);
    EXPECT_EQ(qvplat::test::LiveWindowCount(), baseline_);
    PlatformTest::TearDown();
  }
  CommonSheetRecord record_;
  size_t baseline_ = 0;
};

TEST_F(CommonSheetTest, TreePageShowsTheItemsAndRereadsWhatTheCallbackChanged) {
  // Control 1101 is the tree, whose lines are chosen by their full text, and 1102 is the combo box
  // that edits the chosen line. "click:1" presses OK.
  qvplat::test::ScriptInput({"select:1101=Page Size: Letter", "select:1102=A4", "click:1"});
  DWORD result = 0;
  EXPECT_EQ(CommonPropertySheetUIW(prntest::OwnerWindow(), &CommonSheetFunction, 0, &result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  const std::vector<std::string> reasons{"init", "setresult 1", "header", "destroy 1 user 7"};
  EXPECT_EQ(record_.reasons, reasons);
  // Choosing the tree line gives OPTITEM_SETFOCUS and choosing A4 gives SEL_CHANGED. OK then gives
  // KILLACTIVE before APPLYNOW. The copies changed from within the callback cause no SEL_CHANGED
  // of their own.
  const std::vector<int> callbacks{CPSUICB_REASON_SETACTIVE, CPSUICB_REASON_OPTITEM_SETFOCUS,
                                   CPSUICB_REASON_SEL_CHANGED, CPSUICB_REASON_KILLACTIVE, CPSUICB_REASON_APPLYNOW};
  EXPECT_EQ(record_.callbacks, callbacks);
  EXPECT_EQ(record_.items[1].Sel, 1);
  // The two marks differ: CHANGEONCE stays on an item the user has edited, while CHANGED is a
  // request to read the item again and is cleared once that is done.
  EXPECT_TRUE(record_.items[1].Flags & OPTIF_CHANGEONCE);
  EXPECT_FALSE(record_.items[2].Flags & OPTIF_CHANGED);
  EXPECT_NE(record_.tree.find("SysTreeView32"), std::string::npos) << record_.tree;
  // In the dump ">" stands for one level of depth and "*" for the selected line. The size went
  // from index 0 to 1, Letter to A4, and the copies from 1 to the 5 set by the callback.
  EXPECT_NE(record_.tree.find("\"Paper\",>*\"Page Size: A4\",>\"Copies: 5 copies\""), std::string::npos) << record_.tree;
  EXPECT_NE(record_.tree.find("\"Sample Printer Document Properties\""), std::string::npos) << record_.tree;
}

TEST_F(CommonSheetTest, TheTreeShowsItemsMarkedBeforeItWasBuiltAsTheyAreAndLeavesThemUnmarked) {
  record_.markBeforeShown = true;
  qvplat::test::ScriptInput({"click:1"});
  DWORD result = 0;
  EXPECT_EQ(CommonPropertySheetUIW(prntest::OwnerWindow(), &CommonSheetFunction, 0, &result), CPSUI_OK);
  // The callback sampled the flag at SETACTIVE. False there means the marks set in INIT were
  // cleared while the tree was built, before the caller was first told of the page.
  EXPECT_FALSE(record_.markedAtActivation);
  for (const OPTITEM& item : record_.items) EXPECT_FALSE(item.Flags & OPTIF_CHANGED);
}

TEST_F(CommonSheetTest, CancelLeavesTheItemsAndReportsCancel) {
  // An edit is made before Cancel (id 2), so the sheet has a pending change when it closes.
  // DESTROY then carries 0, while UserData still holds its 7.
  qvplat::test::ScriptInput({"select:1101=Page Size: Letter", "select:1102=A4", "click:2"});
  DWORD result = 99;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CommonSheetFunction, 0, &result), CPSUI_CANCEL);
  EXPECT_EQ(record_.reasons.back(), "destroy 0 user 7");
}

// Covers three ways to end without a sheet: INIT fails, INIT succeeds but adds nothing, and no
// function is given. After a failed INIT the function still gets DESTROY, and the caller's 99 is
// overwritten with CPSUI_CANCEL.
TEST_F(CommonSheetTest, CallersThatFailOrAddNoPageEndWithAnError) {
  record_.failInit = true;
  DWORD result = 99;
  EXPECT_LT(CommonPropertySheetUIW(nullptr, &CommonSheetFunction, 0, &result), 0);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(record_.reasons, (std::vector<std::string>{"init", "destroy 0 user 0"}));
  // Clears the log and failInit for the second run. Assigning in place keeps the object's address,
  // so g_sheet stays valid.
  record_ = CommonSheetRecord{};
  record_.addNothing = true;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CommonSheetFunction, 0, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, &result), ERR_CPSUI_INVALID_PDATA);
}

// Items edited in place: copies (up-down, 1 to 99), darkness (trackbar, 0
// to 10 shown times 10) and a job name in a buffer of 8 characters.
struct EditedItems {
  OPTPARAM copies[2]{};
  OPTPARAM darkness[3]{};
  OPTPARAM name[2]{};
  OPTTYPE copiesType{}, darknessType{}, nameType{};
  // The tree page edits this buffer directly. Its eight units hold seven characters and the
  // terminator, which sets the limit the typing test runs into.
  WCHAR nameBuffer[8] = u"abc";
  OPTITEM items[3]{};
  DLGPAGE page{};
  COMPROPSHEETUI ui{};
  std::vector<std::string> changes;  // item: old value
  std::string tree;
  bool rereadAll = false;  // the callback has every item read again after each change
};
// Each test points this at its own local object and clears it after the sheet returns, so the
// object must live through the whole call.
EditedItems* g_edited = nullptr;

// Records the value an item had before each change, as "name: old value". Reasons other than
// SEL_CHANGED need no answer from this caller.
LONG EditedItemCallback(PCPSUICBPARAM p) {
  EditedItems* e = g_edited;
  if (p->Reason == CPSUICB_REASON_APPLYNOW) e->tree = qvplat::test::WindowTree(p->hDlg);
  if (p->Reason != CPSUICB_REASON_SEL_CHANGED) return CPSUICB_ACTION_NONE;
  // The text item reports its old value as a string in pOldSel; the two number items report it in
  // OldSel.
  const std::string old = p->pCurItem == &e->items[2] ? prntest::Narrow(p->pOldSel) : std::to_string(p->OldSel);
  e->changes.push_back(prntest::Narrow(p->pCurItem->pName) + ": " + old);
  // Darkness 100 % allows one copy only.
  if (p->pCurItem == &e->items[1] && p->pCurItem->Sel == 10) {
    // Position 10 reads as 100 % because the trackbar shows its value times 10. This return comes
    // before the rereadAll choice, so the single marked item is read again even when rereadAll is
    // set.
    e->items[0].Sel = 1;
    e->items[0].Flags |= OPTIF_CHANGED;
    return CPSUICB_ACTION_OPTIF_CHANGED;
  }
  return e->rereadAll ? CPSUICB_ACTION_REINIT_ITEMS : CPSUICB_ACTION_NONE;
}

LONG EditedSheetFunction(PPROPSHEETUI_INFO info, LPARAM) {
  EditedItems* e = g_edited;
  if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
  e->copies[0] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"copies"), 0, 0, {}};
  e->copies[1] = OPTPARAM{sizeof(OPTPARAM), 0, 0, nullptr, 1, 99, {}};
  e->darkness[0] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"%"), 0, 0, {}};
  e->darkness[1] = OPTPARAM{sizeof(OPTPARAM), 0, 0, nullptr, 0, 10, {}};
  // The third trackbar parameter holds the display factor in IconID: position 5 with factor 10
  // reads "50 %".
  e->darkness[2] = OPTPARAM{sizeof(OPTPARAM), 0, 0, nullptr, 10, 1, {}};
  // sizeof counts bytes: 16 here, which is eight WCHARs. Typing nine letters in the test leaves
  // seven of them and the terminator.
  e->name[1] = OPTPARAM{sizeof(OPTPARAM), 0, 0, nullptr, sizeof(e->nameBuffer), 0, {}};
  e->copiesType = OPTTYPE{sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, e->copies, 0, {}, {}};
  e->darknessType = OPTTYPE{sizeof(OPTTYPE), TVOT_TRACKBAR, 0, 3, 0, e->darkness, 0, {}, {}};
  e->nameType = OPTTYPE{sizeof(OPTTYPE), TVOT_EDITBOX, 0, 2, 0, e->name, 0, {}, {}};
  // The order of this table fixes the item indexes. EditedItemCallback relies on Copies being 0,
  // Darkness 1 and Job Name 2.
  const std::pair<const char16_t*, OPTTYPE*> kinds[3]{
      {u"Copies", &e->copiesType}, {u"Darkness", &e->darknessType}, {u"Job Name", &e->nameType}};
  for (int i = 0; i < 3; ++i) {
    e->items[i].cbSize = sizeof(OPTITEM);
    e->items[i].Flags = OPTIF_CALLBACK;
    e->items[i].pName = const_cast<LPWSTR>(kinds[i].first);
    e->items[i].pOptType = kinds[i].second;
  }
  e->items[0].Sel = 2;
  e->items[1].Sel = 5;
  // A text item uses pSel in place of the number and points it at the caller's own buffer.
  e->items[2].pSel = e->nameBuffer;
  e->page = DLGPAGE{sizeof(DLGPAGE), 0, nullptr, const_cast<LPWSTR>(u"Advanced"), 0, {DP_STD_TREEVIEWPAGE}};
  e->ui.cbSize = sizeof(COMPROPSHEETUI);
  e->ui.pfnCallBack = &EditedItemCallback;
  e->ui.pOptItem = e->items;
  e->ui.cOptItem = 3;
  e->ui.pDlgPage = &e->page;
  e->ui.cDlgPage = 1;
  DWORD added = 0;
  return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&e->ui),
                               reinterpret_cast<LPARAM>(&added)) != 0
             ? 1
             : -1;
}

TEST_F(CommonSheetTest, NumberTrackbarAndTextItemsAreEditedInPlace) {
  EditedItems edited;
  g_edited = &edited;
  std::vector<std::string> dumps;
  // Takes a dump when the sheet asks for input beyond the script, then answers that there is none,
  // which cancels the sheet. The one dump therefore shows the state after the last scripted
  // action.
  const auto dump = [&dumps](HWND sheet) -> std::optional<std::string> {
    dumps.push_back(qvplat::test::WindowTree(sheet));
    return std::nullopt;
  };
  // Lines are found by their current text, so each label must match what the steps before it left.
  // Copies go from 2 to 4 by two spins, then darkness 100 % forces them to 1, which is why the
  // line is next looked up as "Copies: 1 copies".
  qvplat::test::ScriptInput({"select:1101=Copies: 2 copies", "spin:1105=+2", "select:1101=Darkness: 50 %",
                             "slide:1106=10", "select:1101=Copies: 1 copies", "type:1104=120",
                             "select:1101=Job Name: abc", "type:1104=defghijkl"});
  qvplat::test::SetInputCallback(dump);
  DWORD result = 0;
  // Nothing left to do: the sheet is cancelled, and the items keep what was
  // edited (the caller's own records).
  EXPECT_EQ(CommonPropertySheetUIW(prntest::OwnerWindow(), &EditedSheetFunction, 0, &result), CPSUI_CANCEL);
  g_edited = nullptr;
  // Each spin press and typed character is a change; "120" is out of range
  // and the buffer holds seven characters and the terminator.
  const std::vector<std::string> changes{"Copies: 2",     "Copies: 3",      "Darkness: 5",     "Copies: 1",
                                         "Job Name: abc", "Job Name: d",    "Job Name: de",    "Job Name: def",
                                         "Job Name: defg", "Job Name: defgh", "Job Name: defghi"};
  EXPECT_EQ(edited.changes, changes);
  EXPECT_EQ(edited.items[0].Sel, 12);
  EXPECT_EQ(edited.items[1].Sel, 10);
  EXPECT_EQ(std::u16string(edited.nameBuffer), u"defghij");
  for (const OPTITEM& item : edited.items) EXPECT_TRUE(item.Flags & OPTIF_CHANGEONCE);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(dumps[0].find("\"Copies: 12 copies\",\"Darkness: 100 %\",*\"Job Name: defghij\""), std::string::npos)
      << dumps[0];
  // The text item's editor is the edit box alone.
  EXPECT_NE(dumps[0].find("Edit #1104 \"defghij\""), std::string::npos) << dumps[0];
}

// A caller that has every item read again after each change (as the
// plug-in's tree tab does) still gets every character typed: the edit box
// is not refilled and selected between two keys.
TEST_F(CommonSheetTest, TypingGoesOnWhenTheCallerRereadsEveryItem) {
  EditedItems edited;
  edited.rereadAll = true;
  g_edited = &edited;
  // If the reread after "4" refilled and selected the edit box, the "5" would replace it and leave
  // 5. The expected 45 shows that both digits were kept.
  qvplat::test::ScriptInput({"select:1101=Copies: 2 copies", "type:1104=45", "select:1101=Job Name: abc",
                             "type:1104=xyz"});
  DWORD result = 0;
  EXPECT_EQ(CommonPropertySheetUIW(prntest::OwnerWindow(), &EditedSheetFunction, 0, &result), CPSUI_CANCEL);
  g_edited = nullptr;
  EXPECT_EQ(edited.items[0].Sel, 45);
  EXPECT_EQ(std::u16string(edited.nameBuffer), u"xyz");
}

// The items of a settings tree: a heading under the list's name, an item
// with a check-box extension, a disabled one, one with a push extension, a
// hidden one with a child.
struct ExtendedItems {
  OPTPARAM sides[3]{};
  OPTTYPE sidesType{};
  EXTCHKBOX rotate{};
  EXTPUSH details{};
  OPTITEM items[6]{};
  DLGPAGE page{};
  COMPROPSHEETUI ui{};
  std::vector<int> callbacks;
  std::string tree;
  bool hideDuplex = false;
};
ExtendedItems* g_extended = nullptr;

// Plays a caller that alters other items in answer to the user: checking Duplex's box unlocks item
// 4, and Booklet's button hides item 1. Focus changes are left out of the log, so it holds just
// the reasons the test compares.
LONG ExtendedItemCallback(PCPSUICBPARAM p) {
  ExtendedItems* e = g_extended;
  if (p->Reason == CPSUICB_REASON_OPTITEM_SETFOCUS) return CPSUICB_ACTION_NONE;
  e->callbacks.push_back(p->Reason);
  if (p->Reason == CPSUICB_REASON_SETACTIVE) {
    // The caller resizes the tree: the editors follow beneath it.
    MoveWindow(GetDlgItem(p->hDlg, IDD_TREEVIEW_TREE), 10, 10, 300, 200, TRUE);
  }
  if (p->Reason == CPSUICB_REASON_ECB_CHANGED) {
    // Checked: the disabled item becomes usable.
    e->items[4].Flags &= ~static_cast<DWORD>(OPTIF_DISABLED);
    e->items[4].Flags |= OPTIF_CHANGED;
    return CPSUICB_ACTION_OPTIF_CHANGED;
  }
  if (p->Reason == CPSUICB_REASON_EXTPUSH) {
    // Hiding an item removes a line instead of changing its text, so the whole list is read again
    // and not just a marked item.
    e->items[1].Flags |= OPTIF_HIDE;
    return CPSUICB_ACTION_REINIT_ITEMS;
  }
  if (p->Reason == CPSUICB_REASON_APPLYNOW) {
    e->tree = qvplat::test::WindowTree(p->hDlg);
    // Refuses to close after OK. The sheet stays open and asks for more input, and the test's
    // input callback then has nothing left to give.
    return CPSUICB_ACTION_NO_APPLY_EXIT;
  }
  return CPSUICB_ACTION_NONE;
}

LONG ExtendedSheetFunction(PPROPSHEETUI_INFO info, LPARAM) {
  ExtendedItems* e = g_extended;
  if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
  e->sides[0] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"Off"), 0, 0, {}};
  e->sides[1] = OPTPARAM{sizeof(OPTPARAM), OPTPF_DISABLED, 0, const_cast<LPWSTR>(u"Long Edge"), 0, 0, {}};
  e->sides[2] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"Short Edge"), 0, 0, {}};
  e->sidesType = OPTTYPE{sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 3, 0, e->sides, 0, {}, {}};
  e->rotate.cbSize = sizeof(EXTCHKBOX);
  e->rotate.pTitle = const_cast<LPWSTR>(u"Rotate");
  e->details.cbSize = sizeof(EXTPUSH);
  e->details.pTitle = const_cast<LPWSTR>(u"Details");
  const char16_t* names[6] = {u"Paper", u"Duplex", u"Hidden", u"Under hidden", u"Locked", u"Booklet"};
  // Depth goes by order: "Under hidden" at level 2 follows "Hidden" at level 1 and so is its
  // child. That is why hiding item 2 also takes item 3 off the tree.
  const BYTE levels[6] = {0, 1, 1, 2, 1, 1};
  for (int i = 0; i < 6; ++i) {
    e->items[i].cbSize = sizeof(OPTITEM);
    e->items[i].Flags = OPTIF_CALLBACK;
    e->items[i].Level = levels[i];
    e->items[i].pName = const_cast<LPWSTR>(names[i]);
  }
  e->items[1].pOptType = &e->sidesType;
  e->items[1].pExtChkBox = &e->rotate;
  e->items[2].Flags |= OPTIF_HIDE;
  e->items[4].Flags |= OPTIF_DISABLED;
  // The check-box and push extensions share one pointer field of the item. This flag tells the
  // sheet that the pointer leads to an EXTPUSH, so it must be set together with pExtPush.
  e->items[5].Flags |= OPTIF_EXT_IS_EXTPUSH;
  e->items[5].pExtPush = &e->details;
  e->page = DLGPAGE{sizeof(DLGPAGE), 0, nullptr, const_cast<LPWSTR>(u"Advanced"), 0, {DP_STD_TREEVIEWPAGE}};
  e->ui.cbSize = sizeof(COMPROPSHEETUI);
  e->ui.pfnCallBack = &ExtendedItemCallback;
  e->ui.pOptItem = e->items;
  e->ui.cOptItem = 6;
  e->ui.pDlgPage = &e->page;
  e->ui.cDlgPage = 1;
  // A list name adds a line above the items and moves each of them one level deeper: "Paper" at
  // level 0 is dumped with one ">", "Duplex" at level 1 with two.
  e->ui.pOptItemName = const_cast<LPWSTR>(u"My Settings");
  DWORD added = 0;
  return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&e->ui),
                               reinterpret_cast<LPARAM>(&added)) != 0
             ? 1
             : -1;
}

TEST_F(CommonSheetTest, TreePageShowsTheListNameExtensionsAndTheItemsStates) {
  ExtendedItems extended;
  g_extended = &extended;
  // Each action after a look at the sheet.
  std::vector<std::string> dumps;
  std::vector<std::string> actions{"select:1101=Duplex: Off", "click:1107",
                                   "select:1101=Booklet", "click:1108", "click:1"};
  size_t next = 0;
  // Dumps the sheet before handing out an action, so dumps[0] shows it untouched. After the fifth
  // action, the refused OK, it is called again and returns nothing, which cancels the sheet.
  qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
    dumps.push_back(qvplat::test::WindowTree(sheet));
    if (next == actions.size()) return std::nullopt;
    return actions[next++];
  });
  DWORD result = 0;
  // OK is refused by the caller's NO_APPLY_EXIT; nothing is left to do and
  // the sheet is cancelled.
  EXPECT_EQ(CommonPropertySheetUIW(prntest::OwnerWindow(), &ExtendedSheetFunction, 0, &result), CPSUI_CANCEL);
  g_extended = nullptr;
  for (const auto& failure : qvplat::test::InputFailures()) ADD_FAILURE() << failure.action << ": " << failure.reason;
  // The list's name above the items; a hidden item has no line, nor has its
  // child; a disabled one is marked.
  EXPECT_NE(extended.tree.find("items=[\"My Settings\",>\"Paper\",>>\"Locked\",>>*\"Booklet\"]"), std::string::npos)
      << extended.tree;
  ASSERT_FALSE(dumps.empty());
  EXPECT_NE(dumps[0].find("items=[\"My Settings\",>\"Paper\",>>\"Duplex: Off\",>>~\"Locked\",>>\"Booklet\"]"),
            std::string::npos)
      << dumps[0];
  // The box went to the caller.
  EXPECT_TRUE(extended.items[1].Flags & OPTIF_ECB_CHECKED);
  EXPECT_FALSE(extended.items[4].Flags & OPTIF_DISABLED);
  // The list ends with APPLYNOW: the cancel that follows the refused OK adds no reason to it.
  const std::vector<int> callbacks{CPSUICB_REASON_SETACTIVE, CPSUICB_REASON_ECB_CHANGED, CPSUICB_REASON_EXTPUSH,
                                   CPSUICB_REASON_KILLACTIVE, CPSUICB_REASON_APPLYNOW};
  EXPECT_EQ(extended.callbacks, callbacks);
  // The push extension of the current item shows beside the editors, which
  // lie below the tree the caller resized.
  EXPECT_NE(extended.tree.find("Button #1108 \"Details...\""), std::string::npos) << extended.tree;
  // The callback asked for a height of 200 and the dump shows 148, while the position and the
  // width are the ones it set.
  EXPECT_NE(extended.tree.find("SysTreeView32 #1101 \"\" (10, 10, 300 x 148)"), std::string::npos) << extended.tree;
}

}  // namespace
