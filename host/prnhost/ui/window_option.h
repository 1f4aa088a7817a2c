// --window of `prnhost ui show` and `prnhost ui dialog`: the sheet or dialog
// opened in a window of the X display, taking the person's input once the
// given actions are done.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/prnhost/command.h"
#include "platform/display/window_display.h"

namespace prnhost {

// The display when the command line asks for --window; nullptr without it.
// Throws UsageError (exit 2) when there is no display to open.
std::unique_ptr<qvplat::display::WindowDisplay> OpenWindowDisplay(const Args& args);

// The input driver's callback over the display (empty without one).
std::function<std::optional<std::string>(HWND)> WindowInput(qvplat::display::WindowDisplay* display);

}  // namespace prnhost
