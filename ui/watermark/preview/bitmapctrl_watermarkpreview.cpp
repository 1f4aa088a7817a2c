/*
 * Draws the watermark on a small picture of the paper and lets the user drag it there. A painting
 * prepares the surfaces, renders the drag image, paints the watermark on a page-sized surface and
 * shrinks that into the final picture, which is copied to the window. A drag skips this: OnDrag
 * turns the cursor into offsets, stores them and composes the final picture from the drag image
 * made by the last full painting. The m_dragging flag decides between the two paths, and both rely
 * on PrepareSurfaces having run first.
 */
#include "ui/watermark/preview/bitmapctrl_watermarkpreview.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <utility>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/msginfo.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/gdiinfo.h"
#include "ui/drawing/graphics.h"
#include "ui/drawing/gstoken.h"
#include "ui/drawing/xdriver.h"
#include "ui/watermark/editor/button_openselectbitmap.h"
#include "ui/watermark/watermarkinfo.h"
#include "ui/watermark/watermarkpainter.h"

namespace Qvpf {
namespace {

constexpr char kTabPreview[] = "BMP_T014_wmPreviewBitmap";
constexpr int kHorizontalItem = 41038;
constexpr int kVerticalItem = 41040;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr float kGhostEmphasis = 1.0f / 3.0f;
constexpr float kReducedScale = 0.1f;

// Saturates instead of wrapping when a 64-bit coordinate goes to GDI: 3000000000 becomes
// 2147483647.
int Int(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Adds a half and truncates, which rounds values from 0 up to the nearest: 794 gives 79, 25 gives
// 3.
int64_t Reduced(int64_t value) { return static_cast<int64_t>(static_cast<double>(value) * kReducedScale + 0.5); }

PreviewRect ReducedRect(const PreviewRect& r) {
  return PreviewRect{Reduced(r.left), Reduced(r.top), Reduced(r.right), Reduced(r.bottom)};
}

void FillBand(HDC dc, HBRUSH brush, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const RECT band{Int(left), Int(top), Int(right), Int(bottom)};
  FillRect(dc, &band, brush);
}

// The stored offsets and sizes of the record in the page's reduced
// pixels when the page is drawn at one tenth: the painter places them at
// the screen's resolution.
void ReduceRecord(WatermarkData& data, float scale) {
  // The exact comparison holds because RebuildSurfaces assigns the scale from constants, 1.0f or
  // kReducedScale, and never computes it.
  if (scale == 1.0f) return;
  data.horizontal = static_cast<int32_t>(std::lround(static_cast<double>(data.horizontal) * scale));
  data.vertical = static_cast<int32_t>(std::lround(static_cast<double>(data.vertical) * scale));
  // Only a bitmap is shrunk through its scale, with 1 as the floor so that a scale of 3 does not
  // round to 0. Text gets the page scale through the painter's fontFactor in WithPainter.
  if (data.type == kWatermarkBitmap) {
    data.scale = std::max<int32_t>(1, static_cast<int32_t>(std::lround(static_cast<double>(data.scale) * scale)));
  }
}

}  // namespace

CBitmapCtrl_WatermarkPreview::CBitmapCtrl_WatermarkPreview(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name)
    : CBitmapCtrl(owner, dataMgr, dialog, name), m_screen(new GDIInfo), m_onTab(name == kTabPreview) {
  m_lastPaper = Setting("wmPreviewPaperSize");
  m_lastOrientation = Setting("wmPreviewOrientation");
}

CBitmapCtrl_WatermarkPreview::~CBitmapCtrl_WatermarkPreview() {
  FreeDrawingSurfaces();
  if (m_whiteBrush != nullptr) DeleteObject(m_whiteBrush);
  if (m_backgroundBrush != nullptr) DeleteObject(m_backgroundBrush);
  m_final.Free();
  m_background.Free();
  delete m_screen;
}

// A missing manager or a failed read gives an empty string, so callers compare the result without
// an error check; an unreadable switch counts as not "On".
std::string CBitmapCtrl_WatermarkPreview::Setting(const char* feature) {
  std::string value;
  if (m_dataMgr == nullptr || FAILED(m_dataMgr->GetOptionString(feature, value))) value.clear();
  return value;
}

// The control depends on the data manager knowing the preview's paper size feature. When the
// manager hands out its array, the answer found there is final; the copied name list is used only
// when it does not.
bool CBitmapCtrl_WatermarkPreview::IsAvailable() {
  if (m_dataMgr == nullptr) return false;
  // The manager's array read in place, as the other controls' test does:
  // the list is a copy of every feature name at every refresh.
  static constexpr char kPreviewFeature[] = "wmPreviewPaperSize";
  const char** array = nullptr;
  DWORD count = 0;
  if (m_dataMgr->GetFeatureArray(&array, &count) == S_OK && array != nullptr) {
    for (DWORD i = 0; i < count; ++i) {
      if (array[i] != nullptr && std::strcmp(array[i], kPreviewFeature) == 0) return true;
    }
    return false;
  }
  std::list<std::string> names;
  m_dataMgr->GetFeatureNameList(names);
  return std::find(names.begin(), names.end(), kPreviewFeature) != names.end();
}

// Makes only the brushes that are null, so it can be called before every painting at no cost.
void CBitmapCtrl_WatermarkPreview::EnsureBrushes() {
  if (m_whiteBrush == nullptr) m_whiteBrush = CreateSolidBrush(kWhite);
  if (m_backgroundBrush == nullptr)
    m_backgroundBrush = CreateSolidBrush(GetSysColor(m_onTab ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
}

LRESULT CBitmapCtrl_WatermarkPreview::OnPageActivate(CMsgInfo& message) {
  // The system colours may have changed since an earlier activation. The
  // picture is made again by the next painting, which makes what it lacks:
  // one made here was only ever drawn over there, and a page cancelled
  // before it paints needs none.
  if (m_whiteBrush != nullptr) DeleteObject(m_whiteBrush);
  if (m_backgroundBrush != nullptr) DeleteObject(m_backgroundBrush);
  // Both handles must be null here, since EnsureBrushes would otherwise keep the deleted brushes.
  m_whiteBrush = m_backgroundBrush = nullptr;
  EnsureBrushes();
  m_final.Free();
  return CBitmapCtrl::OnPageActivate(message);
}

LRESULT CBitmapCtrl_WatermarkPreview::OnRefresh(CMsgInfo&) {
  if (GetChangeFlags() != 0) SetTitleText();
  InstallSubclass();
  UpdateState();
  // During a drag WindowProc asks for the redraws itself, so a refresh adds none and the
  // background is not erased under the moving image.
  if (!m_dragging && m_controlWindow != nullptr) {
    RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
  }
  return 1;
}

// Keeps the picture while the client size is the same; after OnPageActivate has freed it, the next
// painting makes it again.
bool CBitmapCtrl_WatermarkPreview::EnsureFinalPicture(HDC windowDc, int32_t width, int32_t height) {
  if (m_final.Valid() && m_final.width == width && m_final.height == height) return true;
  return m_final.Make(windowDc, width, height);
}

LRESULT CBitmapCtrl_WatermarkPreview::WindowProc(CMsgInfo& message) {
  if (message.message == WM_PAINT) return RebuildPicture();
  // On the tab, or without a watermark name, there is nothing to drag: all messages but WM_PAINT
  // go to the control's former procedure.
  if (m_onTab || Setting("wmName").empty()) return CallOldProc(message);
  const bool repeats = Setting("wmRepeatOnWholePage") == "On";
  switch (message.message) {
    case WM_MOUSEMOVE:
      if (repeats) return 0;
      // The flag swallows a single mouse message and is cleared by it; the next one is handled as
      // usual.
      if (IsIgnoreNextPreviewMouse()) {
        SetIgnoreNextPreviewMouse(false);
      } else if (GetKeyState(VK_LBUTTON) < 0) {
        // Set before OnDrag, which clears it again when the press began outside the area. The
        // WM_PAINT that follows then sees the final state: true copies the dragged picture, false
        // builds the whole picture anew.
        m_dragging = true;
        OnDrag(message, false);
        RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE);
      }
      return 0;
    // The static class takes double clicks: a second press soon after the
    // first arrives as one, and starts a drag all the same.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (repeats) return 0;
      if (IsIgnoreNextPreviewMouse()) {
        SetIgnoreNextPreviewMouse(false);
      } else {
        // With the capture, moves and the release still arrive when the cursor leaves the control;
        // GetDragPoint holds such points at the area's edge.
        SetCapture(m_controlWindow);
        m_dragging = true;
        OnDrag(message, true);
        RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == m_controlWindow) ReleaseCapture();
      // Cleared before the refresh is posted, because OnRefresh asks for no redraw during a drag
      // and RebuildPicture would only copy the drag image.
      m_dragging = false;
      message.PostRefresh();
      return 0;
    default: return CallOldProc(message);
  }
}

LRESULT CBitmapCtrl_WatermarkPreview::RebuildPicture() {
  if (m_controlWindow == nullptr) return 0;
  // While dragging, OnDrag has already composed m_final, so it is only copied to the window below.
  if (!m_dragging) {
    if (!PrepareSurfaces()) {
      // The empty BeginPaint and EndPaint pair validates the window; without it Windows would keep
      // sending WM_PAINT.
      PAINTSTRUCT ps{};
      BeginPaint(m_controlWindow, &ps);
      EndPaint(m_controlWindow, &ps);
      return 0;
    }
    if (!Setting("wmName").empty()) {
      // The drag image comes first because it borrows the page surface and leaves it white again;
      // in the other order it would wipe the watermark. Without a name both are skipped and the
      // paper stays blank.
      RenderDragImage();
      PaintWatermark();
    }
    ComposePicture();
  }
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(m_controlWindow, &ps);
  if (dc != nullptr && m_final.Valid()) BitBlt(dc, 0, 0, m_final.width, m_final.height, m_final.dc, 0, 0, SRCCOPY);
  EndPaint(m_controlWindow, &ps);
  UpdateState();
  return 1;
}

// Sets up a painter on the page surface and hands it to draw, with a flag that says whether the
// watermark's data could be read. The painter lives only for that call, so draw must not keep a
// reference to it. With an invalid surface, or when drawing cannot start, draw is not called at
// all.
void CBitmapCtrl_WatermarkPreview::WithPainter(float emphasis,
                                               const std::function<void(CWatermarkPainter&, bool)>& draw) {
  if (!m_pageSurface.Valid()) return;
  const SIZE output{m_pageSurface.width, m_pageSurface.height};
  const RECT area{Int(m_imageable.left), Int(m_imageable.top), Int(m_imageable.right), Int(m_imageable.bottom)};
  const RECT margins{Int(m_pageMargins.left), Int(m_pageMargins.top), Int(m_pageMargins.right),
                     Int(m_pageMargins.bottom)};
  try {
    CPaintDC paintDc(m_pageSurface.dc, nullptr);
    CGraphics graphics(paintDc);
    CWatermarkPainter painter(graphics, m_pageSurface.dc, output, area, margins);
    painter.inColour = Setting("wmPreviewInColor") == "On";
    painter.fontFactor = m_pageScale;
    painter.scale = emphasis;
    CWatermarkInfo info(m_dataMgr->GetDeviceModelMgr());
    const bool read = info.GetWatermarkData(painter.data);
    // The data is brought to the page's scale before drawing, so the callbacks need not know that
    // the page may be one tenth of its size.
    if (read) ReduceRecord(painter.data, m_pageScale);
    draw(painter, read);
  } catch (const MiniGdiNotStarted&) {
    // Another drawing is under way on this thread: this painting shows the
    // paper without the watermark.
  }
}

void CBitmapCtrl_WatermarkPreview::PaintWatermark() {
  WithPainter(1.0f, [this](CWatermarkPainter& painter, bool read) {
    if (read) {
      if (painter.data.type == kWatermarkBitmap) painter.DrawBitmap();
      else painter.DrawText();
    }
    RECT extent{0, 0, 0, 0};
    // Kept for OnDrag, which needs the size of the painted watermark to work out its offsets and
    // does not paint it itself.
    if (painter.GetExtent(&extent)) m_extent = extent;
    // Drawn last, since its white bands have to cover the parts of the watermark that lie in the
    // margins.
    DrawOverlays(painter);
  });
}

// Brings all surfaces to a blank state for the current settings; called for each full painting and
// each drag step. It returns false when a surface cannot be made or the paper's data cannot be
// used, and the callers then draw nothing.
bool CBitmapCtrl_WatermarkPreview::PrepareSurfaces() {
  if (m_controlWindow == nullptr) return false;
  HDC windowDc = GetDC(m_controlWindow);
  if (windowDc == nullptr) return false;
  EnsureBrushes();
  const std::string paper = Setting("wmPreviewPaperSize");
  const std::string orientation = Setting("wmPreviewOrientation");
  RECT client{};
  GetClientRect(m_controlWindow, &client);
  bool ok = EnsureFinalPicture(windowDc, client.right, client.bottom);
  if (ok && !m_background.Valid()) {
    // What the window showed before the preview first drew, kept for every
    // later painting.
    ok = m_background.Make(windowDc, client.right, client.bottom);
    if (ok) BitBlt(m_background.dc, 0, 0, client.right, client.bottom, windowDc, 0, 0, SRCCOPY);
  }
  // Each picture starts from the saved background, so no trace of the previous shadow or paper
  // remains around the new one.
  if (ok) BitBlt(m_final.dc, 0, 0, m_final.width, m_final.height, m_background.dc, 0, 0, SRCCOPY);
  const bool repeats = Setting("wmRepeatOnWholePage") == "On";
  if (ok) {
    if (repeats) m_pageMargins = PreviewMargins{};
    else GetPrintableMargins(m_pageMargins);
    // The surfaces are kept from one painting to the next while paper and orientation stay the
    // same; a repeating watermark has them made again each time.
    if (m_firstTime || paper != m_lastPaper || orientation != m_lastOrientation || repeats) {
      m_firstTime = false;
      FreeDrawingSurfaces();
      // Remembered even when the rebuild fails. Until the paper or the orientation changes, later
      // calls then take the failure from m_surfacesValid instead of trying again, unless the
      // watermark repeats.
      m_lastPaper = paper;
      m_lastOrientation = orientation;
      m_surfacesValid = RebuildSurfaces(windowDc, client, paper, orientation);
      if (!m_surfacesValid) FreeDrawingSurfaces();
    }
    ok = m_surfacesValid;
  }
  if (ok) {
    // The margins are read at full size on every call and so reduced on every call, whereas the
    // page and its area are reduced once, in RebuildSurfaces. PictureMargins below needs both at
    // the same scale.
    if (m_pageScale != 1.0f) {
      m_pageMargins = PreviewMargins{Reduced(m_pageMargins.left), Reduced(m_pageMargins.top),
                                     Reduced(m_pageMargins.right), Reduced(m_pageMargins.bottom)};
    }
    PictureMargins();
    // A drag goes on using the image that RenderDragImage made before it began, so that surface
    // must not be blanked here.
    if (!m_dragging) m_ghost.Fill(m_whiteBrush);
    m_pageSurface.Fill(m_whiteBrush);
    m_shadow.Fill(m_backgroundBrush);
    m_paper.Fill(m_whiteBrush);
  }
  // Reached on success and failure alike: once the DC has been obtained, nothing above returns
  // early.
  ReleaseDC(m_controlWindow, windowDc);
  return ok;
}

// Computes the page, its printable area and the picture in the window, then makes the surfaces for
// them. On false some surfaces may already exist; PrepareSurfaces frees them.
bool CBitmapCtrl_WatermarkPreview::RebuildSurfaces(HDC windowDc, const RECT& client, const std::string& paper,
                                                   const std::string& orientation) {
  std::vector<std::string> dimension;
  int64_t width = 0, height = 0;
  if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "PaperDimension", dimension)) ||
      !ParsePaperDimension(dimension, width, height))
    return false;
  PreviewRect area;
  if (!GetImageableArea(paper, area) || !IsImageableAreaOnPaper(area, width, height)) return false;
  // From here on width is the short side. A paper of 297000 by 210000 microns becomes 210000 by
  // 297000, and the area's x and y change places with it.
  if (height < width) {
    std::swap(area.left, area.top);
    std::swap(area.right, area.bottom);
    std::swap(width, height);
  }
  const bool landscape = orientation == "Landscape";
  if (!PlacePaperPicture(client.right, client.bottom, width, height, landscape, m_picture)) return false;
  const int32_t dpiX = m_screen->dpiX;
  const int32_t dpiY = m_screen->dpiY;
  m_imageable = PreviewRect{MicronsToPagePixels(area.left, dpiX), MicronsToPagePixels(area.top, dpiY),
                            MicronsToPagePixels(area.right, dpiX), MicronsToPagePixels(area.bottom, dpiY)};
  const int64_t shortSide = MicronsToPagePixels(width, dpiX);
  const int64_t longSide = MicronsToPagePixels(height, dpiY);
  m_page = landscape ? PreviewRect{0, 0, longSide, shortSide} : PreviewRect{0, 0, shortSide, longSide};
  // The area turns with the page: its x and y change places for a
  // landscape page.
  if (landscape) {
    std::swap(m_imageable.left, m_imageable.top);
    std::swap(m_imageable.right, m_imageable.bottom);
  }
  // Keeps page and area at one pixel or more, since page and picture sizes serve as divisors
  // later.
  if (m_page.right < 1 || m_page.bottom < 1 || m_imageable.Width() < 1 || m_imageable.Height() < 1) return false;
  const int64_t pictureWidth = m_picture.Width();
  const int64_t pictureHeight = m_picture.Height();
  // The unprintable strips at the size of the picture, taken from the full-size page before it may
  // be reduced, which keeps them more exact.
  m_inset = PreviewMargins{ScaleTruncated(m_imageable.left, pictureWidth, m_page.right),
                           ScaleTruncated(m_imageable.top, pictureHeight, m_page.bottom),
                           ScaleTruncated(m_page.right - m_imageable.right, pictureWidth, m_page.right),
                           ScaleTruncated(m_page.bottom - m_imageable.bottom, pictureHeight, m_page.bottom)};
  m_pageScale = 1.0f;
  // The page is tried at full size first. If no bitmap of that size can be made, page and area
  // shrink to one tenth: 794 by 1123 pixels become 79 by 112. The remaining surfaces have the size
  // of the picture and do not depend on this.
  if (!m_pageSurface.Make(windowDc, m_page.right, m_page.bottom)) {
    m_pageScale = kReducedScale;
    m_page = ReducedRect(m_page);
    m_imageable = ReducedRect(m_imageable);
    if (m_imageable.Width() < 1 || m_imageable.Height() < 1) return false;
    if (!m_pageSurface.Make(windowDc, m_page.right, m_page.bottom)) return false;
  }
  // The drag image is three pictures wide and high, so that the part copied from it can move by
  // half a picture in each direction and still lie inside it.
  return m_shadow.Make(windowDc, pictureWidth, pictureHeight) && m_paper.Make(windowDc, pictureWidth, pictureHeight) &&
         m_ghost.Make(windowDc, 3 * pictureWidth, 3 * pictureHeight);
}

void CBitmapCtrl_WatermarkPreview::PictureMargins() {
  const int64_t w = m_picture.Width();
  const int64_t h = m_picture.Height();
  m_pictureMargins = PreviewMargins{ScaleTruncated(m_pageMargins.left, w, m_page.right),
                                    ScaleTruncated(m_pageMargins.top, h, m_page.bottom),
                                    ScaleTruncated(m_pageMargins.right, w, m_page.right),
                                    ScaleTruncated(m_pageMargins.bottom, h, m_page.bottom)};
}

// Gives the margins in full-size pixels, counted from the edge of the printable area and not from
// the paper's edge; all 0 unless "SpecifyMargins" is "On".
void CBitmapCtrl_WatermarkPreview::GetPrintableMargins(PreviewMargins& margins) {
  margins = PreviewMargins{};
  if (Setting("SpecifyMargins") != "On") return;
  auto number = [this](const std::string& feature) {
    int32_t value = 0;
    if (FAILED(m_dataMgr->GetOptionInt(feature, value))) value = 0;
    return static_cast<int64_t>(value);
  };
  PreviewMargins chosen{number("Margins_Left"), number("Margins_Top"), number("Margins_Right"),
                        number("Margins_Bottom")};
  const std::string paper = Setting("wmPreviewPaperSize");
  if (Setting("SpecifyMarginsPaperSize") == "On") {
    std::vector<std::string> entries;
    if (FAILED(m_dataMgr->GetOptionNames("MarginsEntryList", entries, 0))) entries.clear();
    // The last option of the list stands for the other sizes.
    const size_t last = entries.empty() ? 0 : entries.size() - 1;
    // The entries count from 1 and the last option is left out: four options give entries 1 to 3.
    // The first entry for the current paper wins, and without one the general margins stand.
    for (size_t n = 1; n <= last; ++n) {
      const std::string prefix = "MarginsEntry" + std::to_string(n);
      std::string entryPaper;
      if (FAILED(m_dataMgr->GetOptionString(prefix + "_PaperSize", entryPaper)) || entryPaper == "NotDefined") continue;
      if (entryPaper != paper) continue;
      chosen = PreviewMargins{number(prefix + "_Left"), number(prefix + "_Top"), number(prefix + "_Right"),
                              number(prefix + "_Bottom")};
      break;
    }
  }
  PreviewRect area;
  if (!GetImageableArea(paper, area)) area = PreviewRect{};
  // The right and bottom margins are measured from the paper's right and
  // bottom edges, so they lose the right and bottom insets, not the left
  // and top ones (the same for a symmetric area).
  int64_t insetRight = area.left;
  int64_t insetBottom = area.top;
  std::vector<std::string> dimension;
  int64_t width = 0, height = 0;
  if (SUCCEEDED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "PaperDimension", dimension)) &&
      ParsePaperDimension(dimension, width, height) && IsImageableAreaOnPaper(area, width, height)) {
    insetRight = width - area.right;
    insetBottom = height - area.bottom;
  }
  auto pixels = [](int64_t microns, int32_t dpi) {
    return static_cast<int64_t>(static_cast<double>(microns) / 1000.0 * kPreviewInchPerMillimetre * dpi + 0.5);
  };
  // The settings count tenths of a millimetre, the area microns. A left margin of 100 with an area
  // that starts at 4230 gives 10000 - 4230 = 5770 microns. A margin narrower than the unprintable
  // strip comes out at 0 or below, and DrawOverlays draws no band for it.
  margins.left = pixels(chosen.left * 100 - area.left, m_screen->dpiX);
  margins.right = pixels(chosen.right * 100 - insetRight, m_screen->dpiX);
  margins.top = pixels(chosen.top * 100 - area.top, m_screen->dpiY);
  margins.bottom = pixels(chosen.bottom * 100 - insetBottom, m_screen->dpiY);
}

// For "PS" the paper's own area is read. Otherwise it is built from the printable origin, taken as
// the same inset on opposite sides: origin 4230 on a width of 210000 gives 4230 to 205770. An
// origin that cannot be read counts as 0, the whole paper.
bool CBitmapCtrl_WatermarkPreview::GetImageableArea(const std::string& paper, PreviewRect& area) {
  std::vector<std::string> values;
  if (Setting("PDLKind") == "PS") {
    return SUCCEEDED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "ImageableArea", values)) &&
           ParseImageableArea(values, area);
  }
  int64_t x = 0, y = 0;
  if (paper.rfind("QVC_", 0) == 0 || paper.rfind("QVL_", 0) == 0) {
    if (!GetCustomPrintableOrigin("CustPrintableOriginX", x) || !GetCustomPrintableOrigin("CustPrintableOriginY", y)) {
      x = y = 0;
    }
  } else if (!GetPrintableOrigin(paper, x, y)) {
    x = y = 0;
  }
  int64_t width = 0, height = 0;
  if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "PaperDimension", values)) ||
      !ParsePaperDimension(values, width, height))
    return false;
  area = PreviewRect{x, y, width - x, height - y};
  return true;
}

bool CBitmapCtrl_WatermarkPreview::GetCustomPrintableOrigin(const char* attribute, int64_t& value) {
  std::vector<std::string> values;
  int64_t n = 0;
  if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", "SpecifySize", attribute, values)) || values.empty() ||
      !ParsePreviewNumber(values.front(), n))
    return false;
  // Converts to microns in whole numbers, dropping the fraction: 50 gives 12700 / 12 = 1058.
  value = n * 254 / 12;
  return true;
}

bool CBitmapCtrl_WatermarkPreview::GetPrintableOrigin(const std::string& paper, int64_t& x, int64_t& y) {
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetOptionAttributeList("PaperSize", paper, "PrintableOrigin", values)) || values.empty())
    return false;
  // The list may come split at the comma of "(x,y)".
  std::string text;
  // Puts the comma back between the parts: "(10" and "20)" become "(10,20)".
  for (size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : ",") + values[i];
  return ParseOriginPair(text, x, y);
}

void CBitmapCtrl_WatermarkPreview::RenderDragImage() {
  if (!m_ghost.Valid()) return;
  bool drew = false;
  // The watermark is drawn at a third of its size, and the whole page is then stretched over a
  // surface three pictures wide, so it ends up at the size it has in the picture.
  WithPainter(kGhostEmphasis, [&drew](CWatermarkPainter& painter, bool read) {
    drew = read && painter.DrawPreviewEmphasis();
  });
  if (drew) {
    SetStretchBltMode(m_ghost.dc, HALFTONE);
    StretchBlt(m_ghost.dc, 0, 0, m_ghost.width, m_ghost.height, m_pageSurface.dc, 0, 0, m_pageSurface.width,
               m_pageSurface.height, SRCCOPY);
  }
  // Leaves the page blank for PaintWatermark, which draws on the same surface next.
  m_pageSurface.Fill(m_whiteBrush);
}

void CBitmapCtrl_WatermarkPreview::DrawOverlays(CWatermarkPainter& painter) {
  HDC dc = m_pageSurface.dc;
  if (dc == nullptr) return;
  const PreviewMargins& m = m_pageMargins;
  const PreviewRect& a = m_imageable;
  const int64_t w = m_page.right;
  const int64_t h = m_page.bottom;
  // The watermark is cut at the printable area.
  if (m.left > 0) FillBand(dc, m_whiteBrush, a.left, 0, a.left + m.left, h);
  if (m.top > 0) FillBand(dc, m_whiteBrush, 0, a.top, w, a.top + m.top);
  if (m.right > 0) FillBand(dc, m_whiteBrush, a.right - m.right, 0, a.right, h);
  if (m.bottom > 0) FillBand(dc, m_whiteBrush, 0, a.bottom - m.bottom, w, h);
  if (m_onTab) return;
  RECT frame{};
  if (!painter.GetPreviewFrame(&frame)) return;
  HPEN pen = CreatePen(PS_DOT, 1, kMagenta);
  HBRUSH brush = CreateSolidBrush(kMagenta);
  if (pen == nullptr || brush == nullptr) {
    if (pen != nullptr) DeleteObject(pen);
    if (brush != nullptr) DeleteObject(brush);
    return;
  }
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The frame is an outline: the watermark inside it stays visible.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
  const std::string position = Setting("wmPosition");
  // A centred watermark gets the frame alone; for the other positions a line with a dot at each
  // end joins the anchor to the matching point of the frame.
  if (position != "Center") {
    int64_t ax = 0, ay = 0;
    AnchorPoint(position, w, h, a, m, ax, ay);
    const int64_t midX = frame.left + (frame.right - frame.left) / 2;
    const int64_t midY = frame.top + (frame.bottom - frame.top) / 2;
    // Starts at the bottom right corner, which stays for a position that the chain below does not
    // name.
    int64_t fx = frame.right - 1, fy = frame.bottom - 1;
    if (position == "LeftTop") fx = frame.left + 1, fy = frame.top + 1;
    else if (position == "Top") fx = midX, fy = frame.top + 1;
    else if (position == "RightTop") fx = frame.right - 1, fy = frame.top + 1;
    else if (position == "Left") fx = frame.left + 1, fy = midY;
    else if (position == "Right") fx = frame.right - 1, fy = midY;
    else if (position == "LeftBottom") fx = frame.left + 1, fy = frame.bottom - 1;
    else if (position == "Bottom") fx = midX, fy = frame.bottom - 1;
    // 15 pixels on a full-size page, 2 on a page at one tenth (1.5 + 0.5).
    const int r = static_cast<int>(m_pageScale * 15.0f + 0.5f);
    SelectObject(dc, brush);
    Ellipse(dc, Int(ax - r), Int(ay - r), Int(ax + r), Int(ay + r));
    Ellipse(dc, Int(fx - r), Int(fy - r), Int(fx + r), Int(fy + r));
    MoveToEx(dc, Int(ax), Int(ay), nullptr);
    LineTo(dc, Int(fx), Int(fy));
  }
  // The old objects go back into the DC first, because GDI objects must not be deleted while
  // selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void CBitmapCtrl_WatermarkPreview::DrawFrame() {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
  if (pen == nullptr) return;
  HGDIOBJ old = SelectObject(m_final.dc, pen);
  // Right and bottom are one pixel less than the edges, so the outline lies on the paper and not
  // beside it.
  const int left = Int(m_picture.left), top = Int(m_picture.top);
  const int right = Int(m_picture.right - 1), bottom = Int(m_picture.bottom - 1);
  MoveToEx(m_final.dc, left, top, nullptr);
  LineTo(m_final.dc, right, top);
  LineTo(m_final.dc, right, bottom);
  LineTo(m_final.dc, left, bottom);
  LineTo(m_final.dc, left, top);
  SelectObject(m_final.dc, old);
  DeleteObject(pen);
}

// Builds the picture from back to front: shadow, paper, then the page on top, so the order of the
// copies matters.
void CBitmapCtrl_WatermarkPreview::ComposePicture() {
  if (!m_final.Valid() || !m_surfacesValid) return;
  const int shadow = m_onTab ? 3 : 5;
  const int left = Int(m_picture.left), top = Int(m_picture.top);
  const int width = Int(m_picture.Width()), height = Int(m_picture.Height());
  BitBlt(m_final.dc, left + shadow, top + shadow, width, height, m_shadow.dc, 0, 0, SRCCOPY);
  BitBlt(m_final.dc, left, top, width, height, m_paper.dc, 0, 0, SRCCOPY);
  // Only the printable part of the page is copied, into the paper less its insets: a picture 120
  // wide with insets of 5 takes 110. What was drawn outside the area is thereby cut off.
  const int64_t destWidth = m_picture.Width() - m_inset.left - m_inset.right;
  const int64_t destHeight = m_picture.Height() - m_inset.top - m_inset.bottom;
  if (destWidth > 0 && destHeight > 0) {
    SetStretchBltMode(m_final.dc, HALFTONE);
    StretchBlt(m_final.dc, Int(m_picture.left + m_inset.left), Int(m_picture.top + m_inset.top), Int(destWidth),
               Int(destHeight), m_pageSurface.dc, Int(m_imageable.left), Int(m_imageable.top),
               Int(m_imageable.Width()), Int(m_imageable.Height()), SRCCOPY);
  }
  if (m_onTab) DrawFrame();
}

// Gives the cursor relative to the top left corner of the area inside the margins, in picture
// pixels. A press must fall inside it and records whether it did; later moves are held at the
// edges, so with a width of 110 an x of 130 becomes 110, and they fail as long as the press was
// outside.
bool CBitmapCtrl_WatermarkPreview::GetDragPoint(bool press, int64_t& x, int64_t& y) {
  POINT cursor{};
  RECT window{};
  if (!GetCursorPos(&cursor) || !GetWindowRect(m_controlWindow, &window)) return false;
  x = int64_t{cursor.x} - window.left - m_picture.left - m_inset.left - m_pictureMargins.left;
  y = int64_t{cursor.y} - window.top - m_picture.top - m_inset.top - m_pictureMargins.top;
  const int64_t width = m_picture.Width() - m_inset.left - m_inset.right - m_pictureMargins.right - m_pictureMargins.left;
  const int64_t height =
      m_picture.Height() - m_inset.top - m_inset.bottom - m_pictureMargins.bottom - m_pictureMargins.top;
  if (press) {
    const bool inside = x >= 0 && x <= width && y >= 0 && y <= height;
    m_startedOutside = inside ? 0 : 1;
    return inside;
  }
  // The upper bound is kept at 0 or more because std::clamp requires it not to lie below the lower
  // one.
  x = std::clamp<int64_t>(x, 0, std::max<int64_t>(width, 0));
  y = std::clamp<int64_t>(y, 0, std::max<int64_t>(height, 0));
  return m_startedOutside == 0;
}

void CBitmapCtrl_WatermarkPreview::OnDrag(CMsgInfo&, bool press) {
  // Also puts the saved background back into m_final, on which the picture is composed below.
  if (!PrepareSurfaces()) return;
  int64_t x = 0, y = 0;
  if (!GetDragPoint(press, x, y)) {
    m_dragging = false;
    return;
  }
  const int64_t pictureWidth = m_picture.Width();
  const int64_t pictureHeight = m_picture.Height();
  // Measured from the middle of the picture, with dy growing upwards: in a picture 120 wide, a
  // cursor 90 pixels from its left edge gives dx = 30.
  const int64_t dx = x + m_inset.left + m_pictureMargins.left - pictureWidth / 2;
  const int64_t dy = pictureHeight / 2 - y - m_pictureMargins.top - m_inset.top;
  const int64_t e = m_imageable.Width() * dx / pictureWidth;
  const int64_t f = m_imageable.Height() * dy / pictureHeight;
  int64_t horizontal = 0, vertical = 0;
  OffsetFromAnchor(Setting("wmPosition"), e, f, m_extent.right - m_extent.left, m_extent.bottom - m_extent.top,
                   m_imageable.Width(), m_imageable.Height(), m_pageMargins, horizontal, vertical);
  // A page drawn at one tenth counts its pixels back at full size.
  const float mmX = PagePixelsToMillimetres(horizontal, m_screen->dpiX) / m_pageScale;
  const float mmY = PagePixelsToMillimetres(vertical, m_screen->dpiY) / m_pageScale;
  m_dataMgr->SetOptionInt("wmHorizontal", StoredOffset(mmX));
  m_dataMgr->SetOptionInt("wmVertical", StoredOffset(mmY));
  const std::string units = Setting("Units");
  // The two offset boxes are written directly, so they follow the cursor; the refresh comes only
  // when the button is released.
  SetDlgItemTextW(m_dialog, kHorizontalItem, OffsetText(mmX, units).c_str());
  SetDlgItemTextW(m_dialog, kVerticalItem, OffsetText(mmY, units).c_str());

  // Covers the previous drag step with fresh shadow and paper. The shadow offset is the 5 of
  // ComposePicture, as the tab preview takes no drags.
  const int left = Int(m_picture.left), top = Int(m_picture.top);
  BitBlt(m_final.dc, left + 5, top + 5, Int(pictureWidth), Int(pictureHeight), m_shadow.dc, 0, 0, SRCCOPY);
  BitBlt(m_final.dc, left, top, Int(pictureWidth), Int(pictureHeight), m_paper.dc, 0, 0, SRCCOPY);
  const int64_t areaLeft = m_inset.left + m_pictureMargins.left;
  const int64_t areaTop = m_inset.top + m_pictureMargins.top;
  const int64_t areaWidth = pictureWidth - m_inset.left - m_inset.right - m_pictureMargins.left - m_pictureMargins.right;
  const int64_t areaHeight = pictureHeight - m_inset.top - m_inset.bottom - m_pictureMargins.top - m_pictureMargins.bottom;
  if (areaWidth > 0 && areaHeight > 0) {
    // The image moves by shifting the source the other way. Its middle third starts at 120 for a
    // picture 120 wide, so dx = 30 with an area starting at 5 reads from 120 - 30 + 5 = 95, which
    // shows the watermark 30 pixels further right. Vertically dy is added, since it grows upwards.
    BitBlt(m_final.dc, Int(m_picture.left + areaLeft), Int(m_picture.top + areaTop), Int(areaWidth), Int(areaHeight),
           m_ghost.dc, Int(pictureWidth - dx + areaLeft), Int(pictureHeight + dy + areaTop), SRCCOPY);
  }
}

// Frees what depends on paper and orientation. The final picture and the saved background follow
// the window's size and are left alone.
void CBitmapCtrl_WatermarkPreview::FreeDrawingSurfaces() {
  m_pageSurface.Free();
  m_shadow.Free();
  m_paper.Free();
  m_ghost.Free();
}

}  // namespace Qvpf
