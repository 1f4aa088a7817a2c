// Window DCs: they draw into the 32-bpp surface of the window's top-level
// window (GetDC, GetWindowDC, BeginPaint), so a blit from a window reads what
// it shows.
#include "platform/gdi/gdi_internal.h"

namespace qvplat::gdi {

Target WindowTarget(const DeviceContext&) { return Target{}; }

}  // namespace qvplat::gdi
