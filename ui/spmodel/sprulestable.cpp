// The special-page rule table. Rows with several flags that differ only in
// a suffix (punch patterns, folds, output methods) list one flag per
// suffix with the macro that goes with it.
#include <algorithm>

#include "ui/spmodel/spmacros.h"
#include "ui/spmodel/sprules.h"

namespace Qvpf {
namespace {

using namespace spmacro;
using T = SPRuleTest;
using S = SPRuleStyle;

// The second field of a row is a mask of element kinds, so these names can be OR-ed together.
// kCovers is 2 | 4 = 6, kInserts is 8, kExceptions is 16 and kAll is 6 | 8 | 16 = 30. Row 14
// combines kCovers | kInserts into 14, and row 88 combines kCovers | kExceptions into 22, which
// leaves inserts out. Row 83 takes kRuleBackCover directly, because kCovers would bring in the
// front cover too. Bit 0 belongs to no kind, so a valid mask is even and not zero.
constexpr uint8_t kCovers = kRuleCovers, kInserts = kRuleInserts, kExceptions = kRuleExceptions,
                  kAll = kRuleAllKinds;
// The third field is a mask of conditions that must all hold. kNone (0) adds no condition, kNfi is
// 2 and kBlankNfi is 1 | 2 = 3, so a row with kBlankNfi applies only to an element that is blank
// and also not fed from the inserter. Rows are filled by position and both masks are uint8_t, so
// the compiler accepts them in the wrong order: row 2 with its masks swapped would have kinds 3
// and conditions 6, which is a quite different rule. Keep kinds before conditions when adding a
// row.
constexpr uint8_t kNone = 0, kBlankNfi = kRuleBlank | kRuleNotFromInserter, kNfi = kRuleNotFromInserter;

// clang-format off
const SPRule kRules[] = {
  {1, kCovers, kNfi, S::kEach, false, nullptr, {{"SP_CNST_6624", T::kTypeNotIn, kTypePunch}}},
  {2, kCovers, kBlankNfi, S::kEach, false, nullptr, {
      {"SP_CNST_6700_2HOLES", T::kSizeInNeither, kLefPunch2, kSefPunch2},
      {"SP_CNST_6700_3HOLES", T::kSizeInNeither, kLefPunch3, kSefPunch3},
      {"SP_CNST_6700_4HOLES", T::kSizeInNeither, kLefPunch4, kSefPunch4},
      {"SP_CNST_6700_COIL", T::kSizeInNeither, kLefPunchCoil, kSefPunchCoil}}},
  {3, kInserts, kNone, S::kEach, false, nullptr, {{"SP_CNST_6623", T::kTypeNotIn, kTypeStaple}}},
  {4, kInserts, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6621", T::kSizeInNeither, kLefStaple2, kSefStaple2}}},
  {5, kInserts, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6629", T::kSizeInNeither, kLefStaple1, kSefStaple1}}},
  {6, kInserts, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6634", T::kSizeInNeither, kLefStaple2, kSefStaple2}}},
  {7, kInserts, kNone, S::kEach, false, kCustomStaple, {
      {"SP_CNST_6627", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_6628", T::kSizeNotIn, kSefStaple2}}},
  {8, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6630", T::kSizeNotIn, kLefRearStaple}, {"SP_CNST_6631", T::kSizeNotIn, kSefRearStaple}}},
  {9, kInserts, kNone, S::kEach, false, kCustomStaple, {
      {"SP_CNST_6632", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_6633", T::kSizeNotIn, kSefStaple2}}},
  {10, kInserts, kNfi, S::kEach, false, nullptr, {{"SP_CNST_6644", T::kTypeNotIn, kTypePunch}}},
  {11, kInserts, kNfi, S::kEach, false, nullptr, {
      {"SP_CNST_6646_2HOLES", T::kSizeNotIn, kLefPunch2, nullptr, "SP_CNST_7110_2HOLES"},
      {"SP_CNST_6646_3HOLES", T::kSizeNotIn, kLefPunch3, nullptr, "SP_CNST_7110_3HOLES"},
      {"SP_CNST_6646_4HOLES", T::kSizeNotIn, kLefPunch4, nullptr, "SP_CNST_7110_4HOLES"},
      {"SP_CNST_6646_COIL", T::kSizeNotIn, kLefPunchCoil, nullptr, "SP_CNST_7110_COIL"}}},
  {12, kInserts, kNfi, S::kEach, false, nullptr, {
      {"SP_CNST_6648_2HOLES", T::kSizeNotIn, kSefPunch2, nullptr, "SP_CNST_7111_2HOLES"},
      {"SP_CNST_6648_3HOLES", T::kSizeNotIn, kSefPunch3, nullptr, "SP_CNST_7111_3HOLES"},
      {"SP_CNST_6648_4HOLES", T::kSizeNotIn, kSefPunch4, nullptr, "SP_CNST_7111_4HOLES"},
      {"SP_CNST_6648_COIL", T::kSizeNotIn, kSefPunchCoil, nullptr, "SP_CNST_7111_COIL"}}},
  {13, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6651_2HOLES", T::kSizeInNeither, kLefPunch2, kSefPunch2},
      {"SP_CNST_6651_3HOLES", T::kSizeInNeither, kLefPunch3, kSefPunch3},
      {"SP_CNST_6651_4HOLES", T::kSizeInNeither, kLefPunch4, kSefPunch4},
      {"SP_CNST_6651_COIL", T::kSizeInNeither, kLefPunchCoil, kSefPunchCoil}}},
  {14, kCovers | kInserts, kRuleFromInserter, S::kEach, false, nullptr, {{"SP_CNST_6868", T::kInserterHidden}}},
  {15, kExceptions, kNone, S::kAllAtOnce, false, nullptr, {
      {"SP_CNST_6589"}, {"SP_CNST_6586"}, {"SP_CNST_6595"}, {"SP_CNST_6598"}, {"SP_CNST_6601"}, {"SP_CNST_6604"},
      {"SP_CNST_7019"}}},
  {16, kCovers, kNone, S::kAllAtOnce, false, nullptr, {
      {"SP_CNST_6551"}, {"SP_CNST_6548"}, {"SP_CNST_6553"}, {"SP_CNST_7017"}}},
  {17, kCovers, kRuleCoverNotBoth, S::kAllAtOnce, false, nullptr, {
      {"SP_CNST_6614"}, {"SP_CNST_6615"}, {"SP_CNST_6616"}}},
  {18, kCovers, kNone, S::kReadFirst, false, nullptr, {
      {"SP_CNST_6618_OPTION", T::kPrintingPrinted},
      {"SP_CNST_6618_COVER", T::kCoverOptionsSet},
      {"SP_CNST_6618_PAPERTYPE", T::kTypeNotIn, kTypeDuplex}}},
  {19, kInserts, kNone, S::kAllAtOnce, false, nullptr, {
      {"SP_CNST_6558"}, {"SP_CNST_6566"}, {"SP_CNST_6569"}, {"SP_CNST_6574"}, {"SP_CNST_6577"}, {"SP_CNST_6580"},
      {"SP_CNST_6972"}}},
  {20, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6657_Z_FOLD", T::kSizeNotIn, kSizeCTriFold},
      {"SP_CNST_6657_THREE_FOLD", T::kSizeNotIn, kSizeCTriFold},
      {"SP_CNST_6657_TWO_FOLD", T::kSizeNotIn, kSizeBiFold},
      {"SP_CNST_6657_TWO_FOLD_MULTI", T::kSizeNotIn, kSizeBiFold}}},
  {21, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6659_Z_FOLD", T::kTypeNotIn, kTypeCTriFold},
      {"SP_CNST_6659_THREE_FOLD", T::kTypeNotIn, kTypeCTriFold},
      {"SP_CNST_6659_TWO_FOLD", T::kTypeNotIn, kTypeBiFold},
      {"SP_CNST_6659_TWO_FOLD_MULTI", T::kTypeNotIn, kTypeFoldAndStaple}}},
  {22, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6693_Z_FOLD", T::kSizeNotIn, kSizeCTriFold},
      {"SP_CNST_6693_THREE_FOLD", T::kSizeNotIn, kSizeCTriFold},
      {"SP_CNST_6693_TWO_FOLD", T::kSizeNotIn, kSizeBiFold},
      {"SP_CNST_6693_TWO_FOLD_MULTI", T::kSizeNotIn, kSizeBiFold}}},
  {23, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6695_Z_FOLD", T::kTypeNotIn, kTypeCTriFold},
      {"SP_CNST_6695_THREE_FOLD", T::kTypeNotIn, kTypeCTriFold},
      {"SP_CNST_6695_TWO_FOLD", T::kTypeNotIn, kTypeBiFold},
      {"SP_CNST_6695_TWO_FOLD_MULTI", T::kTypeNotIn, kTypeFoldAndStaple}}},
  {24, kCovers, kRuleBlank, S::kEach, false, nullptr, {
      {"SP_CNST_6729_Z_FOLD", T::kSizeNotIn, kSizeCTriFold},
      {"SP_CNST_6729_THREE_FOLD", T::kSizeNotIn, kSizeCTriFold},
      {"SP_CNST_6729_TWO_FOLD", T::kSizeNotIn, kSizeBiFold},
      {"SP_CNST_6729_TWO_FOLD_MULTI", T::kSizeNotIn, kSizeBiFold}}},
  {25, kCovers, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6731_Z_FOLD", T::kTypeNotIn, kTypeCTriFold},
      {"SP_CNST_6731_THREE_FOLD", T::kTypeNotIn, kTypeCTriFold},
      {"SP_CNST_6731_TWO_FOLD", T::kTypeNotIn, kTypeBiFold},
      {"SP_CNST_6731_TWO_FOLD_MULTI", T::kTypeNotIn, kTypeFoldAndStaple}}},
  {26, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_6664", T::kTypeNotIn, kTypeStaple}}},
  {27, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_6681", T::kTypeNotIn, kTypePunch}}},
  {28, kCovers, kNone, S::kEach, false, nullptr, {{"SP_CNST_6704", T::kTypeNotIn, kTypeStaple}}},
  {29, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_6661", T::kSizeNotIn, kSefRearStaple}}},
  {30, kExceptions, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6662", T::kSizeNotIn, kSefStaple2}}},
  {31, kAll, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6663", T::kSizeInNeither, kLefStaple1, kSefStaple1}}},
  {32, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_6665", T::kSizeNotIn, kLefRearStaple}}},
  {33, kAll, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6666", T::kSizeInNeither, kLefStaple2, kSefStaple2}}},
  {34, kExceptions, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6667", T::kSizeNotIn, kLefStaple2}}},
  {35, kAll, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6668", T::kSizeInNeither, kLefStaple2, kSefStaple2}}},
  {36, kExceptions, kNone, S::kEach, false, kCustomStaple, {
      {"SP_CNST_6669", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_6670", T::kSizeNotIn, kSefStaple2}}},
  {37, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6683_2HOLES", T::kSizeNotIn, kLefPunch2, nullptr, "SP_CNST_7112_2HOLES"},
      {"SP_CNST_6683_3HOLES", T::kSizeNotIn, kLefPunch3, nullptr, "SP_CNST_7112_3HOLES"},
      {"SP_CNST_6683_4HOLES", T::kSizeNotIn, kLefPunch4, nullptr, "SP_CNST_7112_4HOLES"},
      {"SP_CNST_6683_COIL", T::kSizeNotIn, kLefPunchCoil, nullptr, "SP_CNST_7112_COIL"}}},
  {38, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6685_2HOLES", T::kSizeNotIn, kSefPunch2, nullptr, "SP_CNST_7113_2HOLES"},
      {"SP_CNST_6685_3HOLES", T::kSizeNotIn, kSefPunch3, nullptr, "SP_CNST_7113_3HOLES"},
      {"SP_CNST_6685_4HOLES", T::kSizeNotIn, kSefPunch4, nullptr, "SP_CNST_7113_4HOLES"},
      {"SP_CNST_6685_COIL", T::kSizeNotIn, kSefPunchCoil, nullptr, "SP_CNST_7113_COIL"}}},
  {39, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6688_2HOLES", T::kSizeInNeither, kLefPunch2, kSefPunch2},
      {"SP_CNST_6688_3HOLES", T::kSizeInNeither, kLefPunch3, kSefPunch3},
      {"SP_CNST_6688_4HOLES", T::kSizeInNeither, kLefPunch4, kSefPunch4},
      {"SP_CNST_6688_COIL", T::kSizeInNeither, kLefPunchCoil, kSefPunchCoil}}},
  {40, kCovers, kBlankNfi, S::kEach, false, nullptr, {{"SP_CNST_6701", T::kSizeNotIn, kSefRearStapleOnlyLef}}},
  {41, kCovers, kBlankNfi, S::kEach, false, kCustomStaple, {{"SP_CNST_6702", T::kSizeNotIn, kSefStaple2}}},
  {42, kCovers, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6703", T::kSizeInNeither, kLefStaple1, kSefStaple1}}},
  {43, kCovers, kBlankNfi, S::kEach, false, nullptr, {{"SP_CNST_6705", T::kSizeNotIn, kLefRearStapleOnlySef}}},
  {44, kCovers, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6706", T::kSizeInNeither, kLefStaple2, kSefStaple2}}},
  {45, kCovers, kBlankNfi, S::kEach, false, kCustomStaple, {{"SP_CNST_6707", T::kSizeNotIn, kLefStaple2}}},
  {46, kCovers, kNone, S::kEach, false, kCustomStaple, {{"SP_CNST_6708", T::kSizeInNeither, kLefStaple2, kSefStaple2}}},
  {47, kCovers, kBlankNfi, S::kEach, false, kCustomStaple, {
      {"SP_CNST_6709", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_6710", T::kSizeNotIn, kSefStaple2}}},
  {48, kCovers, kBlankNfi, S::kEach, false, nullptr, {{"SP_CNST_6721", T::kSizeNotIn, kSizeBiFold}}},
  {49, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6652_FACEUP", T::kSizeNotIn, kSizeOutFaceUp},
      {"SP_CNST_6652_TOP", T::kSizeNotIn, kSizeOutTop},
      {"SP_CNST_6652_LARGESTACK", T::kSizeNotIn, kSizeOutLargeStack},
      {"SP_CNST_6652_HCSTACK", T::kSizeNotIn, kSizeOutHCStack},
      {"SP_CNST_6652_FACEDOWN", T::kSizeNotIn, kSizeOutFaceDown},
      {"SP_CNST_6652_MAILBIN", T::kSizeNotIn, kSizeOutMailBin}}},
  {50, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6654_FACEUP", T::kTypeNotIn, kTypeOutFaceUp},
      {"SP_CNST_6654_TOP", T::kTypeNotIn, kTypeOutTop},
      {"SP_CNST_6654_LARGESTACK", T::kTypeNotIn, kTypeOutLargeStack},
      {"SP_CNST_6654_HCSTACK", T::kTypeNotIn, kTypeOutHCStack},
      {"SP_CNST_6654_FACEDOWN", T::kTypeNotIn, kTypeOutFaceDown},
      {"SP_CNST_6654_MAILBIN", T::kTypeNotIn, kTypeOutMailBin}}},
  {51, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6689_FACEUP", T::kSizeNotIn, kSizeOutFaceUp},
      {"SP_CNST_6689_TOP", T::kSizeNotIn, kSizeOutTop},
      {"SP_CNST_6689_LARGESTACK", T::kSizeNotIn, kSizeOutLargeStack},
      {"SP_CNST_6689_HCSTACK", T::kSizeNotIn, kSizeOutHCStack},
      {"SP_CNST_6689_FACEDOWN", T::kSizeNotIn, kSizeOutFaceDown},
      {"SP_CNST_6689_MAILBIN", T::kSizeNotIn, kSizeOutMailBin}}},
  {52, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6691_FACEUP", T::kTypeNotIn, kTypeOutFaceUp},
      {"SP_CNST_6691_TOP", T::kTypeNotIn, kTypeOutTop},
      {"SP_CNST_6691_LARGESTACK", T::kTypeNotIn, kTypeOutLargeStack},
      {"SP_CNST_6691_HCSTACK", T::kTypeNotIn, kTypeOutHCStack},
      {"SP_CNST_6691_FACEDOWN", T::kTypeNotIn, kTypeOutFaceDown},
      {"SP_CNST_6691_MAILBIN", T::kTypeNotIn, kTypeOutMailBin}}},
  {53, kCovers, kBlankNfi, S::kEach, false, nullptr, {
      {"SP_CNST_6724_FACEUP", T::kSizeNotIn, kSizeOutFaceUp},
      {"SP_CNST_6724_TOP", T::kSizeNotIn, kSizeOutTop},
      {"SP_CNST_6724_LARGESTACK", T::kSizeNotIn, kSizeOutLargeStack},
      {"SP_CNST_6724_HCSTACK", T::kSizeNotIn, kSizeOutHCStack},
      {"SP_CNST_6724_FACEDOWN", T::kSizeNotIn, kSizeOutFaceDown},
      {"SP_CNST_6724_MAILBIN", T::kSizeNotIn, kSizeOutMailBin}}},
  {54, kCovers, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_6726_FACEUP", T::kTypeNotIn, kTypeOutFaceUp},
      {"SP_CNST_6726_TOP", T::kTypeNotIn, kTypeOutTop},
      {"SP_CNST_6726_LARGESTACK", T::kTypeNotIn, kTypeOutLargeStack},
      {"SP_CNST_6726_HCSTACK", T::kTypeNotIn, kTypeOutHCStack},
      {"SP_CNST_6726_FACEDOWN", T::kTypeNotIn, kTypeOutFaceDown},
      {"SP_CNST_6726_MAILBIN", T::kTypeNotIn, kTypeOutMailBin}}},
  {55, kAll, kNone, S::kAllAtOnce, false, nullptr, {
      {"SP_CNST_6851", T::kSizeInNeither, kSizeSmall, kSizeBig}, {"SP_CNST_6852"}}},
  {56, kCovers, kBlankNfi, S::kEach, false, nullptr, {
      {"SP_CNST_6626_2HOLES", T::kSizeNotIn, kLefPunch2, nullptr, "SP_CNST_7108_2HOLES"},
      {"SP_CNST_6626_3HOLES", T::kSizeNotIn, kLefPunch3, nullptr, "SP_CNST_7108_3HOLES"},
      {"SP_CNST_6626_4HOLES", T::kSizeNotIn, kLefPunch4, nullptr, "SP_CNST_7108_4HOLES"},
      {"SP_CNST_6626_COIL", T::kSizeNotIn, kLefPunchCoil, nullptr, "SP_CNST_7108_COIL"}}},
  {57, kCovers, kBlankNfi, S::kEach, false, nullptr, {
      {"SP_CNST_6697_2HOLES", T::kSizeNotIn, kSefPunch2, nullptr, "SP_CNST_7109_2HOLES"},
      {"SP_CNST_6697_3HOLES", T::kSizeNotIn, kSefPunch3, nullptr, "SP_CNST_7109_3HOLES"},
      {"SP_CNST_6697_4HOLES", T::kSizeNotIn, kSefPunch4, nullptr, "SP_CNST_7109_4HOLES"},
      {"SP_CNST_6697_COIL", T::kSizeNotIn, kSefPunchCoil, nullptr, "SP_CNST_7109_COIL"}}},
  {58, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_7085", T::kTypeNotIn, kTypeFoldAndStaple}}},
  {59, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_7087", T::kSizeNotIn, kSizeBooklet}}},
  {60, kExceptions, kNone, S::kEach, false, kCustomStaple, {
      {"SP_CNST_7102", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_7103", T::kSizeNotIn, kSefStaple2}}},
  {61, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_7104", T::kSizeNotIn, kLefRearStaple}, {"SP_CNST_7105", T::kSizeNotIn, kSefRearStaple}}},
  {62, kExceptions, kNone, S::kEach, false, kCustomStaple, {
      {"SP_CNST_7106", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_7107", T::kSizeNotIn, kSefStaple2}}},
  {63, kCovers, kNone, S::kEach, false, nullptr, {{"SP_CNST_7079", T::kTypeNotIn, kTypeFoldAndStaple}}},
  {64, kCovers, kBlankNfi, S::kEach, false, kCustomStaple, {
      {"SP_CNST_7090", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_7091", T::kSizeNotIn, kSefStaple2}}},
  {65, kCovers, kBlankNfi, S::kEach, false, nullptr, {
      {"SP_CNST_7092", T::kSizeNotIn, kLefRearStaple}, {"SP_CNST_7093", T::kSizeNotIn, kSefRearStaple}}},
  {66, kCovers, kBlankNfi, S::kEach, false, kCustomStaple, {
      {"SP_CNST_7094", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_7095", T::kSizeNotIn, kSefStaple2}}},
  {67, kInserts, kNone, S::kEach, false, nullptr, {{"SP_CNST_7070", T::kTypeNotIn, kTypeFoldAndStaple}}},
  {68, kInserts, kNone, S::kEach, false, nullptr, {{"SP_CNST_7074", T::kSizeNotIn, kSizeBooklet}}},
  {69, kInserts, kNone, S::kEach, false, kCustomStaple, {
      {"SP_CNST_7096", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_7097", T::kSizeNotIn, kSefStaple2}}},
  {70, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_7098", T::kSizeNotIn, kLefRearStaple}, {"SP_CNST_7099", T::kSizeNotIn, kSefRearStaple}}},
  {71, kInserts, kNone, S::kEach, false, kCustomStaple, {
      {"SP_CNST_7100", T::kSizeNotIn, kLefStaple2}, {"SP_CNST_7101", T::kSizeNotIn, kSefStaple2}}},
  {72, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_7081", T::kSizeNotIn, kSizeBiFold}}},
  {73, kExceptions, kNone, S::kEach, false, nullptr, {{"SP_CNST_7083", T::kTypeNotIn, kTypeBiFold}}},
  {74, kCovers, kBlankNfi, S::kEach, false, nullptr, {{"SP_CNST_7076", T::kSizeNotIn, kSizeBiFold}}},
  {75, kCovers, kNone, S::kEach, false, nullptr, {{"SP_CNST_7078", T::kTypeNotIn, kTypeBiFold}}},
  {76, kInserts, kNone, S::kEach, false, nullptr, {{"SP_CNST_7068", T::kSizeNotIn, kSizeBiFold}}},
  {77, kInserts, kNone, S::kEach, false, nullptr, {{"SP_CNST_7072", T::kTypeNotIn, kTypeBiFold}}},
  // "_HCSTACK" and "_MAILBIN" take the "None" output list here.
  {78, kCovers, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_7181_NONE", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone},
      {"SP_CNST_7181_TOP", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutTop},
      {"SP_CNST_7181_LARGESTACK", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutLargeStack},
      {"SP_CNST_7181_FACEUP", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutFaceUp},
      {"SP_CNST_7181_FACEDOWN", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutFaceDown},
      {"SP_CNST_7181_HCSTACK", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone},
      {"SP_CNST_7181_MAILBIN", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone}}},
  {79, kExceptions, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_7183_NONE", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone},
      {"SP_CNST_7183_TOP", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutTop},
      {"SP_CNST_7183_LARGESTACK", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutLargeStack},
      {"SP_CNST_7183_FACEUP", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutFaceUp},
      {"SP_CNST_7183_FACEDOWN", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutFaceDown},
      {"SP_CNST_7183_HCSTACK", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone},
      {"SP_CNST_7183_MAILBIN", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone}}},
  {80, kInserts, kNone, S::kEach, false, nullptr, {
      {"SP_CNST_7185_NONE", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone},
      {"SP_CNST_7185_TOP", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutTop},
      {"SP_CNST_7185_LARGESTACK", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutLargeStack},
      {"SP_CNST_7185_FACEUP", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutFaceUp},
      {"SP_CNST_7185_FACEDOWN", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutFaceDown},
      {"SP_CNST_7185_HCSTACK", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone},
      {"SP_CNST_7185_MAILBIN", T::kTypeNotInEither, kTypeZFoldHalfSheet, kTypeOutNone}}},
  {81, kCovers, kRulePrinted, S::kEach, false, nullptr, {
      {"SP_CNST_7965_7966_7967_7968_INDEX1_2", T::kTypeIn, kSPTypeTab},
      {"SP_CNST_7965_7966_7967_7968_OHPSHEET", T::kTypeIn, kSPTypeOHP},
      {"SP_CNST_7965_7966_7967_7968_EXCEPTTHICKTYPE", T::kTypeIn, kSPTypeExceptThick}}},
  {82, kCovers, kRuleFrontOrBack, S::kEach, false, nullptr, {{"SP_CNST_7915"}}},
  {83, kRuleBackCover, kRulePrinted, S::kEach, false, nullptr, {{"SP_CNST_SC16251"}}},
  {84, kAll, kNone, S::kEach, false, nullptr, {{"SP_CNST_6624_6644_6681_THIN_PAPER", T::kTypeIsThin}}},
  {85, kAll, kNone, S::kEach, true, kCustomCanInvert, {{"SP_CNST_PaperSize_CannotInvert", T::kSizeIn, kSizeCannotInvert}}},
  {86, kAll, kNone, S::kEach, true, nullptr, {{"SP_CNST_PaperType_CannotInvert", T::kTypeIn, kTypeCannotInvert}}},
  {87, kAll, kNone, S::kEach, true, nullptr, {{"SP_CNST_PaperType_Tab", T::kTypeIn, kTypeTab}}},
  {88, kCovers | kExceptions, kRulePrintsBothSides, S::kEach, true, nullptr, {
      {"SP_CNST_PaperType_PrePrinted", T::kTypeIn, kTypePrePrinted}}},
};
// clang-format on

}  // namespace

// The span views the static table itself, so nothing is copied and it stays usable for the life of
// the program. Its length comes from the array's initializer, so a new row is included without a
// count to update. Rows come out in the order they are written, which makes moving a row a change
// of evaluation order and not just of layout. A row's number is one more than its index: index 0
// holds row 1 and index 87 holds row 88, so do not index the span by number.
std::span<const SPRule> SpecialPageRules() { return kRules; }

// The list is derived from the table, so a flag or mirror added to a row appears here with no
// second list to maintain. It depends on the rows alone: kinds, conditions, style and the
// description's macros play no part, and a flag is listed whether or not an element could raise
// it. The result is in string order, not evaluation order, so it suits lookup by binary search but
// says nothing about which row comes first.
const std::vector<std::string>& SpecialPageRuleFlagNames() {
  // The lambda runs once, on the first call, and later calls reuse its vector. Initialization of a
  // local static is synchronized by the language, so threads that arrive together wait for one
  // build to finish. If the build throws, for instance when memory runs out, the static stays
  // uninitialized and the next call tries again. Being const, the vector does not change after
  // that, so references to its strings remain valid until static objects are destroyed at exit.
  static const std::vector<std::string> names = [] {
    // No row carries these two flags, so the walk over the table would not find them and they have
    // to be put in by hand. Their position here does not matter because the sort below moves them
    // into place. Keep the single pair of braces: it makes one string of each name, whereas a
    // doubled pair could be taken as one string built from a begin and an end pointer.
    std::vector<std::string> all = {kInserterSummaryFlag, kHasSpecialPagesFlag};
    // The inner loop visits all kMaxRuleFlags slots of a row, however many the row fills in. Row 1
    // has one flag and six empty slots, while row 15 fills all seven. There is no stored count of
    // used slots, so the null tests below are what tell a used slot from an empty one. An eighth
    // flag in a row does not compile until kMaxRuleFlags is raised, and this loop then follows the
    // new size by itself.
    for (const SPRule& rule : kRules)
      for (const SPRuleFlag& flag : rule.flags) {
        // Slots a row leaves out get the default null name, and building a std::string from a null
        // pointer is undefined, so the test has to come first. For row 7 it lets "SP_CNST_6627"
        // and "SP_CNST_6628" through and skips the other five slots. The test looks only at the
        // name: an entry such as {"SP_CNST_6589"}, which has no macro and keeps the default
        // presence test, is still listed.
        if (flag.flag != nullptr) all.emplace_back(flag.flag);
        // A mirror is a flag name of its own that appears in no row's flag field, so without this
        // line it would be missing from the list. Most slots have none, hence the separate null
        // test. Row 11 adds eight names, its four "SP_CNST_6646_" flags and their four
        // "SP_CNST_7110_" mirrors. In such rows the nullptr before the mirror fills macro2; if it
        // were dropped, the mirror's name would land in macro2 and vanish from this list.
        if (flag.mirror != nullptr) all.emplace_back(flag.mirror);
      }
    // Sorting does two jobs: it gives callers the promised order, and it brings equal names
    // together, which the next step relies on. Strings compare character by character, so digits
    // come before capital letters and a name comes before any longer name that starts with it.
    // "SP_CNST_6548" from row 16 therefore ends up first, "SP_CNST_SC16251" last, and
    // "SP_CNST_6657_TWO_FOLD" just ahead of "SP_CNST_6657_TWO_FOLD_MULTI".
    std::sort(all.begin(), all.end());
    // std::unique drops only neighbouring repeats, which is why it must follow the sort. It moves
    // the names to keep to the front and returns the new end without shrinking the vector, so
    // erase has to cut off the leftover tail. For example A, A, B becomes A, B plus one stale
    // element, which erase removes. This lets two rows share a flag, or a mirror repeat another
    // row's flag, and still have the name listed once. With no repeats the erased range is empty
    // and nothing changes.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Returning the local by name lets the vector be moved or built in place, so the strings are
    // not copied into the static. Declaring it const would rule out the move.
    return all;
  }();
  // Each call hands out the same vector, so a caller can keep the reference or pointers into the
  // names instead of copying them. A caller that needs another order or extra names has to work on
  // its own copy.
  return names;
}

}  // namespace Qvpf
