// The separator-location edit of the separators dialog
// ("EDT_D008_SeparatorLocations"). Its list is checked when the edit is
// left and when the dialog is confirmed: a valid list is stored at once;
// any other brings its message (68, or 70 for more than twenty numbers),
// the stored list back into the edit and the focus into it, and is never
// stored.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_SeparatorLocations : public CEditBoxSBCS {
 public:
  using CEditBoxSBCS::CEditBoxSBCS;

  // Once: the location adapter over the edit itself; false (and the edit
  // hidden) when its feature is not available.
  bool Initialize(CToolTip* toolTip) override;
  // Valid while the edit is dimmed or hidden; otherwise the check and the
  // store of the kill focus.
  bool Validate() override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  // At most kSeparatorTextLimit characters of the window text.
  WString GetText() override;

 private:
  // Stores a valid `text`; refuses any other as the class comment says.
  bool CheckAndStore(const WString& text);
};

// The message of a list code: 68 for codes 1 to 3, 70 for code 4, none
// for 0; the edit's dialog owns it.
void ShowSeparatorLocationsError(CEditBox* edit, int32_t code);

}  // namespace Qvpf
