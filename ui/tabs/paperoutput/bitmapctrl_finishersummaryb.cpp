/*
 * Chooses the picture id for the punched holes from the current options. GetImageId branches
 * first: Z-folded half sheets go to ZFoldPunchPicture, other jobs to PunchPicture. Both sort
 * "HolePunchingSettings" into a series, and the id then comes from the position in "2Staple" or
 * from the Z-fold binding. The Z-fold pickers depend on m_secondPattern, which GetImageId sets, so
 * a direct call works with the value of the last GetImageId.
 */
#include "ui/tabs/paperoutput/bitmapctrl_finishersummaryb.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/tabs/paperoutput/bitmapctrl_finishersummarya.h"
#include "ui/tabs/paperoutput/finisherpicturetable.h"
#include "ui/tabs/paperoutput/zfoldbinding.h"

namespace Qvpf {
namespace {

// The holes by the position of "2Staple", in two series of pictures.
constexpr OptionPicture kPunchPicturesA[] = {
    {"P_L_L_T", 55189}, {"P_T_L_R", 55190}, {"P_B_L_L", 55191}, {"P_R_L_B", 55192}};
constexpr OptionPicture kPunchPicturesB[] = {
    {"P_L_L_T", 55193}, {"P_T_L_R", 55194}, {"P_B_L_L", 55195}, {"P_R_L_B", 55196}};

bool IsTwoOrThreeHoles(const std::string& holes) {
  return holes == "2_Holes" || holes == "3_Holes" || holes == "2_3_Holes";
}

}  // namespace

bool CBitmapCtrl_FinisherSummaryB::NeedsRedraw(uint32_t, bool) { return true; }

uint32_t CBitmapCtrl_FinisherSummaryB::GetImageId() {
  m_secondPattern = CBitmapCtrl_FinisherSummaryA::IsMixedSizeSecondPattern(m_dataMgr);
  // Tested before the punch option; the Z-fold pickers look for "None" themselves and still answer
  // 0 for it.
  if (HasCurrentOption(m_dataMgr, "ZFoldHalfSheet", "On")) return ZFoldPunchPicture();
  if (HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None")) return 0;
  return PunchPicture();
}

uint32_t CBitmapCtrl_FinisherSummaryB::PunchPicture() {
  const std::string holes = CurrentOptionOf(m_dataMgr, "HolePunchingSettings");
  const bool kd = HasCurrentOption(m_dataMgr, "pfsst_FeatureSet", "KD");
  // On "KD" devices "None" in the hole settings does not rule out holes: with "CoilPunch" at
  // "True" the first series is drawn.
  if (IsTwoOrThreeHoles(holes) || (kd && holes == "None" && HasCurrentOption(m_dataMgr, "CoilPunch", "True"))) return PunchPictureA();
  if (holes == "2_4_Holes") {
    // The coil punches of the "KD" devices draw as the two-hole series.
    if (kd && (HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "CoilPunch") || HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "CoilPunchTab"))) return PunchPictureA();
    return PunchPictureB();
  }
  return 0;
}

uint32_t CBitmapCtrl_FinisherSummaryB::PunchPictureA() {
  if (HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None")) return 0;
  // With "2Staple" at "P_T_L_R" this gives 55190, where PunchPictureB gives 55194.
  return PictureOf(kPunchPicturesA, CurrentOptionOf(m_dataMgr, "2Staple"));
}

uint32_t CBitmapCtrl_FinisherSummaryB::PunchPictureB() {
  if (HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None")) return 0;
  return PictureOf(kPunchPicturesB, CurrentOptionOf(m_dataMgr, "2Staple"));
}

uint32_t CBitmapCtrl_FinisherSummaryB::ZFoldPunchPicture() {
  const std::string holes = CurrentOptionOf(m_dataMgr, "HolePunchingSettings");
  if (IsTwoOrThreeHoles(holes)) return ZFoldPunch23Picture();
  if (holes == "2_4_Holes") return ZFoldPunch24Picture();
  return 0;
}

uint32_t CBitmapCtrl_FinisherSummaryB::ZFoldPunch23Picture() {
  if (HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None")) return 0;
  return BySide(GetZFoldBinding(m_dataMgr, m_secondPattern), 55248, 55249);
}

uint32_t CBitmapCtrl_FinisherSummaryB::ZFoldPunch24Picture() {
  if (HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None")) return 0;
  return BySide(GetZFoldBinding(m_dataMgr, m_secondPattern), 55250, 55251);
}

}  // namespace Qvpf
