/*
 * Asks the whole-screen DC for its horizontal and vertical pixels per logical inch, then releases
 * it.
 */
#include "ui/drawing/gdiinfo.h"

#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

GDIInfo::GDIInfo() {
  HDC screen = GetDC(nullptr);
  dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
}

}  // namespace Qvpf
