// Probe of the platform's message orders that its documentation leaves open.
// Built with the mingw compiler and run under wine64 as a black box:
//   x86_64-w64-mingw32-g++ -O1 -o window_order_probe.exe window_order_probe.cpp -mwindows -static
//   wine64 window_order_probe.exe
// Each line printed is one finding; docs/platform.md lists the results.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string g_log;
HWND g_focusDuringKill = nullptr;
HWND g_other = nullptr;
// BM_GETCHECK answers 0, 1 or 2, so a printed 99 means that no BN_CLICKED arrived.
UINT g_checkInClick = 99;

void Log(const char* text) {
  if (!g_log.empty()) g_log += ",";
  g_log += text;
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      switch (HIWORD(wParam)) {
        case BN_CLICKED:
          Log("BN_CLICKED");
          // Asked while the notification is still being handled, so the answer shows the check
          // state the owner sees at that moment, not the state after the click has finished.
          g_checkInClick = static_cast<UINT>(SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0));
          break;
        case EN_UPDATE: Log("EN_UPDATE"); break;
        case EN_CHANGE: Log("EN_CHANGE"); break;
        case EN_MAXTEXT: Log("EN_MAXTEXT"); break;
        case EN_KILLFOCUS: Log("EN_KILLFOCUS"); break;
        case EN_SETFOCUS: Log("EN_SETFOCUS"); break;
        default: break;
      }
      // STN_CLICKED and BN_CLICKED are both 0, so a click on the label logs BN_CLICKED from the
      // switch above and then STN_CLICKED here.
      if (LOWORD(wParam) == 77 && HIWORD(wParam) == STN_CLICKED) Log("STN_CLICKED");
      return 0;
    case WM_HELP: Log("WM_HELP"); return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

WNDPROC g_childOriginal = nullptr;
// Stands in front of the edit's own procedure: it logs a message and then passes it on. A
// message's name therefore comes before any notification that the edit sends while handling it, as
// KILLFOCUS before EN_KILLFOCUS.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KILLFOCUS:
      g_focusDuringKill = GetFocus();
      Log("KILLFOCUS");
      break;
    case WM_SETFOCUS: Log("SETFOCUS"); break;
    case WM_KEYDOWN: Log("WM_KEYDOWN"); break;
    case 0x004D: Log("WM_KEYF1"); break;  // WM_KEYF1, undocumented
    case WM_HELP: Log("child WM_HELP"); break;
    case WM_LBUTTONUP: Log("WM_LBUTTONUP"); break;
    default: break;
  }
  return CallWindowProcW(g_childOriginal, hwnd, msg, wParam, lParam);
}

HWND g_parent = nullptr;
// Runs from the message box's own loop, the one place where the probe can look at the box while
// MessageBoxW has not yet returned.
void CALLBACK CloseBoxTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // Timers repeat, so this one is stopped before anything else. It belongs to no window, hence the
  // null handle and the identifier taken from the call.
  KillTimer(nullptr, id);
  Log(IsWindowEnabled(g_parent) ? "owner enabled" : "owner disabled");
  if (HWND box = FindWindowW(L"#32770", L"probe box")) {
    // The focus would sit on one of the box's buttons, so its parent is compared with the box.
    Log(GetFocus() != nullptr && GetParent(GetFocus()) == box ? "focus in the box" : "focus elsewhere");
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  }
}

// Handles what is already queued and returns without waiting, which suffices for messages the
// probe posts itself.
void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void Report(const char* what) {
  std::printf("%s: %s\n", what, g_log.c_str());
  g_log.clear();
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ParentProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ProbeParent";
  RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, L"ProbeParent", L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, wc.hInstance, nullptr);
  HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, parent,
                              reinterpret_cast<HMENU>(10), wc.hInstance, nullptr);
  HWND button = CreateWindowExW(0, L"Button", L"check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40, 100, 20,
                                parent, reinterpret_cast<HMENU>(11), wc.hInstance, nullptr);
  HWND label = CreateWindowExW(0, L"Static", L"label", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 70, 100, 20, parent,
                               reinterpret_cast<HMENU>(77), wc.hInstance, nullptr);
  if (parent == nullptr || edit == nullptr || button == nullptr || label == nullptr) {
    std::printf("cannot create the probe's windows (error %lu)\n", GetLastError());
    return 1;
  }
  g_other = button;
  // The edit's former procedure must be kept, since ChildProc forwards every message to it.
  g_childOriginal = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildProc)));
  Pump();

  // 1. Focus: the order of the notifications, and GetFocus during WM_KILLFOCUS.
  SetFocus(edit);
  Pump();
  g_log.clear();
  // SetFocus sends its focus messages before it returns, so the log can be reported without
  // pumping.
  SetFocus(button);
  Report("focus edit->button");
  std::printf("GetFocus during WM_KILLFOCUS: %s\n",
              g_focusDuringKill == button ? "the new window" : g_focusDuringKill == edit ? "the old window" : "other");

  // 2. F1: what a key press of F1 turns into.
  SetFocus(edit);
  Pump();
  g_log.clear();
  // Posted rather than sent, so that the key passes through TranslateMessage and DispatchMessageW
  // as a real one does. The last argument holds a repeat count of 1 and scan code 0x3B.
  PostMessageW(edit, WM_KEYDOWN, VK_F1, 0x003B0001);
  Pump();
  Report("F1 on an edit");

  // 3. BN_CLICKED comes after the automatic check box has toggled.
  g_log.clear();
  SendMessageW(button, BM_CLICK, 0, 0);
  Pump();
  Report("BM_CLICK on an auto check box");
  std::printf("BM_GETCHECK inside BN_CLICKED: %u\n", g_checkInClick);

  // 4. A static with SS_NOTIFY: STN_CLICKED on the press or the release.
  g_log.clear();
  SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // This marker splits the log: STN_CLICKED before it belongs to the press, after it to the
  // release.
  Log("(press done)");
  SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Report("press and release on an SS_NOTIFY static");

  // 5. Edit: WM_SETTEXT's notifications and the limit.
  g_log.clear();
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  // Eight characters against a limit of 4: the text printed below shows whether the limit cuts
  // text set by the program.
  SetWindowTextW(edit, L"abcdefgh");
  Report("WM_SETTEXT past the limit");
  wchar_t text[64] = {};
  GetWindowTextW(edit, text, 64);
  std::printf("text after WM_SETTEXT: %ls, EM_CANUNDO %d\n", text, static_cast<int>(SendMessageW(edit, EM_CANUNDO, 0, 0)));
  SetWindowTextW(edit, L"");
  g_log.clear();
  // The fifth and sixth characters are the ones past the limit, so the log shows how the edit
  // reports input that does not fit.
  for (wchar_t c : std::wstring(L"123456")) SendMessageW(edit, WM_CHAR, c, 1);
  Report("typing 123456 under a limit of 4");
  GetWindowTextW(edit, text, 64);
  std::printf("text after typing: %ls\n", text);
  // An empty selection after the fourth character makes the replacement an insertion into text
  // already at its limit.
  SendMessageW(edit, EM_SETSEL, 4, 4);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"xyz"));
  GetWindowTextW(edit, text, 64);
  std::printf("EM_REPLACESEL at the limit: %ls\n", text);
  // Zero lifts the limit of 4 back to the default maximum; otherwise it could interfere with the
  // undo steps.
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  SetWindowTextW(edit, L"ab");
  // Puts the caret at the end so that the typed letters follow "ab". The two undos then show
  // whether both letters go at once and whether a second undo brings them back.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SendMessageW(edit, WM_CHAR, L'c', 1);
  SendMessageW(edit, WM_CHAR, L'd', 1);
  SendMessageW(edit, EM_UNDO, 0, 0);
  GetWindowTextW(edit, text, 64);
  std::printf("after one EM_UNDO: %ls\n", text);
  SendMessageW(edit, EM_UNDO, 0, 0);
  GetWindowTextW(edit, text, 64);
  std::printf("after two EM_UNDOs: %ls\n", text);

  // 6. A message box over a focused edit: what the edit hears, and the owner.
  g_parent = parent;
  SetFocus(edit);
  Pump();
  g_log.clear();
  // Must be set before MessageBoxW, which blocks until the box closes. The 300 ms give the box
  // time to appear and take the focus.
  SetTimer(nullptr, 0, 300, &CloseBoxTimer);
  const int answer = MessageBoxW(parent, L"probe", L"probe box", MB_OKCANCEL);
  Log(GetFocus() == edit ? "focus back on the edit" : "focus not back");
  Report("MessageBoxW over a focused edit");
  // The timer closes the box with IDCANCEL, so the expected answer is 2.
  std::printf("answer %d, owner enabled after: %d\n", answer, IsWindowEnabled(parent) ? 1 : 0);
  DestroyWindow(parent);
  return 0;
}
