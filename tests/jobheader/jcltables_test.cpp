// The decision tables of the screen, colour-processing and rendering-mode
// items: no two rows of one table can match one selection, and the shared
// shapes carry each table's own numbers.
#include "jobheader/jcltables.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace jobheadertest {
namespace {

// Looks up the job-header decision tables by imager type and checks their shape, their sharing and
// their numbers. A row carries one bit mask per bit-set plus a list of numbers; a selection is an
// array of bit values in the same order, and JclRowMatches compares the two. The first test
// compares rows pair by pair, which is what lets the lookup helpers stop at the first matching
// row. The later tests put one selection to several imager types and compare the number lists that
// come back.
const char* const kImagerTypes[] = {"Pyrn", "PyrnV2", "TARN", "JNVLED", "JNVLaser", "Mono", "BelmoraZRC"};

// Two rows match one selection when every pair of masks shares a bit (a
// selection holds one bit per bit-set).
template <size_t N>
bool RowsOverlap(const uint16_t (&a)[N], const uint16_t (&b)[N]) {
  // One disjoint pair of masks is enough to keep two rows apart. With {1, 3} and {2, 1} the first
  // pair gives 1 & 2 = 0, so the rows are distinct although 3 & 1 shares a bit.
  for (size_t i = 0; i < N; ++i)
    if ((a[i] & b[i]) == 0) return false;
  return true;
}

template <typename Row>
std::vector<std::pair<size_t, size_t>> OverlappingRows(std::span<const Row> table) {
  std::vector<std::pair<size_t, size_t>> pairs;
  // j starts after i, so a row is not compared with itself and a pair is reported once, lower
  // index first. Three rows give (0,1), (0,2) and (1,2); a table with fewer than two rows gives an
  // empty result.
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t j = i + 1; j < table.size(); ++j)
      if (RowsOverlap(table[i].masks, table[j].masks)) pairs.emplace_back(i, j);
  return pairs;
}

TEST(JclTablesTest, NoTwoRowsOfATableMatchOneSelection) {
  // A name the lookup does not know would pass here, since its tables are empty; the sizes
  // expected in TablesByImagerType rule that out for these names.
  for (const char* imager : kImagerTypes) {
    EXPECT_TRUE(OverlappingRows(Qvpf::ScreenTableFor(imager)).empty()) << "screens of " << imager;
    EXPECT_TRUE(OverlappingRows(Qvpf::ColorProcessTableFor(imager)).empty()) << "colours of " << imager;
    EXPECT_TRUE(OverlappingRows(Qvpf::RenderingModeTableFor(imager)).empty()) << "rendering of " << imager;
  }
}

TEST(JclTablesTest, TablesByImagerType) {
  struct Sizes {
    const char* imager;
    size_t screens, colours, modes;
  };
  // The last row is a name in the wrong case: the lookup is case-sensitive and answers with empty
  // tables. Mono has no colour-processing rows, so its zero is a real expectation. Adding or
  // removing a table row means changing its count here.
  const std::vector<Sizes> cases = {{"Pyrn", 66, 27, 8},       {"JNVLED", 66, 27, 8}, {"JNVLaser", 66, 27, 8},
                                    {"TARN", 66, 27, 9},       {"PyrnV2", 66, 27, 9}, {"Mono", 4, 0, 5},
                                    {"BelmoraZRC", 28, 13, 7}, {"pyrn", 0, 0, 0}};
  for (const Sizes& c : cases) {
    EXPECT_EQ(Qvpf::ScreenTableFor(c.imager).size(), c.screens) << c.imager;
    EXPECT_EQ(Qvpf::ColorProcessTableFor(c.imager).size(), c.colours) << c.imager;
    EXPECT_EQ(Qvpf::RenderingModeTableFor(c.imager).size(), c.modes) << c.imager;
  }
  // The same shape, the table's own numbers.
  EXPECT_EQ(Qvpf::ScreenTableFor("Pyrn").data(), Qvpf::ScreenTableFor("JNVLED").data());
  // Equal sizes do not show sharing, addresses do: Pyrn and PyrnV2 both have 66 screen rows, yet
  // in different tables.
  EXPECT_NE(Qvpf::ScreenTableFor("Pyrn").data(), Qvpf::ScreenTableFor("PyrnV2").data());
  // Sharing is settled per kind of table: these two have one colour table but 8 and 9 rendering
  // modes.
  EXPECT_EQ(Qvpf::ColorProcessTableFor("JNVLaser").data(), Qvpf::ColorProcessTableFor("PyrnV2").data());
}

// The number a screen table gives a selection (-1 when no row matches).
std::vector<int32_t> ScreenNumbers(const char* imager, const Qvpf::ScreenSelection& selection) {
  // The first matching row wins, so row order would matter if two rows could overlap. The
  // single-element {-1} cannot be mistaken for a matched row, whose list has six numbers in these
  // tests.
  for (const Qvpf::ScreenTableRow& row : Qvpf::ScreenTableFor(imager))
    if (Qvpf::JclRowMatches(row.masks, selection.sets))
      return std::vector<int32_t>(std::begin(row.numbers), std::end(row.numbers));
  return {-1};
}

Qvpf::ScreenSelection Selection(uint16_t adjustment, uint16_t color, uint16_t quality, uint16_t type, uint16_t screen,
                                uint16_t guarantee, uint16_t halftone, uint16_t intent = Qvpf::kIntentNone) {
  Qvpf::ScreenSelection s;
  // This order must follow the order of the masks in a screen row; a value moved here would be
  // tested against another set's mask.
  const uint16_t values[8] = {adjustment, color, quality, type, screen, guarantee, halftone, intent};
  std::copy(std::begin(values), std::end(values), s.sets);
  return s;
}

TEST(JclTablesTest, SharedScreenShapeTakesEachTablesValues) {
  using namespace Qvpf;
  struct Case {
    ScreenSelection selection;
    // The loop below compares these with Pyrn, JNVLaser, TARN and PyrnV2, in that order.
    std::vector<int32_t> a, b, c, d;  // S-A, S-B, S-C, S-D (TSCR, GSCR, ISCR)
  };
  // The last three of the six numbers are zero in the matching cases here, so the helpers spell
  // out the first three: one(5) stands for {5, 5, 5, 0, 0, 0}.
  const auto three = [](int32_t t, int32_t g, int32_t i) { return std::vector<int32_t>{t, g, i, 0, 0, 0}; };
  const auto one = [&](int32_t n) { return three(n, n, n); };
  // The selections cover places where the tables agree and places where they part. Presentation
  // with automatic screen gives 5, 5, 5 for Pyrn but 3, 6, 5 for TARN and PyrnV2. A list of zeros
  // is still a matched row, unlike {-1}: gray web gradation gives zeros for Pyrn and ones for
  // TARN.
  const std::vector<Case> cases = {
      {Selection(kAdjustRecommended, kColorGray, kQualityStandard, kTypeStandard, kScreenAuto, kOff, kOn), one(5),
       one(4), one(5), one(5)},
      {Selection(kAdjustRecommended, kColorGray, kQualityHigh, kTypeStandard, kScreenFineness, kOff, kOn), one(3),
       one(4), one(3), one(3)},
      {Selection(kAdjustRecommended, kColorGray, kQualityHalfSpeed, kTypeCad, kScreenGradation, kOff, kOn), one(6),
       one(6), one(6), one(6)},
      {Selection(kAdjustRecommended, kColorGray, kQualityStandard, kTypeWeb, kScreenGradation, kOff, kOff), one(0),
       one(0), one(1), one(0)},
      {Selection(kAdjustRecommended, kColorAuto, kQualityStandard, kTypePresentation, kScreenAuto, kOff, kOn), one(5),
       one(4), three(3, 6, 5), three(3, 6, 5)},
      {Selection(kAdjustRecommended, kColorAuto, kQualityStandard, kTypeCad, kScreenAuto, kOff, kOn), one(3), one(4),
       one(3), one(3)},
      {Selection(kAdjustRecommended, kColorAuto, kQualityHighResolution, kTypeCad, kScreenAuto, kOn, kOff), one(11),
       one(11), one(11), one(11)},
      {Selection(kAdjustRecommended, kColorAuto, kQualityStandard, kTypePop, kScreenStandard, kOn, kOff), one(1),
       one(1), one(1), one(1)},
      {Selection(kAdjustCms, kColorAuto, kQualityHighResolution, kTypeOff, kScreenStandard, kOn, kOn), one(2), one(2),
       one(2), one(2)},
      {Selection(kAdjustRecommended, kColorAuto, kQualityStandard, kTypeOff, kScreenAuto, kOff, kOn),
       {-1},
       {-1},
       {-1},
       {-1}},
      {Selection(kAdjustIcm, kColorAuto, kQualityStandard, kTypeOff, kScreenAuto, kOff, kOn, kIntentContrast), one(5),
       one(4), one(5), one(5)},
      {Selection(kAdjustIcm, kColorGray, kQualityStandard, kTypeStandard, kScreenAuto, kOff, kOn),
       {-1},
       {-1},
       {-1},
       {-1}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ScreenNumbers("Pyrn", cases[i].selection), cases[i].a) << "case " << i;
    EXPECT_EQ(ScreenNumbers("JNVLaser", cases[i].selection), cases[i].b) << "case " << i;
    EXPECT_EQ(ScreenNumbers("TARN", cases[i].selection), cases[i].c) << "case " << i;
    EXPECT_EQ(ScreenNumbers("PyrnV2", cases[i].selection), cases[i].d) << "case " << i;
  }
}

std::vector<int32_t> ColorNumbers(const char* imager, uint16_t adjustment, uint16_t color, uint16_t quality,
                                  uint16_t type, uint16_t guarantee, uint16_t intent = Qvpf::kIntentNone) {
  // Six sets instead of the screen table's eight: screen and halftone play no part in choosing a
  // colour row.
  const uint16_t sets[6] = {adjustment, color, quality, type, guarantee, intent};
  for (const Qvpf::ColorProcessTableRow& row : Qvpf::ColorProcessTableFor(imager))
    if (Qvpf::JclRowMatches(row.masks, sets))
      return std::vector<int32_t>(std::begin(row.numbers), std::end(row.numbers));
  return {-1};
}

TEST(JclTablesTest, SharedColourShapeTakesEachTablesNumbers) {
  using namespace Qvpf;
  using V = std::vector<int32_t>;
  const V none{-1};
  struct Case {
    // Colour is not part of a case because the loop supplies it, first automatic and then gray.
    uint16_t adjustment, quality, type, guarantee;
    V a, c;
  };
  // With the guarantee off and a quality other than high resolution, the matching cases give TARN
  // lower numbers than Pyrn, such as 3 against 24. With the guarantee on, or at high resolution,
  // both give the same numbers and the last three are zero.
  const std::vector<Case> cases = {
      {kAdjustRecommended, kQualityHalfSpeed, kTypeStandard, kOff, {24, 24, 25, 24, 24, 25}, {3, 3, 4, 3, 3, 4}},
      {kAdjustRecommended, kQualityHigh, kTypePresentation, kOff, {26, 26, 27, 26, 26, 27}, {5, 5, 6, 5, 5, 6}},
      {kAdjustRecommended, kQualityStandard, kTypePhoto, kOff, {22, 22, 22, 22, 22, 22}, {1, 1, 1, 1, 1, 1}},
      {kAdjustRecommended, kQualityStandard, kTypeWeb, kOn, {2, 2, 2, 0, 0, 0}, {2, 2, 2, 0, 0, 0}},
      {kAdjustRecommended, kQualityHighResolution, kTypePop, kOn, {11, 11, 11, 0, 0, 0}, {11, 11, 11, 0, 0, 0}},
      {kAdjustRecommended, kQualityStandard, kTypeCad, kOff, {36, 36, 36, 36, 36, 36}, {13, 13, 13, 13, 13, 13}},
      {kAdjustIcm, kQualityHigh, kTypeOff, kOff, {29, 29, 22, 29, 29, 22}, {8, 8, 1, 8, 8, 1}},
      {kAdjustCms, kQualityStandard, kTypeCad, kOn, {8, 8, 1, 0, 0, 0}, {8, 8, 1, 0, 0, 0}},
      {kAdjustComplementary, kQualityStandard, kTypeWeb, kOff, {28, 28, 28, 28, 28, 28}, {7, 7, 7, 7, 7, 7}},
      {kAdjustComplementary, kQualityHighResolution, kTypeWeb, kOff, {7, 7, 7, 0, 0, 0}, {7, 7, 7, 0, 0, 0}},
      // Half speed is for the recommended adjustment alone.
      {kAdjustCms, kQualityHalfSpeed, kTypeWeb, kOff, none, none},
      {kAdjustRecommended, kQualityHigh, kTypeStandard, kOn, none, none},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ColorNumbers("Pyrn", c.adjustment, kColorAuto, c.quality, c.type, c.guarantee), c.a) << "case " << i;
    EXPECT_EQ(ColorNumbers("TARN", c.adjustment, kColorAuto, c.quality, c.type, c.guarantee), c.c) << "case " << i;
    // The same selections in gray match no row of this table, so gray must not fall through to the
    // automatic-colour numbers.
    EXPECT_EQ(ColorNumbers("TARN", c.adjustment, kColorGray, c.quality, c.type, c.guarantee), none) << "case " << i;
  }
  EXPECT_EQ(ColorNumbers("BelmoraZRC", kAdjustIcm, kColorAuto, kQualityStandard, kTypeOff, kOn, kIntentSaturate),
            (V{29, 29, 30, 29, 29, 30}));
  // Gray does find a row in this table, unlike TARN's in the loop above.
  EXPECT_EQ(ColorNumbers("BelmoraZRC", kAdjustCms, kColorGray, kQualityStandard, kTypeOff, kOn),
            (V{33, 33, 34, 33, 33, 34}));
  // Six zeros mean that a row was found and carries zeros; a selection without a row would give
  // {-1}.
  EXPECT_EQ(ColorNumbers("BelmoraZRC", kAdjustRecommended, kColorAuto, kQualityHigh, kTypeCad, kOff),
            (V{0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace jobheadertest
