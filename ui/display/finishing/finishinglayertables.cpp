#include "ui/display/finishing/finishinglayertables.h"

#include <functional>

namespace Qvpf {
namespace {

struct Point {
  int32_t x;
  int32_t y;
};

// Sheets lie under pages, and pages under the marks and the icons.
constexpr int32_t kSheetLevel = 1;
constexpr int32_t kPageLevel = 2;
constexpr int32_t kMarkLevel = 3;

// Where the page pictures sit on an upright and on a turned sheet.
constexpr Point kPortraitPages{104, 24};
constexpr Point kLandscapePages{96, 36};
constexpr Point kPortraitBack{108, 20};
constexpr Point kLandscapeBack{100, 32};

// A table of `rows` rows; the rows that `filled` accepts take the ids of
// the runs in order, each at the position `where` gives.
FinishingLayerTable Make(size_t rows, std::initializer_list<std::pair<int32_t, int32_t>> runs, int32_t level,
                         const std::function<Point(size_t)>& where,
                         const std::function<bool(size_t)>& filled = [](size_t) { return true; }) {
  FinishingLayerTable table(rows);
  std::vector<int32_t> ids;
  for (const auto& [first, last] : runs)
    for (int32_t id = first; id <= last; ++id) ids.push_back(id);
  size_t next = 0;
  for (size_t i = 0; i < rows; ++i) {
    if (!filled(i) || next >= ids.size()) continue;
    const Point p = where(i);
    table[i] = FinishingLayerRow{ids[next++], p.x, p.y, level};
  }
  return table;
}

std::function<Point(size_t)> At(Point p) {
  return [p](size_t) { return p; };
}

// Page rows by their orientation digit: 0 an upright sheet, unless the
// layout turns the sheet (2, 8 and 32 up).
Point Pages(bool landscapeDigit, bool turns) { return landscapeDigit != turns ? kLandscapePages : kPortraitPages; }
Point Back(bool landscapeDigit, bool turns) { return landscapeDigit != turns ? kLandscapeBack : kPortraitBack; }

// The N-up places of the back-side index (2, 4, 8, 9 or 16, 32): the
// places whose layouts turn the sheet.
bool TurnsAt(size_t nupPlace) { return nupPlace == 0 || nupPlace == 2 || nupPlace == 4; }

FinishingLayerTables Build() {
  FinishingLayerTables t;
  t.sheet = {{23301, 95, 15, kSheetLevel}, {23302, 87, 27, kSheetLevel}};
  t.pages1 = Make(4, {{23303, 23306}}, kPageLevel, [](size_t i) { return Pages(i / 2 == 1, false); });
  t.pages2 = Make(16, {{23307, 23322}}, kPageLevel, [](size_t i) { return Pages(i / 8 == 1, true); });
  t.pages4816 = Make(96, {{23323, 23418}}, kPageLevel,
                     [](size_t i) { return Pages((i / 16) % 2 == 1, i / 32 == 1); });
  t.pages9 = Make(32, {{26181, 26212}}, kPageLevel, [](size_t i) { return Pages(i / 16 == 1, false); });
  t.pages32 = Make(8, {{23419, 23426}}, kPageLevel, [](size_t i) { return Pages(i / 4 == 1, true); });
  t.colour1 = {{23427, 104, 24, kPageLevel}, {23428, 104, 101, kPageLevel}, {23429, 96, 36, kPageLevel},
               {23430, 96, 89, kPageLevel}};
  // ((place * 2 + orientation) * 2 + turn) * 2 + rotation; place 5 is 9-up.
  t.colourN = Make(48, {{23431, 23470}, {26213, 26220}}, kPageLevel,
                   [](size_t i) { return Pages((i / 4) % 2 == 1, i / 8 != 5 && TurnsAt(i / 8)); });
  t.extra32 = Make(32, {{23471, 23502}}, kPageLevel, [](size_t i) { return Pages(i / 16 == 1, true); });

  // Back sides: ((duplex * places + place) * 2 + orientation) * 2 + flip
  // [* 2 + turn] * 2 + rotation.
  constexpr Point kBack1[] = {{140, 7}, {107, 7}, {79, 72}, {79, 39}, {87, 88}, {87, 23}, {160, 19}, {95, 19}};
  t.back1 = Make(16, {{23503, 23510}, {23591, 23598}}, kPageLevel, [&](size_t i) { return kBack1[i / 2]; });
  auto backN = [](size_t i) { return Back((i / 8) % 2 == 1, TurnsAt((i / 16) % 5)); };
  t.back9 = Make(144, {{26221, 26252}}, kPageLevel, backN, [](size_t i) { return (i / 16) % 5 == 3; });
  t.backN = Make(160, {{23511, 23590}, {23599, 23678}}, kPageLevel, backN);
  t.backColour1 = FinishingLayerTable(16);
  for (size_t i = 0; i < 4; ++i) t.backColour1[i] = {23679 + static_cast<int32_t>(i), kBack1[i / 2].x, kBack1[i / 2].y, kPageLevel};
  // A short-edge sheet shows the back as the front colour layer does.
  t.backColour1[8] = {23427, 104, 24, kPageLevel};
  t.backColour1[10] = {23429, 96, 36, kPageLevel};
  t.backColourN = Make(160, {{23683, 23795}, {23437, 23438}}, kPageLevel, backN);
  t.backColour9 = Make(144, {{26253, 26276}}, kPageLevel, backN, [](size_t i) {
    const bool flipped = (i / 4) % 2 == 1;
    return (i / 16) % 5 == 3 && (!flipped || i % 2 == 0);
  });

  // The binding edge: (2 * short edge + sheet) * 2 + flip.
  t.bindMark = Make(8, {{23796, 23803}}, kMarkLevel, [](size_t i) {
    const bool landscape = (i / 2) % 2 == 1;
    const bool flip = i % 2 == 1;
    if (landscape) return flip ? Point{87, 100} : Point{87, 27};
    return flip ? Point{168, 15} : Point{95, 15};
  });
  // Staples: place * 2 + sheet; the corner and edge marks of the upright
  // sheet, then of the turned one. The last two places (14 and 15, the
  // back side's own) have no mark of the front.
  constexpr Point kStapleAt[] = {{97, 17}, {161, 17}, {97, 109}, {161, 109}, {97, 50}, {129, 17},
                                 {161, 50}, {129, 109}, {97, 30}, {97, 80}, {129, 60}};
  t.staples = FinishingLayerTable(26);
  for (size_t i = 0; i < 22; ++i) {
    const size_t place = i / 2;
    const bool landscape = i % 2 == 1;
    const Point p = kStapleAt[place];
    t.staples[i] = {23804 + static_cast<int32_t>(i % 18), landscape ? p.x - 8 : p.x, landscape ? p.y + 12 : p.y,
                    kMarkLevel};
  }
  // Holes: (place * 3 + holes) * 2 + sheet; one picture for both sheets.
  constexpr Point kPunchAt[] = {{98, 40}, {120, 17}, {160, 40}, {120, 108}};
  t.punch = FinishingLayerTable(24);
  for (size_t i = 0; i < 24; ++i) {
    const Point p = kPunchAt[i / 6];
    const bool landscape = i % 2 == 1;
    t.punch[i] = {23822 + static_cast<int32_t>(i / 2), landscape ? p.x - 8 : p.x, landscape ? p.y + 12 : p.y,
                  kMarkLevel};
  }

  t.posterTiles = Make(32, {{23990, 24021}}, kPageLevel,
                       [](size_t i) { return (i / 8) % 2 == 0 ? Point{93, 14} : Point{86, 28}; });
  t.cropMarks = Make(8, {{24026, 24033}}, kMarkLevel, [](size_t i) { return i < 4 ? Point{94, 15} : Point{87, 29}; });
  t.stripMarks = Make(4, {{24022, 24025}}, kMarkLevel, [](size_t i) { return i < 2 ? Point{93, 14} : Point{86, 28}; });

  t.subsetSheet = Make(4, {{23834, 23837}}, kSheetLevel, [](size_t i) {
    constexpr Point kAt[] = {{58, 24}, {128, 24}, {70, 20}, {70, 58}};
    return kAt[i];
  });
  t.subsetFoldStaple = {{23838, 133, 65, kMarkLevel}, {23839, 132, 65, kMarkLevel}, {23840, 138, 62, kMarkLevel},
                        {23841, 137, 56, kMarkLevel}};
  // Booklets: direction 0 opens sideways, 1 upwards.
  auto booklet = [](size_t directionDigit) { return directionDigit == 0 ? Point{70, 30} : Point{96, 16}; };
  t.bookletSheet = Make(8, {{23842, 23849}}, kSheetLevel, [&](size_t i) { return booklet((i / 2) % 2); });
  t.bookletPages = Make(32, {{23850, 23877}}, kPageLevel, [&](size_t i) { return booklet((i / 4) % 2); },
                        [](size_t i) { return i < 28; });
  t.bookletColour = Make(32, {{23958, 23989}}, kPageLevel, [&](size_t i) { return booklet((i / 4) % 2); });
  t.bookletNup2 = Make(16, {{23878, 23893}}, kPageLevel, [&](size_t i) { return booklet(i / 8); });
  t.bookletNup4 = Make(32, {{23894, 23925}}, kPageLevel, [&](size_t i) { return booklet(i / 16); });
  t.bookletNup8 = Make(32, {{23926, 23957}}, kPageLevel, [&](size_t i) { return booklet(i / 16); });
  t.foldStaple = {{23838, 98, 36, kMarkLevel}, {23839, 167, 36, kMarkLevel}, {23840, 108, 27, kMarkLevel},
                  {23841, 108, 91, kMarkLevel}};

  t.iconRotation = Make(8, {{24157, 24164}}, kMarkLevel, At({2, 0}));
  t.iconCollate = Make(2, {{24165, 24166}}, kMarkLevel, At({2, 32}));
  t.iconCovers = Make(72, {{24174, 24244}}, kMarkLevel, At({2, 64}), [](size_t i) { return i != 0; });
  t.iconOverlay = Make(8, {{24167, 24173}}, kMarkLevel, At({2, 96}), [](size_t i) { return i != 0; });
  t.iconMixed = Make(2, {{24245, 24246}}, kMarkLevel, At({36, 0}));
  t.iconFolding = Make(9, {{24247, 24255}}, kMarkLevel, At({36, 32}));
  return t;
}

}  // namespace

const FinishingLayerTables& GetFinishingLayerTables() {
  static const FinishingLayerTables tables = Build();
  return tables;
}

}  // namespace Qvpf
