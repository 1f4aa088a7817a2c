/*
 * Connects the --window display to the host's input, message boxes and common dialogs. A null
 * display means the option was not given, and each part then does nothing. The two classes change
 * process-wide hooks in their constructors and undo that in their destructors.
 */
#include "host/prnhost/ui/window_option.h"

#include "platform/htmlhelp.h"

namespace prnhost {

std::unique_ptr<qvplat::display::WindowDisplay> OpenWindowDisplay(const Args& args) {
  if (!args.Flag("--window")) return nullptr;
  std::string error;
  std::unique_ptr<qvplat::display::WindowDisplay> display = qvplat::display::WindowDisplay::Open(&error);
  if (!display) throw UsageError{"--window: " + error};
  return display;
}

std::function<std::optional<std::string>(HWND)> WindowInput(qvplat::display::WindowDisplay* display) {
  if (display == nullptr) return nullptr;
  // Captures the bare pointer, so the display must outlive the returned function.
  return [display](HWND modal) { return display->Next(modal); };
}

WindowMessageBoxes::WindowMessageBoxes(qvplat::display::WindowDisplay* display, std::function<bool()> personsTurn) {
  if (display == nullptr) return;
  installed_ = true;
  before_ = qvplat::test::CurrentMessageBoxCallback();
  // The earlier callback is copied into the lambda, which therefore needs nothing from this
  // object; personsTurn is asked anew for each box.
  qvplat::test::SetMessageBoxCallback([before = before_, personsTurn = std::move(personsTurn)](
                                          const qvplat::test::MessageBoxRequest& request) {
    qvplat::test::MessageBoxAnswer answer{request.defaultButton, false};
    if (!personsTurn()) return before ? before(request) : answer;
    // The default button when the person closed the window meanwhile.
    qvplat::test::AnswerInBoxWindow(request, &answer);
    return answer;
  });
}

WindowMessageBoxes::~WindowMessageBoxes() {
  // Nested instances must end in reverse order, or an outdated callback is put back.
  if (installed_) qvplat::test::SetMessageBoxCallback(before_);
}

WindowCommonDialogs::WindowCommonDialogs(qvplat::display::WindowDisplay* display, std::function<bool()> personsTurn) {
  if (display == nullptr) return;
  installed_ = true;
  qvplat::test::ShowCommonDialogsInWindows(std::move(personsTurn));
  qvplat::test::ShowHelpInWindow(true);
}

WindowCommonDialogs::~WindowCommonDialogs() {
  if (!installed_) return;
  qvplat::test::ShowCommonDialogsInWindows(nullptr);
  qvplat::test::ShowHelpInWindow(false);
}

}  // namespace prnhost
