/*
 * Gives back the state it is handed, with no change for permission.
 */
#include "ui/display/controls/texts/statictext_info.h"

namespace Qvpf {

DisplayState CStaticText_Info::ApplyPermissionState(DisplayState state) { return state; }

}  // namespace Qvpf
