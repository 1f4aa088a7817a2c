// The private window messages between the displays and controls of the
// user interface. Each is posted or sent with wParam and lParam 0 unless
// said otherwise.
#pragma once

#include "platform/winwindow.h"

namespace Qvpf {

// Refresh every control of the display (posted at most once per handled
// message, see CMsgInfo::PostRefresh).
inline constexpr UINT WM_DSP_REFRESH = WM_APP + 1;
// The job-type check of a tab page, posted once when the page opens.
inline constexpr UINT WM_DSP_CHECKJOBTYPE = WM_APP + 2;
// To a focused Cancel or Defaults button from the edit box that lost the
// focus to it; lParam is the edit box's dialog item id.
inline constexpr UINT WM_DSP_CANCELFOCUS = WM_APP + 3;
// Sent before "HotKeyTable" is read, so that the display updates it.
inline constexpr UINT WM_DSP_HOTKEYS = WM_APP + 4;

}  // namespace Qvpf
