// A PNG page read through pngtopnm (netpbm) as 8-bit RGB, for checks of
// what was drawn where.
#pragma once

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/platform_fixture.h"

namespace prntest {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  // The picture of a PNG file; empty (0 x 0) when it cannot be read.
  static PngPicture Read(const std::string& png) {
    PngPicture picture;
    const std::string data = RunShell("pngtopnm '" + png + "' 2>/dev/null");
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> picture.width >> picture.height >> maxval;
    in.get();
    if (!in || magic != "P6" || maxval != 255 || picture.width <= 0 || picture.height <= 0) return PngPicture{};
    const size_t size = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3;
    const size_t at = static_cast<size_t>(in.tellg());
    if (data.size() < at + size) return PngPicture{};
    picture.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + size));
    return picture;
  }

  bool Empty() const { return rgb.empty(); }

  // Pixels in the rectangle (clipped to the picture) whose channels add up
  // to less than 3 x `below`.
  int Darker(int left, int top, int right, int bottom, int below = 128) const {
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        if (p[0] + p[1] + p[2] < 3 * below) ++count;
      }
    return count;
  }
};

}  // namespace prntest
