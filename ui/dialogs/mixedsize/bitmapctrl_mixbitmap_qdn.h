// The mixed-size preview of QDN printers: up to eight layers over the
// finishing preview's background (the sheets, the pages of the document's
// paper and of its partner, the Z-fold, staples and holes). The settings
// are kept as seven values; only a change of them redraws. Z-folded
// pictures without staples and holes take named layers where the
// description of the fold needs pictures of its own.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/dialogs/mixedsize/mixpreviewqdn.h"
#include "ui/display/finishing/finishingbitmap.h"

namespace Qvpf {

class CBitmapCtrl_MixBitmap_QDN : public CFinishingBitmap {
 public:
  CBitmapCtrl_MixBitmap_QDN(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CBitmapCtrl_MixBitmap_QDN() override;

  // Always 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // 1 when every step succeeded; an empty item draws nothing.
  int32_t BuildMixedLayers() override;

  const MixPreviewState* GetMixState() const { return m_kept.get(); }
  size_t NamedLayerCount() const { return m_named.size(); }

 private:
  // The step's named layer when the picture takes one and the map has it.
  bool AddNamed(const std::string& name);
  bool AddStep(int step, uint16_t index);

  std::unique_ptr<MixPreviewState> m_kept;
  std::map<std::string, FinishingLayerRow> m_named;
  bool m_hasScale = false;
};

}  // namespace Qvpf
