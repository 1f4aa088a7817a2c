// HtmlHelpW: the help viewer as a recorder. The viewer's windows are
// remembered by help file, so that a caller can ask whether one is open
// before it closes them all; nothing is drawn.
#include <mutex>
#include <set>

#include "platform/htmlhelp.h"
#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/winstring.h"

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
  });
  RegisterSystemExport(u"hhctrl.ocx", "HtmlHelpW", reinterpret_cast<FARPROC>(&HtmlHelpW));
  return true;
}();

}  // namespace

namespace test {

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
        call.answer = qvplat::kViewerHandle;
      }
      break;
    case HH_GET_WIN_HANDLE: {
      const auto* type = reinterpret_cast<LPCWSTR>(dwData);
      if (type != nullptr) call.data = type;
      std::u16string folded = call.data;
      if (!folded.empty()) CharLowerW(folded.data());
      // The viewer opens its topics in its window "main".
      if (folded == u"main" && state.open.count(file) != 0) call.answer = qvplat::kViewerHandle;
      break;
    }
    case HH_CLOSE_ALL: state.open.clear(); break;
    default: break;
  }
  if (state.calls.size() >= qvplat::kKeptCalls) state.calls.erase(state.calls.begin());
  state.calls.push_back(call);
  return call.answer;
}
