/*
 * Chooses one picture id from the current finishing settings. GetImageId first stores the
 * mixed-size pattern in m_secondPattern, which the Z-fold methods pass to GetZFoldBinding; called
 * on their own, they use the value of the last GetImageId. It then tests folding, half-sheet
 * Z-fold, booklet, staples and punching in that order, and the first that applies decides alone,
 * even when it yields 0. The id comes from a keyword table or from the binding side.
 */
#include "ui/tabs/paperoutput/bitmapctrl_finishersummarya.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/tabs/paperoutput/finisherpicturetable.h"
#include "ui/tabs/paperoutput/zfoldbinding.h"

namespace Qvpf {
namespace {

constexpr OptionPicture kFoldPictures[] = {
    {"BiFoldSingleInside", 55678},    {"BiFoldSingleOutside", 55679},   {"BiFoldMutiple", 55680},
    {"BiFoldAndStapleMultiple", 55681}, {"CTriFoldSingleInside", 55682}, {"CTriFoldSingleOutside", 55683},
    {"ZTriFoldSingleInside", 55684},  {"ZTriFoldSingleOutside", 55685},
};

// The booklets are the multiple-sheet bi-fold pictures.
constexpr OptionPicture kBookletPictures[] = {{"Fold", 55680}, {"FoldAndStaple", 55681}};

constexpr OptionPicture kCollatePictures[] = {{"On", 10022}, {"Off", 10023}};

// One staple by "1Staple"; the top-left picture is not of the 551xx run.
constexpr OptionPicture kOneStaplePictures[] = {
    {"P_TL_L_TL", 58014}, {"P_TL_L_TR", 55122}, {"P_BL_L_TL", 55120}, {"P_TR_L_BR", 55123}, {"P_BR_L_BL", 55121},
};

// Two and four staples by "2Staple".
constexpr OptionPicture kTwoStaplePictures[] = {
    {"P_L_L_T", 55151}, {"P_T_L_R", 55152}, {"P_B_L_L", 55153}, {"P_R_L_B", 55154}};
constexpr OptionPicture kFourStaplePictures[] = {
    {"P_L_L_T", 58005}, {"P_T_L_R", 58007}, {"P_B_L_L", 58004}, {"P_R_L_B", 58006}};

// One staple on Z-folded half sheets, by "1Staple" and the binding side.
constexpr OptionPicture kZFoldStapleLeft[] = {{"P_TL_L_TL", 55240}, {"P_BL_L_TL", 55240}, {"P_BR_L_BL", 55243}};
// "P_TL_L_TL" is in both tables, so the side decides its picture: 55240 when bound on the left,
// 55241 on the right.
constexpr OptionPicture kZFoldStapleRight[] = {{"P_TL_L_TL", 55241}, {"P_TL_L_TR", 55241}, {"P_TR_L_BR", 55242}};

}  // namespace

bool CBitmapCtrl_FinisherSummaryA::IsMixedSizeSecondPattern(IDataMgr* dataMgr) {
  return HasCurrentOption(dataMgr, "pfsst_MixSizeSettingPattern", "Second") &&
         HasCurrentOption(dataMgr, "FitToOrientation", "On") && HasCurrentOption(dataMgr, "EnableMixSizePrint", "True");
}

bool CBitmapCtrl_FinisherSummaryA::NeedsRedraw(uint32_t, bool) { return true; }

uint32_t CBitmapCtrl_FinisherSummaryA::GetImageId() {
  m_secondPattern = IsMixedSizeSecondPattern(m_dataMgr);
  // An option that cannot be read is none of the values, so an unreadable
  // "FoldingType" or "BookletFinishing" decides (and gives no picture).
  if (!HasCurrentOption(m_dataMgr, "FoldingType", "Off")) return FoldPicture();
  // This tests for "On" where its neighbours test for anything but "Off", so an unreadable
  // "ZFoldHalfSheet" falls through to the booklet test instead of ending the choice.
  if (HasCurrentOption(m_dataMgr, "ZFoldHalfSheet", "On")) return ZFoldPicture();
  if (!HasCurrentOption(m_dataMgr, "BookletFinishing", "Off")) return BookletPicture();
  if (!HasCurrentOption(m_dataMgr, "StapleInMenu", "Off")) return StaplePicture();
  // Reached only with folding, booklet and staples all "Off". Collation shows when nothing is
  // punched; any other punch setting ends in 0.
  if (HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None")) return CollatePicture();
  return 0;
}

uint32_t CBitmapCtrl_FinisherSummaryA::FoldPicture() { return PictureOf(kFoldPictures, CurrentOptionOf(m_dataMgr, "FoldingType")); }

uint32_t CBitmapCtrl_FinisherSummaryA::BookletPicture() {
  return PictureOf(kBookletPictures, CurrentOptionOf(m_dataMgr, "BookletFinishing"));
}

uint32_t CBitmapCtrl_FinisherSummaryA::CollatePicture() { return PictureOf(kCollatePictures, CurrentOptionOf(m_dataMgr, "Collate")); }

// The staple count picks the table and the position picks the row: "P_T_L_R" gives 55152 with
// "Staple2" but 58007 with "Staple4". Any other count gives 0.
uint32_t CBitmapCtrl_FinisherSummaryA::StaplePicture() {
  const std::string staple = CurrentOptionOf(m_dataMgr, "StapleInMenu");
  if (staple == "Staple1") return PictureOf(kOneStaplePictures, CurrentOptionOf(m_dataMgr, "1Staple"));
  if (staple == "Staple2") return PictureOf(kTwoStaplePictures, CurrentOptionOf(m_dataMgr, "2Staple"));
  if (staple == "Staple4") return PictureOf(kFourStaplePictures, CurrentOptionOf(m_dataMgr, "2Staple"));
  return 0;
}

// Reads the staple setting itself, because GetImageId comes here before it tests booklet or
// staples.
uint32_t CBitmapCtrl_FinisherSummaryA::ZFoldPicture() {
  const std::string staple = CurrentOptionOf(m_dataMgr, "StapleInMenu");
  // Punching matters only without staples: a punched, unstapled sheet gives 0, while the stapled
  // branches below do not look at the punch setting.
  if (staple == "Off") return HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None") ? ZFoldPlainPicture() : 0;
  if (staple == "Staple1") return HasCurrentOption(m_dataMgr, "EnableMixSizePrint", "True") ? ZFoldStaple1MixedPicture() : ZFoldStaple1Picture();
  if (staple == "Staple2") return ZFoldStaple2Picture();
  if (staple == "Staple4") return ZFoldStaple4Picture();
  return 0;
}

uint32_t CBitmapCtrl_FinisherSummaryA::ZFoldPlainPicture() {
  return BySide(GetZFoldBinding(m_dataMgr, m_secondPattern), 55252, 55239);
}

// With mixed sizes on, the side alone decides and "1Staple" is not read, unlike in
// ZFoldStaple1Picture.
uint32_t CBitmapCtrl_FinisherSummaryA::ZFoldStaple1MixedPicture() {
  return BySide(GetZFoldBinding(m_dataMgr, m_secondPattern), 55240, 55241);
}

uint32_t CBitmapCtrl_FinisherSummaryA::ZFoldStaple2Picture() {
  return BySide(GetZFoldBinding(m_dataMgr, m_secondPattern), 55244, 55245);
}

uint32_t CBitmapCtrl_FinisherSummaryA::ZFoldStaple4Picture() {
  return BySide(GetZFoldBinding(m_dataMgr, m_secondPattern), 55246, 55247);
}

// The binding side picks the table, then "1Staple" picks the row: "P_BR_L_BL" gives 55243 when
// bound on the left, but has no row on the right. Without a binding side the answer is 0.
uint32_t CBitmapCtrl_FinisherSummaryA::ZFoldStaple1Picture() {
  switch (GetZFoldBinding(m_dataMgr, m_secondPattern)) {
    case ZFoldBinding::Left: return PictureOf(kZFoldStapleLeft, CurrentOptionOf(m_dataMgr, "1Staple"));
    case ZFoldBinding::Right: return PictureOf(kZFoldStapleRight, CurrentOptionOf(m_dataMgr, "1Staple"));
    case ZFoldBinding::None: break;
  }
  return 0;
}

}  // namespace Qvpf
