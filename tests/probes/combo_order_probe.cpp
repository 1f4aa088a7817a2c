// Probe of the combo box's notification order when an item of its dropped
// list is chosen with the mouse, and of the tree view's order of NM_CLICK
// and the selection. Built with the mingw compiler and run under wine64 as a
// black box (neither is part of the build):
//   x86_64-w64-mingw32-g++ -O1 -municode -o combo_order_probe.exe combo_order_probe.cpp -mwindows -static -lcomctl32
//   xvfb-run -a /usr/lib/wine/wine64 combo_order_probe.exe
// It prints one line per finding; docs/platform.md ("Common controls")
// lists the results.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

std::string g_log;

void Log(const char* text) {
  if (!g_log.empty()) g_log += ",";
  g_log += text;
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      switch (HIWORD(wParam)) {
        case CBN_DROPDOWN: Log("CBN_DROPDOWN"); break;
        case CBN_SELCHANGE: Log("CBN_SELCHANGE"); break;
        case CBN_SELENDOK: Log("CBN_SELENDOK"); break;
        case CBN_SELENDCANCEL: Log("CBN_SELENDCANCEL"); break;
        case CBN_CLOSEUP: Log("CBN_CLOSEUP"); break;
        default: break;
      }
      return 0;
    case WM_NOTIFY: {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->code == NM_CLICK) Log("NM_CLICK");
      if (hdr->code == TVN_SELCHANGEDW) Log("TVN_SELCHANGED");
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void Pump() {
  MSG m;
  for (int i = 0; i < 50; ++i) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(10);
  }
}

void ClickAt(HWND hwnd, POINT client, bool together = false) {
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  SetCursorPos(screen.x, screen.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // Both halves at once: a tree view's press runs its own drag-detection
  // loop until the button is released.
  SendInput(together ? 2 : 1, &input[0], sizeof(INPUT));
  Pump();
  if (!together) {
    SendInput(1, &input[1], sizeof(INPUT));
    Pump();
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  InitCommonControls();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ParentProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"ProbeParent";
  RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, L"ProbeParent", L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                                nullptr, instance, nullptr);
  HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 200, parent,
                               reinterpret_cast<HMENU>(7), instance, nullptr);
  for (const wchar_t* t : {L"A", L"B", L"C"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  Pump();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  ClickAt(combo, POINT{(info.rcButton.left + info.rcButton.right) / 2, (info.rcButton.top + info.rcButton.bottom) / 2});
  RECT item{};
  SendMessageW(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  ClickAt(info.hwndList, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  std::printf("combo choice by mouse: %s\n", g_log.c_str());

  g_log.clear();
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 150, 10, 200, 200, parent,
                              reinterpret_cast<HMENU>(8), instance, nullptr);
  TVINSERTSTRUCTW in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  in.item.pszText = const_cast<LPWSTR>(L"Item");
  HTREEITEM h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = h;
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  Pump();
  ClickAt(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, true);
  std::printf("tree view click: %s\n", g_log.c_str());
  DestroyWindow(parent);
  return 0;
}
