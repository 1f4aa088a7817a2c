// HtmlHelpW, the help viewer, exported by the built-in module "hhctrl.ocx"
// (callers load it on first use and ask for "HtmlHelpW"). No viewer is
// shown: every call is recorded (qvplat::test::HtmlHelpCalls) and answered
// as the viewer would for the commands the plug-ins use.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "platform/winwindow.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_FINDER 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_GET_WIN_HANDLE 0x0006
#define HH_HELP_CONTEXT 0x000F
#define HH_CLOSE_ALL 0x0012

using PFN_HTMLHELPW = HWND (*)(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

// - HH_DISPLAY_TOPIC, HH_DISPLAY_TOC, HH_DISPLAY_INDEX, HH_DISPLAY_SEARCH
//   and HH_HELP_CONTEXT with a file open the viewer's window "main" for the
//   file (the part of pszFile before "::" or ">", compared without case)
//   and answer its handle. The handle is not a window: it only tells that
//   the viewer is open.
// - HH_GET_WIN_HANDLE: pszFile is the help file, dwData points to the
//   window type's name; the handle while that window of the file is open,
//   else null.
// - HH_CLOSE_ALL closes every viewer window and answers null.
// - Anything else (or no file where one is needed) answers null.
HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

namespace qvplat::test {

struct HtmlHelpCall {
  HWND caller = nullptr;
  std::u16string file;  // as passed; empty for null
  UINT command = 0;
  // HH_GET_WIN_HANDLE: the window type's name; other commands: dwData as
  // decimal text.
  std::u16string data;
  HWND answer = nullptr;
};

// The calls since the last reset or clear, in order: the latest 256 of them.
std::vector<HtmlHelpCall> HtmlHelpCalls();
void ClearHtmlHelpCalls();

// With a display there is no help viewer to start: while `shown` is true,
// a command that opens the viewer shows the help file and topic in a window
// of its own (class "#32770", title "Help"; one per help file, reused),
// whose handle is then the viewer's; Close or the window's close button
// closes it, as HH_CLOSE_ALL does. The reset turns it off.
void ShowHelpInWindow(bool shown);

}  // namespace qvplat::test
