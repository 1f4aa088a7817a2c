// The arithmetic of the watermark preview, apart from any window: units,
// the paper picture's place in the control, the anchor of a dragged
// watermark, the stored offsets and their display texts. Paper attributes
// come from the description, so every size is checked and carried in 64
// bits; nothing here divides by a value it has not checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"

namespace Qvpf {

// Thousandths of a millimetre per inch, in the preview's rounding.
inline constexpr double kPreviewInchPerMillimetre = 0.03937008;
// The largest paper side the preview accepts (10 m): larger values are
// taken as a broken description rather than drawn.
inline constexpr int64_t kPreviewMaxPaperMicrons = 10000000;

struct PreviewRect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
  int64_t Width() const { return right - left; }
  int64_t Height() const { return bottom - top; }
};

// value x 0.03937008 x dpi / 1000 + 0.5, truncated toward zero.
int64_t MicronsToPagePixels(int64_t microns, int32_t dpi);

// A description number: optional sign and decimal digits only, within
// +-2^40; false for anything else.
bool ParsePreviewNumber(const std::string& text, int64_t& value);

// The first two values of "PaperDimension" (width, height): false unless
// both are numbers from 1 to the largest side.
bool ParsePaperDimension(const std::vector<std::string>& values, int64_t& width, int64_t& height);

// "ImageableArea" as the description lists it (bottom, top, right, left):
// false unless four numbers are there.
bool ParseImageableArea(const std::vector<std::string>& values, PreviewRect& area);

// True when the area lies on the paper and is not empty.
bool IsImageableAreaOnPaper(const PreviewRect& area, int64_t width, int64_t height);

// "(x,y)" in 1/1200 inch to thousandths of a millimetre (x 254 / 12).
bool ParseOriginPair(const std::string& text, int64_t& x, int64_t& y);

// The paper picture in a client area of `clientWidth` x `clientHeight`:
// 5 pixels from the top and bottom and centred (portrait), or 5 from the
// sides and centred (landscape), in the paper's proportions. False when the
// client area cannot hold a picture of at least one pixel.
bool PlacePaperPicture(int64_t clientWidth, int64_t clientHeight, int64_t shortSide, int64_t longSide, bool landscape,
                       PreviewRect& picture);

// (int)(value x part / whole) in double precision; 0 when whole is 0.
int64_t ScaleTruncated(int64_t value, int64_t part, int64_t whole);

// The page margins: left, top, right, bottom in page pixels.
struct PreviewMargins {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
};

// The watermark's offset from the anchor of `position`, in page pixels,
// for a centre E, F (page pixels from the page centre, y upwards): the
// anchor tables of the drag. A name outside the nine keeps E and F.
void OffsetFromAnchor(const std::string& position, int64_t e, int64_t f, int64_t extentWidth, int64_t extentHeight,
                      int64_t imageableWidth, int64_t imageableHeight, const PreviewMargins& margins,
                      int64_t& horizontal, int64_t& vertical);

// The anchor marker's point on the page for `position`; W, H the page size,
// `area` the imageable rectangle. Each side uses its own inset, so an
// asymmetric imageable area puts the right and bottom anchors at the
// printable area's right and bottom edges.
void AnchorPoint(const std::string& position, int64_t pageWidth, int64_t pageHeight, const PreviewRect& area,
                 const PreviewMargins& margins, int64_t& x, int64_t& y);

// Millimetres of `pixels` page pixels at `dpi`, in single precision.
float PagePixelsToMillimetres(int64_t pixels, int32_t dpi);
// The stored offset: 10 x the millimetres rounded half away from zero.
int32_t StoredOffset(float millimetres);
// The text of items 41038 and 41040: in inches for "Inches"; "%.0f" for
// "Millimeter", else "%.1f".
WString OffsetText(float millimetres, const std::string& units);

}  // namespace Qvpf
