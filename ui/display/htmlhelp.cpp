#include "ui/display/htmlhelp.h"

#include <mutex>

#include "platform/htmlhelp.h"

namespace Qvpf {

HWND CallHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  // The viewer is loaded once and never freed: its windows outlive the
  // display that opened them.
  static std::once_flag loaded;
  static PFN_HTMLHELPW entry = nullptr;
  std::call_once(loaded, [] {
    HMODULE module = LoadLibraryW(WSTR("hhctrl.ocx"));
    if (module != nullptr) entry = reinterpret_cast<PFN_HTMLHELPW>(GetProcAddress(module, "HtmlHelpW"));
  });
  return entry != nullptr ? entry(caller, file, command, data) : nullptr;
}

}  // namespace Qvpf
