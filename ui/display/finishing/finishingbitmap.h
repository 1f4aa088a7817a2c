// The finishing preview: how the job comes out of the printer, composed
// at every paint from small pictures of the model's resource DLL (the
// sheet, the pages on it, the back side, colour, staples, holes, poster
// tiles or a booklet, and a column of six status icons), each chosen from
// the layer tables by an index computed from the settings. The settings
// are kept as one record; the picture is invalidated only when a refresh
// reads a record that differs from it. Magenta is transparent throughout:
// what the layers leave magenta shows the model's background pattern.
// The picture is drawn for a 203 x 132 pixel item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/display/finishing/finishinglayertables.h"
#include "ui/display/finishing/finishingpreviewstate.h"

namespace Qvpf {

class CFinishingBitmapTT;

class CFinishingBitmap : public CBitmapCtrl {
 public:
  CFinishingBitmap(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CFinishingBitmap() override;

  // Binds the layout's feature; with a tool tip given, makes the icons'
  // tool-tip companion (the picture itself is no tool).
  bool Initialize(CToolTip* toolTip) override;
  // Registers the icons' tools, then the base's activation.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Always 1; redraws only when the settings record changed.
  LRESULT OnRefresh(CMsgInfo& message) override;
  bool UseToolTip() override;
  // The picture keeps its template's place and size.
  void MoveTo(const RECT& rect) override;
  // The client edge of the picture window.
  void OnLoaded(CMsgInfo& message) override;
  int32_t BuildMixedLayers() override;
  // A magenta field: what no layer covers shows the background pattern.
  bool DrawToCache(HDC target, int32_t width, int32_t height) override;
  bool IsMixedImage() override;
  // The composed picture over the background pattern.
  void Blit(HDC target, int32_t width, int32_t height, HDC source, int32_t sourceWidth, int32_t sourceHeight) override;

  virtual FinishingPreviewState ReadPreviewState();

  const FinishingPreviewState* GetPreviewState() const { return m_state.get(); }
  const std::string& GetPdlKind() const { return m_pdlKind; }
  CFinishingBitmapTT* GetToolTips() const { return m_toolTips.get(); }
  double GetScaleFactorX() const { return m_scaleX; }
  double GetScaleFactorY() const { return m_scaleY; }

 protected:
  // The layer list with the picture's row `index` of `table` added (a row
  // of id 0 adds nothing); false when the index is outside the table.
  bool AddRow(const FinishingLayerTable& table, int32_t index);
  // The last layer moved by (dx, dy).
  void ShiftLastLayer(int32_t dx, int32_t dy);
  // Redraws the picture window (invalidate, erase, frame, internal paint).
  void RedrawPicture();

  bool PlainChain(const FinishingPreviewState& s);
  bool PosterChain(const FinishingPreviewState& s);
  bool BookletChain(const FinishingPreviewState& s);
  bool Icons(const FinishingPreviewState& s);

  // The background pattern's brush, made at the first paint that finds the
  // pattern and kept, so that a paint does not decode it again.
  HBRUSH PatternBrush();

  std::unique_ptr<FinishingPreviewState> m_state;
  std::unique_ptr<CFinishingBitmapTT> m_toolTips;
  std::string m_pdlKind;
  HBITMAP m_pattern = nullptr;
  HBRUSH m_patternBrush = nullptr;
};

}  // namespace Qvpf
