/*
 * Paints a resource picture, or a composition of several, over the dialog's background. A refresh
 * reads the value, subclasses the control window and invalidates its area of the dialog; the
 * WM_PAINT that follows reaches RebuildPicture, which lists the layers anew and hands them to
 * Paint. There the background goes into the composition surface first, the prepared pictures are
 * combined over it through their masks, and the result is copied to the window in one step.
 * Background, composition and prepared pictures last from paint to paint, and the destructor frees
 * them once the window procedure is restored.
 */
#include "ui/display/controls/pictures/bitmapctrl.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/winmodule.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
// A memory surface's side and area at most: a larger one is refused, as
// when the platform refuses the bitmap.
constexpr int64_t kMaxSurfaceSide = 65535;
// The area limit is 67,108,864 pixels: 8192 x 8192 just passes, while 10000 x 8000 is refused
// although each side is within its own limit.
constexpr int64_t kMaxSurfacePixels = int64_t{1} << 26;
// The step through int32_t makes the value negative, so a 64-bit LRESULT is sign-extended and
// still reads as a failed HRESULT.
constexpr LRESULT kNoOldProc = static_cast<LRESULT>(static_cast<int32_t>(0x80004005));  // E_FAIL

// A description value as a decimal number. The values come from outside:
// an empty text, a sign alone or any other character is no number, so
// that a mistyped id or offset counts as absent instead of as 0 by chance.
bool ParseDecimal(const std::string& text, int32_t& value) {
  if (text.empty() || text == "-") return false;
  LONG parsed = 0;
  if (!ParseSigned(text.c_str(), parsed)) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// A window procedure has to be a plain function; this one leads the window's messages to the
// control's virtual WindowProc.
LRESULT BitmapSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlSubclassProc<CBitmapCtrl, &CBitmapCtrl::WindowProc>(window, message, wParam, lParam);
}

}  // namespace

CBitmapCtrl::CBitmapCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(owner, dataMgr, dialog, name, kTitleSuffixString) {
  HDC screen = GetDC(nullptr);
  if (screen != nullptr) {
    // 96 DPI is scale 1.0, so a 144 DPI screen gives 1.5. The factors are read once here and stay
    // at 1.0 when there is no screen DC.
    m_scaleX = GetDeviceCaps(screen, LOGPIXELSX) / 96.0;
    m_scaleY = GetDeviceCaps(screen, LOGPIXELSY) / 96.0;
    ReleaseDC(nullptr, screen);
  }
}

CBitmapCtrl::~CBitmapCtrl() {
  // The window procedure goes back first, so that no paint can reach the control while its
  // surfaces are being freed. The virtual calls below run this class's own versions, because a
  // derived part is already gone by now.
  m_subclass.Restore();
  m_background.Free();
  m_composition.Free();
  for (Prepared& prepared : m_prepared) FreeBitmapInfo(prepared.info);
  ClearLayers();
}

LRESULT CBitmapCtrl::OnPageActivate(CMsgInfo& message) {
  OnLoaded(message);
  // The refresh of the picture itself, so that the window is subclassed
  // before it first paints on the page.
  OnRefresh(message);
  return 0;
}

LRESULT CBitmapCtrl::OnRefresh(CMsgInfo&) {
  const uint32_t flags = GetChangeFlags();
  // The value is read even when the flags alone would ask for a redraw, so the adapter is up to
  // date before UpdateState and the paint use it.
  const bool valueChanged = m_adapter != nullptr && m_adapter->ReadValue();
  InstallSubclass();
  UpdateState();
  // The subclass and the state are brought up to date before this exit, so they are current even
  // when nothing is redrawn.
  if (!NeedsRedraw(flags, valueChanged)) return 0;
  Invalidate();
  return 1;
}

void CBitmapCtrl::MoveTo(const RECT& rect) {
  if (m_controlWindow == nullptr) return;
  MoveWindow(m_controlWindow, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

LRESULT CBitmapCtrl::WindowProc(CMsgInfo& message) {
  // WM_PAINT stops here and is not passed on; otherwise the static control would draw itself over
  // the picture.
  if (message.message == WM_PAINT) return RebuildPicture();
  return CallOldProc(message);
}

LRESULT CBitmapCtrl::RebuildPicture() {
  ClearLayers();
  if (IsMixedImage()) {
    // The whole composition is listed first and then painted once, whereas AddLayer in the other
    // branch paints by itself.
    BuildMixedLayers();
    PaintNow(m_layers);
  } else {
    // This has to come before the rectangle is read: the paint inside AddLayer records the scaled
    // picture size, and GetClientRectInParent grows the rectangle to it. A 100 x 40 picture at
    // scale 1.5 is 150 x 60, so a 120 x 80 static is moved to 150 x 80.
    AddLayer(static_cast<int32_t>(GetImageId()), 0, 0);
    RECT rect{};
    GetClientRectInParent(rect);
    MoveTo(rect);
  }
  UpdateState();
  return 0;
}

void CBitmapCtrl::GetClientRectInParent(RECT& rect) {
  rect = RECT{};
  if (m_controlWindow == nullptr) return;
  GetWindowRect(m_controlWindow, &rect);
  MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
  if (IsMixedImage()) return;
  // Before the first paint both picture sizes are 0 and the window's own rectangle stands. The
  // larger value wins, so a smaller picture later leaves the window at the size it has reached.
  rect.right = std::max<LONG>(rect.right, rect.left + m_pictureWidth);
  rect.bottom = std::max<LONG>(rect.bottom, rect.top + m_pictureHeight);
}

bool CBitmapCtrl::Invalidate() {
  RECT rect{};
  GetClientRectInParent(rect);
  // The dialog is invalidated, not just the control, so that its background is erased and drawn
  // again under the picture; RDW_ALLCHILDREN carries the invalidation on to the control's window.
  return RedrawWindow(m_dialog, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME) != FALSE;
}

bool CBitmapCtrl::NeedsRedraw(uint32_t flags, bool valueChanged) { return flags != 0 || valueChanged; }

// Prepares a picture in three steps: a monochrome copy marks the magenta pixels, its inverse
// becomes the mask, and the mask then turns those pixels white in the picture. Each failing exit
// frees what was made and leaves `info` empty.
bool CBitmapCtrl::LoadBitmapInfo(HMODULE module, int32_t imageId, BitmapImageInfo& info) {
  info = BitmapImageInfo{};
  info.picture = LoadImage(module, imageId);
  if (info.picture == nullptr) return false;
  BITMAP bm{};
  if (GetObjectW(info.picture, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    FreeBitmapInfo(info);
    return false;
  }
  info.width = bm.bmWidth;
  info.height = bm.bmHeight;
  info.imageDc = CreateCompatibleDC(nullptr);
  // The picture must be in this DC before the bitmaps below are made compatible with it: a fresh
  // memory DC holds a 1 x 1 monochrome bitmap, and a mask made from that would be monochrome too.
  if (info.imageDc == nullptr || SelectObject(info.imageDc, info.picture) == nullptr) {
    FreeBitmapInfo(info);
    return false;
  }
  // Colour to mono: the background colour of the source becomes 1, so the
  // magenta pixels are 1 and every other pixel 0.
  HBITMAP mono = CreateBitmap(info.width, info.height, 1, 1, nullptr);
  HDC monoDc = mono != nullptr ? CreateCompatibleDC(info.imageDc) : nullptr;
  bool ok = monoDc != nullptr && SelectObject(monoDc, mono) != nullptr;
  if (ok) {
    const COLORREF before = SetBkColor(info.imageDc, kTransparent);
    ok = BitBlt(monoDc, 0, 0, info.width, info.height, info.imageDc, 0, 0, SRCCOPY) != FALSE;
    SetBkColor(info.imageDc, before);
  }
  if (ok) {
    info.mask = CreateCompatibleBitmap(info.imageDc, info.width, info.height);
    info.maskDc = info.mask != nullptr ? CreateCompatibleDC(info.imageDc) : nullptr;
    // The inversion turns the magenta pixels, 1 in the monochrome copy, to black in the mask and
    // the others to white, using the new DC's default black text and white background colours.
    ok = info.maskDc != nullptr && SelectObject(info.maskDc, info.mask) != nullptr &&
         BitBlt(info.maskDc, 0, 0, info.width, info.height, monoDc, 0, 0, NOTSRCCOPY) != FALSE;
  }
  // The monochrome copy only served to build the mask. Its DC goes first, because a bitmap cannot
  // be deleted while it is selected into one.
  if (monoDc != nullptr) DeleteDC(monoDc);
  if (mono != nullptr) DeleteObject(mono);
  // The magenta pixels of the picture become white, so that SRCAND over the
  // mask's SRCPAINT leaves the background there.
  if (ok) ok = BitBlt(info.imageDc, 0, 0, info.width, info.height, info.maskDc, 0, 0, MERGEPAINT) != FALSE;
  if (!ok) FreeBitmapInfo(info);
  return ok;
}

// An enlargement samples the nearest source pixel for each target pixel,
// so the raster operation over the enlarged copy gives the pixels of the
// operation stretched; a reduction may combine pixels and is left to the
// stretch itself.
const BitmapImageInfo* CBitmapCtrl::EnlargedPicture(const BitmapImageInfo& prepared, int32_t width, int32_t height) {
  // One smaller side is enough to refuse, and the caller then stretches directly during the paint.
  if (width < prepared.width || height < prepared.height) return nullptr;
  // `prepared` is one of this control's own prepared pictures.
  auto& info = const_cast<BitmapImageInfo&>(prepared);
  if (info.scaledImageDc != nullptr && info.scaledWidth == width && info.scaledHeight == height) return &info;
  // Copies of another size are released before new ones are made, since the fields below are
  // overwritten and their handles would be lost.
  FreeEnlarged(info);
  info.scaledPicture = CreateCompatibleBitmap(info.imageDc, width, height);
  info.scaledImageDc = info.scaledPicture != nullptr ? CreateCompatibleDC(info.imageDc) : nullptr;
  info.scaledMask = CreateCompatibleBitmap(info.maskDc, width, height);
  info.scaledMaskDc = info.scaledMask != nullptr ? CreateCompatibleDC(info.maskDc) : nullptr;
  const bool ok = info.scaledImageDc != nullptr && info.scaledMaskDc != nullptr &&
                  SelectObject(info.scaledImageDc, info.scaledPicture) != nullptr &&
                  SelectObject(info.scaledMaskDc, info.scaledMask) != nullptr &&
                  StretchBlt(info.scaledImageDc, 0, 0, width, height, info.imageDc, 0, 0, info.width, info.height,
                             SRCCOPY) != FALSE &&
                  StretchBlt(info.scaledMaskDc, 0, 0, width, height, info.maskDc, 0, 0, info.width, info.height,
                             SRCCOPY) != FALSE;
  if (!ok) {
    FreeEnlarged(info);
    return nullptr;
  }
  // The size is recorded only after both stretches succeed, so a failed attempt is never taken for
  // a finished copy and the next paint tries again.
  info.scaledWidth = width;
  info.scaledHeight = height;
  return &info;
}

void CBitmapCtrl::FreeEnlarged(BitmapImageInfo& info) {
  // Both DCs are deleted before the bitmaps selected into them. The fields are then cleared, so a
  // second call does nothing.
  if (info.scaledImageDc != nullptr) DeleteDC(info.scaledImageDc);
  if (info.scaledMaskDc != nullptr) DeleteDC(info.scaledMaskDc);
  if (info.scaledPicture != nullptr) DeleteObject(info.scaledPicture);
  if (info.scaledMask != nullptr) DeleteObject(info.scaledMask);
  info.scaledImageDc = info.scaledMaskDc = nullptr;
  info.scaledPicture = info.scaledMask = nullptr;
  info.scaledWidth = info.scaledHeight = 0;
}

// Releases the handles this struct owns and resets it, which lets the failure paths call it on a
// half-filled one. Copies of the struct share the handles, so only one of them may be freed.
void CBitmapCtrl::FreeBitmapInfo(BitmapImageInfo& info) {
  FreeEnlarged(info);
  if (info.imageDc != nullptr) DeleteDC(info.imageDc);
  if (info.maskDc != nullptr) DeleteDC(info.maskDc);
  if (info.picture != nullptr) DeleteObject(info.picture);
  if (info.mask != nullptr) DeleteObject(info.mask);
  info = BitmapImageInfo{};
}

void CBitmapCtrl::InstallSubclass() { m_subclass.Install(m_controlWindow, this, &BitmapSubclassProc); }

LRESULT CBitmapCtrl::CallOldProc(CMsgInfo& message) {
  // Without a previous procedure the message is not handled, and the caller gets the E_FAIL value.
  if (m_subclass.GetPrevious() == nullptr) return kNoOldProc;
  return PassOn(message);
}

LRESULT CBitmapCtrl::PassOn(CMsgInfo& message) {
  return m_subclass.CallPrevious(m_controlWindow, message.message, message.wParam, message.lParam);
}

void CBitmapCtrl::PaintNow(const std::vector<BitmapLayer>& layers) {
  if (m_controlWindow == nullptr) return;
  PAINTSTRUCT ps{};
  // BeginPaint validates the update region, which keeps Windows from sending WM_PAINT again and
  // again. EndPaint is called even when no DC came back.
  HDC dc = BeginPaint(m_controlWindow, &ps);
  if (dc != nullptr) Paint(dc, layers);
  EndPaint(m_controlWindow, &ps);
}

void CBitmapCtrl::AddLayer(int32_t imageId, int32_t x, int32_t y) {
  m_layers.push_back(BitmapLayer{imageId, x, y, 1});
  // Paints the whole list so far, not just the new layer, because each paint starts again from the
  // bare background.
  PaintNow(m_layers);
}

void CBitmapCtrl::Paint(HDC dc, const std::vector<BitmapLayer>& layers) {
  const bool mixed = IsMixedImage();
  int32_t w = 0, h = 0;
  // For a single picture this already loads and prepares it, so the loop below finds it in
  // m_prepared. Without a picture both sizes stay 0.
  GetImageSize(w, h);
  // A single picture is put together at its scaled size: the background
  // is copied one to one and only the picture is stretched, so that what
  // shows through its magenta pixels is the dialog itself, not a
  // magnified copy of it.
  const int32_t targetW = mixed ? w : ScaleX(w);
  const int32_t targetH = mixed ? h : ScaleY(h);
  // A surface needs at least one pixel each way, so an empty target still gets a 1 x 1
  // composition.
  HDC memory = CompositionDc(dc, std::max(targetW, 1), std::max(targetH, 1));
  // The kept surface still holds the last paint's result; copying the background over it first is
  // what removes the old picture.
  if (memory != nullptr && DrawToCache(memory, targetW, targetH)) {
    for (const BitmapLayer& layer : layers) {
      const BitmapImageInfo* prepared = PreparedPicture(FindImageModule(layer.imageId), layer.imageId);
      // A layer whose picture cannot be had is left out, and the others are still drawn.
      if (prepared == nullptr) continue;
      const BitmapImageInfo& info = *prepared;
      if (mixed) {
        // Oring in the mask turns the picture's area white and leaves the magenta area alone;
        // anding in the picture then puts its colours on the white, while its own white pixels
        // keep the background. The order of the two copies matters.
        BitBlt(memory, layer.x, layer.y, info.width, info.height, info.maskDc, 0, 0, SRCPAINT);
        BitBlt(memory, layer.x, layer.y, info.width, info.height, info.imageDc, 0, 0, SRCAND);
      } else if (ScaleX(info.width) == info.width && ScaleY(info.height) == info.height) {
        m_pictureWidth = info.width;
        m_pictureHeight = info.height;
        BitBlt(memory, layer.x, layer.y, info.width, info.height, info.maskDc, 0, 0, SRCPAINT);
        BitBlt(memory, layer.x, layer.y, info.width, info.height, info.imageDc, 0, 0, SRCAND);
      } else {
        // The scaled size is stored for GetClientRectInParent, which grows the control's rectangle
        // to it after this paint.
        m_pictureWidth = ScaleX(info.width);
        m_pictureHeight = ScaleY(info.height);
        if (const BitmapImageInfo* scaled = EnlargedPicture(*prepared, m_pictureWidth, m_pictureHeight)) {
          BitBlt(memory, layer.x, layer.y, m_pictureWidth, m_pictureHeight, scaled->scaledMaskDc, 0, 0, SRCPAINT);
          BitBlt(memory, layer.x, layer.y, m_pictureWidth, m_pictureHeight, scaled->scaledImageDc, 0, 0, SRCAND);
        } else {
          // Reached for a reduction or when the enlarged copies could not be made; the same two
          // operations run, stretched at each paint.
          StretchBlt(memory, layer.x, layer.y, m_pictureWidth, m_pictureHeight, info.maskDc, 0, 0, info.width,
                     info.height, SRCPAINT);
          StretchBlt(memory, layer.x, layer.y, m_pictureWidth, m_pictureHeight, info.imageDc, 0, 0, info.width,
                     info.height, SRCAND);
        }
      }
    }
    // Pruning waits until the layers are drawn, because the loop works with pointers into
    // m_prepared.
    KeepPreparedFor(layers);
    Blit(dc, targetW, targetH, memory, targetW, targetH);
  }
}

// Hands back the kept surface with its old contents, so the caller must overwrite it in full.
HDC CBitmapCtrl::CompositionDc(HDC dc, int32_t width, int32_t height) {
  const int depth = GetDeviceCaps(dc, BITSPIXEL);
  if (m_composition.dc != nullptr && m_composition.width == width && m_composition.height == height &&
      m_composition.depth == depth)
    return m_composition.dc;
  return m_composition.Make(dc, width, height) ? m_composition.dc : nullptr;
}

bool MemorySurface::Make(HDC compatible, int64_t w, int64_t h) {
  // The old surface goes first, so a failed call leaves this one empty rather than at its former
  // size.
  Free();
  // The 64-bit parameters keep the product exact: 65535 x 65535 is about 4.29 billion, more than
  // an int can hold.
  if (w < 1 || h < 1 || w > kMaxSurfaceSide || h > kMaxSurfaceSide || w * h > kMaxSurfacePixels) return false;
  HDC memory = CreateCompatibleDC(compatible);
  if (memory == nullptr) return false;
  // With no DC given, the bitmap matches the new memory DC, whose default bitmap is monochrome, so
  // the surface is monochrome as well.
  HDC like = compatible != nullptr ? compatible : memory;
  HBITMAP made = CreateCompatibleBitmap(like, static_cast<int>(w), static_cast<int>(h));
  HGDIOBJ selected = made != nullptr ? SelectObject(memory, made) : nullptr;
  if (selected == nullptr) {
    if (made != nullptr) DeleteObject(made);
    DeleteDC(memory);
    return false;
  }
  // The fields are filled only once everything has succeeded, so a non-null `dc` means a complete
  // surface.
  dc = memory;
  bitmap = made;
  old = selected;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  depth = GetDeviceCaps(like, BITSPIXEL);
  return true;
}

void MemorySurface::Free() {
  if (dc != nullptr) {
    // The original bitmap is selected back so that the surface's own can be deleted. The reset at
    // the end makes a repeated call harmless.
    if (old != nullptr) SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  *this = MemorySurface{};
}

void MemorySurface::Fill(HBRUSH brush) const {
  if (dc == nullptr || brush == nullptr) return;
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
}

HBITMAP CBitmapCtrl::LoadImage(HMODULE module, int32_t imageId) {
  // A resource id has to fit in 16 bits for MAKEINTRESOURCEW, and 0 stands for no picture.
  if (module == nullptr || imageId <= 0 || imageId > 0xFFFF) return nullptr;
  return static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(imageId), IMAGE_BITMAP, 0, 0, 0));
}

void CBitmapCtrl::OnLoaded(CMsgInfo&) {}

std::vector<std::string> CBitmapCtrl::CurrentBitmapValues() {
  std::vector<std::string> values;
  if (m_adapter == nullptr) return values;
  const std::string feature = m_adapter->GetFeatureName();
  HRESULT hr = E_FAIL;
  // An adapter with options takes the picture of its current option, with no fallback to the
  // feature's; the feature's value serves only adapters without options.
  if (m_adapter->GetOptionCount() > 0)
    hr = m_dataMgr->GetOptionAttributeList(feature, m_adapter->GetOptionName(m_adapter->GetCurrentIndex()),
                                           "*Bitmap:", values);
  else
    hr = m_dataMgr->GetFeatureAttributeList(feature, "*Bitmap:", values);
  if (FAILED(hr) || values.size() != 2) values.clear();
  return values;
}

uint32_t CBitmapCtrl::GetImageId() {
  const std::vector<std::string> values = CurrentBitmapValues();
  int32_t id = 0;
  // A missing, mistyped or negative id becomes 0, which LoadImage refuses, so nothing is drawn for
  // it.
  if (values.size() != 2 || !ParseDecimal(values[1], id) || id < 0) return 0;
  return static_cast<uint32_t>(id);
}

int32_t CBitmapCtrl::BuildMixedLayers() {
  if (m_adapter == nullptr) return 1;
  const std::string feature = m_adapter->GetFeatureName();
  const unsigned count = m_adapter->GetOptionCount();
  for (unsigned i = 0; i < count; ++i) {
    // The options in state 7 are drawn, as the rule stands; state 7 is the
    // state of a hidden option.
    if (m_adapter->GetOptionState(i) != kDspHidden) continue;
    const std::string option = m_adapter->GetOptionName(i);
    std::vector<std::string> values;
    // An option without a usable id still gets a layer with id 0; Paint finds no picture for it
    // and passes over it.
    int32_t id = 0;
    if (FAILED(m_dataMgr->GetOptionAttributeList(feature, option, "*Bitmap:", values)) || values.size() != 2 ||
        !ParseDecimal(values[1], id))
      id = 0;
    int32_t x = 0, y = 0;
    // The list is used again for each attribute and cleared in between, so an id can never be read
    // as an offset. A missing or mistyped offset counts as 0.
    values.clear();
    if (FAILED(m_dataMgr->GetOptionAttributeList(feature, option, "*XOffset:", values)) || values.empty() ||
        !ParseDecimal(values.front(), x))
      x = 0;
    values.clear();
    if (FAILED(m_dataMgr->GetOptionAttributeList(feature, option, "*YOffset:", values)) || values.empty() ||
        !ParseDecimal(values.front(), y))
      y = 0;
    // Layers follow the option order, so where two pictures overlap the later option is drawn on
    // top.
    m_layers.push_back(BitmapLayer{id, x, y, 1});
  }
  return 1;
}

// Fills `target` with the dialog background kept in m_background, taking it from the window when
// there is none or it is too small. False makes Paint leave the window as it is.
bool CBitmapCtrl::DrawToCache(HDC target, int32_t width, int32_t height) {
  // Nothing to copy is a success, so a control without a picture does not fail here.
  if (width == 0 || height == 0) return true;
  if (m_controlWindow == nullptr) return false;
  // The window's DC only when the background is taken: most paints copy
  // the one taken before.
  auto capture = [&](int32_t w, int32_t h) {
    HDC window = GetDC(m_controlWindow);
    if (window == nullptr) return false;
    const bool made = m_background.Make(window, w, h);
    if (made) BitBlt(m_background.dc, 0, 0, w, h, window, 0, 0, SRCCOPY);
    ReleaseDC(m_controlWindow, window);
    return made;
  };
  bool ok = true;
  if (IsMixedImage()) {
    // A composition takes its background once and keeps it for the life of the control, whatever
    // the later size.
    if (m_background.dc == nullptr) {
      RECT client{};
      GetClientRect(m_controlWindow, &client);
      ok = capture(std::max<int32_t>(client.right, width), std::max<int32_t>(client.bottom, height));
    }
  } else {
    RECT r{};
    GetClientRectInParent(r);
    const int32_t rw = r.right - r.left, rh = r.bottom - r.top;
    // A single picture may change to a larger one: a background kept at 150 x 60 cannot serve 200
    // x 60, so it is taken again. A smaller picture uses the top left part of the kept one.
    const bool fits = m_background.dc != nullptr && m_background.width >= width && m_background.height >= height &&
                      rw >= width && rh >= height;
    if (!fits) ok = capture(std::max(rw, width), std::max(rh, height));
  }
  if (ok) ok = BitBlt(target, 0, 0, width, height, m_background.dc, 0, 0, SRCCOPY) != FALSE;
  return ok;
}

// Looks for the picture in the module named by the current "*Bitmap:" value and, when that has
// none, in the module of the "Layout" resource option. Null means it is in neither.
HMODULE CBitmapCtrl::FindImageModule(int32_t imageId) {
  const std::vector<std::string> values = CurrentBitmapValues();
  if (!values.empty()) {
    if (HMODULE module = m_dataMgr->FindResourceModule(Utf8ToWide(values[0]), static_cast<DWORD>(imageId), RT_BITMAP))
      return module;
  }
  WString layout;
  if (!m_dataMgr->QueryResourceOption("Layout", layout)) return nullptr;
  return m_dataMgr->FindResourceModule(layout, static_cast<DWORD>(imageId), RT_BITMAP);
}

void CBitmapCtrl::ClearLayers() { m_layers.clear(); }

bool CBitmapCtrl::IsMixedImage() {
  if (m_adapter == nullptr) return false;
  std::vector<std::string> values;
  // Only the exact text "True" marks a composition; a missing attribute or any other value means a
  // single picture.
  return SUCCEEDED(m_dataMgr->GetFeatureAttributeList(m_adapter->GetFeatureName(), "*ImageMixed:", values)) &&
         !values.empty() && values.front() == "True";
}

int32_t CBitmapCtrl::GetImageSize(int32_t& width, int32_t& height) {
  if (IsMixedImage()) {
    RECT client{};
    if (m_controlWindow != nullptr) GetClientRect(m_controlWindow, &client);
    // A composition is as large as the control's client area, whose top left is 0, 0, and it is
    // not scaled.
    width = client.right;
    height = client.bottom;
    return 1;
  }
  RECT rect{};
  // On failure the two outputs are left untouched, which is why Paint sets them to 0 beforehand.
  if (!GetBitmapSize(rect)) return 0;
  width = rect.right;
  height = rect.bottom;
  return 1;
}

// Adding 0.5 before the cut rounds sizes to the nearest pixel: 35 at scale 1.5 is 52.5 and becomes
// 53, 33 at 1.25 is 41.25 and becomes 41.
int32_t CBitmapCtrl::ScaleX(int32_t x) { return static_cast<int32_t>(x * m_scaleX + 0.5); }
int32_t CBitmapCtrl::ScaleY(int32_t y) { return static_cast<int32_t>(y * m_scaleY + 0.5); }

bool CBitmapCtrl::GetBitmapSize(RECT& rect) {
  const auto id = static_cast<int32_t>(GetImageId());
  const BitmapImageInfo* prepared = PreparedPicture(FindImageModule(id), id);
  if (prepared == nullptr) return false;
  rect = RECT{0, 0, prepared->width, prepared->height};
  return true;
}

// The pointer leads into m_prepared and holds only until the next picture is added or one is
// removed, so use it before calling this again. A failed load is not remembered and is tried again
// at the next call.
const BitmapImageInfo* CBitmapCtrl::PreparedPicture(HMODULE module, int32_t imageId) {
  if (module == nullptr) return nullptr;
  for (const Prepared& prepared : m_prepared)
    if (prepared.module == module && prepared.imageId == imageId) return &prepared.info;
  Prepared made{module, imageId, {}};
  if (!LoadBitmapInfo(module, imageId, made.info)) return nullptr;
  // The vector's copy takes over the handles; `made` has no destructor that would free them.
  m_prepared.push_back(made);
  return &m_prepared.back().info;
}

void CBitmapCtrl::KeepPreparedFor(const std::vector<BitmapLayer>& layers) {
  for (auto it = m_prepared.begin(); it != m_prepared.end();) {
    // Pictures are matched by id alone, so one with the same id from another module stays too;
    // PreparedPicture still tells the two apart by module.
    const bool shown = std::any_of(layers.begin(), layers.end(),
                                   [&](const BitmapLayer& layer) { return layer.imageId == it->imageId; });
    if (shown) {
      ++it;
      continue;
    }
    FreeBitmapInfo(it->info);
    // erase returns the next element, so the iterator is not advanced in this branch.
    it = m_prepared.erase(it);
  }
}

// Paint passes equal sizes and so gets a plain copy. A composition is copied unstretched even when
// the sizes differ.
void CBitmapCtrl::Blit(HDC target, int32_t width, int32_t height, HDC source, int32_t sourceWidth,
                       int32_t sourceHeight) {
  // The same size is a copy: no stretch to go through.
  if (IsMixedImage() || (width == sourceWidth && height == sourceHeight))
    BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY);
  else
    StretchBlt(target, 0, 0, width, height, source, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
}

}  // namespace Qvpf
