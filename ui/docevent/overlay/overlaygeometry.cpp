/*
 * Works out where an overlay lands: how its box is turned and shifted, and how many copies cover
 * the frame. BuildOverlayTransform fills an OverlayTransform from the frame and box sizes, and
 * MapOverlayPoint then applies it to a local point of one copy. A placed watermark also takes an
 * offset, read from the driver settings by GetWatermarkOffset and scaled by ScaleWatermarkOffset.
 * Nothing is kept between calls.
 */
#include "ui/docevent/overlay/overlaygeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf {

namespace {

// One side of the grid: the whole number of steps in the frame, plus one
// for a part step, held as a 16-bit count.
uint16_t OverlayGridCount(float frame, float step) {
  // The negated comparisons also catch NaN, which a plain "step <= 0" would let through.
  if (!(step > 0) || !(frame > 0) || !std::isfinite(frame) || !std::isfinite(step)) {
    return 0;
  }
  const double whole = std::floor(static_cast<double>(frame) / step);
  uint32_t count = whole >= 65535.0 ? 65535u : static_cast<uint32_t>(whole);
  // A remainder earns one more step: frame 1000 and step 300 give 3 whole steps covering 900, so
  // 4, while frame 900 stays at 3.
  if (frame > static_cast<float>(count) * step && count < 65535u) {
    ++count;
  }
  return static_cast<uint16_t>(count);
}

float OverlayFrameSide(float low, float high) {
  if (!std::isfinite(low) || !std::isfinite(high) || high < low) {
    return 0;
  }
  return high - low;
}

}  // namespace

OverlaySize GetFrameSize(const PageOverlayReply& reply, bool useRectA) {
  const float* rect = useRectA ? reply.rectA : reply.rectB;
  const float width = OverlayFrameSide(rect[0], rect[2]);
  const float height = OverlayFrameSide(rect[1], rect[3]);
  if (width == 0 || height == 0) {
    return OverlaySize{};
  }
  return OverlaySize{width, height};
}

uint32_t BuildOverlayTransform(const OverlayDrawContext& context, OverlaySize frame, OverlaySize box,
                               int angleDegrees, int border, uint16_t place, OverlayTransform& out) {
  out = OverlayTransform{};
  const float theta = static_cast<float>(angleDegrees * 3.1415926536 / 180.0);
  const float cosTheta = std::cos(theta);
  const float sinTheta = std::sin(theta);
  const float w = box.width;
  const float h = box.height;

  float boundWidth = 0;
  float boundHeight = 0;
  if (border == 2) {
    // A circle turns about the box centre.
    out.dx = -((w / 2) * cosTheta + (h / 2) * sinTheta - w / 2);
    out.dy = -(-sinTheta * (w / 2) + (h / 2) * cosTheta - h / 2);
    boundWidth = w;
    boundHeight = h;
  } else {
    // Folds the angle into 0 to 90, so that sine and cosine are not negative and the bounds come
    // out positive; 120 and 300 both fold to 60. This holds for angles from 0 to 360.
    int folded = angleDegrees;
    if (angleDegrees <= 90) {
      folded = angleDegrees;
    } else if (angleDegrees <= 180) {
      folded = 180 - angleDegrees;
    } else if (angleDegrees <= 270) {
      folded = angleDegrees - 180;
    } else {
      folded = 360 - angleDegrees;
    }
    const float phi = static_cast<float>(folded) / 180.0f * 3.1415925f;
    const float sinPhi = std::sin(phi);
    const float cosPhi = std::cos(phi);
    boundWidth = w * cosPhi + h * sinPhi;
    boundHeight = w * sinPhi + h * cosPhi;
    // Turning about the top-left corner sends parts of the box to negative coordinates; this shift
    // makes the bounds start at (0, 0) again. A 100 x 20 box at 90 degrees gets dy 100, which
    // takes its top-right corner from y -100 to 0.
    if (angleDegrees <= 90) {
      out.dx = 0;
      out.dy = w * sinPhi;
    } else if (angleDegrees <= 180) {
      out.dx = w * cosPhi;
      out.dy = boundHeight;
    } else if (angleDegrees <= 270) {
      out.dx = boundWidth;
      out.dy = h * cosPhi;
    } else {
      out.dx = h * sinPhi;
      out.dy = 0;
    }
  }
  out.m00 = cosTheta;
  out.m01 = sinTheta;
  out.m10 = -sinTheta;
  out.m11 = cosTheta;

  // A repeated overlay takes no watermark offset. Callers must loop by the returned count: a grid
  // with 0 columns and 0 rows looks like a placed overlay to MapOverlayPoint.
  if (place == 0) {
    out.stepX = boundWidth;
    out.stepY = boundHeight;
    out.columns = OverlayGridCount(frame.width, boundWidth);
    out.rows = OverlayGridCount(frame.height, boundHeight);
    const uint64_t copies = static_cast<uint64_t>(out.columns) * out.rows;
    return static_cast<uint32_t>(std::min<uint64_t>(copies, kMaxOverlayCopies));
  }

  OverlayPoint offset;
  // An offset that cannot be read counts as zero, so the watermark is still placed.
  if (context.kind != 1 && !GetWatermarkOffset(context, frame, offset)) {
    offset = OverlayPoint{};
  }
  // The high byte sets the horizontal place and the low byte the vertical one; other values mean
  // left or top. With 0x203, a 1000 x 800 frame and 200 x 100 bounds, dx grows by 400 and dy by
  // 700.
  const int horizontal = place & 0xFF00;
  const int vertical = place & 0x00FF;
  if (horizontal == 0x200) {
    out.dx += frame.width / 2 - boundWidth / 2;
  } else if (horizontal == 0x300) {
    out.dx += frame.width - boundWidth;
  }
  out.dx += offset.x;
  if (vertical == 2) {
    out.dy += frame.height / 2 - boundHeight / 2;
  } else if (vertical == 3) {
    out.dy += frame.height - boundHeight;
  }
  // Device y grows downwards, so a positive offset moves the overlay up.
  out.dy -= offset.y;
  return 1;
}

int MapOverlayPoint(const OverlayTransform& transform, OverlayPoint local, uint32_t index, OverlayPoint& out) {
  float x = local.x * transform.m00 + local.y * transform.m01 + transform.dx;
  float y = local.x * transform.m10 + local.y * transform.m11 + transform.dy;
  if (transform.columns == 0 && transform.rows == 0) {
    if (index != 0) {
      return -1;
    }
  } else {
    if (transform.columns == 0 ||
        static_cast<uint64_t>(index) >= static_cast<uint64_t>(transform.columns) * transform.rows) {
      return -1;
    }
    // Copies run row by row: index 5 with 4 columns is column 1 of row 1, both counted from 0.
    x += static_cast<float>(index % transform.columns) * transform.stepX;
    y += static_cast<float>(index / transform.columns) * transform.stepY;
  }
  out = OverlayPoint{x, y};
  return 0;
}

bool ScaleWatermarkOffset(int a, int b, int c, int d, bool landscape, int horizontal, int vertical,
                          OverlaySize frame, OverlayPoint& out) {
  // Widened before doubling, which could overflow an int. With c 21400 and d 200, p is 21000 and
  // then 210, so a horizontal value of 21 in a portrait frame 2100 wide becomes 210.
  int64_t p = static_cast<int64_t>(c) - 2 * static_cast<int64_t>(d);
  int64_t q = static_cast<int64_t>(a) - 2 * static_cast<int64_t>(b);
  if (landscape) {
    std::swap(p, q);
  }
  // Integer division drops the fraction, so a difference smaller than 100 becomes 0 and is refused
  // below.
  p /= 100;
  q /= 100;
  if (p == 0 || q == 0) {
    return false;  // no extent to scale by
  }
  out = OverlayPoint{static_cast<float>(horizontal * static_cast<double>(frame.width) / static_cast<double>(p)),
                     static_cast<float>(vertical * static_cast<double>(frame.height) / static_cast<double>(q))};
  return true;
}

bool GetWatermarkOffset(const OverlayDrawContext& context, OverlaySize frame, OverlayPoint& out) {
  if (context.manager == nullptr || context.devmode == nullptr) {
    return false;
  }
  // The driver's private data follows the public DEVMODE, so both sizes count.
  const DWORD size = static_cast<DWORD>(context.devmode->dmSize) + context.devmode->dmDriverExtra;
  const char* paper = nullptr;
  if (context.manager->GetOptionFromDevmode(context.devmode, size, "PaperSize", &paper) != S_OK ||
      paper == nullptr || *paper == 0) {
    return false;
  }
  std::vector<std::string> area;
  if (context.manager->GetOptionAttributeList("PaperSize", paper, "ImageableArea", area) != S_OK ||
      area.size() < 4) {
    return false;
  }
  const char* orientation = nullptr;
  if (context.manager->GetOptionFromDevmode(context.devmode, size, "Orientation", &orientation) != S_OK ||
      orientation == nullptr) {
    return false;
  }
  int32_t horizontal = 0;
  int32_t vertical = 0;
  if (context.manager->GetOptionInt("wmHorizontal", horizontal) != S_OK ||
      context.manager->GetOptionInt("wmVertical", vertical) != S_OK) {
    return false;
  }
  // atoi turns text without a number into 0, and four zeros leave no extent, which answers false.
  return ScaleWatermarkOffset(std::atoi(area[0].c_str()), std::atoi(area[1].c_str()), std::atoi(area[2].c_str()),
                              std::atoi(area[3].c_str()), std::string(orientation) == "Landscape", horizontal,
                              vertical, frame, out);
}

}  // namespace Qvpf
