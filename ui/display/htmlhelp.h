// The help viewer of the displays and controls: HtmlHelpW of the module
// "hhctrl.ocx", loaded on the first call and kept for the process. When the
// module cannot be loaded, or lacks the function, nothing is shown and the
// answer is null.
#pragma once

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

HWND CallHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// Whether a call through CallHtmlHelp may have opened a help window: false
// until a command other than a window query or the closing of all windows
// reached the viewer. The displays' help goes through CallHtmlHelp alone,
// so while this is false none of their help windows is open.
bool HtmlHelpMayBeOpen();

}  // namespace Qvpf
