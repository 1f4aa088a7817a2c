// The decision tables of the header's image items: the screen and
// colour-processing tables, looked up by the printer's imager type with a
// record of bit-sets built from the image settings, and the rendering-mode
// tables. The numbers are the printer's identifiers, carried as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Qvpf {

// A mask that accepts any bit.
inline constexpr uint16_t kJclAny = 255;

// Bits of the bit-sets (one bit per option).
inline constexpr uint16_t kAdjustRecommended = 1;  // "Recommended", or "General" of "GraphicsMode"
inline constexpr uint16_t kAdjustIcm = 2;
inline constexpr uint16_t kAdjustCms = 4;
inline constexpr uint16_t kAdjustComplementary = 8;
inline constexpr uint16_t kColorAuto = 1;
inline constexpr uint16_t kColorGray = 2;
inline constexpr uint16_t kQualityStandard = 1;
inline constexpr uint16_t kQualityHigh = 2;
inline constexpr uint16_t kQualityHighResolution = 4;
inline constexpr uint16_t kQualityHalfSpeed = 8;
inline constexpr uint16_t kTypeStandard = 1;
inline constexpr uint16_t kTypePhoto = 2;
inline constexpr uint16_t kTypePresentation = 4;
inline constexpr uint16_t kTypeWeb = 8;
inline constexpr uint16_t kTypeCad = 16;
inline constexpr uint16_t kTypePop = 32;
inline constexpr uint16_t kTypeOff = 64;
inline constexpr uint16_t kScreenAuto = 1;
inline constexpr uint16_t kScreenFineness = 2;
inline constexpr uint16_t kScreenStandard = 4;
inline constexpr uint16_t kScreenGradation = 8;
inline constexpr uint16_t kOn = 1;
inline constexpr uint16_t kOff = 2;
inline constexpr uint16_t kIntentSaturate = 1;
inline constexpr uint16_t kIntentContrast = 2;
inline constexpr uint16_t kIntentColorimetric = 4;
inline constexpr uint16_t kIntentAbsColorimetric = 8;
inline constexpr uint16_t kIntentNone = 64;

// What the screen item collects; every bit-set starts at 0, the intent at
// kIntentNone.
struct ScreenSelection {
  enum : size_t { kAdjustment, kOutputColor, kImageQuality, kImageType, kScreen, kGuarantee, kHalftone, kIntent };
  uint16_t sets[8] = {0, 0, 0, 0, 0, 0, 0, kIntentNone};
};

// Masks in the order of ScreenSelection, then TSCR, GSCR, ISCR, TTRC, GTRC,
// ITRC (0: no line).
struct ScreenTableRow {
  uint16_t masks[8];
  int32_t numbers[6];
};

// What the colour-processing item collects.
struct ColorProcessSelection {
  enum : size_t { kAdjustment, kOutputColor, kImageQuality, kImageType, kGuarantee, kIntent };
  uint16_t sets[6] = {0, 0, 0, 0, 0, kIntentNone};
};

// Masks in the order of ColorProcessSelection, then TCPR, GCPR, ICPR, TUCR,
// GUCR, IUCR.
struct ColorProcessTableRow {
  uint16_t masks[6];
  int32_t numbers[6];
};

// The rendering-mode criteria: quality, colour, halftone, guarantee,
// smoothing.
struct RenderingModeCriteria {
  uint16_t values[5] = {};
};

// Masks in the order of the criteria, then the resolution, the bits per
// pixel, the rendering-mode code (1 RASTER, 2 JNVFAST, 4 JNVQUALITY, 8 ZRC)
// and the quality-mode code (1 STANDARD, 2 HIGHQUALITY); 0 means none.
struct RenderingModeRow {
  uint16_t masks[5];
  int32_t resolution;
  int32_t bitsPerPixel;
  int32_t mode;
  int32_t qualityMode;
};

// A row matches when each mask shares a bit with its value.
template <size_t N>
bool JclRowMatches(const uint16_t (&masks)[N], const uint16_t (&values)[N]) {
  for (size_t i = 0; i < N; ++i)
    if ((masks[i] & values[i]) == 0) return false;
  return true;
}

// The table of an imager type ("Pyrn", "PyrnV2", "TARN", "JNVLED",
// "JNVLaser", "Mono", "BelmoraZRC"); empty for any other.
std::span<const ScreenTableRow> ScreenTableFor(std::string_view imagerType);
std::span<const ColorProcessTableRow> ColorProcessTableFor(std::string_view imagerType);
std::span<const RenderingModeRow> RenderingModeTableFor(std::string_view imagerType);

}  // namespace Qvpf
