/*
 * Turns pens, brushes and point paths into PCL XL operators and hands them to WriteBytes.
 * StrokeAndFillPath does the work: colour space, pen width, pen source and brush source go out as
 * separate writes, then the path as one piece, because the path is painted with the state set
 * before it. StrokePath and FillPath call it with a null brush or a null pen. The first failed
 * write ends the call with false, and nothing here takes back the earlier ones.
 */
#include "ui/drawing/xdriverpcl.h"

#include <vector>

namespace Qvpf {
namespace {

// sint16_xy of a point: the low 16 bits of each coordinate, little-endian.
void PutPoint(std::vector<uint8_t>& out, const PathPoint& p) {
  // The cast keeps negative values in two's complement: 300 goes out as 2C 01 and -2 as FE FF.
  const auto x = static_cast<uint16_t>(p.x), y = static_cast<uint16_t>(p.y);
  out.insert(out.end(), {0xD3, static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
                         static_cast<uint8_t>(y >> 8)});
}

// Byte by byte: GCC 12 at -O3 takes the inlined insert of a list here for a
// write past the vector's end (a false -Wstringop-overflow).
void PutColour(std::vector<uint8_t>& out, COLORREF colour) {
  // A COLORREF holds red in its lowest byte, so 0x00FF8000 is sent as 00 80 FF.
  for (uint8_t b : {uint8_t{0xC8}, uint8_t{0xC0}, uint8_t{0x03}, GetRValue(colour), GetGValue(colour), GetBValue(colour)})
    out.push_back(b);
}

}  // namespace

bool CXDriverPCL::GetResolution(const DrawingTarget* target, int32_t resolution[2]) {
  return DevmodeResolution(target, resolution);
}

bool CXDriverPCL::StrokeAndFillPath(const DrawingTarget*, const PathPoint* points, size_t count,
                                    const BrushDescriptor* penColour, const PenStyle* penStyle,
                                    const BrushDescriptor* brush) {
  // Refused before the first write, so an empty path leaves no stray pen or brush operators in the
  // spool.
  if (points == nullptr || count == 0) return false;
  // SetColorSpace eRGB.
  static const uint8_t kColorSpace[] = {0xC0, 0x02, 0xF8, 0x03, 0x6A};
  if (!WriteBytes(kColorSpace, sizeof kColorSpace)) return false;
  // SetPenWidth.
  const auto width = static_cast<uint16_t>(penStyle != nullptr ? penStyle->width : 2);
  const uint8_t penWidth[] = {0xC1, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), 0xF8, 0x4B, 0x7A};
  if (!WriteBytes(penWidth, sizeof penWidth)) return false;
  // SetPenSource: the pen's colour, else the brush's, else NullPen.
  std::vector<uint8_t> piece;
  // A fill without a pen is thus outlined in the fill colour, at the default width of 2 when no
  // style is given.
  const BrushDescriptor* penSource = penColour != nullptr ? penColour : brush;
  if (penSource != nullptr) {
    PutColour(piece, penSource->colour);
    piece.insert(piece.end(), {0xF8, 0x0B, 0x79});
  } else {
    piece = {0xC0, 0x00, 0xF8, 0x05, 0x79};
  }
  if (!WriteBytes(piece.data(), static_cast<int32_t>(piece.size()))) return false;
  // SetBrushSource: the brush's colour or NullBrush.
  piece.clear();
  if (brush != nullptr) {
    PutColour(piece, brush->colour);
    piece.insert(piece.end(), {0xF8, 0x0B, 0x63});
  } else {
    piece = {0xC0, 0x00, 0xF8, 0x04, 0x63};
  }
  if (!WriteBytes(piece.data(), static_cast<int32_t>(piece.size()))) return false;
  // NewPath, the records, PaintPath.
  piece.assign(1, 0x85);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t type = points[i].type & ~kPathClose;
    if (type == kPathMoveTo) {
      PutPoint(piece, points[i]);
      piece.insert(piece.end(), {0xF8, 0x4C, 0x6B});
    } else if (type == kPathLineTo) {
      PutPoint(piece, points[i]);
      piece.insert(piece.end(), {0xF8, 0x4C, 0x9B});
    } else if (type == kPathBezierTo && i + 2 < count) {
      PutPoint(piece, points[i]);
      piece.insert(piece.end(), {0xF8, 0x51});
      PutPoint(piece, points[i + 1]);
      piece.insert(piece.end(), {0xF8, 0x52});
      PutPoint(piece, points[i + 2]);
      piece.insert(piece.end(), {0xF8, 0x45, 0x93});
      // Moves to the curve's last point, whose close flag is read below; a curve at 1 ends at 3
      // and the loop goes on at 4.
      i += 2;
    } else {
      // An unknown type, or a curve without two more points behind it, is dropped together with
      // its close flag.
      continue;
    }
    if (points[i].type & kPathClose) piece.push_back(0x84);
  }
  piece.push_back(0x86);
  return WriteBytes(piece.data(), static_cast<int32_t>(piece.size()));
}

bool CXDriverPCL::StrokePath(const DrawingTarget* target, const PathPoint* points, size_t count,
                             const BrushDescriptor* penColour, const PenStyle* penStyle) {
  return StrokeAndFillPath(target, points, count, penColour, penStyle, nullptr);
}

bool CXDriverPCL::FillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                           const BrushDescriptor* brush) {
  return StrokeAndFillPath(target, points, count, nullptr, nullptr, brush);
}

}  // namespace Qvpf
