// The comment box of the favorite save dialog
// ("EDT_D058_FavoriteCommentSave"): it starts with the comment of the
// favorite the tabs show.
#pragma once

#include "ui/display/controls/edits/editbox.h"

namespace Qvpf {

class CEditBox_CommentSave : public CEditBox {
 public:
  using CEditBox::CEditBox;

  // "FavoriteCommentSave" = the shown favorite's comment (empty when none
  // reads), then the box's activation.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // The box's text becomes "FavoriteCommentSave" (OK by the keyboard ends
  // the dialog without the box's end of editing); always true.
  bool Validate() override;
};

}  // namespace Qvpf
