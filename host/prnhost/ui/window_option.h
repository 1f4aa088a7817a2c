// --window of `prnhost ui show` and `prnhost ui dialog`: the sheet or dialog
// opened in a window of the X display, taking the person's input once the
// given actions are done.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/prnhost/command.h"
#include "platform/commdlg.h"
#include "platform/display/window_display.h"
#include "platform/winuser.h"

namespace prnhost {

// The display when the command line asks for --window; nullptr without it.
// Throws UsageError (exit 2) when there is no display to open.
std::unique_ptr<qvplat::display::WindowDisplay> OpenWindowDisplay(const Args& args);

// The input driver's callback over the display (empty without one).
std::function<std::optional<std::string>(HWND)> WindowInput(qvplat::display::WindowDisplay* display);

// While it lives, with a display, a message box that comes in the person's
// turn (`personsTurn` says when the given actions are done) is answered in
// its window on the display; other boxes are answered as before (the
// --answer script, the terminal, the default button). Without a display it
// does nothing.
class WindowMessageBoxes {
 public:
  WindowMessageBoxes(qvplat::display::WindowDisplay* display, std::function<bool()> personsTurn);
  ~WindowMessageBoxes();
  WindowMessageBoxes(const WindowMessageBoxes&) = delete;
  WindowMessageBoxes& operator=(const WindowMessageBoxes&) = delete;

 private:
  bool installed_ = false;
  qvplat::test::MessageBoxCallback before_;
};

// While it lives, with a display, a file dialog or colour or font chooser
// that comes in the person's turn is a window of its own on the display,
// which the person answers; before that turn the given actions answer them
// (`file:`, `color:`, `font:`). The help viewer's file and topic are shown
// in a window of their own meanwhile. Without a display it does nothing.
class WindowCommonDialogs {
 public:
  WindowCommonDialogs(qvplat::display::WindowDisplay* display, std::function<bool()> personsTurn);
  ~WindowCommonDialogs();
  WindowCommonDialogs(const WindowCommonDialogs&) = delete;
  WindowCommonDialogs& operator=(const WindowCommonDialogs&) = delete;

 private:
  bool installed_ = false;
};

}  // namespace prnhost
