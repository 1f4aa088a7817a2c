/*
 * Keeps the drawing items of one page and gives them out in two forms. Add collects items in call
 * order up to fixed limits; Record and WritePng only read them, so they can run in either order.
 * Record writes the coordinates as they were stored, while WritePng adds the printable area's
 * offset and scales to the picture's resolution. It draws through a UniCanvas, which owns the
 * bitmap, the DC and the brushes and pens until the picture is done.
 */
#include "host/core/unidrv_displaylist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gdi/gditest.h"
#include "platform/internal.h"

namespace prnhost::core {
namespace {

// A COLORREF has red in its lowest byte, so 0x000000FF is written as "#FF0000".
std::string UniColor(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// Each point brings its own leading space, so the result follows a keyword directly: (10, 20) and
// (30, 40) give " 10,20 30,40".
std::string UniPoints(const std::vector<POINT>& points) {
  std::string line;
  for (const POINT& p : points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  return line;
}

// A red fill with a black pen of width 3 gives " fill #FF0000 pen #000000 3"; with neither it is "
// nofill nopen".
std::string UniPaint(const UniItem& item) {
  std::string line = item.fill ? " fill " + UniColor(*item.fill) : std::string(" nofill");
  line += item.pen ? " pen " + UniColor(item.pen->color) + " " + std::to_string(item.pen->width) : " nopen";
  return line;
}

// The four common operations are written by name, others as eight hex digits, such as 0x00330008
// for NOTSRCCOPY.
std::string UniRopText(DWORD rop) {
  switch (rop) {
    case SRCCOPY: return "SRCCOPY";
    case SRCAND: return "SRCAND";
    case SRCPAINT: return "SRCPAINT";
    case SRCINVERT: return "SRCINVERT";
    default: {
      char text[16];
      std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(rop));
      return text;
    }
  }
}

// The GDI objects of one picture, deleted with it.
class UniCanvas {
 public:
  UniCanvas() = default;
  ~UniCanvas() {
    // GDI does not delete a pen or brush that is still selected into a DC. So stock objects and
    // the old bitmap go back in first, then the DC is deleted, then the objects. The null tests
    // also cover an Open that stopped halfway.
    if (dc_ != nullptr) {
      SelectObject(dc_, GetStockObject(BLACK_PEN));
      SelectObject(dc_, GetStockObject(WHITE_BRUSH));
      SelectObject(dc_, GetStockObject(SYSTEM_FONT));
      if (old_ != nullptr) SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
    for (HGDIOBJ object : objects_) DeleteObject(object);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }
  UniCanvas(const UniCanvas&) = delete;
  UniCanvas& operator=(const UniCanvas&) = delete;

  // On failure the handles made so far stay in the members for the destructor to free.
  bool Open(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with its first row at the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) return false;
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) return false;
    old_ = SelectObject(dc_, bitmap_);
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    // Without a pen, Rectangle fills one pixel less at the right and bottom, so the box below is
    // one larger each way to whiten the last column and row.
    SelectObject(dc_, GetStockObject(NULL_PEN));
    ::Rectangle(dc_, 0, 0, width + 1, height + 1);
    // Keeps text from painting a background box over items drawn before it.
    SetBkMode(dc_, TRANSPARENT);
    return true;
  }
  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  void Paint(const UniItem& item, double scale) {
    HGDIOBJ brush = GetStockObject(NULL_BRUSH);
    if (item.fill) brush = Keep(CreateSolidBrush(*item.fill));
    HGDIOBJ pen = GetStockObject(NULL_PEN);
    // A thin pen must not vanish: width 2 at a scale of 0.125 rounds to 0 and is raised to 1,
    // while width 20 gives 2.5 and so 3.
    if (item.pen) pen = Keep(CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(item.pen->width * scale))),
                                       item.pen->color));
    if (brush != nullptr) SelectObject(dc_, brush);
    if (pen != nullptr) SelectObject(dc_, pen);
  }

 private:
  // Takes ownership until the canvas goes. Null passes through unrecorded, so the caller can still
  // test for it.
  HGDIOBJ Keep(HGDIOBJ object) {
    if (object != nullptr) objects_.push_back(object);
    return object;
  }
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  // The bitmap the DC was created with, needed to release bitmap_ before it is deleted.
  HGDIOBJ old_ = nullptr;
  std::vector<HGDIOBJ> objects_;
};

}  // namespace

void UniDisplayList::Add(UniItem item) {
  const uint64_t pixels = item.kind == UniItem::Image ? item.pixels.size() : 0;
  // A refused image does not use up the budget, so a smaller one may still fit. With 30,000,000
  // pixels kept, an image of 4,000,000 is dropped, but a later one of 3,000,000 stays within
  // 33,554,432.
  if (items_.size() >= kMaxItems || pixels_ + pixels > kMaxPixels) {
    ++dropped_;
    return;
  }
  pixels_ += pixels;
  items_.push_back(std::move(item));
}

std::string UniDisplayList::Record(int number) const {
  const UniPageGeometry& g = geometry_;
  // For example "%QV-UNIDRV-PAGE 2 4961x7016 600dpi 3 items".
  std::string record = "%QV-UNIDRV-PAGE " + std::to_string(number) + " " + std::to_string(g.paperWidth) + "x" +
                       std::to_string(g.paperHeight) + " " + std::to_string(g.dpi) + "dpi " +
                       std::to_string(items_.size()) + " items";
  if (dropped_ > 0) record += ", " + std::to_string(dropped_) + " not kept";
  record += "\n";
  for (const UniItem& item : items_) {
    switch (item.kind) {
      case UniItem::Text: {
        const char16_t* name = item.font.lfFaceName;
        // The search is bounded because a face name may fill the whole array without a terminator.
        const size_t n = std::find(name, name + LF_FACESIZE, u'\0') - name;
        const std::string face = qvplat::ToUtf8(std::u16string_view(name, n));
        // The order is position, font height, face, colour, text. Text turned by 90 degrees ends
        // in "turned 900"; straight text has no such part.
        record += "text" + UniPoints(item.points) + " " + std::to_string(item.font.lfHeight) + " \"" + face + "\" " +
                  UniColor(item.textColor) + " \"" + qvplat::ToUtf8(item.text) + "\"";
        if (item.font.lfEscapement != 0) record += " turned " + std::to_string(item.font.lfEscapement);
        record += "\n";
        break;
      }
      case UniItem::Rectangle: record += "rect" + UniPoints(item.points) + UniPaint(item) + "\n"; break;
      case UniItem::Line: record += "line" + UniPoints(item.points) + UniPaint(item) + "\n"; break;
      case UniItem::Polygon: record += "polygon" + UniPoints(item.points) + UniPaint(item) + "\n"; break;
      case UniItem::Ellipse: record += "ellipse" + UniPoints(item.points) + UniPaint(item) + "\n"; break;
      case UniItem::Image:
        record += "image" + UniPoints(item.points) + " " + std::to_string(item.imageWidth) + "x" +
                  std::to_string(item.imageHeight) + " " + UniRopText(item.rop) + "\n";
        break;
    }
  }
  return record;
}

bool UniDisplayList::WritePng(const std::string& path, int dpi) const {
  const UniPageGeometry& g = geometry_;
  // Rules out a division by zero and an empty bitmap before anything is created.
  if (dpi <= 0 || g.dpi <= 0 || g.paperWidth <= 0 || g.paperHeight <= 0) return false;
  const double scale = static_cast<double>(dpi) / g.dpi;
  // A width of 4961 units at 600 dpi gives 620 pixels at 75 dpi; a tiny page still gets one pixel.
  const int width = std::max(1, static_cast<int>(std::lround(g.paperWidth * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(g.paperHeight * scale)));
  UniCanvas canvas;
  if (!canvas.Open(width, height)) return false;
  HDC dc = canvas.Dc();
  // Device (0, 0) is the top left of the printable area.
  auto px = [&](LONG x) { return static_cast<int>(std::lround((x + g.offsetX) * scale)); };
  // The offset is added before scaling, so rounding happens once: y 1000 with offset 118 at 0.125
  // is 139.75, drawn at 140.
  auto py = [&](LONG y) { return static_cast<int>(std::lround((y + g.offsetY) * scale)); };
  for (const UniItem& item : items_) {
    const std::vector<POINT>& p = item.points;
    switch (item.kind) {
      case UniItem::Text: {
        if (p.empty()) break;
        LOGFONTW font = item.font;
        const double h = std::lround(font.lfHeight * scale);
        // Height 0 would make GDI choose a default size, so a height that rounds to 0 becomes 1
        // unit. The sign is kept because negative means character height and positive means cell
        // height: -3 at 0.125 becomes -1.
        font.lfHeight = static_cast<LONG>(h == 0 ? (font.lfHeight < 0 ? -1 : 1) : h);
        font.lfWidth = static_cast<LONG>(std::lround(font.lfWidth * scale));
        const LONG escapement = item.font.lfEscapement;
        // The font is always made upright; the turn is applied below by the transform, from the
        // escapement saved above.
        font.lfEscapement = font.lfOrientation = 0;
        HFONT handle = CreateFontIndirectW(&font);
        if (handle == nullptr) break;
        HGDIOBJ old = SelectObject(dc, handle);
        SetTextColor(dc, item.textColor);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        const int length = static_cast<int>(item.text.size());
        // Whole turns, such as 0 or 3600, take the direct path.
        if (escapement % 3600 == 0) {
          TextOutW(dc, px(p[0].x), py(p[0].y), item.text.c_str(), length);
        } else {
          // Turned text (tenths of a degree, counter-clockwise): the glyphs'
          // outlines under a rotation about the text's origin, filled.
          const double angle = escapement / 10.0 * 3.14159265358979 / 180.0;
          // At 900 the cosine is 0 and the sine 1, so the point (10, 0) lands 10 pixels above the
          // origin, as y grows downward.
          const XFORM turn{static_cast<float>(std::cos(angle)), static_cast<float>(-std::sin(angle)),
                           static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle)),
                           static_cast<float>(px(p[0].x)), static_cast<float>(py(p[0].y))};
          // A world transform can be set only in advanced graphics mode.
          SetGraphicsMode(dc, GM_ADVANCED);
          SetWorldTransform(dc, &turn);
          BeginPath(dc);
          // The text starts at (0, 0) because the transform already carries its position.
          TextOutW(dc, 0, 0, item.text.c_str(), length);
          EndPath(dc);
          // The finished path is held in device coordinates, so undoing the transform does not
          // move it. The transform must be the identity before the mode can go back to compatible.
          ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
          SetGraphicsMode(dc, GM_COMPATIBLE);
          HBRUSH fill = CreateSolidBrush(item.textColor);
          HGDIOBJ oldBrush = SelectObject(dc, fill);
          HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
          FillPath(dc);
          // The earlier brush is selected again before the one made here is deleted.
          SelectObject(dc, oldBrush);
          SelectObject(dc, oldPen);
          DeleteObject(fill);
        }
        SelectObject(dc, old);
        DeleteObject(handle);
        break;
      }
      case UniItem::Rectangle:
        // An item with too few points is left out of the picture, though Record still lists it.
        if (p.size() < 2) break;
        canvas.Paint(item, scale);
        ::Rectangle(dc, px(p[0].x), py(p[0].y), px(p[1].x), py(p[1].y));
        break;
      case UniItem::Ellipse:
        if (p.size() < 2) break;
        canvas.Paint(item, scale);
        ::Ellipse(dc, px(p[0].x), py(p[0].y), px(p[1].x), py(p[1].y));
        break;
      case UniItem::Line:
        if (p.size() < 2) break;
        canvas.Paint(item, scale);
        MoveToEx(dc, px(p[0].x), py(p[0].y), nullptr);
        LineTo(dc, px(p[1].x), py(p[1].y));
        break;
      case UniItem::Polygon: {
        if (p.size() < 2) break;
        canvas.Paint(item, scale);
        std::vector<POINT> scaled;
        for (const POINT& q : p) scaled.push_back(POINT{px(q.x), py(q.y)});
        ::Polygon(dc, scaled.data(), static_cast<int>(scaled.size()));
        break;
      }
      case UniItem::Image: {
        if (p.size() < 2 || item.imageWidth <= 0 || item.imageHeight <= 0) break;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = item.imageWidth;
        // The stored pixels begin with the top row, hence the negative height.
        info.bmiHeader.biHeight = -item.imageHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const int left = px(p[0].x), top = py(p[0].y);
        // The size is the difference of two rounded edges, not a rounded size, so images that
        // share an edge meet without a gap.
        StretchDIBits(dc, left, top, px(p[1].x) - left, py(p[1].y) - top, 0, 0, item.imageWidth, item.imageHeight,
                      item.pixels.data(), &info, DIB_RGB_COLORS, item.rop);
        break;
      }
    }
  }
  return qvplat::test::WritePng(canvas.Bitmap(), path);
}

}  // namespace prnhost::core
