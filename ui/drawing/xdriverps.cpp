/*
 * Writes paths, brush colours and 24-bit images as PostScript text for the spool buffer. The path
 * methods collect their text with AppendPathCode and AppendColourCode, then send it and the
 * painting operator through WriteString, stopping at the first write that fails. DrawImage works
 * differently: it reserves room for the largest possible result in the output's buffer, encodes
 * the rows in place and gives back what it did not use.
 */
#include "ui/drawing/xdriverps.h"

#include <cstdio>
#include <cstring>

#include "ui/drawing/ascii85.h"

namespace Qvpf {
namespace {

// Appends at most 255 characters for each call and cuts the rest. The hatch pattern text in
// AppendColourCode takes nearly 240 of them, so it has little room to grow.
template <class... Args>
void AppendFormat(std::string& out, const char* format, Args... args) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, format, args...);
  // snprintf returns the length the whole text needs, not what it stored: for 300 only the 255
  // stored characters are taken, and a negative result appends nothing.
  if (n > 0) out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// The eight hex bytes are the eight rows of the 8 by 8 imagemask cell in AppendColourCode. A style
// outside 0 to 2 gets the full mask.
const char* HatchMask(int32_t style) {
  switch (style) {
    case 0:
      return "11 88 11 88 11 88 11 88";
    case 1:
      return "AA 55 AA 55 AA 55 AA 55";
    case 2:
      return "EE 77 EE 77 EE 77 EE 77";
    default:
      return "FF FF FF FF FF FF FF FF";
  }
}

}  // namespace

bool CXDriverPS::GetResolution(const DrawingTarget* target, int32_t resolution[2]) {
  return DevmodeResolution(target, resolution);
}

void CXDriverPS::AppendPathCode(std::string& out, const PathPoint* points, size_t count) {
  out += "newpath\r\n";
  size_t records = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t type = points[i].type & ~kPathClose;
    if (type == kPathMoveTo) {
      AppendFormat(out, "%d %d %s ", points[i].x, points[i].y, "moveto");
    } else if (type == kPathLineTo) {
      AppendFormat(out, "%d %d %s ", points[i].x, points[i].y, "lineto");
    } else if (type == kPathBezierTo && i + 2 < count) {
      AppendFormat(out, "%d %d %d %d %d %d %s ", points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                   points[i + 2].x, points[i + 2].y, "curveto");
      // Steps to the curve's end point, so the close flag tested below is the end point's and the
      // control points are not read as records.
      i += 2;
    } else {
      continue;
    }
    if (points[i].type & kPathClose) out += "closepath\r\n";
    // Counts written records only, so a line ends after the 12th, the 24th and so on, however many
    // points the curves took.
    if (++records % 12 == 0) out += "\r\n";
  }
}

// A kind other than 0 or 1 appends nothing, which leaves the colour already in force. Components
// stay integers and the interpreter divides them: 128 becomes "128 255 div".
void CXDriverPS::AppendColourCode(std::string& out, const BrushDescriptor& brush) {
  const int r = GetRValue(brush.colour), g = GetGValue(brush.colour), b = GetBValue(brush.colour);
  if (brush.kind == 0) {
    out += "\r\n";
    out += "[/DeviceRGB] setcolorspace\r\n";
    AppendFormat(out, "%d 255 div %d 255 div %d 255 div setcolor\r\n", r, g, b);
  } else if (brush.kind == 1) {
    // PaintType 2 makes an uncoloured pattern, so the colour comes with setcolor: the pattern
    // space names DeviceRGB beneath it, and the three components go before the pattern.
    AppendFormat(out,
                 "/specialpattern {<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8] /XStep 8/YStep 8 "
                 "/PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] {< %s >} imagemask}\r\n>>matrix makepattern} def\r\n"
                 "[/Pattern /DeviceRGB] setcolorspace\r\n",
                 HatchMask(brush.hatchStyle));
    AppendFormat(out, "%d 255 div %d 255 div %d 255 div specialpattern setcolor\r\n", r, g, b);
  }
}

bool CXDriverPS::StrokePath(const DrawingTarget*, const PathPoint* points, size_t count,
                            const BrushDescriptor* penColour, const PenStyle* penStyle) {
  if (points == nullptr || count == 0) return false;
  std::string text = "1 setlinejoin\r\n";
  if (penColour != nullptr) AppendColourCode(text, *penColour);
  if (penStyle != nullptr) {
    AppendFormat(text, "%d %s", penStyle->width, "setlinewidth");
    text += "\r\n";
  }
  AppendPathCode(text, points, count);
  // Every path record ends in a space or a line end, so the operator cannot run into the text
  // before it.
  return WriteString(text.c_str()) && WriteString("stroke") && WriteString("\r\n");
}

bool CXDriverPS::StrokeAndFillPath(const DrawingTarget*, const PathPoint* points, size_t count,
                                   const BrushDescriptor*, const PenStyle*, const BrushDescriptor* brush) {
  if (points == nullptr || count == 0) return false;
  std::string text;
  AppendPathCode(text, points, count);
  // gsave keeps the path, matrix and colour that grestore brings back after the fill. initmatrix
  // does not move the path, whose points were transformed when it was built, but it does set the
  // matrix that makepattern uses.
  text += "gsave";
  text += "\r\n";
  text += "initmatrix";
  text += "\r\n";
  if (brush != nullptr) AppendColourCode(text, *brush);
  return WriteString(text.c_str()) && WriteString("fill") && WriteString("\r\n") && WriteString("grestore") &&
         WriteString("\r\n");
}

bool CXDriverPS::FillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                          const BrushDescriptor* brush) {
  // The pen arguments are not read there, so the two nulls do not change the text.
  return StrokeAndFillPath(target, points, count, nullptr, nullptr, brush);
}

bool CXDriverPS::DrawImage(const DrawingTarget*, const RECT* rect, const ImageRef* image, int32_t, uint32_t) {
  if (rect == nullptr || image == nullptr || image->header == nullptr || image->bits == nullptr) return false;
  const BITMAPINFOHEADER& header = *image->header;
  // A negative height marks a top-down bitmap; refusing it means the rows lie bottom-up for the
  // loop below.
  if (header.biBitCount != 24 || header.biWidth <= 0 || header.biHeight <= 0) return false;
  const uint64_t width = static_cast<uint64_t>(header.biWidth);
  const uint64_t height = static_cast<uint64_t>(header.biHeight);
  const uint64_t rowBytes = 3 * width;
  // Bitmap rows are padded to four bytes: 5 pixels give 15 bytes and a stride of 16, 4 pixels give
  // 12 and 12.
  const uint64_t stride = (rowBytes + 3) / 4 * 4;
  const uint64_t rowCode = Ascii85Bound(rowBytes) + 2;
  // The whole block must fit one 32-bit append.
  if (height * rowCode + 4096 > UINT32_MAX) return false;

  // At print time loadimage reads each row from the file as an ASCII85 stream of its own, so the
  // encoded rows must follow this text directly.
  std::string head;
  AppendFormat(head,
               "%%%%DrawWatermark\r\ngsave\r\n/wmstrarray %d array def\r\n/loadimage { 0 1 %d 1 sub { /imageline "
               "exch def\r\nwmstrarray imageline\r\ncurrentfile /ASCII85Decode filter %d  string readstring pop put "
               "} for } bind def\r\nloadimage\r\n",
               header.biHeight, header.biHeight, static_cast<int>(rowBytes));
  std::string tail = "\r\n";
  // The image hangs from the right edge with a negative x scale: left 100 and right 300 give a
  // translation to 300 and a scale of -200. This belongs with Ascii85EncodeReversed, since a BGR
  // row read backwards yields RGB from right to left; change both or neither.
  AppendFormat(tail,
               "/line 0 def /imagedata { line %d lt { wmstrarray line get line 1 add /line exch def } { () } "
               "ifelse } bind def\r\n/DeviceRGB setcolorspace\r\n%d %d translate -%d %d scale\r\n",
               header.biHeight, rect->right, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  AppendFormat(tail, "/imageHeight %d def\r\n/imageWidth %d def\r\n", header.biHeight, header.biWidth);
  tail +=
      "/WMBmpDict 12 dict def\r\nWMBmpDict begin\r\n/ImageType 1 def\r\n/Height imageHeight def\r\n/Width "
      "imageWidth def\r\n/ImageMatrix [Width 0 0 Height 0 0] def\r\n/MultipleDataSources false def\r\n/DataSource "
      "{ imagedata } cvx def\r\n/BitsPerComponent 8 def\r\n/Decode [0 1 0 1 0 1] def\r\n/Interpolate false "
      "def\r\nend\r\nWMBmpDict image grestore\r\n";

  // The block is encoded straight into the spool buffer: one growth for the
  // rows, then the used count trimmed to what was written.
  if (Output() == nullptr) return false;
  // The size check above makes the cast to 32 bits lossless as long as head and tail together stay
  // within its 4096 bytes.
  const uint64_t bound = head.size() + height * rowCode + tail.size();
  ByteBuffer*& buffer = Output()->buffer;
  uint8_t* room = ByteBuffer::Extend(buffer, static_cast<uint32_t>(bound));
  if (room == nullptr) return false;
  char* p = reinterpret_cast<char*>(room);
  std::memcpy(p, head.data(), head.size());
  p += head.size();
  // Counts down without an unsigned wrap: height 3 visits rows 2, 1, 0. The last row in memory is
  // the top of the picture, so the top goes out first.
  for (uint64_t r = height; r-- > 0;) {
    p += Ascii85EncodeReversed(image->bits + r * stride, static_cast<size_t>(rowBytes), p);
    *p++ = '~';
    *p++ = '>';
  }
  std::memcpy(p, tail.data(), tail.size());
  p += tail.size();
  // Extend has counted the whole bound as used; with a bound of 10000 and 9200 bytes written, 800
  // are taken off.
  buffer->used -= static_cast<uint32_t>(bound - static_cast<uint64_t>(p - reinterpret_cast<char*>(room)));
  buffer->data[buffer->used] = 0;
  return true;
}

}  // namespace Qvpf
