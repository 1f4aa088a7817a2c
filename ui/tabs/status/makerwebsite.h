// The maker's web site, string 8311 of the description's default string
// table, opened by the logo picture and by the About box's web-site
// button. What the shell answers is not shown: an empty or missing string
// only means that nothing opens.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

class CCtrlBase;

inline constexpr unsigned kMakerWebSiteString = 8311;

// Always 1.
LRESULT OpenMakerWebSite(CCtrlBase& control);

}  // namespace Qvpf
