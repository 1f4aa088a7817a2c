// The paper sizes as menu items ("MI_PaperSize"): the display names as
// they stand, one separator between the standard sizes and the forms that
// follow them, the custom size showing its current dimensions. Choosing
// the custom size opens its dialog instead of choosing it; choosing any
// other size changes "PaperSize" under the constraints.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuitems.h"

namespace Qvpf {

class CMenuItems_PaperSize : public CMenuItems {
 public:
  using CMenuItems::CMenuItems;

  bool HandleCommand(WORD commandId) override;
  WString GetOptionText(unsigned optionIndex) override;
  // True once: after the first standard size (form type 0) whose next
  // shown size is a form of type 1, 2 or 3.
  bool HasSeparatorAfter(unsigned optionIndex) override;
  // The separator's id takes no option.
  unsigned IndexOfCommand(WORD commandId) override;

  WORD GetSeparatorCommandId() const { return m_separatorCommandId; }

 private:
  // The "FormType" of an option of "PaperSize"; false when it cannot be
  // read.
  bool ReadFormType(unsigned optionIndex, int32_t& formType);

  WORD m_separatorCommandId = 0;
};

}  // namespace Qvpf
