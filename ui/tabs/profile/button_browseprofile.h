// A profile's browse button ("BTN_C002_Pro_BrowseMonitor" for the monitor
// profile, "BTN_C002_InputImage" for the input image's): the open-file
// dialog in the system's colour folder, again after each picked file that
// fails its check, until a file passes (it becomes the profile's picked
// file) or the user cancels (nothing changes).
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_BrowseProFile : public CButton {
 public:
  using CButton::CButton;

  // A click browses, then posts a refresh; 1.
  LRESULT OnCommand(CMsgInfo& message) override;
  // True when a file was picked and stored.
  virtual bool Browse();

  // The system directory's "\Spool\Drivers\Color", empty when the system
  // directory cannot be read.
  static WString ColourFolder();
};

}  // namespace Qvpf
