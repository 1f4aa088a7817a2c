/*
 * Turns the layout settings into picture codes, or for booklets with several pages a side into an
 * array entry. Each code is built in a fixed letter order that has to match the table keys
 * exactly. Settings are compared as text, and an unknown or empty value mostly takes the fallback
 * letter or index 0 instead of failing.
 */
#include <initializer_list>
#include <string_view>

#include "ui/tabs/layout/nupbookletables.h"

namespace Qvpf {
namespace {

// The settings' texts are compared with options whose length is known here,
// so that a compare of a different length ends at the lengths.
using namespace std::string_view_literals;

// The first letter when `value` is `option`, else the second.
char Letter(const std::string& value, std::string_view option, char yes, char no) { return value == option ? yes : no; }

// The position of `value` in `options`; 0 when it is not there.
size_t IndexOf(const std::string& value, std::initializer_list<std::string_view> options) {
  size_t n = 0;
  for (std::string_view option : options) {
    if (value == option) return n;
    ++n;
  }
  // Also the index of the first option, so callers cannot tell an unknown value from the first
  // one.
  return 0;
}

}  // namespace

char RotationLetter(const LayoutSettings& s) {
  // The empty check matters when both reads failed: two empty texts are equal and would otherwise
  // count as turned.
  const bool turned = !s.imageRotation.empty() && (s.imageRotation == s.orientation || s.imageRotation == "All"sv);
  return turned ? 'R' : 'N';
}

// "Auto", "4Up", "Portrait", "Converse_Horz", outlines "On" and no rotation give "C4PRBN".
std::string NupCode(const LayoutSettings& s) {
  std::string code;
  code += Letter(s.outputColor, "Auto", 'C', 'M');
  static const struct {
    std::string_view option;
    char letter;
  } kCounts[] = {{"None", '1'}, {"2Up", '2'}, {"4Up", '4'}, {"6Up", '6'},
                 {"8Up", '8'},  {"9Up", '9'}, {"16Up", 'A'}, {"32Up", 'C'}};
  // A count outside the list adds no letter, which leaves the code one letter short.
  for (const auto& count : kCounts) {
    if (s.multipleUp == count.option) {
      code += count.letter;
      break;
    }
  }
  code += Letter(s.orientation, "Portrait", 'P', 'L');
  if (s.multipleUp == "None"sv) {
    code += "NN";
  } else {
    char order = 'N';
    // Two pages have only two horizontal orders, so the vertical ones fall to 'N' here.
    if (s.multipleUp == "2Up"sv) {
      order = Letter(s.imageOrder, "Converse_Horz", 'R', 'N');
    } else if (s.imageOrder == "Regular_Vert"sv) {
      order = 'C';
    } else if (s.imageOrder == "Converse_Horz"sv) {
      order = 'R';
    } else if (s.imageOrder == "Converse_Vert"sv) {
      order = 'Q';
    }
    code += order;
    code += Letter(s.drawOutlines, "On", 'B', 'N');
  }
  code += RotationLetter(s);
  return code;
}

std::string BookletCode(const LayoutSettings& s) {
  std::string code;
  code += Letter(s.outputColor, "Auto", 'C', 'M');
  code += Letter(s.bookletFinishing, "Off", 'B', 'H');
  code += Letter(s.orientation, "Portrait", 'P', 'L');
  code += Letter(s.bindEdge, "LeftTop", 'L', 'R');
  code += Letter(s.divide, "NoSubsets", 'C', 'S');
  // Finishing sets two letters: "Off" gives B and N, "Fold" H and N, "FoldAndStaple" H and H.
  code += Letter(s.bookletFinishing, "FoldAndStaple", 'H', 'N');
  code += RotationLetter(s);
  // Outlines add a letter at the end only when on, so the code has seven or eight letters.
  if (s.drawOutlines == "On"sv) code += 'B';
  return code;
}

std::string PosterCode(const LayoutSettings& s) {
  std::string code = s.outputColor == "Auto"sv ? "CP" : "MB";
  code += Letter(s.orientation, "Portrait", 'P', 'L');
  if (s.posterMode == "1x2"sv) {
    code += "12";
  } else if (s.posterMode == "1x3"sv) {
    code += "13";
  } else if (s.posterMode == "1x4"sv) {
    code += "14";
  } else if (s.posterMode == "2x2"sv) {
    code += '2';
  } else if (s.posterMode == "3x3"sv) {
    code += '3';
  } else {
    // Every other mode, an empty one included, gets '4'.
    code += '4';
  }
  code += Letter(s.posterCropMarks, "On", 'C', 'N');
  code += RotationLetter(s);
  return code;
}

uint32_t BookletNupId(const LayoutSettings& s) {
  const size_t up = IndexOf(s.multipleUp, {"2Up", "4Up", "6Up", "8Up"});
  const size_t order = IndexOf(s.imageOrder, {"Regular_Horz", "Regular_Vert", "Converse_Horz", "Converse_Vert"});
  const size_t orientation = IndexOf(s.orientation, {"Portrait", "Landscape"});
  // Not the order of the description: fold and staple comes before fold.
  const size_t finishing = IndexOf(s.bookletFinishing, {"Off", "FoldAndStaple", "Fold"});
  const size_t outlines = IndexOf(s.drawOutlines, {"Off", "On"});
  // Each list is as long as its dimension, so the indexes stay in range: "4Up", "Converse_Horz",
  // "Landscape", "Fold", "On" read [1][2][1][2][1].
  return static_cast<uint32_t>(kBookletNupIds[up][order][orientation][finishing][outlines]);
}

}  // namespace Qvpf
