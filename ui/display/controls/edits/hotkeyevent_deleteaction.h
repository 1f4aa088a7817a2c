// The key handler of boxes next to a Delete-type button that Alt+D presses:
// there Alt+D must not leave a box whose value is invalid, so the box takes
// the focus back instead of marking the Defaults key. Everything else is
// handled as by CHotKeyEvent.
#pragma once

#include "ui/display/controls/edits/hotkeyevent.h"

namespace Qvpf {

class CHotKeyEvent_DeleteAction : public CHotKeyEvent {
 public:
  using CHotKeyEvent::CHotKeyEvent;

  LRESULT Handle() override;
};

}  // namespace Qvpf
