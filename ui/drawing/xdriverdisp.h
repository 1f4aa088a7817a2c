// The screen driver: replays the points as a GDI path on the target's HDC
// and paints it there; images through StretchDIBits.
#pragma once

#include "ui/drawing/xdriver.h"

namespace Qvpf {

class CXDriverDisp : public CXDriver {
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

 private:
  // 1 stroke, 2 fill, 3 both.
  bool Paint(const DrawingTarget* target, const PathPoint* points, size_t count, const BrushDescriptor* penColour,
             const PenStyle* penStyle, const BrushDescriptor* brush, int what);
};

}  // namespace Qvpf
