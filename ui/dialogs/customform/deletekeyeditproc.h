// The window procedure step of the edits next to a Delete button (the
// custom form's name and size edits; the favorites' name and comment edits
// take the same): the delete-key handling sees every message first, and
// only what it leaves goes to the edit's own procedure.
#pragma once

#include "platform/winwindow.h"
#include "ui/display/controls/edits/hotkeyevent_deleteaction.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

inline LRESULT DeleteKeyEditProc(CCtrlBase* control, IDataMgr* dataMgr, HWND window, HWND dialog, WNDPROC previous,
                                 CMsgInfo& message) {
  {
    CHotKeyEvent_DeleteAction event(message, dataMgr, control, window, dialog);
    if (event.Handle() != 0) return 0;
  }
  if (previous == nullptr) return static_cast<LRESULT>(E_FAIL);
  return CallWindowProcW(previous, window, message.message, message.wParam, message.lParam);
}

}  // namespace Qvpf
