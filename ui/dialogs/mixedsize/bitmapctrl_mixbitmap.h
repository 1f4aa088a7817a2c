// The mixed-size dialog's preview: one whole picture for each combination
// of paper class, orientations, rotation, Z-fold and its binding, staples
// and holes, chosen by a key of the settings' bits. While the dialog's
// check box is unchecked the plain portrait or landscape picture shows;
// the box's live state counts, not the stored setting.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "ui/dialogs/mixedsize/mixpreviewtables.h"
#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_MixBitmap : public CBitmapCtrl {
 public:
  CBitmapCtrl_MixBitmap(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CBitmapCtrl_MixBitmap() override;

  // Always 1: the picture follows the dialog's check box.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // The picture window keeps its template's place and size.
  void MoveTo(const RECT& rect) override;
  uint32_t GetImageId() override;
  // The window's look at the first drawing, kept as the background.
  bool DrawToCache(HDC target, int32_t width, int32_t height) override;

  virtual int32_t ComputePictureId();
  // The key -> picture pairs; the factory calls it once after construction.
  virtual void InitBitmapTable();

  size_t PictureCount() const { return m_pictures.size(); }

 private:
  int32_t Fallback();

  std::map<uint32_t, int32_t> m_pictures;
  // The values of the last successful reads. They are this control's
  // own: a failed read in one dialog never shows another's settings.
  std::array<std::string, kMixPreviewFeatureCount> m_lastValues;
  HDC m_cacheDc = nullptr;
  HBITMAP m_cacheBitmap = nullptr;
  HGDIOBJ m_cacheOld = nullptr;
};

}  // namespace Qvpf
