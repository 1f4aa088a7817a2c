#include "ui/display/htmlhelp.h"

#include <mutex>

#include "platform/htmlhelp.h"

namespace Qvpf {

HWND CallHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  // The viewer is loaded once and never freed: its windows outlive the
  // display that opened them.
  static std::once_flag loaded;
  using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  static HtmlHelpFunction entry = nullptr;
  std::call_once(loaded, [] {
    HMODULE module = LoadLibraryW(WSTR("hhctrl.ocx"));
    if (module != nullptr) entry = reinterpret_cast<HtmlHelpFunction>(GetProcAddress(module, "HtmlHelpW"));
  });
  return entry != nullptr ? entry(caller, file, command, data) : nullptr;
}

}  // namespace Qvpf
