// One window message on its way to the displays and controls: the message,
// its parameters, the dialog or page that received it, and whether the
// display's refresh was already posted for it, so that one user action
// refreshes the display once however many controls changed a setting.
#pragma once

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

class CMsgInfo {
 public:
  CMsgInfo(UINT message, WPARAM wParam, LPARAM lParam, HWND dialog)
      : message(message), wParam(wParam), lParam(lParam), dialog(dialog) {}
  virtual ~CMsgInfo() = default;

  // The control window the message is about; null when it names none.
  HWND GetControlWindow() const;
  // Posts WM_DSP_REFRESH to the dialog window, once per record; nothing
  // without a dialog window.
  void PostRefresh();

  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HWND dialog;
  bool refreshPosted = false;
};

}  // namespace Qvpf
