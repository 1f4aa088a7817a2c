// The id marker that the sample's drawn pictures carry in the first two
// pixels of their first row (samples/qvc4510/resources/drawings.py draws
// it): pale colours a person does not tell from the dialog's background,
// which a test reading pixels decodes to the picture's id.
#pragma once

#include <array>
#include <cstdint>

namespace prntest {

struct MarkerColour {
  uint8_t r, g, b;
  bool operator==(const MarkerColour&) const = default;
};

// Pixel (0,0) holds the id's first three nibbles, each over 0xF0; pixel
// (1,0) its last nibble, then 5 and 10 as the pair's signature.
constexpr std::array<MarkerColour, 2> PictureMarker(int id) {
  const auto nibble = [id](int shift) { return static_cast<uint8_t>(0xF0 | ((id >> shift) & 0xF)); };
  return {MarkerColour{nibble(12), nibble(8), nibble(4)}, MarkerColour{nibble(0), 0xF5, 0xFA}};
}

// The marker's first pixel as a COLORREF (red in the low byte).
constexpr uint32_t PictureMarkerColorref(int id) {
  const MarkerColour first = PictureMarker(id)[0];
  return uint32_t{first.r} | uint32_t{first.g} << 8 | uint32_t{first.b} << 16;
}

// The id that the pair of pixels marks; -1 when they are no marker.
constexpr int MarkedPictureId(MarkerColour first, MarkerColour second) {
  const auto low = [](uint8_t v) { return v >= 0xF0 ? v & 0xF : -1; };
  const int a = low(first.r), b = low(first.g), c = low(first.b), d = low(second.r);
  if (a < 0 || b < 0 || c < 0 || d < 0 || second.g != 0xF5 || second.b != 0xFA) return -1;
  return a << 12 | b << 8 | c << 4 | d;
}

}  // namespace prntest
