#include "host/prnhost/ui/window_option.h"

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
  return [display](HWND modal) { return display->Next(modal); };
}

}  // namespace prnhost
