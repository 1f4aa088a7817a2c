// The watermark preview: the current watermark drawn by the print-time
// painter (in its screen mode) on a picture of the preview paper, with the
// paper's drop shadow and its print margins whitened. In the watermark
// editor the user drags the watermark with the left button; each step
// writes "wmHorizontal" and "wmVertical" and shows them in items 41038 and
// 41040, and the picture then shows a dotted frame with a marker tying the
// moved watermark to its anchor. On the watermark/form tab
// ("BMP_T014_wmPreviewBitmap") the preview has a one-pixel frame and does
// not react to the mouse.
//
// A drag step never runs the painter: the watermark's ghost is rendered at
// the last full painting and only moved over the paper while the button is
// held.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/watermark/preview/wmpreviewgeometry.h"

namespace Qvpf {

class CWatermarkPainter;
class GDIInfo;

class CBitmapCtrl_WatermarkPreview : public CBitmapCtrl {
 public:
  CBitmapCtrl_WatermarkPreview(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CBitmapCtrl_WatermarkPreview() override;

  // The preview's layout node names no feature: it is there whenever the
  // description has the preview's paper.
  bool IsAvailable() override;
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // 1; repaints in full unless a drag is under way.
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT WindowProc(CMsgInfo& message) override;
  LRESULT RebuildPicture() override;

  // The surfaces for the coming painting or drag step; false when the
  // paper cannot be drawn (the window then shows its background only).
  bool PrepareSurfaces();
  // The print margins on the page, in page pixels at full size.
  void GetPrintableMargins(PreviewMargins& margins);
  // The imageable rectangle of `paper` in thousandths of a millimetre.
  bool GetImageableArea(const std::string& paper, PreviewRect& area);
  bool GetCustomPrintableOrigin(const char* attribute, int64_t& value);
  bool GetPrintableOrigin(const std::string& paper, int64_t& x, int64_t& y);
  // The ghost of the watermark for the coming drag.
  void RenderDragImage();
  // The margins whitened, then, in the editor, the frame and its marker.
  void DrawOverlays(CWatermarkPainter& painter);
  void DrawFrame();
  void ComposePicture();
  // The cursor relative to the printable area of the picture; `press`
  // decides whether a drag may start.
  bool GetDragPoint(bool press, int64_t& x, int64_t& y);
  void OnDrag(CMsgInfo& message, bool press);
  void FreeDrawingSurfaces();

  bool IsOnTab() const { return m_onTab; }
  bool IsDragging() const { return m_dragging; }
  float PageScale() const { return m_pageScale; }
  const PreviewRect& PaperPicture() const { return m_picture; }
  const PreviewRect& PageRect() const { return m_page; }
  const PreviewRect& ImageableRect() const { return m_imageable; }
  const PreviewMargins& PageMargins() const { return m_pageMargins; }
  HDC FinalPicture() const { return m_final.dc; }

 private:
  // `draw` with a painter over the page surface (the watermark record
  // read into it when `read`), made and freed for this one drawing.
  void WithPainter(float emphasis, const std::function<void(CWatermarkPainter&, bool read)>& draw);
  // The full painting's watermark and overlays on the page surface.
  void PaintWatermark();
  // The brushes are made at page activation, or at the first painting when
  // the window paints before it; the final picture at each painting that
  // lacks it (an activation frees it).
  void EnsureBrushes();
  bool EnsureFinalPicture(HDC windowDc, int32_t width, int32_t height);
  bool RebuildSurfaces(HDC windowDc, const RECT& client, const std::string& paper, const std::string& orientation);
  void PictureMargins();
  std::string Setting(const char* feature);

  MemorySurface m_final;
  MemorySurface m_background;
  bool m_dragging = false;
  MemorySurface m_pageSurface;
  MemorySurface m_shadow;
  MemorySurface m_paper;
  MemorySurface m_ghost;
  // In client pixels: left, top, right, bottom of the paper picture.
  PreviewRect m_picture;
  PreviewRect m_page;
  PreviewRect m_imageable;
  HBRUSH m_whiteBrush = nullptr;
  HBRUSH m_backgroundBrush = nullptr;
  std::string m_lastPaper;
  std::string m_lastOrientation;
  bool m_firstTime = true;
  // The surfaces of the last rebuild exist; false after a failed one
  // until the paper or orientation changes.
  bool m_surfacesValid = false;
  GDIInfo* m_screen = nullptr;
  // The imageable insets in the picture: left, top, right, bottom.
  PreviewMargins m_inset;
  PreviewMargins m_pictureMargins;
  PreviewMargins m_pageMargins;
  RECT m_extent{0, 0, 0, 0};
  int32_t m_startedOutside = 0;
  float m_pageScale = 1.0f;
  bool m_onTab = false;
};

}  // namespace Qvpf
