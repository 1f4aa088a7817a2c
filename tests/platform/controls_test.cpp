// The common controls and pop-up menus: one scripted run of the fixture
// dialog with every control kind, the tree dump and picture of it, the
// error answers of bad indexes and ranges, callers' text buffers, blocked
// moves, owner-drawn lists and menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace ctltest {

// What the dialog procedure records for a test, and the switches by which a test changes the
// procedure's answers. The log holds one line per message, mostly as "control id:code name".
struct Journal {
  std::vector<std::string> log;
  std::string tree;
  // Set by FillDialog. The tooltip is not a dialog item with an id, so its notifications are
  // recognised by this window handle.
  HWND tip = nullptr;
  bool blockDelta = false;
  // What the dialog writes into TTN_GETDISPINFOW (by default a short text).
  std::function<void(NMTTDISPINFOW*)> fillTip;
};
// The dialog procedure has no other link to the test. Its uses are guarded against null, so
// messages arriving while no journal is set are handled without being recorded.
Journal* g_journal = nullptr;

// Command codes and notify codes are looked up in separate tables because they are separate number
// ranges. An empty result means the code is not followed, and the dialog procedure then logs
// nothing for it.
std::string CodeName(UINT code, bool command) {
  struct Named {
    UINT code;
    const char* name;
  };
  static const Named kCommands[] = {{CBN_SELCHANGE, "CBN_SELCHANGE"}, {CBN_DROPDOWN, "CBN_DROPDOWN"},
                                    {CBN_CLOSEUP, "CBN_CLOSEUP"},     {CBN_SELENDOK, "CBN_SELENDOK"},
                                    {CBN_SELENDCANCEL, "CBN_SELENDCANCEL"}, {CBN_EDITCHANGE, "CBN_EDITCHANGE"},
                                    {CBN_EDITUPDATE, "CBN_EDITUPDATE"}, {CBN_SETFOCUS, "CBN_SETFOCUS"},
                                    {CBN_KILLFOCUS, "CBN_KILLFOCUS"}};
  static const Named kNotifies[] = {{LVN_ITEMCHANGING, "LVN_ITEMCHANGING"}, {LVN_ITEMCHANGED, "LVN_ITEMCHANGED"},
                                    {NM_CLICK, "NM_CLICK"},                 {NM_DBLCLK, "NM_DBLCLK"},
                                    {NM_RCLICK, "NM_RCLICK"},               {TVN_SELCHANGINGW, "TVN_SELCHANGING"},
                                    {TVN_SELCHANGEDW, "TVN_SELCHANGED"},     {UDN_DELTAPOS, "UDN_DELTAPOS"},
                                    {TTN_GETDISPINFOW, "TTN_GETDISPINFOW"}, {TTN_SHOW, "TTN_SHOW"},
                                    {DTN_DATETIMECHANGE, "DTN_DATETIMECHANGE"}};
  if (command) {
    for (const Named& n : kCommands)
      if (n.code == code) return n.name;
  } else {
    for (const Named& n : kNotifies)
      if (n.code == code) return n.name;
  }
  return "";  // not followed here
}

std::string ScrollName(WORD code) {
  // The names stand in the order of the TB_ codes, from TB_LINEUP as 0 to TB_ENDTRACK as 8, so the
  // code is the index. The bound in the return has to change along with the table.
  static const char* const kNames[] = {"TB_LINEUP",     "TB_LINEDOWN", "TB_PAGEUP", "TB_PAGEDOWN", "TB_THUMBPOSITION",
                                       "TB_THUMBTRACK", "TB_TOP",      "TB_BOTTOM", "TB_ENDTRACK"};
  return code <= 8 ? kNames[code] : "?";
}

void Log(const std::string& entry) {
  if (g_journal != nullptr) g_journal->log.push_back(entry);
}

// Gives each control the contents the tests name in their scripts and expected dumps. It runs from
// WM_INITDIALOG, so a modal run and a modeless dialog start from the same state; changing a text
// or a number here changes what the tests must expect.
void FillDialog(HWND dlg) {
  for (const char16_t* t : {u"A", u"B", u"C"}) SendDlgItemMessageW(dlg, 2001, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  for (const char16_t* t : {u"One", u"Two"}) SendDlgItemMessageW(dlg, 2002, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  for (const char16_t* t : {u"S1", u"S2"}) SendDlgItemMessageW(dlg, 2003, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  for (const char16_t* t : {u"L1", u"L2", u"L3", u"L4", u"L5"})
    SendDlgItemMessageW(dlg, 2004, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  for (const char16_t* t : {u"O1", u"O2", u"O3"}) SendDlgItemMessageW(dlg, 2005, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  HWND view = GetDlgItem(dlg, 2006);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 80;
  col.pszText = const_cast<LPWSTR>(u"Name");
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  col.cx = 60;
  col.pszText = const_cast<LPWSTR>(u"Value");
  SendMessageW(view, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
  const char16_t* rows[][2] = {{u"Row 1", u"v1"}, {u"Row 2", u"v2"}, {u"Row 3", u"v3"}};
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    // The rows carry 100, 101 and 102 as their data. The list view test searches for 102 and
    // expects row index 2.
    item.lParam = 100 + i;
    item.pszText = const_cast<LPWSTR>(rows[i][0]);
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The same structure now describes the second column. LVM_SETITEMTEXTW takes the row from
    // wParam, and the sub-item and text from the structure.
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(rows[i][1]);
    SendMessageW(view, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  HWND tree = GetDlgItem(dlg, 2007);
  TVINSERTSTRUCTW in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_PARAM;
  in.item.pszText = const_cast<LPWSTR>(u"Root");
  in.item.lParam = 7;
  // The returned handle becomes the parent of the next two items, so "Child" and "Other" are
  // dumped one level below "Root".
  auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  in.hParent = root;
  for (const char16_t* t : {u"Child", u"Other"}) {
    in.item.pszText = const_cast<LPWSTR>(t);
    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in));
  }
  // The up-down starts at 3 within 0 to 10. The tests count on it: two steps up give 5, and five
  // steps down stop at 0.
  SendDlgItemMessageW(dlg, 2009, UDM_SETRANGE32, 0, 10);
  SendDlgItemMessageW(dlg, 2009, UDM_SETPOS32, 0, 3);
  SendDlgItemMessageW(dlg, 2010, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendDlgItemMessageW(dlg, 2010, TBM_SETPOS, TRUE, 2);
  // December 15, 2026 is the start for the picker steps; the scripted Up key moves the year and
  // gives 2027-12-15.
  SYSTEMTIME day{};
  day.wYear = 2026;
  day.wMonth = 12;
  day.wDay = 15;
  SendDlgItemMessageW(dlg, 2011, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dlg, nullptr, nullptr, nullptr);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId a window handle instead of a number, and TTF_SUBCLASS lets the tooltip
  // watch that window's mouse messages itself. With LPSTR_TEXTCALLBACKW as text, the dialog is
  // asked through TTN_GETDISPINFOW when the tip is to show.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dlg;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, 2012));
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (g_journal != nullptr) g_journal->tip = tip;
}

// Runs a pop-up menu at the screen position packed into the message's lParam and logs the outcome.
// A dismissed menu, or one where the greyed 3002 was asked for, gives "MENU 0".
INT_PTR ShowMenu(HWND dlg, LPARAM at) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 3001, u"Open");
  AppendMenuW(menu, MF_STRING, 3002, u"Remove");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, 3003, u"Check");
  EnableMenuItem(menu, 3002, MF_BYCOMMAND | MF_GRAYED);
  // TPM_RETURNCMD makes the call return the chosen id, so the choice is logged here and does not
  // come back as WM_COMMAND.
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, GET_X_LPARAM(at), GET_Y_LPARAM(at), 0, dlg, nullptr);
  DestroyMenu(menu);
  Log("MENU " + std::to_string(chosen));
  return TRUE;
}

// The dialog procedure of the fixture dialog, used modal and modeless. It turns each message of
// interest into a log line and answers as the journal's switches ask, so the tests compare logs
// instead of handling messages themselves.
INT_PTR EveryControlProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      FillDialog(dlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        // The dump has to come before EndDialog, while the controls still exist with the state the
        // user left.
        if (g_journal != nullptr) g_journal->tree = qvplat::test::WindowTree(dlg);
        EndDialog(dlg, id);
        return TRUE;
      }
      // List box and combo box codes share numbers: 1 is both LBN_SELCHANGE and CBN_SELCHANGE. The
      // sender's class decides which name is logged.
      WCHAR cls[32] = {};
      GetClassNameW(reinterpret_cast<HWND>(lParam), cls, 32);
      std::string name = CodeName(HIWORD(wParam), true);
      if (std::u16string(cls) == u"ListBox") {
        name = HIWORD(wParam) == LBN_SELCHANGE ? "LBN_SELCHANGE" : HIWORD(wParam) == LBN_DBLCLK ? "LBN_DBLCLK" : "";
      }
      // Ids below 2000 are not the controls under test, and codes without a name are not followed;
      // neither reaches the log.
      if (id >= 2000 && !name.empty()) Log(std::to_string(id) + ":" + name);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      const std::string name = CodeName(hdr->code, false);
      // For a tool registered by window handle, idFrom is that handle and differs from run to run.
      // Logging "tip" instead gives the tests a fixed text to compare.
      const bool fromTip = g_journal != nullptr && hdr->hwndFrom == g_journal->tip;
      if (!name.empty()) Log((fromTip ? std::string("tip") : std::to_string(hdr->idFrom)) + ":" + name);
      if (hdr->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (g_journal != nullptr && g_journal->fillTip) {
          g_journal->fillTip(info);
        } else {
          // sizeof counts the terminator too: 13 units, 26 bytes, well within the 80 characters of
          // szText.
          std::memcpy(info->szText, u"Tip for 2012", sizeof(u"Tip for 2012"));
        }
      }
      if (hdr->code == UDN_DELTAPOS && g_journal != nullptr && g_journal->blockDelta) {
        // A dialog procedure's TRUE says only that the message was handled. The value the control
        // receives goes through DWLP_MSGRESULT, and a nonzero one refuses the step. The
        // notification was logged above, so refused steps are counted too.
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 1);
        return TRUE;
      }
      return FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Both scroll messages name the control in lParam. Horizontal codes come from the trackbar
      // and get TB_ names; vertical ones are logged with their number.
      Log(std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) + ":" +
          (msg == WM_HSCROLL ? ScrollName(LOWORD(wParam)) : "VSCROLL " + std::to_string(LOWORD(wParam))));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // An owner-drawn list asks for its item height while it is being created, before
      // WM_INITDIALOG. This is why "MEASURE 2005" heads the expected order.
      Log("MEASURE " + std::to_string(mis->CtlID));
      mis->itemHeight = 18;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Nothing is painted; the log line alone shows that the list asked the dialog to draw that
      // item.
      Log("DRAW " + std::to_string(dis->CtlID) + " " + std::to_string(dis->itemID));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      return ShowMenu(dlg, lParam);
    default:
      return FALSE;
  }
}

// Whether `wanted` occurs in `log` in this order (other entries between).
::testing::AssertionResult InOrder(const std::vector<std::string>& log, const std::vector<std::string>& wanted) {
  // Index of the next entry to be found. One pass is enough because taking the earliest match
  // leaves the most log for the rest. A text listed twice in `wanted` needs two entries in the
  // log, as the two UDN_DELTAPOS do.
  size_t at = 0;
  for (const std::string& entry : log) {
    if (at < wanted.size() && entry == wanted[at]) ++at;
  }
  if (at == wanted.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const std::string& entry : log) all += entry + "\n";
  // `at` stopped at the first entry not found after those before it, so the message names the
  // place where the order broke and then prints the whole log.
  return ::testing::AssertionFailure() << "missing \"" << wanted[at] << "\" (in order) in:\n" << all;
}

// Gives each test an empty journal and helpers to open the fixture dialog.
class CommonControlsTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_journal = &journal_;
  }
  void TearDown() override {
    // Cleared before the base class tears down, so messages sent by windows closing there find no
    // journal and are not recorded.
    g_journal = nullptr;
    PlatformTest::TearDown();
  }
  HMODULE Fixture() {
    // The library supplies dialog templates and no code, so it is loaded as a data file. The
    // result is null when it cannot be loaded, which callers test.
    return LoadLibraryExW(qvplat::WindowsPath(std::string(QV_FIXTURE_DIR) + "/qvctlres.dll").c_str(), nullptr,
                          LOAD_LIBRARY_AS_DATAFILE);
  }
  // Opens dialog 300 without a modal loop, so a test can send messages and perform actions one at
  // a time. It returns null when the library or the dialog is unavailable; otherwise the test owns
  // the window and ends with DestroyWindow.
  HWND Modeless() {
    HMODULE module = Fixture();
    if (module == nullptr) return nullptr;
    HWND dlg = CreateDialogParamW(module, MAKEINTRESOURCEW(300), nullptr, &EveryControlProc, 0);
    if (dlg != nullptr) ShowWindow(dlg, SW_SHOW);
    return dlg;
  }
  static std::u16string Text(HWND dlg, int id) {
    WCHAR buffer[256] = {};
    GetDlgItemTextW(dlg, id, buffer, 256);
    return buffer;
  }
  std::vector<std::string> Failures() const {
    std::vector<std::string> out;
    for (const auto& f : qvplat::test::InputFailures()) out.push_back(f.action + " " + f.reason);
    return out;
  }
  Journal journal_;
};

// Drives the modal dialog through one script and checks three results: the notification order, the
// refused action, and the final state in the dump taken as OK closes it.
TEST_F(CommonControlsTest, ScriptedRunShowsEachNotificationInThePlatformsOrder) {
  HMODULE module = Fixture();
  ASSERT_NE(module, nullptr) << "the fixture qvctlres.dll is built with the tests";
  // The first menu run asks for the greyed 3002 and logs "MENU 0", so the context menu is opened a
  // second time to choose 3001. Both runs stand in the expected order below.
  qvplat::test::ScriptInput({"select:2001=B", "select:2004=L3", "spin:2009=+2", "slide:2010=7", "select:2006=Row 2",
                             "select:2007=Child", "click:2011", "key:Up", "hover:2012", "rclick:2012", "menu:3002",
                             "rclick:2012", "menu:3001", "click:1"});
  const INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(300), prntest::OwnerWindow(), &EveryControlProc, 0);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(qvplat::test::PendingInput(), 0u);
  const auto& log = journal_.log;
  EXPECT_TRUE(InOrder(log, {"MEASURE 2005", "2001:CBN_DROPDOWN", "2001:CBN_SELENDOK", "2001:CBN_CLOSEUP", "2001:CBN_SELCHANGE",
                            "2004:LBN_SELCHANGE", "2009:UDN_DELTAPOS", "2009:UDN_DELTAPOS", "2010:TB_THUMBTRACK",
                            "2010:TB_THUMBPOSITION", "2010:TB_ENDTRACK", "2006:LVN_ITEMCHANGED", "2006:NM_CLICK",
                            "2007:NM_CLICK", "2007:TVN_SELCHANGING", "2007:TVN_SELCHANGED", "2011:DTN_DATETIMECHANGE",
                            "tip:TTN_GETDISPINFOW", "MENU 0", "MENU 3001"}));
  // The close-up follows the end of the selection, once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "2001:CBN_CLOSEUP"), 1);
  // "spin:2009=+2" is two presses, each with its own notification, and not a single step of two.
  EXPECT_EQ(std::count(log.begin(), log.end(), "2009:UDN_DELTAPOS"), 2);
  // The disabled item could not be chosen, and says so.
  const std::vector<std::string> failures = Failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("menu:3002 disabled"), std::string::npos) << failures[0];
  // The state the user left, as the tree dump shows it.
  const std::string& tree = journal_.tree;
  EXPECT_NE(tree.find("ComboBox #2001 \"B\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("sel=1 items=[\"A\",*\"B\",\"C\"]"), std::string::npos) << tree;
  EXPECT_NE(tree.find("sel=2 items=[\"L1\",\"L2\",*\"L3\",\"L4\",\"L5\"]"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Edit #2008 \"5\""), std::string::npos) << tree;
  // The up-down and its buddy edit must agree: 3 plus two steps is 5, shown both as the position
  // here and as the text of edit 2008.
  EXPECT_NE(tree.find("pos=5 range=0..10 buddy=#2008"), std::string::npos) << tree;
  EXPECT_NE(tree.find("msctls_trackbar32 #2010"), std::string::npos) << tree;
  EXPECT_NE(tree.find("pos=7 range=0..10"), std::string::npos) << tree;
  EXPECT_NE(tree.find("sel=1 items=[\"Row 1\",*\"Row 2\",\"Row 3\"]"), std::string::npos) << tree;
  // "Child" was added under "Root", hence the ">" before it; the "*" marks the line the script
  // selected.
  EXPECT_NE(tree.find("sel=\"Child\" items=[\"Root\",>*\"Child\",>\"Other\"]"), std::string::npos) << tree;
  // The click lands on the picker's year, which Up then moves.
  EXPECT_NE(tree.find("date=2027-12-15"), std::string::npos) << tree;
  // A drop-down's last child is its Edit; its list is a window of its own.
  EXPECT_NE(tree.find("  ComboBox #2002 \"\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("    Edit #1001"), std::string::npos) << tree;
  EXPECT_NE(tree.find("    ComboLBox #1000"), std::string::npos) << "a simple combo box shows its list inside:\n" << tree;
}

// Checks the drawing by single pixels at places where the colour is known, plus a rough size check
// that the PNG is not empty.
TEST_F(CommonControlsTest, EveryControlDrawsItselfIntoThePicture) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  qvplat::test::Perform(dlg, "select:2006=Row 2");
  const std::string png = Root() + "/controls.png";
  ASSERT_TRUE(qvplat::test::WritePng(dlg, png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // The selected row is painted in the highlight colour, through a DC of the window.
  HWND view = GetDlgItem(dlg, 2006);
  RECT r{};
  // LVM_GETITEMRECT reads the wanted part of the item from the left field and then overwrites the
  // whole rectangle. The field has to be set again before another query.
  r.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  // A list view paints its selection in the highlight colour while it has the focus, so the focus
  // is set before the repaint.
  SetFocus(view);
  // RDW_UPDATENOW paints before the call returns. Without it the pixel could be read before the
  // new state is drawn.
  RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC dc = GetDC(view);
  EXPECT_EQ(GetPixel(dc, r.left + 1, r.top + 1), GetSysColor(COLOR_HIGHLIGHT));
  ReleaseDC(view, dc);
  // A small image list draws its picture at the start of each row.
  HDC screen = GetDC(nullptr);
  // Made compatible with the screen DC because a new memory DC holds a one-pixel monochrome
  // bitmap, and a bitmap compatible with that would lose the red.
  HBITMAP red = CreateCompatibleBitmap(screen, 16, 16);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, red);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, 16, 16};
  FillRect(memory, &all, brush);
  // The bitmap is taken out of the DC before it goes to the image list, since a bitmap still
  // selected into a DC cannot be used there.
  SelectObject(memory, old);
  DeleteObject(brush);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  // 0 is the index of the first image. The list keeps its own copy of the pixels, so the bitmap
  // can be deleted straight after.
  ASSERT_EQ(ImageList_Add(images, red, nullptr), 0);
  DeleteObject(red);
  // The message answers with the list set before, and 0 shows there was none. The rows were
  // inserted without an image index, so they use image 0, the red one.
  EXPECT_EQ(SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);
  RECT icon{};
  icon.left = LVIR_ICON;
  ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon)));
  RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  dc = GetDC(view);
  EXPECT_EQ(GetPixel(dc, icon.left + 10, (icon.top + icon.bottom) / 2), RGB(255, 0, 0));
  ReleaseDC(view, dc);
  // Owner-drawn items are drawn by the dialog, one message per item shown.
  EXPECT_TRUE(InOrder(journal_.log, {"DRAW 2005 0", "DRAW 2005 1", "DRAW 2005 2"}));
  DestroyWindow(dlg);
}

TEST_F(CommonControlsTest, OutOfRangeIndexesGiveTheErrorAnswerAndChangeNothing) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  // Both lists get a selection at index 1 first, so that a wrongly accepted or cleared selection
  // would show up when the dumps are compared.
  SendDlgItemMessageW(dlg, 2001, CB_SETCURSEL, 1, 0);
  SendDlgItemMessageW(dlg, 2004, LB_SETCURSEL, 1, 0);
  struct Case {
    const char* what;
    int id;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
  };
  LVITEMW missing{};
  missing.mask = LVIF_TEXT | LVIF_PARAM;
  // FillDialog inserts three rows, so 3 is the first index past the end: the closest miss a bounds
  // check has to catch.
  missing.iItem = 3;
  LVITEMW badSub{};
  badSub.mask = LVIF_TEXT;
  badSub.iItem = 0;
  badSub.iSubItem = 5;
  TVITEMW stale{};
  stale.mask = TVIF_TEXT;
  // A handle the tree did not give out. The tree has to look it up among its items and answer
  // FALSE, not follow it as a pointer.
  stale.hItem = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0x1234));
  SYSTEMTIME feb30{};
  feb30.wYear = 2026;
  feb30.wMonth = 2;
  feb30.wDay = 30;
  const Case cases[] = {
      {"CB_SETCURSEL past the count", 2001, CB_SETCURSEL, 3, 0, CB_ERR},
      {"CB_SETCURSEL below -1", 2001, CB_SETCURSEL, static_cast<WPARAM>(-2), 0, CB_ERR},
      {"CB_GETLBTEXTLEN of a missing item", 2001, CB_GETLBTEXTLEN, 9, 0, CB_ERR},
      {"CB_DELETESTRING of a missing item", 2001, CB_DELETESTRING, 9, 0, CB_ERR},
      {"CB_GETITEMDATA of a missing item", 2001, CB_GETITEMDATA, 9, 0, CB_ERR},
      {"LB_SETCURSEL past the count", 2004, LB_SETCURSEL, 5, 0, LB_ERR},
      {"LB_INSERTSTRING past the count", 2004, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x"), LB_ERR},
      {"LVM_GETITEMW of a missing item", 2006, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&missing), FALSE},
      {"LVM_SETITEMW of a missing item", 2006, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&missing), FALSE},
      {"LVM_GETITEMW of a missing sub-item", 2006, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&badSub), FALSE},
      {"LVM_DELETEITEM of a missing item", 2006, LVM_DELETEITEM, 7, 0, FALSE},
      {"TVM_GETITEMW of an unknown item", 2007, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&stale), FALSE},
      {"TVM_SELECTITEM of an unknown item", 2007, TVM_SELECTITEM, TVGN_CARET, 0x1234, FALSE},
      {"DTM_SETSYSTEMTIME of February 30", 2011, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&feb30), FALSE},
      {"DTM_SETSYSTEMTIME of no date without DTS_SHOWNONE", 2011, DTM_SETSYSTEMTIME, GDT_NONE, 0, FALSE},
  };
  // The dump covers the whole dialog, so one comparison after the loop shows that none of the
  // refused messages left a trace.
  const std::string before = qvplat::test::WindowTree(dlg);
  for (const Case& c : cases) {
    EXPECT_EQ(SendDlgItemMessageW(dlg, c.id, c.msg, c.wParam, c.lParam), c.answer) << c.what;
  }
  // A range whose minimum lies above its maximum is refused.
  SendDlgItemMessageW(dlg, 2010, TBM_SETRANGE, TRUE, MAKELPARAM(20, 5));
  // The trackbar's range is 0 to 10, so a minimum of 50 or a maximum of -5 would turn it round.
  // These messages return no verdict; the dump comparison below checks them.
  SendDlgItemMessageW(dlg, 2010, TBM_SETRANGEMIN, TRUE, 50);
  SendDlgItemMessageW(dlg, 2010, TBM_SETRANGEMAX, TRUE, -5);
  EXPECT_EQ(qvplat::test::WindowTree(dlg), before) << "nothing changed";
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2001, CB_GETCURSEL, 0, 0), 1);
  // -1 is the documented way to clear the selection, and still answers CB_ERR.
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2001, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2001, CB_GETCURSEL, 0, 0), CB_ERR);
  DestroyWindow(dlg);
}

TEST_F(CommonControlsTest, CallersTextBuffersAreNeverOverrun) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  // Fills the buffers before each call. A guard value still standing after the permitted end shows
  // that nothing was written past it.
  constexpr WCHAR kGuard = 0x7E7E;
  // CB_GETLBTEXT writes the text and its NUL, as CB_GETLBTEXTLEN promises.
  SendDlgItemMessageW(dlg, 2002, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Seventeen letters"));
  const auto len = SendDlgItemMessageW(dlg, 2002, CB_GETLBTEXTLEN, 2, 0);
  ASSERT_EQ(len, 17);
  // Room for the 17 characters, the terminator at index 17 and one guard unit at index 18.
  std::vector<WCHAR> exact(static_cast<size_t>(len) + 2, kGuard);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2002, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(exact.data())), 17);
  EXPECT_EQ(exact[17], 0);
  EXPECT_EQ(exact[18], kGuard);
  // LVM_GETITEMTEXTW and LVM_GETITEMW stop at cchTextMax, with the NUL inside.
  for (UINT msg : {static_cast<UINT>(LVM_GETITEMTEXTW), static_cast<UINT>(LVM_GETITEMW)}) {
    WCHAR small[5];
    std::fill(std::begin(small), std::end(small), kGuard);
    LVITEMW item{};
    // The two messages find the row in different places: LVM_GETITEMTEXTW in wParam, LVM_GETITEMW
    // in iItem. Both are set to 1, so one loop serves both.
    item.mask = LVIF_TEXT;
    item.iItem = 1;
    item.pszText = small;
    item.cchTextMax = 4;
    SendDlgItemMessageW(dlg, 2006, msg, 1, reinterpret_cast<LPARAM>(&item));
    // The length 4 is given explicitly so that the terminator is compared as well. "Row 1" is cut
    // to "Row" and NUL, and the fifth unit keeps its guard.
    EXPECT_EQ(std::u16string(small, 4), std::u16string(u"Row\0", 4)) << msg;
    EXPECT_EQ(small[4], kGuard) << msg;
  }
  // A tip text left unterminated in the notification's 80 characters is
  // read no further than them.
  journal_.fillTip = [](NMTTDISPINFOW* info) { std::fill(std::begin(info->szText), std::end(info->szText), u'x'); };
  EXPECT_TRUE(qvplat::test::Perform(dlg, "hover:2012"));
  WCHAR shown[200];
  std::fill(std::begin(shown), std::end(shown), kGuard);
  // The buffer holds 200 characters, far more than the 80 expected, so text read beyond szText
  // would appear in the result and not be cut off here.
  GetWindowTextW(journal_.tip, shown, 200);
  EXPECT_EQ(std::u16string(shown), std::u16string(80, u'x'));
  // TTM_GETTEXTW honours the size it is given.
  WCHAR tipText[6];
  std::fill(std::begin(tipText), std::end(tipText), kGuard);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = dlg;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, 2012));
  tool.lpszText = tipText;
  // The size 5 counts the terminator, leaving four characters of the 80 and the guard at index 5.
  // The tool is found by the same hwnd and uId it was added with.
  SendMessageW(journal_.tip, TTM_GETTEXTW, 5, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::u16string(tipText), u"xxxx");
  EXPECT_EQ(tipText[5], kGuard);
  DestroyWindow(dlg);
}

TEST_F(CommonControlsTest, ABlockedDeltaKeepsThePositionAndEverySlideEndsTracking) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  journal_.blockDelta = true;
  // Each of the three presses asks the dialog and is refused, so the log gains three entries while
  // the position and the buddy's text stay at 3.
  EXPECT_TRUE(qvplat::test::Perform(dlg, "spin:2009=+3"));
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2009, UDM_GETPOS32, 0, 0), 3);
  EXPECT_EQ(Text(dlg, 2008), u"3");
  EXPECT_EQ(std::count(journal_.log.begin(), journal_.log.end(), "2009:UDN_DELTAPOS"), 3);
  journal_.blockDelta = false;
  // Five presses from 3 reach 0 after three; the other two have no effect on the position.
  EXPECT_TRUE(qvplat::test::Perform(dlg, "spin:2009=-5"));
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2009, UDM_GETPOS32, 0, 0), 0) << "the range's end holds";
  for (int to : {10, 0, 4}) {
    // Cleared for each slide, so the last entry belongs to this slide. The targets are both ends
    // of the range and a value inside it.
    journal_.log.clear();
    EXPECT_TRUE(qvplat::test::Perform(dlg, "slide:2010=" + std::to_string(to)));
    EXPECT_EQ(SendDlgItemMessageW(dlg, 2010, TBM_GETPOS, 0, 0), to);
    ASSERT_FALSE(journal_.log.empty());
    EXPECT_EQ(journal_.log.back(), "2010:TB_ENDTRACK") << to;
  }
  // Actions on the wrong kind of control fail as a user would.
  EXPECT_FALSE(qvplat::test::Perform(dlg, "spin:2010=+1"));
  // 2009 is an up-down and has no thumb to slide. Together with the spin on a trackbar, the
  // missing item "Z" and a menu action with no menu open, this makes the four failures counted
  // below.
  EXPECT_FALSE(qvplat::test::Perform(dlg, "slide:2009=1"));
  EXPECT_FALSE(qvplat::test::Perform(dlg, "select:2001=Z"));
  EXPECT_FALSE(qvplat::test::Perform(dlg, "menu:3001"));
  EXPECT_EQ(Failures().size(), 4u);
  DestroyWindow(dlg);
}

// A picker changes the field that has the keyboard, as the platform's
// does: in a time of day the hour until Right moves to the minute. Each
// field turns over within itself (the date stays), digits go in pairs and
// a pair that makes no valid value is refused, and the up-down of
// DTS_UPDOWN steps the field as Up and Down do.
TEST_F(CommonControlsTest, APickerChangesTheFieldThatHasTheKeyboard) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  HWND picker = CreateWindowExW(0, DATETIMEPICK_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_UPDOWN, 10, 300,
                                100, 20, dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(2050)), nullptr, nullptr);
  ASSERT_NE(picker, nullptr);
  // Text between single quotes is literal in a picker format, so 17:05 is shown as " 17 : 05" with
  // the blanks around it.
  SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"' 'HH' : 'mm"));
  SYSTEMTIME start{};
  // The last minute of the year is the hardest start: a carry out of the hour or minute would
  // change the day, month and year together.
  start.wYear = 2026;
  start.wMonth = 12;
  start.wDay = 31;
  start.wHour = 23;
  start.wMinute = 59;
  ASSERT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&start)));
  SetFocus(picker);
  struct Step {
    const char* action;
    int hour, minute;
    // Whether DTN_DATETIMECHANGE is expected. Moving between fields with Right or Left changes no
    // value and must stay silent.
    bool told;
  };
  // The steps build on each other. Up on 23 gives 0, and after Right, Up on minute 59 gives 0 with
  // the hour unchanged. "25" leaves the hour at 17, though a notification is still expected for
  // that typing.
  const Step steps[] = {
      {"key:Up", 0, 59, true},      {"key:Right", 0, 59, false}, {"key:Up", 0, 0, true},
      {"key:Left", 0, 0, false},    {"key:End", 23, 0, true},    {"key:Home", 0, 0, true},
      {"type:2050=17", 17, 0, true}, {"type:2050=25", 17, 0, true}, {"key:Right", 17, 0, false},
      {"type:2050=05", 17, 5, true}, {"spin:2050=+2", 17, 7, true}, {"spin:2050=-1", 17, 6, true},
      {"key:Down", 17, 5, true},
  };
  for (const Step& step : steps) {
    journal_.log.clear();
    EXPECT_TRUE(qvplat::test::Perform(dlg, step.action)) << step.action;
    SYSTEMTIME t{};
    ASSERT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
    EXPECT_EQ(t.wHour, step.hour) << step.action;
    EXPECT_EQ(t.wMinute, step.minute) << step.action;
    // Packs the date into one number, so a carry into the day, month or year shows up in a single
    // comparison.
    EXPECT_EQ(t.wYear * 10000 + t.wMonth * 100 + t.wDay, 20261231) << step.action;
    EXPECT_EQ(std::count(journal_.log.begin(), journal_.log.end(), "2050:DTN_DATETIMECHANGE") > 0, step.told)
        << step.action;
  }
  WCHAR text[32] = {};
  GetWindowTextW(picker, text, 32);
  EXPECT_EQ(std::u16string(text), u" 17 : 05");
  EXPECT_TRUE(Failures().empty());
  DestroyWindow(dlg);
}

TEST_F(CommonControlsTest, ActionsOfTheNewVerbsAreParsedAndBadOnesRefused) {
  // Quotes around the text are removed by the parser; they are not part of the item's name.
  const auto select = qvplat::test::ParseInputAction("select:12=\"Page Size\"");
  ASSERT_TRUE(select);
  EXPECT_EQ(select->id, 12);
  EXPECT_EQ(select->text, u"Page Size");
  const auto spin = qvplat::test::ParseInputAction("spin:7=-3");
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->amount, -3);
  // The refused forms are an empty text, a spin without a sign, an amount that is not a number, a
  // slide without a target, an id that is not a number and a menu action without a choice.
  for (const char* bad : {"select:12=", "spin:7=3", "spin:7=+x", "slide:5", "hover:x", "menu:"}) {
    EXPECT_FALSE(qvplat::test::ParseInputAction(bad)) << bad;
  }
}

TEST_F(CommonControlsTest, DoubleClicksReachTheNamedItemOrTheControl) {
  const auto plain = qvplat::test::ParseInputAction("dblclick:12");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->id, 12);
  EXPECT_TRUE(plain->text.empty());
  const auto item = qvplat::test::ParseInputAction("dblclick:12=\"Row 2\"");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text, u"Row 2");
  // Without "=" the action means the control itself, with an empty text. An "=" promises an item,
  // so an empty name after it is refused instead of being taken for the control.
  for (const char* bad : {"dblclick:", "dblclick:x", "dblclick:5=", "dblclick:5=\"\""})
    EXPECT_FALSE(qvplat::test::ParseInputAction(bad)) << bad;

  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  // A list box's item by its text, then by its index.
  EXPECT_TRUE(qvplat::test::Perform(dlg, "dblclick:2004=L3"));
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2004, LB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(InOrder(journal_.log, {"2004:LBN_SELCHANGE", "2004:LBN_DBLCLK"}));
  journal_.log.clear();
  // No item of this list has the text "4", so it is taken as an index and selects "L5".
  EXPECT_TRUE(qvplat::test::Perform(dlg, "dblclick:2004=4"));
  EXPECT_EQ(SendDlgItemMessageW(dlg, 2004, LB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(std::count(journal_.log.begin(), journal_.log.end(), "2004:LBN_DBLCLK"), 1);
  // A list view's row.
  journal_.log.clear();
  EXPECT_TRUE(qvplat::test::Perform(dlg, "dblclick:2006=Row 2"));
  EXPECT_TRUE(InOrder(journal_.log, {"2006:NM_DBLCLK"}));
  // An item the list lacks, and an item of a control without items.
  EXPECT_FALSE(qvplat::test::Perform(dlg, "dblclick:2004=L9"));
  EXPECT_FALSE(qvplat::test::Perform(dlg, "dblclick:2009=1"));
  EXPECT_EQ(Failures().size(), 2u);
  DestroyWindow(dlg);
}

TEST_F(CommonControlsTest, ComboBoxPartsAndEditNotifications) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  HWND combo = GetDlgItem(dlg, 2002);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  WCHAR cls[32] = {};
  GetClassNameW(info.hwndList, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"ComboLBox");
  // The edit field is both the first child and, by the next check, the last one, so the drop-down
  // list does not stand among the combo box's children.
  EXPECT_EQ(GetWindow(combo, GW_CHILD), info.hwndItem);
  GetClassNameW(GetWindow(GetWindow(combo, GW_CHILD), GW_HWNDLAST), cls, 32);
  EXPECT_EQ(std::u16string(cls), u"Edit");
  EXPECT_EQ(GetParent(info.hwndList), dlg) << "the dropped list is a pop-up of the dialog";
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  // The field is one line high; the template's height is the dropped list's.
  RECT r{};
  GetWindowRect(combo, &r);
  EXPECT_LT(r.bottom - r.top, 30);
  // The limit set on the combo box must reach the edit field inside it: of "Twelve" the first
  // three letters are kept. The typing addresses that inner field by its own id, 1001.
  SendMessageW(combo, CB_LIMITTEXT, 3, 0);
  EXPECT_TRUE(qvplat::test::Perform(dlg, "type:1001=Twelve"));
  EXPECT_EQ(Text(dlg, 2002), u"Twe");
  EXPECT_TRUE(InOrder(journal_.log, {"2002:CBN_SETFOCUS", "2002:CBN_EDITUPDATE", "2002:CBN_EDITCHANGE"}));
  // Escape closes a dropped list without a choice.
  journal_.log.clear();
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  // Closing the list by message without a choice must report CBN_SELENDCANCEL before CBN_CLOSEUP,
  // as leaving the list without choosing does.
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_TRUE(InOrder(journal_.log, {"2002:CBN_DROPDOWN", "2002:CBN_SELENDCANCEL", "2002:CBN_CLOSEUP"}));
  DestroyWindow(dlg);
  // The list is a pop-up window outside the combo box, so its end has to be checked separately
  // after the dialog is destroyed.
  EXPECT_FALSE(IsWindow(info.hwndList));
}

TEST_F(CommonControlsTest, ListViewStatesCheckBoxesAndTheirRefusal) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  HWND view = GetDlgItem(dlg, 2006);
  // The first value is the mask of styles to change and the second their new setting, so other
  // extended styles are left as they are. Turning check boxes on gives the rows state image 1, the
  // unchecked box.
  SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  LVITEMW state{};
  // The state mask limits the change to the selection; focus and check state of row 2 are not
  // touched.
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  EXPECT_TRUE(SendMessageW(view, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state)));
  EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageW(view, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_TRUE(qvplat::test::Perform(dlg, "key:Space")) << "the focused item is none yet: nothing toggles";
  // Key actions go to the window with the focus. Down first gives the list a focused row, which
  // Space can then toggle.
  SetFocus(view);
  qvplat::test::Perform(dlg, "key:Down");
  qvplat::test::Perform(dlg, "key:Space");
  EXPECT_NE(qvplat::test::Inspect(view).find("checked=0"), std::string::npos) << qvplat::test::Inspect(view);
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = 102;
  // The search starts after the given index, so -1 includes the first row. The data value 102 was
  // stored with row 2 by FillDialog.
  EXPECT_EQ(SendMessageW(view, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
  DestroyWindow(dlg);
}

TEST_F(CommonControlsTest, PopUpMenusAnswerTheScriptAndNeverADisabledItem) {
  HWND owner = prntest::OwnerWindow();
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING | MF_CHECKED, 41, u"Inner");
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
  mii.fType = MFT_STRING;
  mii.fState = MFS_DISABLED | MFS_GRAYED;
  mii.wID = 40;
  mii.dwTypeData = const_cast<LPWSTR>(u"Grey");
  ASSERT_TRUE(InsertMenuItemW(menu, 100, TRUE, &mii)) << "a position past the end appends";
  // The structure is used again for the next item, so the state has to be cleared or "Plain" would
  // be greyed as well.
  mii.fState = 0;
  mii.wID = 42;
  mii.dwTypeData = const_cast<LPWSTR>(u"Plain");
  ASSERT_TRUE(InsertMenuItemW(menu, 100, TRUE, &mii));
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  EXPECT_EQ(GetMenuState(menu, 40, MF_BYCOMMAND), static_cast<UINT>(MFS_GRAYED));
  // A search by command also looks into sub-menus: item 41 is found through the outer menu
  // although it sits in `sub`.
  EXPECT_EQ(GetMenuState(menu, 41, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  // For an entry that opens a sub-menu, the low byte holds the flags and the next byte the number
  // of items in it: one here, hence 1 << 8.
  EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (1 << 8)));
  EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
  // CheckMenuItem answers with the state before the call, so unchecked is the right answer when
  // setting the mark.
  EXPECT_EQ(CheckMenuItem(menu, 42, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));

  struct Case {
    std::vector<std::string> script;
    UINT flags;
    BOOL answer;
  };
  const Case cases[] = {
      {{"menu:42"}, TPM_RETURNCMD, 42},
      {{"menu:41"}, TPM_RETURNCMD, 41},   // an item of a sub-menu
      {{"menu:40"}, TPM_RETURNCMD, 0},    // disabled
      {{"menu:77"}, TPM_RETURNCMD, 0},    // no such item
      {{}, TPM_RETURNCMD, 0},             // dismissed
      {{"menu:42"}, 0, TRUE},             // WM_COMMAND posted to the owner
  };
  // Each case replaces the script, and nothing may be left in it: an action meant for a menu is
  // used up even when the item is disabled or missing.
  for (const Case& c : cases) {
    qvplat::test::ScriptInput(c.script);
    EXPECT_EQ(TrackPopupMenu(menu, c.flags, 10, 20, 0, owner, nullptr), c.answer) << (c.script.empty() ? "" : c.script[0]);
    EXPECT_EQ(qvplat::test::PendingInput(), 0u);
  }
  const auto menus = qvplat::test::RecordedMenus();
  // One record per TrackPopupMenu call, including the dismissed ones, so the indexes match the
  // cases: menus[2] is the run that asked for the disabled item 40.
  ASSERT_EQ(menus.size(), 6u);
  EXPECT_EQ(menus[0].items, (std::vector<std::u16string>{u"Grey", u"Plain", u"More"}));
  EXPECT_EQ(menus[2].chosen, 0u);
  // A script action that is not for the menu dismisses it and stays.
  qvplat::test::ScriptInput({"click:5"});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_EQ(qvplat::test::PendingInput(), 1u);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(sub)) << "a menu takes its sub-menus with it";
  // Both handles are dead by now. The error code is read straight after the call, before another
  // platform call can replace it.
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(CommonControlsTest, ItemsChosenByTextAndRecordedWithTheirStates) {
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING | MF_CHECKED, 41, u"&Inner Item");
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 40, u"Grey");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, 42, u"Save && Close   ");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
  struct Case {
    const char* action;
    BOOL answer;
  };
  // Names are compared without regard to case, to a single "&" that marks a key and to trailing
  // blanks, while "&&" counts as one "&". The last three cases must choose nothing and give the
  // three failures counted at the end.
  const Case cases[] = {
      {"menu:inner item", 41},     // in the sub-menu, '&' and case ignored
      {"menu:Save & Close", 42},   // "&&" is one '&', trailing blanks ignored
      {"menu:save && close", 42},
      {"menu:Grey", 0},            // disabled
      {"menu:More", 0},            // a sub-menu is not chosen
      {"menu:Nothing", 0},
  };
  for (const Case& c : cases) {
    qvplat::test::ScriptInput({c.action});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), c.answer) << c.action;
  }
  const auto menus = qvplat::test::RecordedMenus();
  ASSERT_EQ(menus.size(), 6u);
  // The record keeps the text as it was stored, with its "&", although the script found the item
  // without it.
  EXPECT_EQ(menus[0].chosenText, u"&Inner Item");
  const auto& entries = menus[0].entries;
  // Unlike the matching by name, the entries include the separator: Grey, separator, Save and More
  // make four, with the sub-menu's item nested in the last.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_NE(entries[0].state & MFS_GRAYED, 0u);
  EXPECT_TRUE(entries[1].type & MFT_SEPARATOR);
  EXPECT_TRUE(entries[3].popup);
  ASSERT_EQ(entries[3].sub.size(), 1u);
  EXPECT_EQ(entries[3].sub[0].state & MFS_CHECKED, static_cast<UINT>(MFS_CHECKED));
  EXPECT_EQ(entries[3].sub[0].id, 41u);
  EXPECT_EQ(qvplat::test::InputFailures().size(), 3u);
  DestroyMenu(menu);
  DestroyWindow(owner);
}

TEST_F(CommonControlsTest, MenuFontIsTheDialogFaceAndOnlyTheTwoSizesAreServed) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_EQ(std::u16string(metrics.lfMenuFont.lfFaceName), u"MS Shell Dlg");
  EXPECT_EQ(metrics.lfMenuFont.lfHeight, -11);
  EXPECT_EQ(GetSystemMetrics(SM_CXMENUCHECK), 13);
  // 500 bytes is the structure without its last four-byte member, the padded border width, a size
  // older callers still pass. 400 matches neither layout and is refused.
  metrics.cbSize = 500;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0));
  metrics.cbSize = 400;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 400, &metrics, 0));
  metrics.cbSize = sizeof metrics;
  // cbSize is a valid 504 here and uiParam a valid 500, but they disagree, so the call fails even
  // though both sizes are served on their own.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0)) << "uiParam must be the size";
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace ctltest
