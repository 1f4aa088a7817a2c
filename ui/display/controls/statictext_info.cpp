/*
 * Hands the permission state back exactly as it came in.
 */
#include "ui/display/controls/statictext_info.h"

namespace Qvpf {

DisplayState CStaticText_Info::ApplyPermissionState(DisplayState state) { return state; }

}  // namespace Qvpf
