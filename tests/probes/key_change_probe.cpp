// Probe of what each common control tells its owner when a key changes it:
// a closed and an open drop-down list, a list box, a list view, a tree, an
// up-down through its buddy, a trackbar, a check box and a radio group.
// Built with the mingw compiler and run under wine64 as a black box
// (neither is part of the build):
//   x86_64-w64-mingw32-g++ -O1 -municode -o key_change_probe.exe key_change_probe.cpp -mwindows -static -lcomctl32
//   xvfb-run -a /usr/lib/wine/wine64 key_change_probe.exe
// It prints one line per finding; docs/platform.md ("Keys are changes")
// lists the results.
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <string>

namespace {
// Notifications gathered since the log was last emptied, separated by commas. ParentProc fills it
// while messages are being handled, and Report prints and empties it, so a set-up step that makes
// noise must clear it before the key under test.
std::string g_log;
void Log(const char* t) { if (!g_log.empty()) g_log += ","; g_log += t; }

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  char buf[64];
  switch (msg) {
    case WM_COMMAND:
      switch (HIWORD(wParam)) {
        case CBN_DROPDOWN: Log("CBN_DROPDOWN"); break;
        // CBN_SELCHANGE and LBN_SELCHANGE are both 1, so only the control's identifier tells them
        // apart: 7 is the combo box, and the list box created with identifier 1 takes the other
        // name.
        case CBN_SELCHANGE: Log(LOWORD(wParam) == 7 ? "CBN_SELCHANGE" : "LBN_SELCHANGE(1)"); break;
        case CBN_SELENDOK: Log("CBN_SELENDOK"); break;
        case CBN_SELENDCANCEL: Log("CBN_SELENDCANCEL"); break;
        case CBN_CLOSEUP: Log("CBN_CLOSEUP"); break;
        // Code 0 is BN_CLICKED, but a menu command carries 0 as well. A menu command has a null
        // lParam, so the test lets through only messages that name a control window.
        case 0: if (lParam) { std::snprintf(buf, sizeof buf, "BN_CLICKED(%d)", LOWORD(wParam)); Log(buf);} break;
        default: break;
      }
      return 0;
    case WM_NOTIFY: {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->code == TVN_SELCHANGEDW) Log("TVN_SELCHANGED");
      if (hdr->code == TVN_SELCHANGINGW) Log("TVN_SELCHANGING");
      // One key may log several of these, since the item losing a state and the item gaining one
      // are reported separately. The state is in hex: focused is 1 and selected is 2, so item 1
      // gaining both at once reads LVN_ITEMCHANGED(1,3).
      if (hdr->code == LVN_ITEMCHANGED) { auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam); std::snprintf(buf, sizeof buf, "LVN_ITEMCHANGED(%d,%x)", nm->iItem, nm->uNewState); Log(buf); }
      // iPos is the position before the step and iDelta the proposed change, so a step from 5 to 6
      // reads UDN_DELTAPOS(5,1).
      if (hdr->code == UDN_DELTAPOS) { auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam); std::snprintf(buf, sizeof buf, "UDN_DELTAPOS(%d,%d)", nm->iPos, nm->iDelta); Log(buf); }
      // Zero also permits the change announced by TVN_SELCHANGING and UDN_DELTAPOS. A nonzero
      // answer would block it and alter the very sequence being recorded.
      return 0;
    }
    case WM_HSCROLL: case WM_VSCROLL:
      // The low word is the scroll code. The high word holds a position only for the thumb codes,
      // so a trackbar's line step down reads WM_HSCROLL(1,0).
      std::snprintf(buf, sizeof buf, "%s(%d,%d)", msg == WM_HSCROLL ? "WM_HSCROLL" : "WM_VSCROLL", LOWORD(wParam), HIWORD(wParam)); Log(buf); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}
// Empties the queue 30 times with 10 ms pauses, at least 300 ms in all, because injected input
// arrives with a delay. IsDialogMessageW gets each message first to provide dialog keys such as
// arrows in a radio group; what it handles it has already dispatched, so it must not be dispatched
// again.
void Pump() { MSG m; for (int i = 0; i < 30; ++i) { while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) { if (!IsDialogMessageW(GetAncestor(m.hwnd, GA_ROOT), &m)) { TranslateMessage(&m); DispatchMessageW(&m);} } Sleep(10);} }
// Press and release go in as one SendInput call, so no other input can fall between them. They
// reach whichever window has the focus, so the caller must set the focus first. Letters can be
// passed as 'C' because their virtual key codes equal the capital letters.
void Key(WORD vk) { INPUT in[2] = {}; in[0].type = in[1].type = INPUT_KEYBOARD; in[0].ki.wVk = in[1].ki.wVk = vk; in[1].ki.dwFlags = KEYEVENTF_KEYUP; SendInput(2, in, sizeof(INPUT)); Pump(); }
void Report(const char* what) { std::printf("%s: %s\n", what, g_log.c_str()); g_log.clear(); }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  InitCommonControls();
  WNDCLASSW wc{}; wc.lpfnWndProc = ParentProc; wc.hInstance = instance; wc.lpszClassName = L"ProbeParent"; RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, L"ProbeParent", L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 600, 400, nullptr, nullptr, instance, nullptr);
  // Injected keys go to the foreground window, so without this they could land in another program.
  SetForegroundWindow(parent); Pump();
  HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 10, 120, 200, parent, (HMENU)7, instance, nullptr);
  for (const wchar_t* t : {L"Apple", L"Banana", L"Cherry", L"Date", L"Berry"}) SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)t);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo); Pump(); g_log.clear();
  Key(VK_DOWN); Report("combo closed Down");
  Key(VK_END); Report("combo closed End");
  Key(VK_HOME); Report("combo closed Home");
  Key(VK_NEXT); Report("combo closed PageDown");
  // Returns to the first item so that the letter search starts from a known place; what this key
  // logs is dropped.
  Key(VK_HOME); g_log.clear();
  // The list is unsorted, so Cherry, the one item starting with C, has index 2. The selection is
  // printed without a line break and so stands in front of Report's text.
  Key('C'); std::printf("sel=%d ", (int)SendMessageW(combo, CB_GETCURSEL, 0, 0)); Report("combo closed letter C");
  // From index 2, two presses reach index 0. The next Up then has nowhere to go and shows whether
  // a key that changes nothing still notifies.
  Key(VK_UP); Key(VK_UP); g_log.clear();
  Key(VK_UP); Report("combo closed Up at top? ");
  Key(VK_F4); Report("F4 open"); Key(VK_DOWN); Report("open Down"); Key(VK_RETURN); Report("open Enter");
  // Only Escape's notifications are kept. The printed index tells whether the move made in the
  // open list outlives the cancel.
  Key(VK_F4); Key(VK_DOWN); g_log.clear(); Key(VK_ESCAPE); std::printf("sel=%d ", (int)SendMessageW(combo, CB_GETCURSEL, 0, 0)); Report("open Down Escape");

  // Without LBS_NOTIFY the list box would not report selection changes to its parent.
  HWND list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY, 150, 10, 100, 100, parent, (HMENU)1, instance, nullptr);
  for (const wchar_t* t : {L"One", L"Two", L"Three"}) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)t);
  SetFocus(list); Pump(); g_log.clear();
  Key(VK_DOWN); Report("listbox Down (no sel)"); Key(VK_DOWN); Report("listbox Down");
  Key('O'); Report("listbox letter O");

  HWND lv = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 260, 10, 150, 100, parent, (HMENU)2, instance, nullptr);
  LVCOLUMNW col{}; col.mask = LVCF_WIDTH; col.cx = 100; SendMessageW(lv, LVM_INSERTCOLUMNW, 0, (LPARAM)&col);
  for (int i = 0; i < 3; ++i) { LVITEMW it{}; it.mask = LVIF_TEXT; it.iItem = i; it.pszText = const_cast<LPWSTR>(L"X"); SendMessageW(lv, LVM_INSERTITEMW, 0, (LPARAM)&it); }
  SetFocus(lv); Pump(); g_log.clear();
  Key(VK_DOWN); Report("listview Down (none focused)"); Key(VK_DOWN); Report("listview Down"); Key(VK_SPACE); Report("listview Space");

  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 420, 10, 150, 100, parent, (HMENU)3, instance, nullptr);
  HTREEITEM items[2];
  for (int i = 0; i < 2; ++i) { TVINSERTSTRUCTW in{}; in.hParent = TVI_ROOT; in.hInsertAfter = TVI_LAST; in.item.mask = TVIF_TEXT; in.item.pszText = const_cast<LPWSTR>(L"Item"); items[i] = (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in); }
  // Selecting the first item before the log is cleared keeps this change out of the finding and
  // gives Down a second item to move to.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)items[0]);
  SetFocus(tree); Pump(); g_log.clear();
  Key(VK_DOWN); Report("tree Down");

  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"5", WS_CHILD | WS_VISIBLE | ES_NUMBER, 10, 150, 60, 20, parent, (HMENU)4, instance, nullptr);
  // UDS_ARROWKEYS lets the up-down act on arrow keys pressed in its buddy, which is why the edit
  // gets the focus below. UDS_SETBUDDYINT writes the new position into the edit's text.
  HWND ud = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 0, parent, (HMENU)5, instance, nullptr);
  SendMessageW(ud, UDM_SETBUDDY, (WPARAM)edit, 0); SendMessageW(ud, UDM_SETRANGE32, 0, 10); SendMessageW(ud, UDM_SETPOS32, 0, 5);
  SetFocus(edit); Pump(); g_log.clear();
  Key(VK_UP); wchar_t t[16]; GetWindowTextW(edit, t, 16); std::printf("edit=%ls ", t); Report("updown buddy Up");

  HWND tb = CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 150, 150, 30, parent, (HMENU)6, instance, nullptr);
  // Position 50 in a range of 0 to 100 leaves room for the line step, the page step of 10 and the
  // jump to the start, so none of the three keys is stopped by an end.
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100)); SendMessageW(tb, TBM_SETPOS, TRUE, 50); SendMessageW(tb, TBM_SETPAGESIZE, 0, 10);
  SetFocus(tb); Pump(); g_log.clear();
  Key(VK_RIGHT); Report("trackbar Right"); Key(VK_NEXT); Report("trackbar PageDown"); Key(VK_HOME); Report("trackbar Home");

  HWND check = CreateWindowExW(0, L"Button", L"c", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 200, 60, 20, parent, (HMENU)8, instance, nullptr);
  SetFocus(check); Pump(); g_log.clear();
  Key(VK_SPACE); std::printf("checked=%d ", (int)SendMessageW(check, BM_GETCHECK, 0, 0)); Report("checkbox Space");
  DestroyWindow(parent);

  // Radio arrows inside a dialog-like parent: IsDialogMessage moves and checks.
  HWND dlgp = CreateWindowExW(WS_EX_CONTROLPARENT, L"ProbeParent", L"radios", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr, instance, nullptr);
  // WS_GROUP stands on the first button only, so the second belongs to the same group and an arrow
  // key can move between them.
  HWND r1 = CreateWindowExW(0, L"Button", L"r1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10, 10, 60, 20, dlgp, (HMENU)11, instance, nullptr);
  HWND r2 = CreateWindowExW(0, L"Button", L"r2", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 40, 60, 20, dlgp, (HMENU)12, instance, nullptr);
  SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
  SetForegroundWindow(dlgp); SetFocus(r1); Pump(); g_log.clear();
  Key(VK_DOWN); std::printf("r2=%d focus=%d ", (int)SendMessageW(r2, BM_GETCHECK, 0, 0), GetFocus() == r2); Report("radio Down");
  DestroyWindow(dlgp);
  return 0;
}
