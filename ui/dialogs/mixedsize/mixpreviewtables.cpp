/*
 * Supplies the lookup data for the two whole-picture previews: the bits each setting adds to a
 * key, and the lists pairing every key with a picture. The first list is computed from nested
 * loops over the settings, the second from a fixed grid of picture numbers. Each key layout is
 * written down twice, once where the list is built and once where a key is formed from the
 * settings, and the two must agree. The lists are built on first use and shared afterwards.
 */
#include "ui/dialogs/mixedsize/mixpreviewtables.h"

#include <array>

namespace Qvpf {
namespace {

using Triple = std::array<int, 3>;  // right binding, other size landscape, landscape

// The orders of the Z-folded pictures (their place after the eight plain
// ones): without staples or holes the small and the big paper have orders
// of their own.
constexpr Triple kZFoldSmall[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}};
// The small paper's order with its two halves exchanged, which amounts to flipping the binding
// side.
constexpr Triple kZFoldBig[] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}};
// Counts like the plain pictures: the place equals right + 2 * mix + 4 * landscape.
constexpr Triple kZFoldOther[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

// Each of the three orders holds all eight combinations, so the search succeeds; an edit that
// drops one would silently send it to place 0.
int PlaceOf(const Triple (&order)[8], const Triple& t) {
  for (int i = 0; i < 8; ++i)
    if (order[i] == t) return i;
  return 0;
}

std::vector<std::pair<uint32_t, int32_t>> BuildPictureTable() {
  std::vector<std::pair<uint32_t, int32_t>> table;
  // 2 papers * 3 staple states * 4 rotations * 2^5 for the five on/off settings = 768.
  table.reserve(768);
  // The rotation's place: off, landscape pages, portrait pages, all.
  constexpr int kRotationPlace[] = {0, 2, 1, 3};
  for (int big = 0; big <= 1; ++big)
    for (int staples = 0; staples <= 2; ++staples)
      for (int rotation = 0; rotation <= 3; ++rotation)
        for (int landscape = 0; landscape <= 1; ++landscape)
          for (int mix = 0; mix <= 1; ++mix)
            for (int right = 0; right <= 1; ++right)
              for (int zfold = 0; zfold <= 1; ++zfold)
                for (int holes = 0; holes <= 1; ++holes) {
                  // The shifts are those of MixPreviewKeyBits; bit 1 stays unused. The paper sets
                  // either bit 10 or bit 11, so a key without a paper bit matches no row.
                  const uint32_t key = holes | zfold << 2 | right << 3 | mix << 4 | landscape << 5 | rotation << 6 |
                                       staples << 8 | (big ? 1u << 11 : 1u << 10);
                  // Pictures come in 48 groups of 16, eight plain ones followed by eight Z-folded.
                  // Big paper, one staple, no holes and rotation "Portrait" give g = 16 + 4 + 2 =
                  // 22; with portrait orientation, landscape other pages, left binding and no fold
                  // p is 2, so the picture is 55800 + 352 + 2 = 56154.
                  const int g = 16 * staples + 8 * holes + 4 * big + kRotationPlace[rotation];
                  int p = right + 2 * mix + 4 * landscape;
                  if (zfold) {
                    const Triple t{right, mix, landscape};
                    // Staples or holes switch the fold to the common order. For small paper {0, 1,
                    // 0} has place 1 without them, p = 9, but place 2 with them, p = 10.
                    const bool plain = staples == 0 && holes == 0;
                    p = 8 + PlaceOf(plain ? (big ? kZFoldBig : kZFoldSmall) : kZFoldOther, t);
                  }
                  table.emplace_back(key, 55800 + 16 * g + p);
                }
  return table;
}

// Rows by "ImageRotation" (off, portrait, landscape, other), paper (small,
// big), "Orientation" (portrait, other), "MixPageOrientation" (portrait,
// other); columns by binding ("FitToOrientation" "Off", "BindPosition"
// "Pattern1", other).
constexpr int32_t kSecondPictures[32][3] = {
    {27202, 27202, 27235}, {27201, 27200, 27232}, {27247, 27210, 27247}, {27244, 27208, 27244},
    {27261, 27224, 27260}, {27263, 27226, 27263}, {27217, 27216, 27248}, {27219, 27218, 27251},
    {27207, 27207, 27238}, {27205, 27204, 27236}, {27246, 27211, 27246}, {27244, 27208, 27244},
    {27256, 27229, 27257}, {27259, 27230, 27259}, {27216, 27217, 27249}, {27219, 27218, 27251},
    {27202, 27202, 27235}, {27200, 27201, 27233}, {27243, 27214, 27243}, {27241, 27213, 27241},
    {27261, 27224, 27260}, {27262, 27227, 27262}, {27221, 27220, 27252}, {27222, 27223, 27254},
    {27207, 27207, 27238}, {27204, 27205, 27237}, {27242, 27215, 27242}, {27241, 27213, 27241},
    {27256, 27229, 27257}, {27258, 27231, 27258}, {27220, 27221, 27253}, {27222, 27223, 27254},
};

// Rebuilds the keys of CBitmapCtrl_MixBitmap_Second::ComputeKey from the grid's row and column, so
// its constants must stay equal to the ones used there.
std::vector<std::pair<uint32_t, int32_t>> BuildSecondTable() {
  constexpr uint32_t kRotation[] = {0x1000, 0x2000, 0x4000, 0x8000};
  constexpr uint32_t kBinding[] = {0x20000, 0x110000, 0x210000};
  std::vector<std::pair<uint32_t, int32_t>> table;
  table.reserve(96);
  for (int row = 0; row < 32; ++row) {
    // The row number is read as rotation, paper, orientation and other orientation, the last
    // changing fastest. Row 13 gives 0x2000 + 2 + 0x10 + 0x200 = 0x2212; column 1 adds 0x110000,
    // and key 0x112212 gets picture 27230.
    const uint32_t base = kRotation[row / 8] + ((row / 4) % 2 == 0 ? 1u : 2u) + ((row / 2) % 2 == 0 ? 0x10u : 0x20u) +
                          (row % 2 == 0 ? 0x100u : 0x200u);
    for (int column = 0; column < 3; ++column) table.emplace_back(base + kBinding[column], kSecondPictures[row][column]);
  }
  return table;
}

}  // namespace

// Each row holds a feature, a keyword, its value and the shift of that value in the key. Keywords
// sharing a value share pictures: two, three and four holes all set bit 0, and "Staple4" counts as
// "Staple2".
const std::vector<MixPreviewKeyBit>& MixPreviewKeyBits() {
  static const std::vector<MixPreviewKeyBit> bits = {
      {"PunchHoleInMenu", "None", 0, 0},          {"PunchHoleInMenu", "2Hole", 1, 0},
      {"PunchHoleInMenu", "3Hole", 1, 0},         {"PunchHoleInMenu", "4Hole", 1, 0},
      {"ZFoldHalfSheet", "Off", 0, 2},            {"ZFoldHalfSheet", "On", 1, 2},
      {"ZFoldHalfSheetOrientation", "LeftBind", 0, 3}, {"ZFoldHalfSheetOrientation", "RightBind", 1, 3},
      {"MixPageOrientation", "Portrait", 0, 4},   {"MixPageOrientation", "Landscape", 1, 4},
      {"Orientation", "Portrait", 0, 5},          {"Orientation", "Landscape", 1, 5},
      {"ImageRotation", "Off", 0, 6},             {"ImageRotation", "Portrait", 1, 6},
      {"ImageRotation", "Landscape", 2, 6},       {"ImageRotation", "All", 3, 6},
      {"StapleInMenu", "Off", 0, 8},              {"StapleInMenu", "Staple1", 1, 8},
      {"StapleInMenu", "Staple2", 2, 8},          {"StapleInMenu", "Staple4", 2, 8},
      {"PaperSize", "A4", 1, 10},                 {"PaperSize", "A3", 1, 11},
      {"PaperSize", "B4", 1, 11},                 {"PaperSize", "B5", 1, 10},
      {"PaperSize", "Letter", 1, 10},             {"PaperSize", "Tabloid", 1, 11},
      {"PaperSize", "8KAI", 1, 11},               {"PaperSize", "8KAI_VKR", 1, 11},
      {"PaperSize", "16KAI", 1, 10},              {"PaperSize", "16KAI_VKR", 1, 10},
  };
  return bits;
}

const std::vector<std::pair<uint32_t, int32_t>>& MixPreviewPictureTable() {
  static const std::vector<std::pair<uint32_t, int32_t>> table = BuildPictureTable();
  return table;
}

const std::vector<std::pair<uint32_t, int32_t>>& MixPreviewSecondTable() {
  static const std::vector<std::pair<uint32_t, int32_t>> table = BuildSecondTable();
  return table;
}

}  // namespace Qvpf
