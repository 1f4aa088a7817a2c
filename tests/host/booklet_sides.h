// Reading a booklet job as Ghostscript draws it: each side as 8-bit grey
// (the pgmraw device), and which page lies in each half. Each page of the
// document fills its printable area with a grey of its own and has a black
// mark at its top left corner. A side is read landscape: on the portrait
// paper its top is the paper's left edge, so the side's left page lies in
// the paper's lower half and its right page in the upper half, each turned
// with its top to the paper's left.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace prntest {

struct GreySide {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

inline std::vector<GreySide> ReadGreySides(const std::string& bytes) {
  std::vector<GreySide> sides;
  std::istringstream in(bytes);
  std::string magic;
  while (in >> magic) {
    GreySide side;
    int maxval = 0;
    in >> std::ws;
    if (in.peek() == '#') in.ignore(1 << 16, '\n');
    in >> side.width >> side.height >> maxval;
    in.get();
    if (magic != "P5" || maxval != 255 || side.width <= 0 || side.height <= 0) break;
    side.pixels.resize(static_cast<size_t>(side.width) * static_cast<size_t>(side.height));
    in.read(reinterpret_cast<char*>(side.pixels.data()), static_cast<std::streamsize>(side.pixels.size()));
    if (!in) break;
    sides.push_back(std::move(side));
  }
  return sides;
}

// What a half of a side holds: the page whose grey fills most of it (0: no
// page's grey), whether that page is upright as the side is read, and the
// pixels that are neither paper nor that page's grey nor its mark (all that
// is not paper, for a half without a page).
struct BookletHalf {
  int page = 0;
  bool upright = false;
  long stray = 0;
};

// The halves (left, right) of a side whose pages have the greys `greys`
// (pixel values, page 1 first).
inline std::array<BookletHalf, 2> ReadBookletSide(const GreySide& side, const std::vector<int>& greys) {
  std::array<BookletHalf, 2> halves;
  for (int cell = 0; cell < 2; ++cell) {
    // The left half is the paper's lower half.
    const int top = cell == 0 ? side.height / 2 : 0, bottom = cell == 0 ? side.height : side.height / 2;
    std::vector<long> count(greys.size());
    long markX = 0, markY = 0, marks = 0, inked = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < side.width; ++x) {
        const int v = side.At(x, y);
        if (v > 250) continue;
        ++inked;
        if (v < 16) markX += x, markY += y, ++marks;
        for (size_t p = 0; p < greys.size(); ++p)
          if (std::abs(v - greys[p]) <= 3) ++count[p];
      }
    BookletHalf& half = halves[static_cast<size_t>(cell)];
    for (size_t p = 0; p < greys.size(); ++p)
      if (count[p] > 0 && (half.page == 0 || count[p] > count[static_cast<size_t>(half.page - 1)]))
        half.page = static_cast<int>(p) + 1;
    half.stray = half.page == 0 ? inked : inked - count[static_cast<size_t>(half.page - 1)] - marks;
    if (half.page == 0 || marks == 0) continue;
    // The page's extent, and its top left corner as the side is read: the
    // paper's lower left of the page.
    const int grey = greys[static_cast<size_t>(half.page - 1)];
    long left = side.width, right = -1, upper = side.height, lower = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < side.width; ++x)
        if (std::abs(side.At(x, y) - grey) <= 3)
          left = std::min<long>(left, x), right = std::max<long>(right, x), upper = std::min<long>(upper, y),
          lower = std::max<long>(lower, y);
    half.upright = markX / marks * 2 < left + right && markY / marks * 2 > upper + lower;
  }
  return halves;
}

}  // namespace prntest
