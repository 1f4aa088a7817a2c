// The Unidrv core's record of one page: every drawing call of the page in
// device units (the application's, and what the user-interface plug-in draws
// on the DC inside its ENDPAGE and ENDDOC events), kept in call order. The
// page goes to the spooler as a text record of its items and can be drawn
// into a PNG picture at any resolution with the platform's raster.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wingdi.h"

namespace prnhost::core {

// The page's size and where device (0, 0) lies on the paper, in device units.
struct UniPageGeometry {
  LONG paperWidth = 0;
  LONG paperHeight = 0;
  LONG offsetX = 0;
  LONG offsetY = 0;
  LONG printableWidth = 0;
  LONG printableHeight = 0;
  int dpi = 600;
};

struct UniPen {
  COLORREF color = 0;
  LONG width = 0;
};

struct UniItem {
  enum Kind { Text, Rectangle, Line, Polygon, Ellipse, Image } kind = Text;
  // Text: the top left of the text; Line: from, to; Rectangle, Ellipse and
  // Image: the box (left, top, right, bottom); Polygon: the corners.
  std::vector<POINT> points;
  std::optional<COLORREF> fill;  // null: the NULL brush
  std::optional<UniPen> pen;     // null: the NULL pen
  // Text.
  std::u16string text;
  LOGFONTW font{};
  COLORREF textColor = 0;
  // Image: 0x00RRGGBB pixels from the top row, and the raster operation.
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<DWORD> pixels;
  DWORD rop = SRCCOPY;
};

class UniDisplayList {
 public:
  // At most this many items (and image pixels) are kept for a page; further
  // items are counted and left out of the record and the picture.
  static constexpr size_t kMaxItems = 100000;
  static constexpr uint64_t kMaxPixels = 32ull << 20;

  explicit UniDisplayList(const UniPageGeometry& geometry) : geometry_(geometry) {}

  void Add(UniItem item);
  const std::vector<UniItem>& Items() const { return items_; }
  size_t Dropped() const { return dropped_; }
  const UniPageGeometry& Geometry() const { return geometry_; }

  // The page's spool record: a line "%QV-UNIDRV-PAGE N WxH DPIdpi C items"
  // (", D not kept" when items were left out), then one line per item.
  std::string Record(int number) const;
  // Draws the page on white paper at `dpi` and writes it as a PNG file; false
  // when the picture cannot be made or written.
  bool WritePng(const std::string& path, int dpi) const;

 private:
  UniPageGeometry geometry_;
  std::vector<UniItem> items_;
  size_t dropped_ = 0;
  uint64_t pixels_ = 0;
};

}  // namespace prnhost::core
