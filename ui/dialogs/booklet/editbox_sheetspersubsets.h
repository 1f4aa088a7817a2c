// The booklet dialogs' sheets-per-subset box: a number typed past the
// fold-and-staple limit is kept, and the finishing and folding are turned
// off instead (directly, without a message).
#pragma once

#include "ui/display/controls/edits/editbox_value.h"

namespace Qvpf {

class CEditBox_SheetsPerSubsets : public CEditBox_Value {
 public:
  using CEditBox_Value::CEditBox_Value;
  LRESULT OnKillFocus(CMsgInfo& message) override;
};

}  // namespace Qvpf
