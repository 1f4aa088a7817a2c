#include "ui/display/htmlhelp.h"

#include <atomic>
#include <mutex>

#include "platform/htmlhelp.h"

namespace Qvpf {
namespace {

std::atomic<bool> g_mayBeOpen{false};

}  // namespace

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
  if (entry == nullptr) return nullptr;
  if (command != HH_GET_WIN_HANDLE && command != HH_CLOSE_ALL) g_mayBeOpen.store(true, std::memory_order_relaxed);
  return entry(caller, file, command, data);
}

bool HtmlHelpMayBeOpen() { return g_mayBeOpen.load(std::memory_order_relaxed); }

}  // namespace Qvpf
