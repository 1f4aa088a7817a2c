// HtmlHelpW: the help viewer as a recorder. The viewer's windows are
// remembered by help file, so that a caller can ask whether one is open
// before it closes them all. Headless, nothing is drawn; with a display the
// file and topic asked for are shown in a window of their own, since no
// viewer exists here to show them.
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/htmlhelp.h"
#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/winfile.h"
#include "platform/wingdi.h"
#include "platform/winstring.h"
#include "platform/winsync.h"
#include "platform/winwindow.h"

namespace qvplat {
namespace {

// The value that stands for the viewer's open window: not a window handle
// (never in the window table), only a sign that the viewer is open.
const HWND kViewerHandle = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0010));

// The calls kept: the latest, so that a process that opens sheets all its
// life (each closes the viewer's windows) does not grow by every call.
constexpr size_t kKeptCalls = 256;

struct HelpState {
  std::mutex lock;
  std::vector<test::HtmlHelpCall> calls;
  // The help files with an open viewer window, folded to lower case.
  std::set<std::u16string> open;
  bool inWindow = false;
  std::map<std::u16string, HWND> windows;  // by folded help file, with a display
};
HelpState& Help() {
  static HelpState state;
  return state;
}

// The help file of a viewer path: the part before "::" (a topic) or ">"
// (a window type), without regard to case.
std::u16string HelpFileOf(LPCWSTR path) {
  std::u16string file = path == nullptr ? std::u16string() : std::u16string(path);
  const size_t topic = file.find(u"::");
  if (topic != std::u16string::npos) file.resize(topic);
  const size_t window = file.find(u'>');
  if (window != std::u16string::npos) file.resize(window);
  std::u16string folded = file;
  if (!folded.empty()) CharLowerW(folded.data());
  return folded;
}

[[maybe_unused]] const bool kHelpRegistered = [] {
  RegisterReset([] {
    HelpState& state = Help();
    std::lock_guard<std::mutex> guard(state.lock);
    state.calls.clear();
    state.open.clear();
    state.inWindow = false;
    state.windows.clear();
  });
  RegisterSystemExport(u"hhctrl.ocx", "HtmlHelpW", reinterpret_cast<FARPROC>(&HtmlHelpW));
  return true;
}();

constexpr int kHelpText = 100;

// The help window's procedure: Close (or the close button, which the dialog
// class makes IDCANCEL) destroys it, and the viewer forgets it.
INT_PTR CALLBACK HelpWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    DestroyWindow(hwnd);
    return TRUE;
  }
  if (msg == WM_DESTROY) {
    HelpState& state = Help();
    std::lock_guard<std::mutex> guard(state.lock);
    for (auto it = state.windows.begin(); it != state.windows.end(); ++it) {
      if (it->second == hwnd) {
        state.open.erase(it->first);
        state.windows.erase(it);
        break;
      }
    }
  }
  return FALSE;
}

// The first line of a help file that is plain text (the samples' are), to
// show beside its name; nothing for another file.
std::u16string FirstTextLine(const std::u16string& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  char buffer[200] = {};
  DWORD read = 0;
  ReadFile(h, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(h);
  std::u16string line;
  for (DWORD i = 0; i < read && buffer[i] != '\n' && buffer[i] != '\r'; ++i) {
    const auto c = static_cast<unsigned char>(buffer[i]);
    if (c < 0x20 || c > 0x7E) return {};
    line.push_back(static_cast<char16_t>(c));
  }
  return line;
}

// What the window says: the file, the topic asked for, and the file's own
// first line when it is text.
std::u16string HelpText(LPCWSTR path, UINT command, DWORD_PTR data) {
  std::u16string file = path == nullptr ? std::u16string() : std::u16string(path);
  std::u16string topic;
  if (const size_t at = file.find(u"::"); at != std::u16string::npos) {
    topic = file.substr(at + 2);
    file.resize(at);
  }
  if (const size_t at = file.find(u'>'); at != std::u16string::npos) file.resize(at);
  if (command == HH_HELP_CONTEXT) {
    topic = u"context " + FromUtf8(std::to_string(data));
  } else if (command == HH_DISPLAY_TOPIC && topic.empty() && data != 0) {
    topic = reinterpret_cast<LPCWSTR>(data);
  } else if (command == HH_DISPLAY_TOC) {
    topic = u"contents";
  } else if (command == HH_DISPLAY_INDEX) {
    topic = u"index";
  } else if (command == HH_DISPLAY_SEARCH) {
    topic = u"search";
  }
  std::u16string text = u"Help file: " + file + u"\nTopic: " + (topic.empty() ? u"(the start page)" : topic);
  if (const std::u16string first = FirstTextLine(file); !first.empty()) text += u"\n\n" + first;
  return text;
}

// The window for `folded`'s file, made on first use and shown again with the
// new topic.
HWND ShowHelpWindow(HWND caller, const std::u16string& folded, const std::u16string& text) {
  HWND window = nullptr;
  {
    HelpState& state = Help();
    std::lock_guard<std::mutex> guard(state.lock);
    if (auto it = state.windows.find(folded); it != state.windows.end() && IsWindow(it->second)) window = it->second;
  }
  if (window == nullptr) {
    RECT over{0, 0, 640, 480};
    if (caller != nullptr && IsWindow(caller)) GetWindowRect(GetAncestor(caller, GA_ROOT), &over);
    window = CreateWindowExW(0, u"#32770", u"Help", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                             over.left + 40, over.top + 40, 480, 200, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return nullptr;
    SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&HelpWindowProc));
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    HWND label = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 12, 12, 450, 110, window,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kHelpText)), nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, font, FALSE);
    HWND close = CreateWindowExW(0, u"Button", u"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 386,
                                 132, 75, 23, window, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(IDOK)), nullptr,
                                 nullptr);
    SendMessageW(close, WM_SETFONT, font, FALSE);
    HelpState& state = Help();
    std::lock_guard<std::mutex> guard(state.lock);
    state.windows[folded] = window;
  }
  SetDlgItemTextW(window, kHelpText, text.c_str());
  ShowWindow(window, SW_SHOW);
  return window;
}

void CloseHelpWindows() {
  std::map<std::u16string, HWND> windows;
  {
    HelpState& state = Help();
    std::lock_guard<std::mutex> guard(state.lock);
    windows = state.windows;
  }
  for (const auto& [file, window] : windows) {
    if (IsWindow(window)) DestroyWindow(window);
  }
}

}  // namespace

namespace test {

void ShowHelpInWindow(bool shown) {
  {
    HelpState& state = Help();
    std::lock_guard<std::mutex> guard(state.lock);
    state.inWindow = shown;
  }
  if (!shown) CloseHelpWindows();
}


std::vector<HtmlHelpCall> HtmlHelpCalls() {
  HelpState& state = Help();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.calls;
}

void ClearHtmlHelpCalls() {
  HelpState& state = Help();
  std::lock_guard<std::mutex> guard(state.lock);
  state.calls.clear();
}

}  // namespace test
}  // namespace qvplat

HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  using qvplat::Help;
  qvplat::test::HtmlHelpCall call;
  call.caller = hwndCaller;
  call.file = pszFile == nullptr ? std::u16string() : std::u16string(pszFile);
  call.command = uCommand;
  const std::u16string file = qvplat::HelpFileOf(pszFile);
  auto& state = Help();
  bool inWindow = false;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    inWindow = state.inWindow;
  }
  const bool opens = uCommand == HH_DISPLAY_TOPIC || uCommand == HH_DISPLAY_TOC || uCommand == HH_DISPLAY_INDEX ||
                     uCommand == HH_DISPLAY_SEARCH || uCommand == HH_HELP_CONTEXT;
  // The window is made outside the lock: its messages reach the viewer's
  // state.
  HWND shown = nullptr;
  if (inWindow && opens && !file.empty()) shown = qvplat::ShowHelpWindow(hwndCaller, file, qvplat::HelpText(pszFile, uCommand, dwData));
  if (inWindow && uCommand == HH_CLOSE_ALL) qvplat::CloseHelpWindows();
  std::lock_guard<std::mutex> guard(state.lock);
  switch (uCommand) {
    case HH_DISPLAY_TOPIC:
    case HH_DISPLAY_TOC:
    case HH_DISPLAY_INDEX:
    case HH_DISPLAY_SEARCH:
    case HH_HELP_CONTEXT:
      call.data = std::u16string();
      for (char c : std::to_string(dwData)) call.data.push_back(static_cast<char16_t>(c));
      if (!file.empty()) {
        state.open.insert(file);
        call.answer = shown != nullptr ? shown : qvplat::kViewerHandle;
      }
      break;
    case HH_GET_WIN_HANDLE: {
      const auto* type = reinterpret_cast<LPCWSTR>(dwData);
      if (type != nullptr) call.data = type;
      std::u16string folded = call.data;
      if (!folded.empty()) CharLowerW(folded.data());
      // The viewer opens its topics in its window "main".
      if (folded == u"main" && state.open.count(file) != 0) {
        const auto it = state.windows.find(file);
        call.answer = it != state.windows.end() ? it->second : qvplat::kViewerHandle;
      }
      break;
    }
    case HH_CLOSE_ALL: state.open.clear(); break;
    default: break;
  }
  if (state.calls.size() >= qvplat::kKeptCalls) state.calls.erase(state.calls.begin());
  state.calls.push_back(call);
  return call.answer;
}
