// The key handler that subclassed edit windows (the edit boxes and the
// edit part of edit-combos) run for every message before their old window
// procedure sees it. It is made on the stack for one message:
//
//   CHotKeyEvent event(message, dataMgr, control, editWindow, dialog);
//   if (const LRESULT r = event.Handle()) return r;
//   return CallWindowProcW(previous, editWindow, ...);
//
// F1 hands the help request to the control while its value is valid;
// Alt+D marks "IsDefultCancelBtnDown" while it is held, so that the box does
// not complain when it loses the focus to a Defaults or Cancel button;
// Alt+H marks the help key; Alt+<accelerator> of any control of the display
// ("HotKeyTable", refreshed through WM_DSP_HOTKEYS) first validates the
// focused box, which keeps the focus while its value is invalid. Every other
// message answers 0 (not handled) and goes on to the old procedure.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

class CCtrlBase;
class CMsgInfo;
class IDataMgr;

// The virtual-key code that the accelerator character stands for: the
// digits and the letters of either case map to the code of their key (the
// capital letter's); 0 for every other character and for d, D, h and H,
// whose Alt keys the handler keeps for itself.
uint16_t HotKeyVirtualKey(char character);

class CHotKeyEvent {
 public:
  // `control` is the control whose window got the message, `window` the
  // window that gets the focus back (the edit box itself or the edit part
  // of an edit-combo), `dialog` the display's window. None is owned.
  CHotKeyEvent(CMsgInfo& message, IDataMgr* dataMgr, CCtrlBase* control, HWND window, HWND dialog);
  CHotKeyEvent(const CHotKeyEvent&) = delete;
  CHotKeyEvent& operator=(const CHotKeyEvent&) = delete;
  virtual ~CHotKeyEvent();

  // Not 0 when the message was handled (the result for the window
  // procedure); 0 to pass it on.
  virtual LRESULT Handle();

 protected:
  CMsgInfo& m_message;
  IDataMgr* m_dataMgr;
  CCtrlBase* m_control;
  HWND m_window;
  HWND m_dialog;
};

}  // namespace Qvpf
