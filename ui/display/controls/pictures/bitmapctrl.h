// A picture of the model's resource modules in a static item of a dialog:
// the picture the description gives the current option (or the feature)
// with "*Bitmap:", or, for a feature marked "*ImageMixed:" "True", a
// composition of option pictures placed by "*XOffset:" and "*YOffset:".
// Magenta (RGB 255, 0, 255) is transparent: the dialog's background shows
// there. A single picture is scaled to the screen's resolution; its static
// item grows to the scaled size and never shrinks below its template size.
//
// The control subclasses its window at its first refresh and draws only
// in WM_PAINT. The background is taken from the screen at the first paint
// and kept, so that later paints never pick up the picture itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "platform/winwindow.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/controls/ctrlsubclass.h"

namespace Qvpf {

// One picture of a composition, in drawing order.
struct BitmapLayer {
  int32_t imageId = 0;
  int32_t x = 0;  // position in the composition, picture pixels
  int32_t y = 0;
  uint32_t visible = 1;
};

// One picture prepared for drawing: the picture with its magenta pixels
// turned white in the image context, and its mask (black where the
// picture is magenta, white elsewhere) in the mask context.
struct BitmapImageInfo {
  HDC imageDc = nullptr;
  HBITMAP picture = nullptr;
  HDC maskDc = nullptr;
  HBITMAP mask = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // The picture and its mask enlarged to the screen's DPI once, so that a
  // paint copies them instead of stretching both again: null until the
  // first paint at a size above the picture's.
  HDC scaledImageDc = nullptr;
  HBITMAP scaledPicture = nullptr;
  HDC scaledMaskDc = nullptr;
  HBITMAP scaledMask = nullptr;
  int32_t scaledWidth = 0;
  int32_t scaledHeight = 0;
};

// A memory device context with a bitmap of its own selected, compatible
// with the DC it was made for (with the memory DC itself for none).
struct MemorySurface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int depth = 0;  // the colour depth of the DC it was made for

  // A fresh surface; false (nothing kept) when either cannot be made or
  // the size is not one a bitmap can have.
  bool Make(HDC compatible, int64_t width, int64_t height);
  void Free();
  bool Valid() const { return dc != nullptr; }
  void Fill(HBRUSH brush) const;
};

class CBitmapCtrl : public CCtrlBase {
 public:
  CBitmapCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  // Gives the window its procedure back, then frees the background.
  ~CBitmapCtrl() override;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // 1 when it asked for a redraw.
  LRESULT OnRefresh(CMsgInfo& message) override;

  // 67: without repainting.
  virtual void MoveTo(const RECT& rect);
  // 68: the subclassed window's messages.
  virtual LRESULT WindowProc(CMsgInfo& message);
  // 69: every WM_PAINT of the control.
  virtual LRESULT RebuildPicture();
  // 70: in the dialog's client coordinates; a single picture's rectangle
  // is at least the picture's scaled size.
  virtual void GetClientRectInParent(RECT& rect);
  // 71-72
  virtual bool Invalidate();
  virtual bool NeedsRedraw(uint32_t flags, bool valueChanged);
  // 73-74: false when the picture cannot be loaded or a drawing object
  // cannot be made (what was made is freed).
  virtual bool LoadBitmapInfo(HMODULE module, int32_t imageId, BitmapImageInfo& info);
  virtual void FreeBitmapInfo(BitmapImageInfo& info);
  // 75-76
  virtual void InstallSubclass();
  virtual LRESULT CallOldProc(CMsgInfo& message);
  // 77-80
  virtual void PaintNow(const std::vector<BitmapLayer>& layers);
  virtual void AddLayer(int32_t imageId, int32_t x, int32_t y);
  virtual void Paint(HDC dc, const std::vector<BitmapLayer>& layers);
  virtual HBITMAP LoadImage(HMODULE module, int32_t imageId);
  // 81: pictures that prepare data when the page shows override it.
  virtual void OnLoaded(CMsgInfo& message);
  // 82: from "*Bitmap:" (two values: module, decimal id); 0 for none.
  virtual uint32_t GetImageId();
  // 83-88
  virtual int32_t BuildMixedLayers();
  virtual bool DrawToCache(HDC target, int32_t width, int32_t height);
  virtual HMODULE FindImageModule(int32_t imageId);
  virtual void ClearLayers();
  virtual bool IsMixedImage();
  virtual int32_t GetImageSize(int32_t& width, int32_t& height);
  // 89-92
  virtual int32_t ScaleX(int32_t x);
  virtual int32_t ScaleY(int32_t y);
  virtual bool GetBitmapSize(RECT& rect);
  virtual void Blit(HDC target, int32_t width, int32_t height, HDC source, int32_t sourceWidth, int32_t sourceHeight);

  const std::vector<BitmapLayer>& GetLayers() const { return m_layers; }

 protected:
  // The "*Bitmap:" values of the current option (adapters with options)
  // or of the feature; empty unless there are exactly two.
  std::vector<std::string> CurrentBitmapValues();
  // The control window's message to its old procedure.
  LRESULT PassOn(CMsgInfo& message);
  // The picture prepared for drawing (LoadBitmapInfo), kept while a layer
  // shows it, so that a repaint does not decode it and build its mask
  // again; null when it cannot be had.
  const BitmapImageInfo* PreparedPicture(HMODULE module, int32_t imageId);
  // Frees the prepared pictures that no layer of `layers` shows.
  void KeepPreparedFor(const std::vector<BitmapLayer>& layers);
  // The prepared picture's copies enlarged to `width` x `height` (made on
  // the first call for that size); null for a size below the picture's or
  // when they cannot be made (the paint stretches then).
  const BitmapImageInfo* EnlargedPicture(const BitmapImageInfo& prepared, int32_t width, int32_t height);
  static void FreeEnlarged(BitmapImageInfo& info);
  // The memory DC a paint puts the picture together in, `width` x `height`
  // and compatible with `dc`: kept from paint to paint (a fresh bitmap
  // cleared for every paint was a third of its cost) and made again for
  // another size or colour depth. Null when it cannot be made.
  HDC CompositionDc(HDC dc, int32_t width, int32_t height);

  struct Prepared {
    HMODULE module = nullptr;
    int32_t imageId = 0;
    BitmapImageInfo info;
  };
  std::vector<Prepared> m_prepared;

  std::vector<BitmapLayer> m_layers;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  MemorySurface m_background;
  MemorySurface m_composition;
  CCtrlSubclass m_subclass;
  int32_t m_pictureWidth = 0;
  int32_t m_pictureHeight = 0;
};

}  // namespace Qvpf
