// The state of a device context: SaveDC / RestoreDC, the mapping mode with
// its window and viewport, the world transform, the one clip rectangle, the
// ROP2 and fill modes, and the DC brush and pen colours.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gdi/gdi_internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {
namespace {

template <class T, class F>
T WithDc(HDC hdc, T failed, F&& body) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  DcPtr dc = FindDc(hdc);
  if (!dc) return failed;
  return body(*dc);
}

void Hold(HGDIOBJ h, int delta) {
  if (auto o = Find(h)) o->selections = std::max(0, o->selections + delta);
}

int LogPixels(const DeviceContext& dc, bool y) {
  if (dc.printer) return static_cast<int>(y ? dc.printer->gdiInfo.ulLogPixelsY : dc.printer->gdiInfo.ulLogPixelsX);
  return ScreenDpi();
}

void Multiply(const double* a, const double* b, double* out) {
  // out = a then b.
  double r[6];
  r[0] = a[0] * b[0] + a[1] * b[2];
  r[1] = a[0] * b[1] + a[1] * b[3];
  r[2] = a[2] * b[0] + a[3] * b[2];
  r[3] = a[2] * b[1] + a[3] * b[3];
  r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
  std::copy(r, r + 6, out);
}

int ClipResult(const DeviceContext& dc) {
  if (!dc.attr.clip) return SIMPLEREGION;
  const RECT& c = *dc.attr.clip;
  return c.right > c.left && c.bottom > c.top ? SIMPLEREGION : NULLREGION;
}

}  // namespace
}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

int SaveDC(HDC hdc) {
  return g::WithDc(hdc, 0, [](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [] { return std::string("SaveDC"); });
    dc.saved.push_back(dc.attr);
    for (HGDIOBJ h : {dc.attr.pen, dc.attr.brush, dc.attr.font, dc.attr.bitmap}) g::Hold(h, 1);
    return static_cast<int>(dc.saved.size());
  });
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    g::NotePrinterCall(dc, [&] { return "RestoreDC " + std::to_string(nSavedDC); });
    const int depth = static_cast<int>(dc.saved.size());
    const int level = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
    if (level < 1 || level > depth) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    for (HGDIOBJ h : {dc.attr.pen, dc.attr.brush, dc.attr.font, dc.attr.bitmap}) g::Hold(h, -1);
    if (auto b = g::FindAs<g::BitmapObject>(dc.attr.bitmap); b && b->selections == 0) b->selectedInto = nullptr;
    dc.attr = dc.saved[static_cast<size_t>(level - 1)];
    // The restored state's own hold becomes the DC's selection; the levels
    // above it are dropped with their holds.
    for (int i = depth - 1; i >= level; --i)
      for (HGDIOBJ h : {dc.saved[i].pen, dc.saved[i].brush, dc.saved[i].font, dc.saved[i].bitmap}) g::Hold(h, -1);
    dc.saved.resize(static_cast<size_t>(level - 1));
    if (auto b = g::FindAs<g::BitmapObject>(dc.attr.bitmap); b && !b->stock) b->selectedInto = static_cast<HDC>(dc.handle);
    return TRUE;
  });
}

int SetMapMode(HDC hdc, int iMode) {
  return g::WithDc(hdc, 0, [&](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [&] { return "SetMapMode " + std::to_string(iMode); });
    if (iMode < MM_TEXT || iMode > MM_ANISOTROPIC) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const int old = dc.attr.mapMode;
    dc.attr.mapMode = iMode;
    int perInch = 0;
    switch (iMode) {
      case MM_TEXT:
        dc.attr.windowExt = SIZE{1, 1};
        dc.attr.viewportExt = SIZE{1, 1};
        return old;
      case MM_LOMETRIC:
        perInch = 254;
        break;
      case MM_HIMETRIC:
        perInch = 2540;
        break;
      case MM_LOENGLISH:
        perInch = 100;
        break;
      case MM_HIENGLISH:
        perInch = 1000;
        break;
      case MM_TWIPS:
        perInch = 1440;
        break;
      default:
        if (old >= MM_ISOTROPIC) return old;
        perInch = 254;  // the isotropic modes start as MM_LOMETRIC
        break;
    }
    dc.attr.windowExt = SIZE{perInch, perInch};
    dc.attr.viewportExt = SIZE{g::LogPixels(dc, false), -g::LogPixels(dc, true)};
    return old;
  });
}

int GetMapMode(HDC hdc) { return g::WithDc(hdc, 0, [](g::DeviceContext& dc) { return dc.attr.mapMode; }); }

namespace {

BOOL SetPoint(HDC hdc, POINT g::DcAttributes::*field, int x, int y, LPPOINT old, bool offset) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) {
    POINT& p = dc.attr.*field;
    if (old != nullptr) *old = p;
    p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return TRUE;
  });
}

BOOL SetExtent(HDC hdc, bool window, int x, int y, LPSIZE old) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) {
    SIZE& s = window ? dc.attr.windowExt : dc.attr.viewportExt;
    if (old != nullptr) *old = s;
    if (dc.attr.mapMode < MM_ISOTROPIC) return TRUE;  // fixed by the mode
    if (x == 0 || y == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    s = SIZE{x, y};
    if (dc.attr.mapMode == MM_ISOTROPIC) {
      // One unit is as long on both axes: the viewport shrinks to fit.
      SIZE& w = dc.attr.windowExt;
      SIZE& v = dc.attr.viewportExt;
      const double sx = std::abs(static_cast<double>(v.cx) / w.cx), sy = std::abs(static_cast<double>(v.cy) / w.cy);
      if (sx > sy)
        v.cx = static_cast<LONG>(std::lround((v.cx < 0 ? -1 : 1) * sy * std::abs(w.cx)));
      else if (sy > sx)
        v.cy = static_cast<LONG>(std::lround((v.cy < 0 ? -1 : 1) * sx * std::abs(w.cy)));
    }
    return TRUE;
  });
}

}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetPoint(hdc, &g::DcAttributes::windowOrg, x, y, lppt, false);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  if (g::DcPtr dc = g::FindDc(hdc))
    g::NotePrinterCall(*dc, [&] { return "SetViewportOrgEx " + std::to_string(x) + "," + std::to_string(y); });
  return SetPoint(hdc, &g::DcAttributes::viewportOrg, x, y, lppt, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetPoint(hdc, &g::DcAttributes::viewportOrg, x, y, lppt, true);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetPoint(hdc, &g::DcAttributes::windowOrg, x, y, lppt, true);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetPoint(hdc, &g::DcAttributes::brushOrg, x, y, lppt, false);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return SetExtent(hdc, true, x, y, lpsz); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return SetExtent(hdc, false, x, y, lpsz); }
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [] { return std::string("GetWindowOrgEx"); });
    if (lppoint) *lppoint = dc.attr.windowOrg;
    return TRUE;
  });
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) {
    if (lppoint) *lppoint = dc.attr.viewportOrg;
    return TRUE;
  });
}
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) {
    if (lppt) *lppt = dc.attr.position;
    return TRUE;
  });
}

int SetGraphicsMode(HDC hdc, int iMode) {
  return g::WithDc(hdc, 0, [&](g::DeviceContext& dc) {
    if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    if (iMode == GM_COMPATIBLE && !std::equal(identity, identity + 6, dc.attr.xform)) {
      // The platform refuses to leave the advanced mode with a transform set.
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return std::exchange(dc.attr.graphicsMode, iMode);
  });
}
int GetGraphicsMode(HDC hdc) { return g::WithDc(hdc, 0, [](g::DeviceContext& dc) { return dc.attr.graphicsMode; }); }

BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf) {
  return ModifyWorldTransform(hdc, lpxf, 4);
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    if (dc.attr.graphicsMode != GM_ADVANCED || (mode != MWT_IDENTITY && lpxf == nullptr) || mode < 1 || mode > 4) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    double x[6] = {1, 0, 0, 1, 0, 0};
    if (lpxf != nullptr) x[0] = lpxf->eM11, x[1] = lpxf->eM12, x[2] = lpxf->eM21, x[3] = lpxf->eM22, x[4] = lpxf->eDx,
                         x[5] = lpxf->eDy;
    switch (mode) {
      case MWT_IDENTITY:
        std::copy(x, x + 6, dc.attr.xform);
        std::fill(dc.attr.xform, dc.attr.xform + 6, 0.0);
        dc.attr.xform[0] = dc.attr.xform[3] = 1;
        break;
      case MWT_LEFTMULTIPLY:
        g::Multiply(x, dc.attr.xform, dc.attr.xform);
        break;
      case MWT_RIGHTMULTIPLY:
        g::Multiply(dc.attr.xform, x, dc.attr.xform);
        break;
      default:  // set
        std::copy(x, x + 6, dc.attr.xform);
    }
    return TRUE;
  });
}

BOOL GetWorldTransform(HDC hdc, LPXFORM lpxf) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    if (lpxf == nullptr) return FALSE;
    const double* m = dc.attr.xform;
    *lpxf = XFORM{static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                  static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5])};
    return TRUE;
  });
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    for (int i = 0; lppt != nullptr && i < c; ++i) lppt[i] = g::ToDevice(dc, lppt[i].x, lppt[i].y);
    return TRUE;
  });
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
  return g::WithDc(hdc, FALSE, [&](g::DeviceContext& dc) -> BOOL {
    // The inverse of ToDevice: viewport to window, then the world transform.
    const auto& a = dc.attr;
    const double* m = a.xform;
    const double det = m[0] * m[3] - m[1] * m[2];
    if (det == 0 || a.viewportExt.cx == 0 || a.viewportExt.cy == 0) return FALSE;
    for (int i = 0; lppt != nullptr && i < c; ++i) {
      const double wx = (lppt[i].x - a.viewportOrg.x) * static_cast<double>(a.windowExt.cx) / a.viewportExt.cx + a.windowOrg.x;
      const double wy = (lppt[i].y - a.viewportOrg.y) * static_cast<double>(a.windowExt.cy) / a.viewportExt.cy + a.windowOrg.y;
      const double x = wx - m[4], y = wy - m[5];
      lppt[i].x = static_cast<LONG>(std::lround((x * m[3] - y * m[2]) / det));
      lppt[i].y = static_cast<LONG>(std::lround((y * m[0] - x * m[1]) / det));
    }
    return TRUE;
  });
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return g::WithDc(hdc, ERROR, [&](g::DeviceContext& dc) {
    const RECT r = g::RectToDevice(dc, left, top, right, bottom);
    if (!dc.attr.clip) {
      dc.attr.clip = r;
    } else {
      RECT& c = *dc.attr.clip;
      c = RECT{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right), std::min(c.bottom, r.bottom)};
      if (c.right < c.left) c.right = c.left;
      if (c.bottom < c.top) c.bottom = c.top;
    }
    return g::ClipResult(dc);
  });
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  // One clip rectangle only: an excluded band along an edge shrinks it; an
  // inner hole cannot be kept and is ignored.
  return g::WithDc(hdc, ERROR, [&](g::DeviceContext& dc) {
    const RECT r = g::RectToDevice(dc, left, top, right, bottom);
    RECT c = dc.attr.clip ? *dc.attr.clip : RECT{-(1 << 26), -(1 << 26), 1 << 26, 1 << 26};
    if (r.top <= c.top && r.bottom >= c.bottom) {
      if (r.left <= c.left && r.right > c.left) c.left = std::min(r.right, c.right);
      else if (r.right >= c.right && r.left < c.right) c.right = std::max(r.left, c.left);
    } else if (r.left <= c.left && r.right >= c.right) {
      if (r.top <= c.top && r.bottom > c.top) c.top = std::min(r.bottom, c.bottom);
      else if (r.bottom >= c.bottom && r.top < c.bottom) c.bottom = std::max(r.top, c.top);
    }
    dc.attr.clip = c;
    return g::ClipResult(dc);
  });
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
  return g::WithDc(hdc, ERROR, [&](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [&] { return std::string(hrgn == nullptr ? "SelectClipRgn NULL" : "SelectClipRgn region"); });
    if (hrgn != nullptr) {
      SetLastError(ERROR_NOT_SUPPORTED);  // no regions are kept
      return ERROR;
    }
    dc.attr.clip.reset();
    return SIMPLEREGION;
  });
}

int GetClipBox(HDC hdc, LPRECT lprect) {
  return g::WithDc(hdc, ERROR, [&](g::DeviceContext& dc) {
    g::Target t = g::TargetOf(dc);
    RECT box = t.bitmap ? t.bounds : dc.attr.clip ? *dc.attr.clip : RECT{0, 0, 0, 0};
    if (!t.bitmap && dc.printer) box = RECT{0, 0, static_cast<LONG>(dc.printer->gdiInfo.ulHorzRes),
                                            static_cast<LONG>(dc.printer->gdiInfo.ulVertRes)};
    if (lprect != nullptr) {
      POINT a{box.left, box.top}, b{box.right, box.bottom};
      DPtoLP(hdc, &a, 1);
      DPtoLP(hdc, &b, 1);
      *lprect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    return box.right > box.left && box.bottom > box.top ? SIMPLEREGION : NULLREGION;
  });
}

int SetROP2(HDC hdc, int rop2) {
  return g::WithDc(hdc, 0, [&](g::DeviceContext& dc) {
    g::NotePrinterCall(dc, [&] { return "SetROP2 " + std::to_string(rop2); });
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return std::exchange(dc.attr.rop2, rop2);
  });
}
int GetROP2(HDC hdc) { return g::WithDc(hdc, 0, [](g::DeviceContext& dc) { return dc.attr.rop2; }); }
int SetPolyFillMode(HDC hdc, int mode) {
  return g::WithDc(hdc, 0, [&](g::DeviceContext& dc) {
    return mode == ALTERNATE || mode == WINDING ? std::exchange(dc.attr.polyFillMode, mode) : 0;
  });
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  return g::WithDc(hdc, CLR_INVALID, [&](g::DeviceContext& dc) { return std::exchange(dc.attr.dcBrushColor, color); });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  return g::WithDc(hdc, CLR_INVALID, [&](g::DeviceContext& dc) { return std::exchange(dc.attr.dcPenColor, color); });
}

// Palettes are no-ops: every DC is a true-colour one.
HPALETTE SelectPalette(HDC hdc, HPALETTE, BOOL) {
  return g::WithDc(hdc, static_cast<HPALETTE>(nullptr),
                   [](g::DeviceContext& dc) { return static_cast<HPALETTE>(dc.attr.palette); });
}
UINT RealizePalette(HDC hdc) { return g::WithDc(hdc, GDI_ERROR, [](g::DeviceContext&) { return 0u; }); }

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (plpal == nullptr || plpal->palVersion != 0x300) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<HPALETTE>(g::Insert(std::make_shared<g::PaletteObject>()));
}
