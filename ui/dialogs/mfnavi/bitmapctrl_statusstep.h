// The wizard's step pictures ("BMP_D091_MFNaviStatus_Step1" to "_Step3"):
// each places its step caption item (31103, 31105, 31107) over itself,
// sized by bitmap 31120 of the layout's modules (3 pixels in, 21 narrower
// than the bitmap, as high). A missing bitmap or item leaves the item
// where the template puts it. Invalidated at every refresh.
#pragma once

#include <string>

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

inline constexpr int32_t kMFNaviStepSizeBitmap = 31120;

class CBitmapCtrl_StatusStep : public CBitmapCtrl {
 public:
  CBitmapCtrl_StatusStep(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

  LRESULT OnRefresh(CMsgInfo& message) override;

  // The caption item this picture carries; 0 for another name.
  static int32_t CaptionItemOf(const std::string& name);
  int32_t CaptionItem() const { return m_captionItem; }

 private:
  void PlaceCaption();

  int32_t m_captionItem;
};

}  // namespace Qvpf
