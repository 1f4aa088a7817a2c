/*
 * Works as the check box does, but with its own title feature deciding whether the shared title
 * follows.
 */
#include "ui/tabs/graphics/combobox_tonersave.h"

#include "ui/tabs/graphics/companionstate.h"

namespace Qvpf {

void CComboBox_TonerSave::UpdateState() {
  CarryStateToTitle(*this, "TXT_T005_TonerSave", "TonerSaveTitleComboBox");
}

}  // namespace Qvpf
