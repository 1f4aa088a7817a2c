// The help viewer of the displays and controls: HtmlHelpW of the module
// "hhctrl.ocx", loaded on the first call and kept for the process. When the
// module cannot be loaded, or lacks the function, nothing is shown and the
// answer is null.
#pragma once

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

HWND CallHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

}  // namespace Qvpf
