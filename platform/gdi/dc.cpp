// Device contexts: the screen's, memory DCs and their attributes (colours,
// modes, the current position), GetDeviceCaps and DeleteDC. Printer DCs are
// made in printerdc.cpp; the drawing calls pass printer DCs on to the driver.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {
namespace {

int& DpiSlot() {
  static int dpi = 96;
  return dpi;
}

[[maybe_unused]] const bool kDcReset = [] {
  RegisterReset([] { DpiSlot() = 96; });
  return true;
}();

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

int ScreenDeviceCaps(int index) {
  switch (index) {
    case DRIVERVERSION:
      return GDI_DRIVER_VERSION;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:
      return kScreenWidth * 254 / (ScreenDpi() * 10);
    case VERTSIZE:
      return kScreenHeight * 254 / (ScreenDpi() * 10);
    case HORZRES:
    case DESKTOPHORZRES:
      return kScreenWidth;
    case VERTRES:
    case DESKTOPVERTRES:
      return kScreenHeight;
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case NUMFONTS:
      return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return ScreenDpi();
    case SIZEPALETTE:
      return 0;
    case COLORRES:
      return 24;
    case VREFRESH:
      return 60;
    case BLTALIGNMENT:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int ScreenDpi() { return DpiSlot(); }

HDC CreateScreenDc(bool infoOnly) {
  DcPtr dc = NewDc(infoOnly ? DcKind::Info : DcKind::Screen);
  dc->surfaceBounds = RECT{0, 0, kScreenWidth, kScreenHeight};
  return static_cast<HDC>(dc->handle);
}

void ToDeviceExact(const DeviceContext& dc, double x, double y, double* outX, double* outY) {
  const DcAttributes& a = dc.attr;
  const double* m = a.xform;
  const double wx = m[0] * x + m[2] * y + m[4];
  const double wy = m[1] * x + m[3] * y + m[5];
  const double sx = a.windowExt.cx != 0 ? static_cast<double>(a.viewportExt.cx) / a.windowExt.cx : 1.0;
  const double sy = a.windowExt.cy != 0 ? static_cast<double>(a.viewportExt.cy) / a.windowExt.cy : 1.0;
  *outX = (wx - a.windowOrg.x) * sx + a.viewportOrg.x;
  *outY = (wy - a.windowOrg.y) * sy + a.viewportOrg.y;
}

POINT ToDevice(const DeviceContext& dc, double x, double y) {
  double dx, dy;
  ToDeviceExact(dc, x, y, &dx, &dy);
  return POINT{static_cast<LONG>(std::lround(dx)), static_cast<LONG>(std::lround(dy))};
}

RECT RectToDevice(const DeviceContext& dc, int left, int top, int right, int bottom) {
  POINT a = ToDevice(dc, left, top);
  POINT b = ToDevice(dc, right, bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace qvplat::gdi

namespace qvplat::test {

void SetScreenDpi(int dpi) { qvplat::gdi::DpiSlot() = dpi > 0 ? dpi : 96; }

}  // namespace qvplat::test

namespace g = qvplat::gdi;

BOOL DeleteDC(HDC hdc) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->printer) g::ClosePrinterDc(dc);
  g::FreeDc(dc);
  return TRUE;
}

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != nullptr && !g::FindDc(hdc)) return nullptr;
  g::DcPtr dc = g::NewDc(g::DcKind::Memory);
  return static_cast<HDC>(dc->handle);
}

int GetDeviceCaps(HDC hdc, int index) {
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return 0;
  if (dc->printer) return g::PrinterDeviceCaps(*dc, index);
  return g::ScreenDeviceCaps(index);
}

namespace {

template <class T, class F>
T Exchange(HDC hdc, T failed, F&& change) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return failed;
  return change(*dc);
}

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return Exchange(hdc, CLR_INVALID, [&](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [&] {
      char text[32];
      std::snprintf(text, sizeof(text), "SetTextColor 0x%06X", static_cast<unsigned>(color));
      return std::string(text);
    });
    return std::exchange(dc.attr.textColor, color);
  });
}
COLORREF GetTextColor(HDC hdc) {
  return Exchange(hdc, CLR_INVALID, [&](g::DeviceContext& dc) { return dc.attr.textColor; });
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  return Exchange(hdc, CLR_INVALID, [&](g::DeviceContext& dc) { return std::exchange(dc.attr.bkColor, color); });
}
COLORREF GetBkColor(HDC hdc) {
  return Exchange(hdc, CLR_INVALID, [&](g::DeviceContext& dc) { return dc.attr.bkColor; });
}
int SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange(hdc, 0, [&](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [&] { return "SetBkMode " + std::to_string(mode); });
    return std::exchange(dc.attr.bkMode, mode);
  });
}
int GetBkMode(HDC hdc) {
  return Exchange(hdc, 0, [&](g::DeviceContext& dc) { return dc.attr.bkMode; });
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return Exchange(hdc, FALSE, [&](g::DeviceContext& dc) {
    if (lppt != nullptr) *lppt = dc.attr.position;
    dc.attr.position = POINT{x, y};
    if (qvplat::gdi::PathOpen(dc)) qvplat::gdi::PathMoveTo(dc, qvplat::gdi::ToDevice(dc, x, y));
    return TRUE;
  });
}
