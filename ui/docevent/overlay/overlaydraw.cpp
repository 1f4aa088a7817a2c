/*
 * Draws the watermark of a page, as text or as a bitmap, either once at a named place or repeated
 * in a grid. The settings are read first and decide the branch, the place code and the frame to
 * lay out in. Text is measured and planned once, then the plan is turned into coordinates for each
 * copy. A bitmap is loaded as a packed DIB and stretched to its physical size. Repeated copies are
 * moved by an offset escape sent to the renderer before each one, so that escape and the drawing
 * call after it belong together. Both branches change the device context only between a save and a
 * restore.
 */
#include "ui/docevent/overlay/overlaydraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/winsys.h"
#include "ui/docevent/overlay/overlaybitmap.h"
#include "ui/watermark/watermarkinfo.h"

namespace Qvpf {

namespace {

constexpr int kOverlayFallbackPelsPerMeter = 3780;  // 96 dots per inch
constexpr double kOverlayItalicSlant = 0.2679492;   // tan 15 degrees

// Cuts towards zero, so -1.7 becomes -1. The clamp comes before the cast because converting a
// float outside the range of int is undefined; it works in double, as float cannot hold 2147483647
// exactly.
int OverlayTrunc(float value) {
  if (!std::isfinite(value)) return 0;
  const double clamped = std::clamp(static_cast<double>(value), -2147483647.0, 2147483647.0);
  return static_cast<int>(clamped);
}

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
int OverlayRound(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::floor(value + 0.5), -2147483647.0, 2147483647.0));
}

OverlayPoint OverlayMapped(const OverlayTransform& transform, OverlayPoint local, uint32_t index) {
  OverlayPoint out;
  MapOverlayPoint(transform, local, index, out);
  return out;
}

// The offset travels as two 32-bit integers, x then y. An empty function counts as no escape and
// falls back to the device context.
int SendOverlayOffset(HDC hdc, const RendererEscape* escape, int32_t dx, int32_t dy) {
  const int32_t offset[2] = {dx, dy};
  if (escape != nullptr && *escape) return (*escape)(kOverlayOffsetEscape, sizeof(offset), offset, 0, nullptr);
  return ExtEscape(hdc, static_cast<int>(kOverlayOffsetEscape), sizeof(offset), reinterpret_cast<LPCSTR>(offset), 0,
                   nullptr);
}

// The place's horizontal and vertical start of a bitmap of `size` in `frame`.
int OverlayAlong(int part, float frame, int size) {
  if (part == 2) return OverlayTrunc(static_cast<float>(std::floor((static_cast<double>(frame) - size) * 0.5)));
  if (part == 3) return OverlayTrunc(static_cast<float>(std::floor(static_cast<double>(frame) - size)));
  return 0;
}

struct WatermarkPlaceName {
  const char* name;
  uint16_t code;
};

// The high byte is the horizontal part and the low byte the vertical one, each 1 for the near
// edge, 2 for the middle and 3 for the far edge. No entry is 0, which is left to mean the repeated
// grid.
constexpr std::array<WatermarkPlaceName, 9> kWatermarkPlaces = {{
    {"LeftTop", 0x101},
    {"Top", 0x201},
    {"RightTop", 0x301},
    {"Left", 0x102},
    {"Center", 0x202},
    {"Right", 0x302},
    {"LeftBottom", 0x103},
    {"Bottom", 0x203},
    {"RightBottom", 0x303},
}};

BYTE WatermarkLightened(BYTE value, int16_t density) {
  return static_cast<BYTE>(std::clamp(value + (255 - value) * (100 - density) / 100, 0, 255));
}

}  // namespace

// Computes what all copies share: pen width, the box around text and border, the text's place in
// that box, and the transform that positions the box. Units are those of the measured text.
OverlayTextPlan PlanOverlayText(const OverlayDrawContext& context, OverlaySize frame, float textWidth,
                                float textHeight, const LOGFONTW& font, int border, uint16_t place, bool useRectA,
                                POINT windowOrigin) {
  OverlayTextPlan plan;
  plan.border = border;
  plan.place = place;
  plan.useRectA = useRectA;
  if (border != 0) {
    const double factor = font.lfWeight == FW_BOLD ? 0.07 : 0.06;
    // The pen follows the character height, which a LOGFONT gives as a negative number: a height
    // of -100 makes a pen of 6, or 7 for bold. A positive height would make it negative, so it is
    // held at 0.
    plan.pen = static_cast<int>(std::floor(factor * -static_cast<double>(font.lfHeight) + 0.5));
    if (plan.pen < 0) plan.pen = 0;
    if (border == 2) {
      // The circle's diameter is the text's diagonal plus a pen on both sides, so the corners stay
      // inside the line: 300 by 400 with a pen of 6 needs 500 + 12 = 512.
      const float side = std::sqrt(textWidth * textWidth + textHeight * textHeight) + 2.0f * plan.pen;
      plan.box = OverlaySize{side, side};
    } else {
      // A width of 200 with a pen of 6 gives a box of 246, and the text then starts (246 - 200) /
      // 2 = 23 inside it.
      plan.box = OverlaySize{textWidth * 1.2f + plan.pen, textHeight * 1.2f + plan.pen};
    }
    plan.local = OverlayPoint{(plan.box.width - textWidth) / 2, (plan.box.height - textHeight) / 2};
  } else {
    plan.box = OverlaySize{textWidth, textHeight};
  }
  // Escapement is in tenths of a degree and the transform takes whole degrees, so 455 becomes 46.
  const int angle = static_cast<int>(std::floor(font.lfEscapement / 10.0 + 0.5));
  plan.count = BuildOverlayTransform(context, frame, plan.box, angle, border, place, plan.transform);
  // GDI subtracts the window origin from logical coordinates. Adding it here cancels that, so
  // copies land where the frame's geometry puts them.
  plan.transform.dx += static_cast<float>(windowOrigin.x);
  plan.transform.dy += static_cast<float>(windowOrigin.y);
  return plan;
}

// Splits the position of one copy into an offset for the renderer and the coordinates given to
// GDI. In a grid laid out without useRectA, a first copy at (100, 100) and another at (500, 300)
// give the offset (400, 200), and the text is again drawn at (100, 100). A single place without
// useRectA sends its whole position as the offset, leaving less than one unit for the text.
OverlayTextCopy OverlayTextCopyAt(const OverlayTextPlan& plan, uint32_t index) {
  OverlayTextCopy copy;
  if (plan.place == 0) {
    const OverlayPoint first = OverlayMapped(plan.transform, plan.local, 0);
    const OverlayPoint here = OverlayMapped(plan.transform, plan.local, index);
    copy.offset = POINT{OverlayTrunc(here.x - first.x), OverlayTrunc(here.y - first.y)};
    copy.sendOffset = true;
  } else if (!plan.useRectA) {
    const OverlayPoint first = OverlayMapped(plan.transform, plan.local, 0);
    copy.offset = POINT{OverlayTrunc(first.x), OverlayTrunc(first.y)};
    copy.sendOffset = true;
  }
  OverlayPoint at = OverlayMapped(plan.transform, plan.local, index);
  if (!plan.useRectA) {
    at.x -= static_cast<float>(copy.offset.x);
    at.y -= static_cast<float>(copy.offset.y);
  }
  copy.text = POINT{OverlayTrunc(at.x), OverlayTrunc(at.y)};

  const float t = static_cast<float>(plan.pen);
  const float w = plan.box.width;
  const float h = plan.box.height;
  // Only the centre is mapped, since turning does not change a circle. Half a pen is taken off
  // each side to keep the line inside the box: a side of 100 with a pen of 6 around 200 runs from
  // 153 to 247.
  if (plan.border == 2) {
    const OverlayPoint centre = OverlayMapped(plan.transform, OverlayPoint{w / 2, h / 2}, index);
    copy.borderPoints = 2;
    copy.border[0] = POINT{OverlayRound(centre.x - w / 2 + t / 2), OverlayRound(centre.y - h / 2 + t / 2)};
    copy.border[1] = POINT{OverlayRound(centre.x + w / 2 - t / 2), OverlayRound(centre.y + h / 2 - t / 2)};
  } else if (plan.border != 0) {
    // The corners are inset by half the pen as well, 3 to 97 for a width of 100 and a pen of 6.
    // Each is mapped on its own, so the border can be a turned rectangle, drawn as a polygon.
    const OverlayPoint corners[4] = {
        {t / 2, t / 2}, {t / 2 + w - t, t / 2}, {t / 2 + w - t, t / 2 + h - t}, {t / 2, t / 2 + h - t}};
    copy.borderPoints = 4;
    for (int k = 0; k < 4; ++k) {
      const OverlayPoint p = OverlayMapped(plan.transform, corners[k], index);
      copy.border[k] = POINT{OverlayTrunc(p.x), OverlayTrunc(p.y)};
    }
  }
  // Grid copies have their offset sent before drawing, so the border must drop it or it would be
  // moved twice.
  if (plan.place == 0) {
    for (int k = 0; k < copy.borderPoints; ++k) {
      copy.border[k].x -= copy.offset.x;
      copy.border[k].y -= copy.offset.y;
    }
  }
  return copy;
}

bool DrawOverlayText(const OverlayDrawContext& context, HDC hdc, const PageOverlayReply& reply, int resolution,
                     uint16_t place, const LOGFONTW& font, const WString& text, COLORREF colour, int border,
                     bool useRectA, const RendererEscape* escape) {
  (void)resolution;  // text is laid out in the device units of its font
  // The save comes before every change to the context, so the restore at the end undoes mode,
  // origin, clipping and colours together.
  const int saved = SaveDC(hdc);
  SetMapMode(hdc, MM_TEXT);
  SetTextAlign(hdc, 0);
  SetViewportOrgEx(hdc, 0, 0, nullptr);
  SetBkMode(hdc, TRANSPARENT);
  SelectClipRgn(hdc, nullptr);

  // The font has to be selected before measuring. If it cannot be created, the text is measured
  // and drawn in the font already selected.
  HFONT hfont = CreateFontIndirectW(&font);
  HGDIOBJ oldFont = hfont != nullptr ? SelectObject(hdc, hfont) : nullptr;
  RECT measured{0, 0, 0, 0};
  const auto* wide = reinterpret_cast<LPCWSTR>(text.c_str());
  // DT_CALCRECT only fills the rectangle; nothing is drawn yet.
  DrawTextW(hdc, wide, static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_NOCLIP);
  float textWidth = static_cast<float>(measured.right - measured.left);
  const float textHeight = static_cast<float>(measured.bottom - measured.top);
  // Slanted letters lean past the measured width, so it grows by the height times the slant: a
  // height of 100 adds about 26.8.
  if (font.lfItalic != 0) textWidth += static_cast<float>(textHeight * kOverlayItalicSlant);

  const OverlaySize frame = GetFrameSize(reply, useRectA);
  POINT origin{0, 0};
  GetWindowOrgEx(hdc, &origin);
  const OverlayTextPlan plan =
      PlanOverlayText(context, frame, textWidth, textHeight, font, border, place, useRectA, origin);

  HPEN pen = nullptr;
  HGDIOBJ oldPen = nullptr;
  HGDIOBJ oldBrush = nullptr;
  if (border != 0) {
    pen = CreatePen(PS_SOLID, plan.pen, colour);
    if (pen != nullptr) oldPen = SelectObject(hdc, pen);
    // Polygon and Ellipse fill their inside with the current brush. The hollow one keeps the text,
    // which is drawn before the border, visible.
    oldBrush = SelectObject(hdc, GetStockObject(HOLLOW_BRUSH));
  }
  SetROP2(hdc, R2_COPYPEN);
  SetTextColor(hdc, colour);

  for (uint32_t i = 0; i < plan.count; ++i) {
    const OverlayTextCopy copy = OverlayTextCopyAt(plan, i);
    if (copy.sendOffset) SendOverlayOffset(hdc, escape, copy.offset.x, copy.offset.y);
    TextOutW(hdc, copy.text.x, copy.text.y, wide, static_cast<int>(text.size()));
    if (copy.borderPoints == 4) {
      Polygon(hdc, copy.border, 4);
    } else if (copy.borderPoints == 2) {
      Ellipse(hdc, copy.border[0].x, copy.border[0].y, copy.border[1].x, copy.border[1].y);
    }
  }

  // The old objects go back first, because GDI does not delete a pen or font that is still
  // selected.
  if (oldBrush != nullptr) SelectObject(hdc, oldBrush);
  if (oldPen != nullptr) SelectObject(hdc, oldPen);
  if (oldFont != nullptr) SelectObject(hdc, oldFont);
  if (hfont != nullptr) DeleteObject(hfont);
  if (pen != nullptr) DeleteObject(pen);
  if (saved != 0) RestoreDC(hdc, saved);
  return true;
}

// Pixels over pixels per metre give metres; the factor 10 turns these into millimetres with scale
// as a percentage, and 25.4 turns millimetres into dots. So 3780 pixels at 3780 per metre, scale
// 100 and 600 dots per inch become 600000 / 25.4, floored to 23622. Each axis falls back
// separately when its density is not positive.
SIZE OverlayBitmapDestination(int32_t width, int32_t height, int32_t xPelsPerMeter, int32_t yPelsPerMeter, int scale,
                              int resolution) {
  const double xPels = xPelsPerMeter > 0 ? xPelsPerMeter : kOverlayFallbackPelsPerMeter;
  const double yPels = yPelsPerMeter > 0 ? yPelsPerMeter : kOverlayFallbackPelsPerMeter;
  const auto side = [&](double pels, int32_t pixels) {
    const double value = std::floor(10.0 / pels * pixels * scale * resolution / 25.4);
    return static_cast<LONG>(std::clamp(value, -2147483647.0, 2147483647.0));
  };
  return SIZE{side(xPels, width), side(yPels, height)};
}

// A bitmap that cannot be loaded draws nothing and still answers true. False means there was no
// usable device context or an offset escape failed.
bool DrawOverlayBitmap(const OverlayDrawContext& context, HDC hdc, const PageOverlayReply& reply, int resolution,
                       uint16_t place, const WString& path, bool transparent, int scale, bool useRectA,
                       bool mono, int16_t density, const RendererEscape* escape) {
  if (hdc == nullptr) return false;
  const int saved = SaveDC(hdc);
  if (saved == 0) return false;
  SetMapMode(hdc, MM_TEXT);
  SetViewportOrgEx(hdc, 0, 0, nullptr);
  SelectClipRgn(hdc, nullptr);
  const OverlaySize frame = GetFrameSize(reply, useRectA);

  HGLOBAL image = LoadOverlayBitmap(path, mono, density);
  if (image == nullptr) {
    RestoreDC(hdc, saved);
    return true;
  }
  bool answer = true;
  const auto* block = static_cast<const BYTE*>(GlobalLock(image));
  if (block != nullptr) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, block, sizeof(header));
    const auto* info = reinterpret_cast<const BITMAPINFO*>(block);
    // The loader stored the real number of table entries in biClrUsed, never a zero standing for a
    // full table, so this lands on the first pixel.
    const BYTE* bits = block + sizeof(header) + 4 * static_cast<size_t>(header.biClrUsed);
    const SIZE size = OverlayBitmapDestination(header.biWidth, header.biHeight, header.biXPelsPerMeter,
                                               header.biYPelsPerMeter, scale, resolution);
    // With SRCAND white pixels leave the page as it is and darker ones darken it, which makes a
    // white background disappear.
    const DWORD rop = transparent ? SRCAND : SRCCOPY;
    if (size.cx > 0 && size.cy > 0) {
      if (place == 0) {
        // The grid of the transform: whole tiles plus one for a part tile.
        OverlayTransform grid;
        const uint32_t copies =
            BuildOverlayTransform(OverlayDrawContext{context.manager, context.devmode, 1}, frame,
                                  OverlaySize{static_cast<float>(size.cx), static_cast<float>(size.cy)}, 0, 0, 0, grid);
        uint32_t drawn = 0;
        for (uint32_t c = 0; answer && c < grid.columns && drawn < copies; ++c) {
          for (uint32_t r = 0; r < grid.rows && drawn < copies; ++r, ++drawn) {
            // Each tile is drawn at (0, 0) and moved by the escape alone: column 2, row 1 of a 200
            // by 100 tile sends (400, 100). The products are 64-bit so that they can be checked
            // before narrowing. The break leaves only the rows; the outer loop stops on answer.
            const int64_t dx = static_cast<int64_t>(c) * size.cx;
            const int64_t dy = static_cast<int64_t>(r) * size.cy;
            if (dx > INT32_MAX || dy > INT32_MAX ||
                SendOverlayOffset(hdc, escape, static_cast<int32_t>(dx), static_cast<int32_t>(dy)) < 1) {
              answer = false;
              break;
            }
            StretchDIBits(hdc, 0, 0, size.cx, size.cy, 0, 0, header.biWidth, header.biHeight, bits, info,
                          DIB_RGB_COLORS, rop);
          }
        }
      } else {
        OverlayPoint offset;
        // The user's shift applies to single bitmaps of kinds other than 1, and counts as zero
        // when it cannot be read. It is subtracted vertically, so a positive value moves the
        // bitmap up the page.
        if (context.kind == 1 || !GetWatermarkOffset(context, frame, offset)) offset = OverlayPoint{};
        const int x = OverlayAlong((place >> 8) & 0xFF, frame.width, size.cx) + OverlayRound(offset.x);
        const int y = OverlayAlong(place & 0xFF, frame.height, size.cy) - OverlayRound(offset.y);
        StretchDIBits(hdc, x, y, size.cx, size.cy, 0, 0, header.biWidth, header.biHeight, bits, info, DIB_RGB_COLORS,
                      rop);
      }
    }
    GlobalUnlock(image);
  }
  GlobalFree(image);
  RestoreDC(hdc, saved);
  return answer;
}

uint16_t WatermarkPlaceCode(const std::string& option) {
  for (const WatermarkPlaceName& entry : kWatermarkPlaces) {
    if (option == entry.name) return entry.code;
  }
  // An unknown name shares its code with the repeated grid.
  return 0;
}

int WatermarkBorderCode(const std::string& option) {
  if (option == "Off") return 0;
  if (option == "Circle") return 2;
  // Any name other than the two above, even an unknown one, gives the rectangular border.
  return 1;
}

// Answers false when a required setting cannot be read. A bitmap watermark with an empty path is
// not a failure: there is nothing to draw.
bool DrawUnidrvWatermark(IDeviceModelMgr* manager, const DEVMODEW* devmode, HDC hdc, const PageOverlayReply& reply,
                         const RendererEscape* escape) {
  if (manager == nullptr || devmode == nullptr) return false;
  WatermarkData data{};
  if (!CWatermarkInfo(manager).GetWatermarkData(data)) return false;
  const int resolution = static_cast<int16_t>(devmode->dmPrintQuality);
  uint16_t place = 0;
  bool useRectA = false;
  if (data.repeatOnWholePage == 0) {
    std::string position;
    place = manager->GetOptionString("wmPosition", position) == S_OK ? WatermarkPlaceCode(position) : 0;
    useRectA = true;
  }
  const OverlayDrawContext context{manager, devmode, 0};
  std::string options;
  if (data.type == kWatermarkBitmap) {
    WString path;
    if (manager->GetOptionWide("wmBitmap", path) != S_OK) return false;
    if (path.empty()) return true;
    int32_t scale = 0;
    if (manager->GetOptionInt("wmScale", scale) != S_OK || manager->GetOptionString("WatermarkOptions", options) != S_OK)
      return false;
    const char* colourMode = nullptr;
    // The driver's private data follows the public structure, so both lengths are needed to cover
    // the whole DEVMODE.
    const DWORD size = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
    if (manager->GetOptionFromDevmode(devmode, size, "ColorMode", &colourMode) != S_OK || colourMode == nullptr ||
        *colourMode == 0)
      return false;
    return DrawOverlayBitmap(context, hdc, reply, resolution, place, path, options == "Transparency", scale, useRectA,
                             std::string(colourMode) == "Mono", data.density, escape);
  }
  // Text is lightened through its colour, black at density 40 becoming 153 in each component,
  // whereas a bitmap hands the density to its loader.
  const COLORREF colour = RGB(WatermarkLightened(GetRValue(data.color), data.density),
                              WatermarkLightened(GetGValue(data.color), data.density),
                              WatermarkLightened(GetBValue(data.color), data.density));
  if (manager->GetOptionString("WatermarkOptions", options) != S_OK) return false;
  LOGFONTW font = data.logfont;
  // Turns points into dots: 36 at 600 dots per inch is 300, stored as -300. The minus sign asks
  // GDI for character height, and the border's pen width depends on it.
  font.lfHeight = -MulDiv(font.lfHeight, resolution, 72);
  font.lfWidth = -MulDiv(font.lfWidth, resolution, 72);
  int32_t angle = 0;
  // The setting is in whole degrees and LOGFONT counts tenths. If it cannot be read, the angles
  // already in the font stay.
  if (manager->GetOptionInt("wmAngle", angle) == S_OK) {
    font.lfEscapement = 10 * angle;
    font.lfOrientation = 10 * angle;
  }
  std::string borderOption;
  const int border =
      manager->GetOptionString("wmBorder", borderOption) == S_OK ? WatermarkBorderCode(borderOption) : 0;
  // The search stops at 65 characters, so a text filling its array without a terminator is still
  // bounded.
  WString text(data.text, std::find(data.text, data.text + 65, WCH('\0')));
  return DrawOverlayText(context, hdc, reply, resolution, place, font, text, colour, border, useRectA, escape);
}

}  // namespace Qvpf
