// What a person needs of the window system: views that scroll (trees, list
// boxes, list views), a closed drop-down that covers only its field, the
// keyboard through a page, the press that a modal window ends, double
// clicks, password edits.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/prsht.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace usetest {
namespace {

std::u16string Numbered(const std::u16string& prefix, int n) {
  std::u16string digits;
  for (const char c : std::to_string(n)) digits += static_cast<char16_t>(c);
  return prefix + digits;
}

class UsabilityTest : public prntest::PlatformTest {
 protected:
  // Dispatches what waits (paints included), as a modal loop does between
  // user actions.
  static void Pump(HWND host) { EXPECT_TRUE(qvplat::test::Perform(host, "wait:0")); }
  // A shown top-level window to hold the controls under test.
  HWND Host(int width = 300, int height = 300) {
    HWND host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 100, 100, width, height, nullptr, nullptr,
                                nullptr, nullptr);
    return host;
  }
  static HWND Child(HWND parent, LPCWSTR cls, DWORD style, int id, int x, int y, int cx, int cy) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  static std::vector<HTREEITEM> FillTree(HWND tree, int count) {
    std::vector<HTREEITEM> items;
    for (int i = 0; i < count; ++i) {
      std::u16string text = Numbered(u"Line ", i);
      TVINSERTSTRUCTW in{};
      in.hParent = TVI_ROOT;
      in.hInsertAfter = TVI_LAST;
      in.item.mask = TVIF_TEXT;
      in.item.pszText = text.data();
      items.push_back(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in))));
    }
    return items;
  }
  static HTREEITEM FirstVisible(HWND tree) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  }
  static HTREEITEM Selected(HWND tree) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  }
  static SCROLLINFO Bar(HWND hwnd, int bar) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    return si;
  }
  static RECT Client(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
  }
};

TEST_F(UsabilityTest, ScrollBarsShowOnlyWhileTheRangeIsLargerThanThePage) {
  HWND host = Host();
  HWND plain = Child(host, u"Static", WS_VSCROLL, 10, 0, 0, 100, 100);
  // Made with the style: the bar is there and narrows the client area.
  EXPECT_EQ(Client(plain).right, 100 - GetSystemMetrics(SM_CXVSCROLL));
  struct Case {
    int min, max;
    UINT page;
    int pos;
    UINT mask;
    bool shown;
    int posAfter;
  } cases[] = {
      {0, 9, 10, 0, 0, false, 0},                    // everything fits: hidden
      {0, 99, 10, 95, 0, true, 90},                  // the position stops where the last page shows
      {0, 99, 10, -5, 0, true, 0},                   // and never goes below the range
      {0, 9, 10, 0, SIF_DISABLENOSCROLL, true, 0},   // kept, disabled
      {5, 5, 0, 5, 0, false, 5},                     // no range
  };
  for (const Case& c : cases) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | c.mask, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(plain, SB_VERT, &si, TRUE), c.posAfter) << c.max << " " << c.pos;
    EXPECT_EQ((GetWindowLongPtrW(plain, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.max << " " << c.pos;
    EXPECT_EQ(Client(plain).right, c.shown ? 100 - GetSystemMetrics(SM_CXVSCROLL) : 100);
    EXPECT_EQ(GetScrollPos(plain, SB_VERT), c.posAfter);
  }
  // Bad arguments are refused and change nothing.
  SCROLLINFO bad{3, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_EQ(SetScrollInfo(plain, SB_VERT, &bad, TRUE), 0);
  EXPECT_EQ(SetScrollInfo(plain, SB_CTL, nullptr, TRUE), 0);
  EXPECT_FALSE(GetScrollInfo(plain, 7, &bad));
  EXPECT_TRUE(ShowScrollBar(plain, SB_BOTH, TRUE));
  EXPECT_EQ(Client(plain).bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(UsabilityTest, ATreeLongerThanItsViewScrollsWithTheKeysTheWheelAndTheBar) {
  HWND host = Host();
  HWND tree = Child(host, WC_TREEVIEWW, WS_BORDER | TVS_HASBUTTONS, 20, 10, 10, 200, 120);
  const std::vector<HTREEITEM> items = FillTree(tree, 60);
  const int rows = static_cast<int>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0));
  ASSERT_GT(rows, 3);
  ASSERT_LT(rows, 60);
  // A vertical bar for the rows; the lines fit across, so none across.
  const SCROLLINFO v = Bar(tree, SB_VERT);
  EXPECT_TRUE(GetWindowLongPtrW(tree, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(v.nMax, 59);
  EXPECT_EQ(static_cast<int>(v.nPage), rows);
  EXPECT_FALSE(GetWindowLongPtrW(tree, GWL_STYLE) & WS_HSCROLL);

  SetFocus(tree);
  // End selects the last line and shows it at the bottom of the view.
  EXPECT_TRUE(qvplat::test::Perform(host, "key:End"));
  EXPECT_EQ(Selected(tree), items[59]);
  EXPECT_EQ(FirstVisible(tree), items[60 - rows]);
  EXPECT_EQ(GetScrollPos(tree, SB_VERT), 60 - rows);
  // Up past the top of the view scrolls a line at a time; Page Up a page.
  for (int i = 0; i < rows; ++i) EXPECT_TRUE(qvplat::test::Perform(host, "key:Up"));
  EXPECT_EQ(Selected(tree), items[59 - rows]);
  EXPECT_EQ(FirstVisible(tree), items[59 - rows]);
  EXPECT_TRUE(qvplat::test::Perform(host, "key:Home"));
  EXPECT_EQ(FirstVisible(tree), items[0]);
  EXPECT_TRUE(qvplat::test::Perform(host, "key:PageDown"));
  EXPECT_EQ(Selected(tree), items[static_cast<size_t>(rows - 1)]);
  EXPECT_EQ(FirstVisible(tree), items[0]);
  // The wheel: three lines a notch, never past either end.
  EXPECT_TRUE(qvplat::test::Perform(host, "wheel:20=-2"));
  EXPECT_EQ(FirstVisible(tree), items[6]);
  EXPECT_TRUE(qvplat::test::Perform(host, "wheel:20=+5"));
  EXPECT_EQ(FirstVisible(tree), items[0]);
  EXPECT_TRUE(qvplat::test::Perform(host, "wheel:20=-100"));
  EXPECT_EQ(FirstVisible(tree), items[60 - rows]);
  // WM_VSCROLL as the bar sends it, and TVM_ENSUREVISIBLE.
  SendMessageW(tree, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(FirstVisible(tree), items[0]);
  SendMessageW(tree, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(FirstVisible(tree), items[1]);
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[40]));
  EXPECT_EQ(FirstVisible(tree), items[static_cast<size_t>(41 - rows)]);
  // A click maps to the line shown there, and one below the last whole row
  // or on the bar selects nothing.
  TVHITTESTINFO hit{};
  hit.pt = POINT{30, 2};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
            items[static_cast<size_t>(41 - rows)]);
  hit.pt = POINT{30, Client(tree).bottom + 1};
  EXPECT_EQ(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_BELOW));
  // The bar itself: a press on its lower arrow scrolls a line.
  const HTREEITEM before = FirstVisible(tree);
  RECT w{};
  GetWindowRect(tree, &w);
  const POINT arrow{w.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2, w.bottom - 1 - GetSystemMetrics(SM_CYVSCROLL) / 2};
  EXPECT_EQ(SendMessageW(tree, WM_NCHITTEST, 0, MAKELPARAM(arrow.x, arrow.y)), HTVSCROLL);
  SendMessageW(tree, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(arrow.x, arrow.y));
  EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PREVIOUSVISIBLE, reinterpret_cast<LPARAM>(FirstVisible(tree))),
            reinterpret_cast<LRESULT>(before));
  // A line below the view is chosen by scrolling it into view first.
  EXPECT_TRUE(qvplat::test::Perform(host, "select:20=Line 33"));
  EXPECT_EQ(Selected(tree), items[33]);
  DestroyWindow(host);
}

TEST_F(UsabilityTest, AWideTreeScrollsAcross) {
  HWND host = Host();
  HWND tree = Child(host, WC_TREEVIEWW, 0, 21, 0, 0, 80, 200);
  TVINSERTSTRUCTW in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  std::u16string text = u"A line far wider than the tree that shows it";
  in.item.pszText = text.data();
  SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in));
  EXPECT_EQ(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0), (200 - GetSystemMetrics(SM_CYHSCROLL)) /
                                                                SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
  EXPECT_TRUE(GetWindowLongPtrW(tree, GWL_STYLE) & WS_HSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(tree, GWL_STYLE) & WS_VSCROLL);
  RECT before{};
  HTREEITEM first = FirstVisible(tree);
  std::memcpy(&before, &first, sizeof first);
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&before));
  SendMessageW(tree, WM_HSCROLL, SB_PAGERIGHT, 0);
  RECT after{};
  std::memcpy(&after, &first, sizeof first);
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&after));
  EXPECT_LT(after.left, before.left);
  EXPECT_EQ(GetScrollPos(tree, SB_HORZ), before.left - after.left);
  DestroyWindow(host);
}

TEST_F(UsabilityTest, ListBoxesAndListViewsScrollTheirRows) {
  HWND host = Host();
  HWND list = Child(host, u"ListBox", WS_VSCROLL | LBS_NOTIFY, 30, 0, 0, 120, 100);
  HWND unscrolled = Child(host, u"ListBox", 0, 31, 130, 0, 120, 100);
  for (int i = 0; i < 35; ++i) {
    const std::u16string text = Numbered(u"Row ", i);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(unscrolled, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // Only the list made with WS_VSCROLL gets the bar, once it is needed.
  Pump(host);
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(unscrolled, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(Bar(list, SB_VERT).nMax, 34);
  SetFocus(list);
  EXPECT_TRUE(qvplat::test::Perform(host, "key:End"));
  const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  EXPECT_GT(top, 0);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), top);
  EXPECT_TRUE(qvplat::test::Perform(host, "wheel:30=+1"));
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top - 3);
  SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  // A list that fits hides its bar again.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  Pump(host);
  EXPECT_FALSE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);

  HWND view = Child(host, WC_LISTVIEWW, LVS_REPORT, 32, 0, 120, 200, 120);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = 150;
  std::u16string name = u"Name";
  column.pszText = name.data();
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 40; ++i) {
    std::u16string text = Numbered(u"Item ", i);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const int page = static_cast<int>(SendMessageW(view, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_TRUE(GetWindowLongPtrW(view, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(static_cast<int>(Bar(view, SB_VERT).nPage), page);
  EXPECT_TRUE(qvplat::test::Perform(host, "select:32=Item 39"));
  EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 39);
  EXPECT_EQ(SendMessageW(view, LVM_GETTOPINDEX, 0, 0), 40 - page);
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 40 - page);
  DestroyWindow(host);
}

// The scroll messages a window was sent, and the mouse messages that
// reached it, recorded by a subclass in front of its own procedure.
struct ScrollRecord {
  WNDPROC previous = nullptr;
  std::vector<std::pair<int, int>> scrolls;  // code, position
  int mouse = 0;
};
ScrollRecord* g_scrollRecord = nullptr;

LRESULT CALLBACK RecordScrolls(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL) g_scrollRecord->scrolls.emplace_back(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
  if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) ++g_scrollRecord->mouse;
  return CallWindowProcW(g_scrollRecord->previous, hwnd, msg, wParam, lParam);
}

TEST_F(UsabilityTest, AThumbDraggedAlongItsBarScrollsAsItMoves) {
  struct Case {
    const char16_t* cls;
    DWORD style;
  };
  for (const Case& c : {Case{WC_TREEVIEWW, WS_BORDER}, Case{u"ListBox", WS_VSCROLL | LBS_NOTIFY},
                        Case{WC_LISTVIEWW, LVS_REPORT | LVS_NOCOLUMNHEADER}}) {
    SCOPED_TRACE(prntest::Narrow(c.cls));
    HWND host = Host();
    HWND view = Child(host, c.cls, c.style, 40, 10, 10, 200, 120);
    if (std::u16string(c.cls) == WC_TREEVIEWW) {
      FillTree(view, 60);
    } else if (std::u16string(c.cls) == u"ListBox") {
      for (int i = 0; i < 60; ++i) {
        const std::u16string text = Numbered(u"Row ", i);
        SendMessageW(view, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
    } else {
      LVCOLUMNW column{};
      column.mask = LVCF_WIDTH;
      column.cx = 150;
      SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
      for (int i = 0; i < 60; ++i) {
        std::u16string text = Numbered(u"Item ", i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      }
    }
    Pump(host);
    const SCROLLINFO before = Bar(view, SB_VERT);
    ASSERT_GT(before.nMax, static_cast<int>(before.nPage));
    const int last = before.nMax - static_cast<int>(before.nPage) + 1;
    ScrollRecord record;
    g_scrollRecord = &record;
    record.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordScrolls)));
    // From the thumb at the top of the bar (client coordinates, right of
    // the client area) to well below the bar's end.
    const RECT client = Client(view);
    const int x = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int thumbY = GetSystemMetrics(SM_CYVSCROLL) + 4;
    const std::string drag = "drag:40=" + std::to_string(x) + "," + std::to_string(thumbY) + "," +
                             std::to_string(x) + "," + std::to_string(client.bottom + 60);
    EXPECT_TRUE(qvplat::test::Perform(host, drag));
    // Tracked positions that grow to the last, then that position, then the
    // end; the view stands there, and no mouse message reached the list.
    ASSERT_GE(record.scrolls.size(), 3u);
    const size_t n = record.scrolls.size();
    EXPECT_EQ(record.scrolls[n - 1].first, SB_ENDSCROLL);
    EXPECT_EQ(record.scrolls[n - 2], std::make_pair(static_cast<int>(SB_THUMBPOSITION), last));
    for (size_t i = 0; i + 2 < n; ++i) {
      EXPECT_EQ(record.scrolls[i].first, SB_THUMBTRACK);
      if (i > 0) {
        EXPECT_GT(record.scrolls[i].second, record.scrolls[i - 1].second);
      }
    }
    EXPECT_EQ(record.scrolls[n - 3].second, last);
    EXPECT_EQ(record.mouse, 0);
    EXPECT_EQ(GetScrollPos(view, SB_VERT), last);
    EXPECT_EQ(GetCapture(), nullptr);
    // Dragged back half way: the view follows to the middle.
    record.scrolls.clear();
    const int bottomThumb = client.bottom - GetSystemMetrics(SM_CYVSCROLL) - 4;
    const std::string back = "drag:40=" + std::to_string(x) + "," + std::to_string(bottomThumb) + "," +
                             std::to_string(x) + "," + std::to_string(client.bottom / 2);
    EXPECT_TRUE(qvplat::test::Perform(host, back));
    EXPECT_GT(GetScrollPos(view, SB_VERT), last / 4);
    EXPECT_LT(GetScrollPos(view, SB_VERT), last * 3 / 4);
    SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record.previous));
    g_scrollRecord = nullptr;
    DestroyWindow(host);
  }
}

// The item states of the owner-drawn field of a combo box and the
// background colour of the DC it is drawn on, recorded by a subclass of its
// parent.
WNDPROC g_drawParentPrevious = nullptr;
std::vector<UINT>* g_drawStates = nullptr;
COLORREF g_drawBackground = 0;

LRESULT CALLBACK RecordDrawItems(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM && g_drawStates != nullptr) {
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (dis->itemState & ODS_COMBOBOXEDIT) {
      g_drawStates->push_back(dis->itemState);
      g_drawBackground = GetBkColor(dis->hDC);
    }
  }
  return CallWindowProcW(g_drawParentPrevious, hwnd, msg, wParam, lParam);
}

TEST_F(UsabilityTest, ADisabledDropDownListWithTheFocusDrawsNoSelection) {
  HWND host = Host();
  std::vector<UINT> states;
  g_drawStates = &states;
  g_drawParentPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordDrawItems)));
  HWND plain = Child(host, u"ComboBox", CBS_DROPDOWNLIST, 50, 10, 10, 150, 160);
  HWND drawn = Child(host, u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 51, 10, 60, 150, 160);
  for (HWND combo : {plain, drawn}) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"One"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
  }
  // The pixel inside the plain box's field, and the last state of the
  // owner-drawn field, with the focus on each box.
  auto look = [&](HWND combo) {
    states.clear();
    SetFocus(combo);
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(GetFocus(), combo);
    HDC dc = GetDC(plain);
    const COLORREF pixel = GetPixel(dc, 4, 4);
    ReleaseDC(plain, dc);
    return std::make_pair(pixel, states.empty() ? 0u : states.back());
  };
  EXPECT_EQ(look(plain).first, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(look(drawn).second & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(g_drawBackground, GetSysColor(COLOR_WINDOW));
  // Disabled, each keeps the focus but draws its text as any disabled box,
  // the owner on the grey of a disabled field.
  EnableWindow(plain, FALSE);
  EnableWindow(drawn, FALSE);
  EXPECT_EQ(look(plain).first, GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(look(drawn).second & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED), static_cast<UINT>(ODS_DISABLED));
  EXPECT_EQ(g_drawBackground, GetSysColor(COLOR_3DFACE));
  g_drawStates = nullptr;
  SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_drawParentPrevious));
  DestroyWindow(host);
}

// The parent of a list view under test: its tooltip's text for the whole
// list ("unknown"), and the info tip of each row.
WNDPROC g_tipParentPrevious = nullptr;
std::u16string g_parentTip = u"unknown";

LRESULT CALLBACK AnswerTips(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code == TTN_GETDISPINFOW) {
      reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = g_parentTip.data();
      return 0;
    }
    if (hdr->code == LVN_GETINFOTIPW) {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
      const std::u16string text = Numbered(u"Tip of row ", tip->iItem);
      const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(tip->cchTextMax - 1));
      std::copy_n(text.data(), n, tip->pszText);
      tip->pszText[n] = 0;
      return 0;
    }
  }
  return CallWindowProcW(g_tipParentPrevious, hwnd, msg, wParam, lParam);
}

// A subclass of the list view that answers its own tooltip, as a control of
// the plug-in does.
WNDPROC g_tipListPrevious = nullptr;
std::u16string g_listTip = u"Answered by the subclass";

LRESULT CALLBACK AnswerOwnTips(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW) {
    reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = g_listTip.data();
    return 0;
  }
  return CallWindowProcW(g_tipListPrevious, hwnd, msg, wParam, lParam);
}

TEST_F(UsabilityTest, AListViewShowsTheTipOfTheRowUnderTheMouse) {
  struct Case {
    const char* name;
    DWORD exStyle;
    int rows;
    bool subclassed;
    std::u16string shown;  // the one tip shown
  };
  const std::vector<Case> cases = {
      {"info tips", LVS_EX_INFOTIP, 40, false, u""},  // the row under the middle, found below
      {"no row under the mouse", LVS_EX_INFOTIP, 1, false, u"unknown"},
      {"a subclass answers", 0, 40, true, u"Answered by the subclass"},
      {"no info tips", 0, 40, false, u"unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND host = Host();
    g_tipParentPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswerTips)));
    HWND view = Child(host, WC_LISTVIEWW, LVS_REPORT | LVS_NOCOLUMNHEADER, 60, 10, 10, 200, 120);
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, c.exStyle);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 180;
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < c.rows; ++i) {
      std::u16string text = Numbered(u"Item ", i);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = text.data();
      SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    if (c.subclassed) {
      g_tipListPrevious = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswerOwnTips)));
    }
    // The parent's tooltip names the whole list as its tool, as a dialog's
    // does for each of its controls.
    HWND parentTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                      host, nullptr, nullptr, nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = host;
    tool.uId = reinterpret_cast<UINT_PTR>(view);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(parentTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    HWND ownTips = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(ownTips, nullptr);
    for (HWND tips : {parentTips, ownTips}) SendMessageW(tips, TTM_SETDELAYTIME, TTDT_INITIAL, 20);
    qvplat::test::ClearShownTips();
    EXPECT_TRUE(qvplat::test::Perform(host, "hover:60"));
    std::u16string expected = c.shown;
    if (expected.empty()) {
      // The row in the middle of the list.
      RECT r{};
      GetWindowRect(view, &r);
      LVHITTESTINFO hit{};
      hit.pt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ScreenToClient(view, &hit.pt);
      const int row = static_cast<int>(SendMessageW(view, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      ASSERT_GE(row, 0);
      expected = Numbered(u"Tip of row ", row);
    }
    EXPECT_EQ(qvplat::test::ShownTips(), std::vector<std::u16string>{expected});
    DestroyWindow(parentTips);
    DestroyWindow(host);
  }
}

// The measurements an owner is asked for, answered with a row height.
WNDPROC g_measureParentPrevious = nullptr;
std::vector<std::pair<UINT, UINT>>* g_measured = nullptr;  // control type, item

LRESULT CALLBACK AnswerMeasures(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MEASUREITEM && g_measured != nullptr) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    g_measured->emplace_back(mis->CtlType, mis->itemID);
    mis->itemHeight = 24;
    return TRUE;
  }
  return CallWindowProcW(g_measureParentPrevious, hwnd, msg, wParam, lParam);
}

TEST_F(UsabilityTest, OwnerDrawnRowsAndFieldsTakeTheHeightTheirOwnerMeasures) {
  HWND host = Host();
  std::vector<std::pair<UINT, UINT>> measured;
  g_measured = &measured;
  g_measureParentPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswerMeasures)));
  HWND list = Child(host, u"ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 70, 10, 10, 120, 100);
  EXPECT_EQ(measured, (std::vector<std::pair<UINT, UINT>>{{ODT_LISTBOX, 0}}));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 24);
  // A combo box measures its field (item -1) and then its list's rows; the
  // field keeps that height when the dialog gives it its font.
  measured.clear();
  HWND combo = Child(host, u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 71, 10, 120, 150, 160);
  EXPECT_EQ(measured, (std::vector<std::pair<UINT, UINT>>{{ODT_COMBOBOX, static_cast<UINT>(-1)}, {ODT_COMBOBOX, 0}}));
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  RECT r{};
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, 24 + 6);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 24);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 24);
  g_measured = nullptr;
  SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_measureParentPrevious));
  DestroyWindow(host);
}

TEST_F(UsabilityTest, AClosedDropDownCoversOnlyItsField) {
  HWND host = Host();
  HWND combo = Child(host, u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 40, 10, 10, 150, 160);
  HWND below = Child(host, u"Button", BS_PUSHBUTTON, 41, 10, 40, 80, 23);
  for (const char16_t* text : {u"One", u"Two", u"Three"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  RECT r{};
  GetWindowRect(combo, &r);
  const int field = r.bottom - r.top;
  EXPECT_LT(field, 30);
  // Moved with a height, it keeps its field; the height is the dropped list's.
  MoveWindow(combo, 10, 12, 160, 200, TRUE);
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, field);
  EXPECT_EQ(r.right - r.left, 160);
  RECT dropped{};
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 200);
  // The button below the closed box gets its own click.
  EXPECT_TRUE(qvplat::test::Perform(host, "click:41"));
  EXPECT_EQ(GetFocus(), below);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(qvplat::test::Perform(host, "select:40=Three"));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // A drop-down with its edit, resized to its closed height (a caller that
  // only means to widen it): its list still drops with room for an item.
  HWND editable = Child(host, u"ComboBox", CBS_DROPDOWN | WS_VSCROLL, 42, 10, 80, 150, 160);
  for (const char16_t* text : {u"Four", u"(None)"}) SendMessageW(editable, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageW(editable, CB_SETCURSEL, 1, 0);
  GetWindowRect(editable, &r);
  SetWindowPos(editable, nullptr, 0, 0, 170, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(qvplat::test::Perform(host, "select:42=Four")) << qvplat::test::Inspect(editable);
  EXPECT_EQ(SendMessageW(editable, CB_GETCURSEL, 0, 0), 0);
  DestroyWindow(host);
}

}  // namespace
}  // namespace usetest

namespace usetest {
namespace {

// A DIALOGEX template in memory, item by item.
class TemplateBytes {
 public:
  TemplateBytes(DWORD style, SHORT cx, SHORT cy, const std::u16string& title) {
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(0);
    Dword(style | DS_SETFONT);
    countAt_ = bytes.size();
    Word(0);
    Word(0);
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);
    Word(0);
    Sz(title);
    Word(8);
    Word(400);
    bytes.push_back(0);
    bytes.push_back(1);
    Sz(u"MS Shell Dlg");
  }
  void Item(DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy, DWORD id, const std::u16string& cls,
            const std::u16string& text) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    Dword(0);
    Dword(0);
    Dword(WS_CHILD | WS_VISIBLE | style);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Dword(id);
    Sz(cls);
    Sz(text);
    Word(0);
    ++count_;
    bytes[countAt_] = static_cast<BYTE>(count_);
  }
  std::vector<BYTE> bytes;

 private:
  void Word(WORD w) {
    bytes.push_back(static_cast<BYTE>(w));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  void Sz(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  size_t countAt_ = 0;
  int count_ = 0;
};

bool g_disableFirst = false;

INT_PTR KeyboardPageProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    if (g_disableFirst) EnableWindow(GetDlgItem(hwnd, 201), FALSE);
    return TRUE;
  }
  return FALSE;
}

class PageKeyboardTest : public prntest::PlatformTest {
 protected:
  // One page: an edit, a disabled button, a labelled edit, a group of two
  // radio buttons and a check box.
  PageKeyboardTest() : page_(WS_CHILD, 200, 120, u"Keys") {
    page_.Item(WS_TABSTOP | WS_BORDER, 4, 4, 80, 12, 201, u"Edit", u"");
    page_.Item(WS_TABSTOP | WS_DISABLED, 90, 4, 50, 14, 202, u"Button", u"Off");
    page_.Item(0, 4, 24, 40, 8, 203, u"Static", u"&Name:");
    page_.Item(WS_TABSTOP | WS_BORDER, 50, 22, 80, 12, 204, u"Edit", u"");
    page_.Item(WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 4, 40, 60, 10, 205, u"Button", u"A");
    page_.Item(BS_AUTORADIOBUTTON, 4, 52, 60, 10, 206, u"Button", u"B");
    page_.Item(WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 4, 66, 60, 10, 207, u"Button", u"Chec&k");
  }
  void TearDown() override {
    g_disableFirst = false;
    qvplat::test::SetInputCallback(nullptr);
    PlatformTest::TearDown();
  }
  // Runs the sheet with `keys` pressed one by one; gives the id that has the
  // focus before each key and after the last.
  std::vector<int> Walk(const std::vector<std::string>& keys) {
    std::vector<int> seen;
    size_t next = 0;
    qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
      seen.push_back(GetDlgCtrlID(GetFocus()));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      checks_ = {IsDlgButtonChecked(page, 205), IsDlgButtonChecked(page, 206), IsDlgButtonChecked(page, 207)};
      if (next < keys.size()) return keys[next++];
      return std::nullopt;
    });
    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    p.dwFlags = PSP_DLGINDIRECT;
    p.pResource = page_.bytes.data();
    p.pfnDlgProc = &KeyboardPageProc;
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.hwndParent = prntest::OwnerWindow();
    h.pszCaption = u"Sheet";
    h.nPages = 1;
    h.ppsp = &p;
    PropertySheetW(&h);
    return seen;
  }
  TemplateBytes page_;
  std::vector<UINT> checks_;
};

TEST_F(PageKeyboardTest, TabVisitsThePagesStopsThenTheSheetsAndBack) {
  const std::vector<int> forward = Walk(std::vector<std::string>(8, "key:Tab"));
  // The disabled button and the label are passed over; Apply is disabled.
  EXPECT_EQ(forward, (std::vector<int>{201, 204, 205, 207, 0x3020, IDOK, IDCANCEL, 201, 204}));
  const std::vector<int> backward = Walk({"key:Shift+Tab", "key:Shift+Tab", "key:Shift+Tab"});
  EXPECT_EQ(backward, (std::vector<int>{201, IDCANCEL, IDOK, 0x3020}));
}

TEST_F(PageKeyboardTest, ArrowsMnemonicsAndTheFirstFocus) {
  // Down in the group moves to B and checks it; Alt+N reaches the labelled
  // edit; Alt+K clicks the check box.
  std::vector<int> seen = Walk({"key:Tab", "key:Tab", "key:Down", "key:Alt+N", "key:Alt+K"});
  EXPECT_EQ(seen, (std::vector<int>{201, 204, 205, 206, 204, 207}));
  EXPECT_EQ(checks_, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_CHECKED}));
  // A page whose procedure disables its first tab stop opens on the next.
  g_disableFirst = true;
  seen = Walk({});
  EXPECT_EQ(seen, (std::vector<int>{204}));
}

}  // namespace
}  // namespace usetest

namespace usetest {
namespace {

std::vector<std::string>* g_pressLog = nullptr;

// A dialog whose edit checks itself when it loses the focus and says so in
// a message box, as a page-list field does.
INT_PTR CheckingDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wParam) == 301 && HIWORD(wParam) == EN_KILLFOCUS) {
    g_pressLog->push_back("box");
    MessageBoxW(hwnd, u"The page list is not valid.", u"Check", MB_OK);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
    g_pressLog->push_back("ok");
    return TRUE;
  }
  return FALSE;
}

// A window that tracks a pop-up menu on each press.
LRESULT CALLBACK MenuOnPressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
    g_pressLog->push_back(msg == WM_LBUTTONDOWN ? "down" : "double");
    if (GetWindowLongPtrW(hwnd, GWLP_USERDATA) != 0) {
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING, 900, u"New");
      TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr);
      DestroyMenu(menu);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class PressTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_pressLog = &log_;
  }
  void TearDown() override {
    g_pressLog = nullptr;
    PlatformTest::TearDown();
  }
  std::vector<std::string> log_;
};

TEST_F(PressTest, AMessageBoxThatOpensDuringAPressCancelsIt) {
  TemplateBytes t(WS_POPUP | WS_CAPTION, 160, 60, u"Separators");
  t.Item(WS_TABSTOP | WS_BORDER, 4, 4, 100, 12, 301, u"Edit", u"");
  t.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 30, 50, 14, IDOK, u"Button", u"OK");
  HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes.data()), prntest::OwnerWindow(),
                                        &CheckingDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, 301));
  // The press on OK moves the focus, the edit's box opens and is answered:
  // the press is over, so the release clicks nothing.
  EXPECT_TRUE(qvplat::test::Perform(dlg, "click:1"));
  EXPECT_EQ(log_, (std::vector<std::string>{"box"}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDOK, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  // A click with nothing in its way is a click.
  EXPECT_TRUE(qvplat::test::Perform(dlg, "click:1"));
  EXPECT_EQ(log_, (std::vector<std::string>{"box", "ok"}));
  DestroyWindow(dlg);
}

TEST_F(PressTest, TwoPressesAreADoubleClickOnlyWithNoModalLoopBetween) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &MenuOnPressProc;
  wc.lpszClassName = u"QvMenuOnPress";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND target = CreateWindowExW(0, u"QvMenuOnPress", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, host,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(501)), nullptr, nullptr);
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 60, 100, 20, host,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(502)), nullptr, nullptr);
  // Without a menu between them two quick presses are a double click.
  EXPECT_TRUE(qvplat::test::Perform(host, "click:501"));
  EXPECT_TRUE(qvplat::test::Perform(host, "click:501"));
  EXPECT_EQ(log_, (std::vector<std::string>{"down", "double"}));
  // A menu tracked by the first press ends the pair.
  log_.clear();
  SetWindowLongPtrW(target, GWLP_USERDATA, 1);
  qvplat::test::ScriptInput({"menu:900", "menu:900"});
  EXPECT_TRUE(qvplat::test::Perform(host, "click:501"));
  EXPECT_TRUE(qvplat::test::Perform(host, "click:501"));
  EXPECT_EQ(log_, (std::vector<std::string>{"down", "down"}));
  // An edit takes the focus on the second press of a double click too.
  EXPECT_TRUE(qvplat::test::Perform(host, "click:502"));
  SetFocus(target);
  EXPECT_TRUE(qvplat::test::Perform(host, "click:502"));
  EXPECT_EQ(GetFocus(), edit);
  DestroyWindow(host);
}

TEST_F(PressTest, PasswordEditsShowTheirMaskCharacter) {
  HWND host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND styled = CreateWindowExW(0, u"Edit", u"1234", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 10, 10, 100, 20, host, nullptr,
                                nullptr, nullptr);
  HWND plain = CreateWindowExW(0, u"Edit", u"1234", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, host, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageW(styled, EM_GETPASSWORDCHAR, 0, 0), u'*');
  EXPECT_EQ(SendMessageW(plain, EM_GETPASSWORDCHAR, 0, 0), 0);
  // The mask character sets the style, and none clears it.
  SendMessageW(plain, EM_SETPASSWORDCHAR, u'#', 0);
  EXPECT_TRUE(GetWindowLongPtrW(plain, GWL_STYLE) & ES_PASSWORD);
  SendMessageW(styled, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_FALSE(GetWindowLongPtrW(styled, GWL_STYLE) & ES_PASSWORD);
  WCHAR text[16] = {};
  GetWindowTextW(plain, text, 16);
  EXPECT_EQ(std::u16string(text), u"1234");
  // What the window shows: masked texts of one length look alike whatever
  // their characters; shown texts do not.
  auto picture = [](HWND edit) {
    UpdateWindow(edit);
    SendMessageW(edit, WM_PAINT, 0, 0);
    HDC dc = GetDC(edit);
    RECT c{};
    GetClientRect(edit, &c);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(edit, dc);
    return pixels;
  };
  SendMessageW(styled, EM_SETPASSWORDCHAR, u'*', 0);
  SendMessageW(plain, EM_SETPASSWORDCHAR, u'*', 0);
  SetWindowTextW(plain, u"9876");
  EXPECT_EQ(picture(styled), picture(plain));
  SendMessageW(plain, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_NE(picture(styled), picture(plain));
  const std::string tree = qvplat::test::WindowTree(host);
  EXPECT_NE(tree.find("masked"), std::string::npos) << tree;
  DestroyWindow(host);
}

}  // namespace
}  // namespace usetest

namespace usetest {
namespace {

INT_PTR QuietPageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// The sample's ten tab labels, each on a quiet page of its own.
// A tab's header follows its text and the strip's font: the widths are
// measured again when items come and go and when the font changes.
TEST_F(UsabilityTest, TabHeadersFollowTheirTextsAndTheStripsFont) {
  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | TCS_MULTILINE, 0, 0, 400, 60,
                             prntest::OwnerWindow(), nullptr, nullptr, nullptr);
  ASSERT_NE(tab, nullptr);
  auto insert = [&](int at, const char16_t* text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
  };
  auto rectOf = [&](int i) {
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  insert(0, u"Basic");
  const RECT alone = rectOf(0);
  insert(0, u"A much longer title");
  const RECT shifted = rectOf(1);
  EXPECT_EQ(shifted.right - shifted.left, alone.right - alone.left);
  EXPECT_GT(shifted.left, alone.left + 60);
  SendMessageW(tab, TCM_DELETEITEM, 0, 0);
  EXPECT_EQ(rectOf(0).left, alone.left);
  LOGFONTW lf{};
  lf.lfHeight = -24;
  HFONT big = CreateFontIndirectW(&lf);
  SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  const RECT larger = rectOf(0);
  EXPECT_GT(larger.right - larger.left, alone.right - alone.left + 10);
  DestroyWindow(tab);
  DeleteObject(big);
}

class TabRowsTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    for (const std::u16string& title : titles) templates.emplace_back(WS_CHILD, 200, 120, title);
    pages.resize(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
      pages[i].dwSize = sizeof(PROPSHEETPAGEW);
      pages[i].dwFlags = PSP_DLGINDIRECT;
      pages[i].pResource = templates[i].bytes.data();
      pages[i].pfnDlgProc = &QuietPageProc;
    }
  }

  const std::vector<std::u16string> titles = {u"Basic",    u"Layout",        u"Tray/Output", u"Paper/Output",
                                              u"Finishing", u"Special Pages", u"Graphics",    u"Color",
                                              u"Watermark/Form", u"Advanced"};
  std::vector<TemplateBytes> templates;
  std::vector<PROPSHEETPAGEW> pages;
};

TEST_F(TabRowsTest, TabsThatDoNotFitOneRowTakeMoreRowsWithEveryLabelWhole) {
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE;
  h.hwndParent = prntest::OwnerWindow();
  h.pszCaption = u"Sheet";
  h.nPages = static_cast<UINT>(pages.size());
  h.ppsp = pages.data();
  int rows = 0;
  std::vector<RECT> tabs;
  RECT page{}, strip{};
  std::vector<int> widths;
  int step = 0;
  qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
    if (step++ > 0) return std::nullopt;
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    rows = static_cast<int>(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0));
    HDC dc = GetDC(tab);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tab, WM_GETFONT, 0, 0)));
    for (size_t i = 0; i < titles.size(); ++i) {
      RECT r{};
      SendMessageW(tab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
      tabs.push_back(r);
      SIZE e{};
      GetTextExtentPoint32W(dc, titles[i].c_str(), static_cast<int>(titles[i].size()), &e);
      widths.push_back(e.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(tab, dc);
    GetWindowRect(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), &page);
    GetWindowRect(tab, &strip);
    return std::string("page:7");  // a tab of the other row
  });
  PropertySheetW(&h);
  qvplat::test::SetInputCallback(nullptr);
  ASSERT_EQ(tabs.size(), titles.size());
  EXPECT_GE(rows, 2);
  int bottom = 0;
  for (size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_GE(tabs[i].right - tabs[i].left, widths[i]) << prntest::Narrow(titles[i]);
    bottom = std::max<int>(bottom, tabs[i].bottom);
    for (size_t j = 0; j < i; ++j) {
      const bool apart = tabs[i].right <= tabs[j].left || tabs[j].right <= tabs[i].left ||
                         tabs[i].bottom <= tabs[j].top || tabs[j].bottom <= tabs[i].top;
      EXPECT_TRUE(apart) << prntest::Narrow(titles[i]) << " meets " << prntest::Narrow(titles[j]);
    }
  }
  // The page lies below every row.
  EXPECT_GE(page.top, strip.top + bottom);
  EXPECT_EQ(step, 2);
}

TEST_F(TabRowsTest, PagesAddedToTheShownSheetTakeTheRowsTheirLabelsNeed) {
  // One page to open with; nine more added while it shows, then taken out.
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE;
  h.hwndParent = prntest::OwnerWindow();
  h.pszCaption = u"Sheet";
  h.nPages = 1;
  h.ppsp = pages.data();
  struct Look {
    int rows = 0, stripBottom = 0, lowestTab = 0, pageTop = 0, okTop = 0, frameHeight = 0;
  };
  auto look = [](HWND sheet) {
    Look l;
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    l.rows = static_cast<int>(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0));
    RECT strip{}, page{}, ok{}, frame{};
    GetWindowRect(tab, &strip);
    GetWindowRect(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), &page);
    GetWindowRect(GetDlgItem(sheet, IDOK), &ok);
    GetWindowRect(sheet, &frame);
    const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      RECT r{};
      SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
      l.lowestTab = std::max<int>(l.lowestTab, strip.top + r.bottom);
    }
    l.stripBottom = strip.bottom;
    l.pageTop = page.top;
    l.okTop = ok.top;
    l.frameHeight = frame.bottom - frame.top;
    return l;
  };
  std::vector<Look> looks;
  std::vector<HPROPSHEETPAGE> added;
  int step = 0;
  qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
    switch (step++) {
      case 0:
        looks.push_back(look(sheet));
        for (size_t i = 1; i < pages.size(); ++i) {
          added.push_back(CreatePropertySheetPageW(&pages[i]));
          EXPECT_TRUE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added.back())));
        }
        looks.push_back(look(sheet));
        return std::string("page:10");
      case 1:
        looks.push_back(look(sheet));
        for (HPROPSHEETPAGE p : added) SendMessageW(sheet, PSM_REMOVEPAGE, 0, reinterpret_cast<LPARAM>(p));
        looks.push_back(look(sheet));
        return std::string("wait:0");
      default:
        return std::nullopt;
    }
  });
  PropertySheetW(&h);
  qvplat::test::SetInputCallback(nullptr);
  ASSERT_EQ(looks.size(), 4u);
  const Look &alone = looks[0], &full = looks[1], &shown = looks[2], &again = looks[3];
  EXPECT_EQ(alone.rows, 1);
  EXPECT_GE(full.rows, 2);
  // The strip, the frame and the buttons grew by the rows added; the pages,
  // the one shown and the one made later, lie below every row.
  const int grown = full.frameHeight - alone.frameHeight;
  EXPECT_GT(grown, 0);
  EXPECT_EQ(full.stripBottom - alone.stripBottom, grown);
  EXPECT_EQ(full.okTop - alone.okTop, grown);
  EXPECT_GE(full.pageTop, full.lowestTab);
  EXPECT_GE(shown.pageTop, shown.lowestTab);
  EXPECT_EQ(shown.pageTop, full.pageTop);
  // Taken out again, the sheet is as it opened.
  EXPECT_EQ(again.rows, 1);
  EXPECT_EQ(again.frameHeight, alone.frameHeight);
  EXPECT_EQ(again.pageTop, alone.pageTop);
  EXPECT_EQ(again.okTop, alone.okTop);
}

// A list box shows whole rows: made, resized or given a font, its height
// loses the part of a row at the bottom; LBS_NOINTEGRALHEIGHT keeps the
// height it was given.
TEST_F(UsabilityTest, AListBoxIsAsTallAsItsWholeRows) {
  HWND host = Host();
  HWND whole = Child(host, u"ListBox", WS_BORDER, 40, 0, 0, 120, 101);
  HWND exact = Child(host, u"ListBox", WS_BORDER | LBS_NOINTEGRALHEIGHT, 41, 130, 0, 120, 101);
  auto clientHeight = [](HWND list) {
    RECT r{};
    GetClientRect(list, &r);
    return static_cast<int>(r.bottom);
  };
  auto fitsRows = [&](HWND list, int given) {
    const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int client = clientHeight(list);
    EXPECT_EQ(client % row, 0) << client << " by rows of " << row;
    EXPECT_GT(client, given - row);
  };
  const int exactClient = clientHeight(exact);
  fitsRows(whole, exactClient);
  SetWindowPos(whole, nullptr, 0, 0, 120, 157, SWP_NOMOVE | SWP_NOZORDER);
  fitsRows(whole, exactClient + 56);
  LOGFONTW lf{};
  lf.lfHeight = -23;
  HFONT big = CreateFontIndirectW(&lf);
  SendMessageW(whole, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  SendMessageW(exact, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  EXPECT_EQ(clientHeight(exact), exactClient);
  const int row = static_cast<int>(SendMessageW(whole, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(clientHeight(whole) % row, 0);
  DestroyWindow(host);
  DeleteObject(big);
}

}  // namespace
}  // namespace usetest
