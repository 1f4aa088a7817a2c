// The decision tables of the screen, colour-processing and rendering-mode
// items, as constant data. Four screen tables share one shape and differ in
// five values; two colour-processing tables share one shape and differ in
// their numbers. No two rows of one table match the same selection.
#include "jobheader/jcltables.h"

#include <array>

namespace Qvpf {
namespace {

// Any still needs a bit in the value it meets: 255 & 64 is 64 and passes, while a bit-set left at
// 0 fails against every mask, Any included.
constexpr uint16_t Any = kJclAny;
// 1 | 2 | 8 = 11 leaves out the high-resolution bit 4, so a selection with one quality bit cannot
// match both a row with this mask and one with kHres.
constexpr uint16_t kStdHqHalf = kQualityStandard | kQualityHigh | kQualityHalfSpeed;
constexpr uint16_t kHres = kQualityHighResolution;
constexpr uint16_t kAutoOrStandard = kScreenAuto | kScreenStandard;
// Auto, Standard and Gradation give 1 | 4 | 8 = 13, which with Fineness (2) splits the four
// screens without overlap. For CAD at high resolution the split is 12 and 3 instead, because Auto
// counts as Fineness there.
constexpr uint16_t kNotFineness = kScreenAuto | kScreenStandard | kScreenGradation;
constexpr uint16_t kStandardOrGradation = kScreenStandard | kScreenGradation;
constexpr uint16_t kAutoOrFineness = kScreenAuto | kScreenFineness;

// The six image types of the tables (not "Off"), and five of them without
// "CAD".
constexpr uint16_t kSixTypes[] = {kTypeStandard, kTypePhoto, kTypePresentation, kTypeWeb, kTypePop, kTypeCad};
// The loops over these five leave room for separate CAD rows, which group the screens differently;
// using kSixTypes there would give CAD two matching rows.
constexpr uint16_t kFiveTypes[] = {kTypeStandard, kTypePhoto, kTypePresentation, kTypeWeb, kTypePop};

// The members go into a row's numbers in this order, so {3, 6, 5} as screens means TSCR 3, GSCR 6
// and ISCR 5.
struct Triple {
  int32_t t, g, i;
};
constexpr Triple Same(int32_t n) { return {n, n, n}; }

// --- Screens ---------------------------------------------------------------

// What tells S-A, S-B, S-C and S-D apart.
struct SharedScreenValues {
  int32_t plain;        // screen Auto or Standard
  int32_t fine;         // screen Fineness
  int32_t gradation;    // screen Gradation
  int32_t off;          // Gray, Standard quality, guarantee and halftone Off
  Triple presentation;  // the Presentation row of screen Auto; 0 0 0: none
};

// The builder below adds 7 Gray rows, 41 colour rows by image type and 3 x 6 colour-managed rows:
// 66. A row added there must be counted here.
constexpr size_t kSharedScreenRows = 66;

constexpr ScreenTableRow ScreenRow(uint16_t adjustment, uint16_t color, uint16_t quality, uint16_t type,
                                   uint16_t screen, uint16_t guarantee, uint16_t halftone, uint16_t intent, Triple scr,
                                   Triple trc = {0, 0, 0}) {
  // JclRowMatches compares by position alone, so the masks must stand in the order of
  // ScreenSelection. Without a trc argument the last three numbers are 0 and give no tone-curve
  // line.
  return {{adjustment, color, quality, type, screen, guarantee, halftone, intent},
          {scr.t, scr.g, scr.i, trc.t, trc.g, trc.i}};
}

// Runs while compiling, since its results initialise constexpr tables; a mistake in the row count
// therefore stops the build.
constexpr std::array<ScreenTableRow, kSharedScreenRows> SharedScreenTable(const SharedScreenValues& v) {
  std::array<ScreenTableRow, kSharedScreenRows> rows{};
  size_t n = 0;
  const uint16_t R = kAdjustRecommended;
  // Gray.
  rows[n++] = ScreenRow(R, kColorGray, kStdHqHalf, Any, kAutoOrStandard, kOff, kOn, Any, Same(v.plain));
  rows[n++] = ScreenRow(R, kColorGray, kStdHqHalf, Any, kScreenFineness, kOff, kOn, Any, Same(v.fine));
  rows[n++] = ScreenRow(R, kColorGray, kStdHqHalf, Any, kScreenGradation, kOff, kOn, Any, Same(v.gradation));
  // With guarantee On the screen choice no longer counts, and the number is 1 in all four shared
  // tables.
  rows[n++] = ScreenRow(R, kColorGray, kQualityStandard, Any, Any, kOn, Any, Any, Same(1));
  rows[n++] = ScreenRow(R, kColorGray, kQualityStandard, Any, Any, kOff, kOff, Any, Same(v.off));
  // High resolution ignores guarantee and halftone: Fineness gives 11, the other screens 2.
  rows[n++] = ScreenRow(R, kColorGray, kHres, Any, kNotFineness, Any, Any, Any, Same(2));
  rows[n++] = ScreenRow(R, kColorGray, kHres, Any, kScreenFineness, Any, Any, Any, Same(11));
  // Colour, by image type.
  const bool exception = v.presentation.t != 0 || v.presentation.g != 0 || v.presentation.i != 0;
  // The exception replaces the Presentation numbers instead of adding a row, which would match the
  // same selection twice. With {3, 6, 5}, Auto gives 3 6 5 for Presentation and 5 5 5 for Photo.
  for (uint16_t type : kFiveTypes)
    rows[n++] = ScreenRow(R, kColorAuto, kStdHqHalf, type, kScreenAuto, kOff, Any, Any,
                          type == kTypePresentation && exception ? v.presentation : Same(v.plain));
  // A Standard screen chosen by hand skips the Presentation exception: tables C and D give 5 5 5
  // here.
  for (uint16_t type : kSixTypes)
    rows[n++] = ScreenRow(R, kColorAuto, kStdHqHalf, type, kScreenStandard, kOff, Any, Any, Same(v.plain));
  for (uint16_t type : kFiveTypes)
    rows[n++] = ScreenRow(R, kColorAuto, kStdHqHalf, type, kScreenFineness, kOff, Any, Any, Same(v.fine));
  // For CAD, Auto means Fineness, so one row with the mask 1 | 2 = 3 serves both.
  rows[n++] = ScreenRow(R, kColorAuto, kStdHqHalf, kTypeCad, kAutoOrFineness, kOff, Any, Any, Same(v.fine));
  for (uint16_t type : kSixTypes)
    rows[n++] = ScreenRow(R, kColorAuto, kStdHqHalf, type, kScreenGradation, kOff, Any, Any, Same(v.gradation));
  // The image-type loops name their bits, so type Off (64) matches no Recommended colour row; the
  // colour-managed rows below accept it through Any.
  for (uint16_t type : kSixTypes)
    rows[n++] = ScreenRow(R, kColorAuto, kQualityStandard, type, Any, kOn, Any, Any, Same(1));
  for (uint16_t type : kFiveTypes)
    rows[n++] = ScreenRow(R, kColorAuto, kHres, type, kNotFineness, Any, Any, Any, Same(2));
  rows[n++] = ScreenRow(R, kColorAuto, kHres, kTypeCad, kStandardOrGradation, Any, Any, Any, Same(2));
  for (uint16_t type : kFiveTypes)
    rows[n++] = ScreenRow(R, kColorAuto, kHres, type, kScreenFineness, Any, Any, Any, Same(11));
  // CAD keeps its reading of Auto at high resolution: it gets 11 where Photo with Auto gets 2.
  rows[n++] = ScreenRow(R, kColorAuto, kHres, kTypeCad, kAutoOrFineness, Any, Any, Any, Same(11));
  // The colour-managed adjustments, whatever the image type.
  for (uint16_t adjustment : {kAdjustIcm, kAdjustCms, kAdjustComplementary}) {
    // Neither the CAD nor the Presentation exception applies here: in table A a CAD job with Auto
    // gets 5, but 3 under Recommended.
    rows[n++] = ScreenRow(adjustment, kColorAuto, kStdHqHalf, Any, kAutoOrStandard, kOff, Any, Any, Same(v.plain));
    rows[n++] = ScreenRow(adjustment, kColorAuto, kStdHqHalf, Any, kScreenFineness, kOff, Any, Any, Same(v.fine));
    rows[n++] = ScreenRow(adjustment, kColorAuto, kStdHqHalf, Any, kScreenGradation, kOff, Any, Any, Same(v.gradation));
    rows[n++] = ScreenRow(adjustment, kColorAuto, kQualityStandard, Any, Any, kOn, Any, Any, Same(1));
    rows[n++] = ScreenRow(adjustment, kColorAuto, kHres, Any, kNotFineness, Any, Any, Any, Same(2));
    rows[n++] = ScreenRow(adjustment, kColorAuto, kHres, Any, kScreenFineness, Any, Any, Any, Same(11));
  }
  // A throw cannot be evaluated in a constant expression, so reaching it fails the build. Too few
  // rows would otherwise leave zero rows at the end, whose masks match nothing.
  if (n != kSharedScreenRows) throw "the shared screen table has the wrong number of rows";
  return rows;
}

constexpr auto kScreenTableA = SharedScreenTable({5, 3, 6, 0, {0, 0, 0}});  // "Pyrn", "JNVLED"
// Plain and fine are both 4, so with guarantee Off Fineness differs from Auto and Standard at high
// resolution alone, with 11 against 2.
constexpr auto kScreenTableB = SharedScreenTable({4, 4, 6, 0, {0, 0, 0}});  // "JNVLaser"
// With off at 1, Gray at Standard quality with guarantee and halftone Off gets screen lines, where
// the other three shared tables give 0 and so no line.
constexpr auto kScreenTableC = SharedScreenTable({5, 3, 6, 1, {3, 6, 5}});  // "TARN"
// Differs from table A in the Presentation triple alone, and from table C in the off value alone.
constexpr auto kScreenTableD = SharedScreenTable({5, 3, 6, 0, {3, 6, 5}});  // "PyrnV2"

// "Mono".
constexpr ScreenTableRow kScreenTableM[] = {
    ScreenRow(kAdjustRecommended, kColorGray, kStdHqHalf, Any, kScreenFineness, Any, Any, Any, Same(2)),
    ScreenRow(kAdjustRecommended, kColorGray, kStdHqHalf, Any, kScreenGradation, Any, Any, Any, Same(1)),
    ScreenRow(kAdjustRecommended, kColorGray, kHres, Any, kNotFineness, Any, Any, Any, Same(2)),
    ScreenRow(kAdjustRecommended, kColorGray, kHres, Any, kScreenFineness, Any, Any, Any, Same(11)),
};

// "BelmoraZRC": the tone curves take the screens' numbers.
constexpr ScreenTableRow BelmoraScreenRow(uint16_t adjustment, uint16_t color, uint16_t type, uint16_t screen,
                                          uint16_t intent, Triple numbers) {
  // Passing the numbers twice fills the tone curves too: {33, 33, 34} gives TSCR 33, GSCR 33, ISCR
  // 34 and the same for TTRC, GTRC and ITRC.
  return ScreenRow(adjustment, color, Any, type, screen, Any, Any, intent, numbers, numbers);
}

// With Auto, Recommended colour is split by image type and ICM by intent; a screen chosen by hand
// gives 61, 62 or 63 in colour under every adjustment. ICM with Auto and the intent still at
// kIntentNone (64) finds no row, as those masks are 1, 2, 4 and 8.
constexpr ScreenTableRow kScreenTableX[] = {
    BelmoraScreenRow(kAdjustRecommended, kColorGray, Any, kScreenAuto, Any, {33, 33, 34}),
    BelmoraScreenRow(kAdjustRecommended, kColorGray, Any, kScreenFineness, Any, Same(64)),
    BelmoraScreenRow(kAdjustRecommended, kColorGray, Any, kScreenStandard, Any, Same(65)),
    BelmoraScreenRow(kAdjustRecommended, kColorGray, Any, kScreenGradation, Any, Same(66)),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, kTypeStandard, kScreenAuto, Any, {11, 11, 12}),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, kTypePresentation, kScreenAuto, Any, {15, 15, 16}),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, kTypePhoto, kScreenAuto, Any, {13, 13, 14}),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, kTypeWeb, kScreenAuto, Any, {17, 17, 18}),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, kTypePop, kScreenAuto, Any, {19, 19, 20}),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, kTypeCad, kScreenAuto, Any, Same(0)),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, Any, kScreenFineness, Any, Same(61)),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, Any, kScreenStandard, Any, Same(62)),
    BelmoraScreenRow(kAdjustRecommended, kColorAuto, Any, kScreenGradation, Any, Same(63)),
    BelmoraScreenRow(kAdjustIcm, kColorAuto, Any, kScreenAuto, kIntentSaturate, {29, 29, 30}),
    BelmoraScreenRow(kAdjustIcm, kColorAuto, Any, kScreenAuto, kIntentContrast, {25, 25, 26}),
    BelmoraScreenRow(kAdjustIcm, kColorAuto, Any, kScreenAuto, kIntentColorimetric, {27, 27, 28}),
    BelmoraScreenRow(kAdjustIcm, kColorAuto, Any, kScreenAuto, kIntentAbsColorimetric, Same(0)),
    BelmoraScreenRow(kAdjustIcm, kColorAuto, Any, kScreenFineness, Any, Same(61)),
    BelmoraScreenRow(kAdjustIcm, kColorAuto, Any, kScreenStandard, Any, Same(62)),
    BelmoraScreenRow(kAdjustIcm, kColorAuto, Any, kScreenGradation, Any, Same(63)),
    BelmoraScreenRow(kAdjustCms, kColorAuto, Any, kScreenAuto, Any, {23, 23, 24}),
    BelmoraScreenRow(kAdjustCms, kColorAuto, Any, kScreenFineness, Any, Same(61)),
    BelmoraScreenRow(kAdjustCms, kColorAuto, Any, kScreenStandard, Any, Same(62)),
    BelmoraScreenRow(kAdjustCms, kColorAuto, Any, kScreenGradation, Any, Same(63)),
    BelmoraScreenRow(kAdjustComplementary, kColorAuto, Any, kScreenAuto, Any, Same(31)),
    BelmoraScreenRow(kAdjustComplementary, kColorAuto, Any, kScreenFineness, Any, Same(61)),
    BelmoraScreenRow(kAdjustComplementary, kColorAuto, Any, kScreenStandard, Any, Same(62)),
    BelmoraScreenRow(kAdjustComplementary, kColorAuto, Any, kScreenGradation, Any, Same(63)),
};

// --- Colour processing -----------------------------------------------------

// What tells C-A and C-C apart: P by image type (with under-colour removal),
// Q by image type (without), and X, Y, Z, W of the colour-managed rows.
struct SharedColorValues {
  // The builder pairs p[t] and q[t] with kSixTypes[t], which has POP before CAD although the CAD
  // bit is the lower one; sorting by bit value would swap their numbers.
  std::array<Triple, 6> p;  // in the order of kSixTypes
  std::array<Triple, 6> q;
  Triple x, y, z, w;
};

// Three blocks of six image types, three rows each for ICM and CMS and three for Complementary: 18
// + 6 + 3 = 27.
constexpr size_t kSharedColorRows = 27;

constexpr ColorProcessTableRow ColorRow(uint16_t adjustment, uint16_t color, uint16_t quality, uint16_t type,
                                        uint16_t guarantee, uint16_t intent, Triple cpr, bool ucr) {
  // Under-colour removal repeats the colour-processing numbers: {24, 24, 25} gives 24 24 25 24 24
  // 25 with it and 24 24 25 0 0 0 without.
  return {{adjustment, color, quality, type, guarantee, intent},
          {cpr.t, cpr.g, cpr.i, ucr ? cpr.t : 0, ucr ? cpr.g : 0, ucr ? cpr.i : 0}};
}

// All rows built here ask for kColorAuto, so a Gray selection finds nothing in tables A and C.
constexpr std::array<ColorProcessTableRow, kSharedColorRows> SharedColorTable(const SharedColorValues& v) {
  std::array<ColorProcessTableRow, kSharedColorRows> rows{};
  size_t n = 0;
  const uint16_t R = kAdjustRecommended;
  for (size_t t = 0; t < 6; ++t) rows[n++] = ColorRow(R, kColorAuto, kStdHqHalf, kSixTypes[t], kOff, Any, v.p[t], true);
  // This block and the next take the same numbers but stay apart because the guarantee has to be
  // On at Standard quality, while high resolution ignores it.
  for (size_t t = 0; t < 6; ++t)
    rows[n++] = ColorRow(R, kColorAuto, kQualityStandard, kSixTypes[t], kOn, Any, v.q[t], false);
  for (size_t t = 0; t < 6; ++t) rows[n++] = ColorRow(R, kColorAuto, kHres, kSixTypes[t], Any, Any, v.q[t], false);
  for (uint16_t adjustment : {kAdjustIcm, kAdjustCms}) {
    // ICM and CMS share their numbers and leave the image type open: x with under-colour removal,
    // y without it when the guarantee or high resolution applies.
    rows[n++] = ColorRow(adjustment, kColorAuto, kQualityStandard | kQualityHigh, Any, kOff, Any, v.x, true);
    rows[n++] = ColorRow(adjustment, kColorAuto, kQualityStandard, Any, kOn, Any, v.y, false);
    rows[n++] = ColorRow(adjustment, kColorAuto, kHres, Any, Any, Any, v.y, false);
  }
  rows[n++] = ColorRow(kAdjustComplementary, kColorAuto, kQualityStandard | kQualityHigh, Any, kOff, Any, v.z, true);
  rows[n++] = ColorRow(kAdjustComplementary, kColorAuto, kQualityStandard, Any, kOn, Any, v.w, false);
  rows[n++] = ColorRow(kAdjustComplementary, kColorAuto, kHres, Any, Any, Any, v.w, false);
  if (n != kSharedColorRows) throw "the shared colour table has the wrong number of rows";
  return rows;
}

// Q of both tables (and P of C-C), by image type: Standard, Photo,
// Presentation, Web, POP, CAD.
constexpr std::array<Triple, 6> kColorQ = {{{3, 3, 4}, Same(1), {5, 5, 6}, Same(2), Same(11), Same(13)}};
// "Pyrn", "JNVLED", "JNVLaser", "PyrnV2".
constexpr auto kColorTableA = SharedColorTable({{{{24, 24, 25}, Same(22), {26, 26, 27}, Same(23), Same(32), Same(36)}},
                                                kColorQ,
                                                {29, 29, 22},
                                                {8, 8, 1},
                                                Same(28),
                                                Same(7)});
// "TARN".
constexpr auto kColorTableC = SharedColorTable({kColorQ, kColorQ, {8, 8, 1}, {8, 8, 1}, Same(7), Same(7)});

// "BelmoraZRC": every row with under-colour removal.
constexpr ColorProcessTableRow kColorTableX[] = {
    ColorRow(kAdjustRecommended, kColorAuto, Any, kTypeStandard, Any, Any, {11, 11, 12}, true),
    ColorRow(kAdjustRecommended, kColorAuto, Any, kTypePresentation, Any, Any, {15, 15, 16}, true),
    ColorRow(kAdjustRecommended, kColorAuto, Any, kTypePhoto, Any, Any, {13, 13, 14}, true),
    ColorRow(kAdjustRecommended, kColorAuto, Any, kTypeWeb, Any, Any, {17, 17, 18}, true),
    ColorRow(kAdjustRecommended, kColorAuto, Any, kTypePop, Any, Any, {19, 19, 20}, true),
    ColorRow(kAdjustRecommended, kColorAuto, Any, kTypeCad, Any, Any, Same(0), true),
    ColorRow(kAdjustIcm, kColorAuto, Any, Any, Any, kIntentSaturate, {29, 29, 30}, true),
    ColorRow(kAdjustIcm, kColorAuto, Any, Any, Any, kIntentContrast, {25, 25, 26}, true),
    ColorRow(kAdjustIcm, kColorAuto, Any, Any, Any, kIntentColorimetric, {27, 27, 28}, true),
    ColorRow(kAdjustIcm, kColorAuto, Any, Any, Any, kIntentAbsColorimetric, Same(0), true),
    ColorRow(kAdjustCms, kColorAuto, Any, Any, Any, Any, {23, 23, 24}, true),
    ColorRow(kAdjustComplementary, kColorAuto, Any, Any, Any, Any, Same(31), true),
    ColorRow(Any, kColorGray, Any, Any, Any, Any, {33, 33, 34}, true),
};

// --- Rendering mode --------------------------------------------------------

constexpr RenderingModeRow ModeRow(uint16_t quality, uint16_t color, uint16_t halftone, uint16_t guarantee,
                                   int32_t resolution, int32_t bits, int32_t mode, int32_t qualityMode,
                                   uint16_t smoothing = Any) {
  // Halftone stands before guarantee here, the reverse of ScreenRow. ModeRow(1, 2, 1, 2, 300, 8,
  // 2, 0) reads quality 1, colour 2, halftone 1, guarantee 2, then resolution 300, 8 bits per
  // pixel, JNVFAST and no quality mode. Smoothing defaults to Any, which still needs a nonzero
  // value in the criteria.
  return {{quality, color, halftone, guarantee, smoothing}, resolution, bits, mode, qualityMode};
}

// "Pyrn".
constexpr RenderingModeRow kModeTableA[] = {
    ModeRow(1, 1, Any, 2, 600, 8, 1, 0),     ModeRow(1, 1, Any, 1, 600, 1, 1, 0),
    ModeRow(1, 2, 1, 2, 600, 8, 1, 0),       ModeRow(1, 2, 1, 1, 600, 1, 1, 0),
    ModeRow(1, 2, 2, 2, 600, 8, 1, 0),       ModeRow(1, 2, 2, 1, 600, 1, 1, 0),
    ModeRow(2, Any, Any, Any, 600, 8, 1, 0), ModeRow(4, Any, Any, Any, 1200, 1, 1, 0),
};
// "JNVLED", "JNVLaser".
constexpr RenderingModeRow kModeTableB[] = {
    ModeRow(1, 1, Any, 2, 300, 8, 2, 0),     ModeRow(1, 1, Any, 1, 600, 1, 1, 0),
    ModeRow(1, 2, 1, 2, 300, 8, 2, 0),       ModeRow(1, 2, 1, 1, 600, 1, 1, 0),
    ModeRow(1, 2, 2, 2, 300, 8, 2, 0),       ModeRow(1, 2, 2, 1, 600, 1, 1, 0),
    ModeRow(2, Any, Any, Any, 300, 8, 4, 0), ModeRow(4, Any, Any, Any, 1200, 1, 1, 0),
};
// "TARN" and "PyrnV2" differ in the bits per pixel of their fifth row.
constexpr std::array<RenderingModeRow, 9> QualityModeTable(int32_t fifthRowBits) {
  // Each of these rows names a quality mode, 1 for the first eight and 2 for the last, whose
  // quality 8 has no row in the other mode tables.
  return {ModeRow(1, 1, Any, 2, 600, 8, 1, 1),
          ModeRow(1, 1, Any, 1, 600, 1, 1, 1),
          ModeRow(1, 2, 1, 2, 600, 8, 1, 1),
          ModeRow(1, 2, 1, 1, 600, 1, 1, 1),
          ModeRow(1, 2, 2, 2, 600, fifthRowBits, 1, 1),
          ModeRow(1, 2, 2, 1, 600, 1, 1, 1),
          ModeRow(2, Any, Any, Any, 600, 8, 1, 1),
          ModeRow(4, Any, Any, Any, 1200, 1, 1, 1),
          ModeRow(8, Any, Any, Any, 600, 8, 1, 2)};
}
constexpr auto kModeTableC = QualityModeTable(1);
constexpr auto kModeTableE = QualityModeTable(8);
// "Mono".
constexpr RenderingModeRow kModeTableD[] = {
    ModeRow(1, 2, 1, 2, 600, 1, 1, 0), ModeRow(1, 2, 1, 1, 600, 1, 1, 0),        ModeRow(1, 2, 2, 2, 600, 1, 1, 0),
    ModeRow(1, 2, 2, 1, 600, 1, 1, 0), ModeRow(4, Any, Any, Any, 1200, 1, 1, 0),
};
// "BelmoraZRC", with the smoothing criterion.
constexpr RenderingModeRow kModeTableF[] = {
    ModeRow(1, 1, Any, Any, 600, 8, 8, 0, 2),      ModeRow(1, 1, Any, Any, 600, 1, 1, 0, 1),
    ModeRow(1, 2, Any, Any, 600, 8, 8, 0, 2),      ModeRow(1, 2, Any, Any, 600, 1, 1, 0, 1),
    ModeRow(2, 1, Any, Any, 600, 8, 8, 0, 2),      ModeRow(2, 1, Any, Any, 600, 1, 1, 0, 1),
    ModeRow(4, Any, Any, Any, 1200, 1, 1, 0, Any),
};

}  // namespace

// Names are compared whole, so "Pyrn" does not catch "PyrnV2" and the order of the tests is free.
// The spans point at constants with static storage and stay valid while the program runs.
std::span<const ScreenTableRow> ScreenTableFor(std::string_view imagerType) {
  if (imagerType == "Pyrn" || imagerType == "JNVLED") return kScreenTableA;
  if (imagerType == "JNVLaser") return kScreenTableB;
  if (imagerType == "TARN") return kScreenTableC;
  if (imagerType == "Mono") return kScreenTableM;
  if (imagerType == "PyrnV2") return kScreenTableD;
  if (imagerType == "BelmoraZRC") return kScreenTableX;
  // An unknown imager type is not an error: a search in the empty span simply finds no row.
  return {};
}

// The grouping differs from the screens: "JNVLaser" and "PyrnV2" have their own screen tables but
// share this one, and "Mono" gets the empty span.
std::span<const ColorProcessTableRow> ColorProcessTableFor(std::string_view imagerType) {
  if (imagerType == "Pyrn" || imagerType == "JNVLED" || imagerType == "JNVLaser" || imagerType == "PyrnV2")
    return kColorTableA;
  // P equals Q here, x equals y and z equals w, so the guarantee changes nothing but the
  // under-colour removal.
  if (imagerType == "TARN") return kColorTableC;
  // Its one Gray row accepts every adjustment without a double match, because the other rows ask
  // for kColorAuto.
  if (imagerType == "BelmoraZRC") return kColorTableX;
  return {};
}

// A new imager type has to be added to each of the three lookups it needs; one left out returns an
// empty table and no error.
std::span<const RenderingModeRow> RenderingModeTableFor(std::string_view imagerType) {
  if (imagerType == "Pyrn") return kModeTableA;
  if (imagerType == "JNVLED" || imagerType == "JNVLaser") return kModeTableB;
  if (imagerType == "TARN") return kModeTableC;
  if (imagerType == "Mono") return kModeTableD;
  if (imagerType == "PyrnV2") return kModeTableE;
  // Smoothing picks between two rows of the same quality and colour: 2 gives 8 bits in ZRC, 1
  // gives 1 bit in RASTER. Quality 4 gives resolution 1200 and 1 bit for both.
  if (imagerType == "BelmoraZRC") return kModeTableF;
  return {};
}

}  // namespace Qvpf
