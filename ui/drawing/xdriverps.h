// The PostScript driver: paths, colours, hatch patterns and 24-bit images as
// PostScript text in device units (CR LF line ends), appended to the spool
// buffer.
#pragma once

#include <string>

#include "ui/drawing/xdriver.h"

namespace Qvpf {

class CXDriverPS : public CXDriver {
 public:
  bool GetResolution(const DrawingTarget* target, int32_t resolution[2]) override;
  bool IsReady() override { return true; }
  bool StrokePath(const DrawingTarget* target, const PathPoint* points, size_t count, const BrushDescriptor* penColour,
                  const PenStyle* penStyle) override;
  bool StrokeAndFillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                         const BrushDescriptor* penColour, const PenStyle* penStyle,
                         const BrushDescriptor* brush) override;
  bool FillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                const BrushDescriptor* brush) override;
  bool DrawImage(const DrawingTarget* target, const RECT* rect, const ImageRef* image, int32_t reserved,
                 uint32_t rop) override;

  // "newpath" and the move-to, line-to and curve-to records.
  static void AppendPathCode(std::string& out, const PathPoint* points, size_t count);
  // The colour (and for a hatch brush the pattern) of a brush.
  static void AppendColourCode(std::string& out, const BrushDescriptor& brush);
};

}  // namespace Qvpf
