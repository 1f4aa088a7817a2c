/*
 * Takes the title font by calling CCtrlBase's SetTitleFont by name.
 */
#include "ui/display/controls/statictextwithgroup.h"

namespace Qvpf {

void CStaticTextWithGroup::SetTitleFont() { CCtrlBase::SetTitleFont(); }

}  // namespace Qvpf
