// The window system's windows on a real display: each visible top-level
// window is shown in a window of the X display with the pixels the PNG
// pictures have, and the person's mouse and keyboard reach the window system
// as the host platform's input would. Only the host tool links this; the
// plug-ins never see a display.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/wintypes.h"

namespace qvplat::display {

class WindowDisplay {
 public:
  // Opens the display named by DISPLAY; nullptr (with the reason in
  // `error`) when there is none or it cannot be opened.
  static std::unique_ptr<WindowDisplay> Open(std::string* error);
  // A display without a screen (SDL's dummy video driver): the same
  // windows and input, for tests that queue the display's events
  // themselves (SDL_PushEvent).
  static std::unique_ptr<WindowDisplay> OpenWithoutScreen(std::string* error);
  virtual ~WindowDisplay() = default;

  // The input driver's next user action for the innermost modal window:
  // shows what the windows draw, waits for the person (or a timer that is
  // due), feeds what they did into the message queue and answers an action
  // that only lets the loop dispatch it. nullopt once the person closed the
  // outermost window: the loop ends as Escape ends it (Cancel).
  virtual std::optional<std::string> Next(HWND modal) = 0;

  // Shows the windows as they are now (no waiting).
  virtual void Refresh() = 0;
};

}  // namespace qvplat::display
