// The Basic tab's zoom box ("EDT_T013_SpecifyZoomValue"). It is read-only
// while the application's zoom is not used ("ApplicationZoom" "Off") and
// nothing else sets a zoom (no N-up and no page layout, or a poster); a
// committed value runs the poster check.
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox_value.h"

namespace Qvpf {

class CEditBox_ApplicationZoom : public CEditBox_Value {
 public:
  using CEditBox_Value::CEditBox_Value;

  // The read-only rule, then the content and the value, every time.
  void Update(uint32_t flags, bool valueChanged) override;
  // The number box's commit; after a committed value the poster check and
  // its message.
  LRESULT OnKillFocus(CMsgInfo& message) override;
  // No text is refused while the box is read-only with "ApplicationZoom"
  // "Off" (nobody can type into it); a box that can be typed into takes
  // numbers within the limits only.
  bool IsInvalidText(WString& text) override;

  bool IsReadOnly() const { return m_readOnly; }
  // The rule of Update, on the current settings.
  bool ShouldBeReadOnly();

 private:
  bool m_readOnly = false;
};

}  // namespace Qvpf
