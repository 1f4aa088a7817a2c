/*
 * Shows one ready-made picture for the current mixed-size settings. GetImageId packs the settings
 * into a key through ComputeKey and searches the second table for it; a switched-off feature or a
 * zero key gives the plain picture for the orientation. No state is kept, so each refresh
 * invalidates the whole window.
 */
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap_second.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/mixedsize/mixpreviewtables.h"
#include "ui/dialogs/mixedsizepartner.h"

namespace Qvpf {

LRESULT CBitmapCtrl_MixBitmap_Second::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  InstallSubclass();
  UpdateState();
  if (m_controlWindow != nullptr)
    RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_INTERNALPAINT);
  return 1;
}

uint32_t CBitmapCtrl_MixBitmap_Second::ComputeKey() {
  std::string orientation, other, rotation, fit, binding;
  // One failed read voids the key, even "BindPosition" when "FitToOrientation" is "Off" and the
  // binding wouldn't matter.
  if (FAILED(m_dataMgr->GetOptionString("Orientation", orientation)) ||
      FAILED(m_dataMgr->GetOptionString("MixPageOrientation", other)) ||
      FAILED(m_dataMgr->GetOptionString("ImageRotation", rotation)) ||
      FAILED(m_dataMgr->GetOptionString("FitToOrientation", fit)) ||
      FAILED(m_dataMgr->GetOptionString("BindPosition", binding)))
    return 0;
  uint32_t key = 0;
  if (IsCurrentPaperInMacro(m_dataMgr, kSmallPaperMacro)) key = 1;
  else if (IsCurrentPaperInMacro(m_dataMgr, kBigPaperMacro)) key = 2;
  else return 0;
  // The parts occupy separate bits, so adding them loses nothing. Small paper, both orientations
  // portrait, rotation and fit "Off" give 1 + 0x10 + 0x100 + 0x1000 + 0x20000 = 0x21111, the
  // table's first key. The values must match those in BuildSecondTable.
  key += orientation == "Portrait" ? 0x10 : 0x20;
  key += other == "Portrait" ? 0x100 : 0x200;
  key += rotation == "Off" ? 0x1000 : rotation == "Portrait" ? 0x2000 : rotation == "Landscape" ? 0x4000 : 0x8000;
  key += fit == "Off" ? 0x20000 : binding == "Pattern1" ? 0x110000 : 0x210000;
  return key;
}

uint32_t CBitmapCtrl_MixBitmap_Second::GetImageId() {
  const int32_t fallback = HasCurrentOption(m_dataMgr, "Orientation", "Portrait")
                               ? kMixPreviewSecondPortraitFallback
                               : kMixPreviewSecondLandscapeFallback;
  // Only "False" is off: an unreadable switch counts as on.
  std::string enabled;
  if (SUCCEEDED(m_dataMgr->GetOptionString("EnableMixSizePrint", enabled)) && enabled == "False")
    return static_cast<uint32_t>(fallback);
  const uint32_t key = ComputeKey();
  if (key == 0) return static_cast<uint32_t>(fallback);
  for (const auto& [candidate, id] : MixPreviewSecondTable())
    if (candidate == key) return static_cast<uint32_t>(id);
  return static_cast<uint32_t>(fallback);
}

}  // namespace Qvpf
