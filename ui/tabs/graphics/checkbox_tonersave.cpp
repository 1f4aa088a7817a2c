/*
 * Hands the check box's state update to CarryStateToTitle, which also updates the box's own
 * window.
 */
#include "ui/tabs/graphics/checkbox_tonersave.h"

#include "ui/tabs/graphics/companionstate.h"

namespace Qvpf {

void CCheckBox_TonerSave::UpdateState() { CarryStateToTitle(*this, "TXT_T005_TonerSave", "TonerSaveTitle"); }

}  // namespace Qvpf
