// The PCL XL driver: pen, brush and path operators as PCL XL bytes, appended
// to the spool buffer. Images are not supported.
#pragma once

#include "ui/drawing/xdriver.h"

namespace Qvpf {

class CXDriverPCL : public CXDriver {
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
  bool DrawImage(const DrawingTarget*, const RECT*, const ImageRef*, int32_t, uint32_t) override { return false; }
};

}  // namespace Qvpf
