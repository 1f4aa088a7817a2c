/*
 * Scales the entered custom form against the largest allowed sheet and paints it as an outline.
 * Page activation fetches the dialog's background brush and both maxima, then fits the window to
 * the sheet's shape; painting relies on these stored values. The form's own size is read again at
 * each paint, so a refresh only has to invalidate the window's area for a new size to show.
 */
#include "ui/dialogs/customform/bitmapctrl_customformpreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

// 1.1 to the 400th power passes any 32-bit size many times over.
constexpr int kMaxGrowthSteps = 400;

double ReadMaximum(IDataMgr* dataMgr, const char* feature) {
  std::vector<std::string> values;
  // Only the first listed value counts. A missing list, text without a number and an infinite
  // value all give 0, which PreviewReference treats as no maximum.
  if (FAILED(dataMgr->GetFeatureAttributeList(feature, "*MaxValue:", values)) || values.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(values.front().c_str(), &end);
  return end == values.front().c_str() || !std::isfinite(value) ? 0 : value;
}

// One walk from the client size, changing the width (or the height) by
// `step` pixels at a time.
bool Walk(int32_t cw, int32_t ch, int64_t wm, int64_t lm, bool widthWalk, int32_t step, SIZE& size) {
  int64_t w = cw;
  int64_t h = ch;
  int64_t previous = -1;
  while (w >= 1 && h >= 1 && w <= cw && h <= ch) {
    // Cross-multiplied mismatch between the two shapes, 0 when they agree exactly; this avoids
    // fractions.
    const int64_t d = std::llabs(w * lm - h * wm);
    // The walk ends once the mismatch grows again, and the size kept is that of this step, one
    // pixel past the closest. A 200 x 200 client and a 320 x 450 sheet give mismatches of 350, 100
    // and 550 at widths 143, 142 and 141, so the result is 141 x 200.
    if (previous > 0 && previous < d) {
      if (previous >= (widthWalk ? wm : lm)) return false;
      size.cx = static_cast<LONG>(w);
      size.cy = static_cast<LONG>(h);
      return true;
    }
    if (w >= wm || h >= lm) return false;
    previous = d;
    if (widthWalk) w += step;
    else h += step;
  }
  return false;
}

}  // namespace

double PreviewReference(double width, double length, double maxWidth, double maxLength) {
  if (!(width > 0) || !(length > 0)) return 0;
  if (!(maxWidth > 0)) maxWidth = width;
  if (!(maxLength > 0)) maxLength = length;
  // Both maxima grow together, so their proportion holds. A form of 3300 x 4000 against 3300 x
  // 4500 touches the width limit; one step gives 3630 x 4950 and a reference of 4950.
  for (int step = 0; step < kMaxGrowthSteps && (width >= maxWidth || length >= maxLength); ++step) {
    maxWidth *= 1.1;
    maxLength *= 1.1;
  }
  return std::max(maxWidth, maxLength);
}

bool FitPreviewSize(int32_t clientWidth, int32_t clientHeight, int32_t maxWidth, int32_t maxLength, SIZE& size) {
  if (maxWidth <= 0 || maxLength <= 0 || clientWidth <= 0 || clientHeight <= 0) return false;
  // The first walk that succeeds decides, so a narrower window is preferred to a lower one.
  return Walk(clientWidth, clientHeight, maxWidth, maxLength, true, -1, size) ||
         Walk(clientWidth, clientHeight, maxWidth, maxLength, true, 1, size) ||
         Walk(clientWidth, clientHeight, maxWidth, maxLength, false, -1, size) ||
         Walk(clientWidth, clientHeight, maxWidth, maxLength, false, 1, size);
}

LRESULT CBitmapCtrl_CustomFormPreview::OnPageActivate(CMsgInfo& message) {
  if (m_controlWindow != nullptr) {
    HDC dc = GetDC(m_controlWindow);
    // The dialog answers this message with the brush it uses behind static controls; the device
    // context is borrowed just for the question.
    m_background = reinterpret_cast<HBRUSH>(SendMessageW(m_dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                          reinterpret_cast<LPARAM>(m_controlWindow)));
    ReleaseDC(m_controlWindow, dc);
  }
  m_maxWidth = ReadMaximum(m_dataMgr, "CustomFormWidth");
  m_maxLength = ReadMaximum(m_dataMgr, "CustomFormLength");
  // The lower bound keeps each maximum at 1 or more after the division by 10, and the upper bound
  // keeps the casts within 32 bits.
  if (m_controlWindow != nullptr && m_maxWidth >= 10 && m_maxLength >= 10 && m_maxWidth < 1e9 && m_maxLength < 1e9) {
    RECT client{};
    GetClientRect(m_controlWindow, &client);
    SIZE size{};
    if (FitPreviewSize(client.right - client.left, client.bottom - client.top, static_cast<int32_t>(m_maxWidth / 10),
                       static_cast<int32_t>(m_maxLength / 10), size))
      SetWindowPos(m_controlWindow, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  }
  return CBitmapCtrl::OnPageActivate(message);
}

LRESULT CBitmapCtrl_CustomFormPreview::OnRefresh(CMsgInfo&) {
  InstallSubclass();
  if (m_controlWindow == nullptr) return 0;
  RECT rect{};
  GetWindowRect(m_controlWindow, &rect);
  // The rectangle comes in screen coordinates, but RedrawWindow expects the dialog's client
  // coordinates.
  MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
  return RedrawWindow(m_dialog, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN) ? 1 : 0;
}

bool CBitmapCtrl_CustomFormPreview::OutlineCorner(int32_t side, POINT& corner) {
  int32_t width = 0, length = 0;
  if (FAILED(m_dataMgr->GetOptionInt("CustomFormWidth", width)) ||
      FAILED(m_dataMgr->GetOptionInt("CustomFormLength", length)))
    return false;
  const double reference = PreviewReference(width, length, m_maxWidth, m_maxLength);
  if (!(reference > 0)) return false;
  // Both sides share one scale, which keeps the form's proportions: 1000 x 2000 with a reference
  // of 4000 and a side of 200 ends at (50, 100).
  corner.x = static_cast<LONG>(width / reference * side);
  corner.y = static_cast<LONG>(length / reference * side);
  return true;
}

LRESULT CBitmapCtrl_CustomFormPreview::RebuildPicture() {
  if (m_controlWindow == nullptr) return 0;
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(m_controlWindow, &ps);
  if (dc != nullptr) {
    RECT client{};
    GetClientRect(m_controlWindow, &client);
    if (m_background != nullptr) FillRect(dc, &client, m_background);
    POINT corner{};
    if (OutlineCorner(std::max(client.right - client.left, client.bottom - client.top), corner)) {
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      Rectangle(dc, 0, 0, corner.x, corner.y);
      // The pen must be out of the device context before it is deleted.
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    }
  }
  EndPaint(m_controlWindow, &ps);
  UpdateState();
  return 0;
}

}  // namespace Qvpf
