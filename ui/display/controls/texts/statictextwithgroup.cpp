/*
 * Goes past CStaticText's empty SetTitleFont to the one in CCtrlBase.
 */
#include "ui/display/controls/texts/statictextwithgroup.h"

namespace Qvpf {

void CStaticTextWithGroup::SetTitleFont() { CCtrlBase::SetTitleFont(); }

}  // namespace Qvpf
