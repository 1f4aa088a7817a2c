// The form-overlay name box ("EDT_D053_FormOverlayName",
// "EDT_T014_FormOverlayName"): its text is written whenever it loses the
// focus, whichever button takes it; its range message names the feature.
#pragma once

#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_FormOverlayName : public CEditBoxSBCS {
 public:
  using CEditBoxSBCS::CEditBoxSBCS;

  // The text to the adapter and written, with a refresh when the value
  // changed, unless IsInvalidText refuses it; 1.
  LRESULT OnKillFocus(CMsgInfo& message) override;
  void ShowRangeError() override;
};

}  // namespace Qvpf
