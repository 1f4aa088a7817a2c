/*
 * Keeps a chart in a memory bitmap and paints the window by copying from it. Page activation runs
 * Prepare, which makes the bitmap and finds the cells' rectangles; it has to come before a refresh
 * can draw anything. A refresh redraws the cells from the current options and invalidates the
 * window, and RebuildPicture then copies the part to be painted.
 */
#include "platform/wstring.h"
#include "ui/tabs/color/bitmapctrl_indicator.h"

#include <algorithm>
#include <stdexcept>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// The shades of the target colours by row (low, middle, high density).
constexpr COLORREF kDensityColours[4][kIndicatorRows] = {
    {0xF9F9A4, 0xFFFF00, 0xCDCD30},  // cyan
    {0xF9A4F9, 0xFF00FF, 0xCD1ECD},  // magenta
    {0xA4F9F9, 0x00FFFF, 0x30CDCD},  // yellow
    {0x787878, 0x464646, 0x000000},  // black
};

// The order is that of the rows of kDensityColours and of the index TargetColour returns; the
// three must change together.
constexpr const char* kColourNames[4] = {"Cyan", "Magenta", "Yellow", "Black"};
constexpr const char* kRowNames[kIndicatorRows] = {"Low", "Mid", "High"};
constexpr const char* kRowFeatures[kIndicatorRows] = {"LowDensity_", "MiddleDensity_", "HighDensity_"};
constexpr const char* kColumnNames[kIndicatorColumns] = {"M3", "M2", "M1", "Standard", "P1", "P2", "P3"};

void FramedRectangle(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const HGDIOBJ oldBrush = brush != nullptr ? SelectObject(dc, brush) : nullptr;
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  if (oldPen != nullptr) SelectObject(dc, oldPen);
  // A brush still selected into a DC cannot be deleted, so the old one returns before
  // DeleteObject. The pen is a stock object and needs no deletion.
  if (oldBrush != nullptr) SelectObject(dc, oldBrush);
  if (brush != nullptr) DeleteObject(brush);
}

}  // namespace

CBitmapCtrl_Indicator::~CBitmapCtrl_Indicator() {
  if (m_memoryDc != nullptr) {
    // The DC's first bitmap goes back in, which releases the memory bitmap for the deletion below.
    if (m_memoryOld != nullptr) SelectObject(m_memoryDc, m_memoryOld);
    DeleteDC(m_memoryDc);
  }
  if (m_memoryBitmap != nullptr) DeleteObject(m_memoryBitmap);
}

void CBitmapCtrl_Indicator::Prepare() {
  if (m_laidOut || m_controlWindow == nullptr) return;
  RECT client{};
  GetClientRect(m_controlWindow, &client);
  HDC screen = GetDC(m_controlWindow);
  if (screen == nullptr) return;
  m_memoryDc = CreateCompatibleDC(screen);
  // The floor of 1 keeps an empty client area from asking for a bitmap of no size.
  m_memoryBitmap = m_memoryDc != nullptr ? CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1),
                                                                   std::max<LONG>(client.bottom, 1))
                                         : nullptr;
  ReleaseDC(m_controlWindow, screen);
  m_memoryOld = m_memoryBitmap != nullptr ? SelectObject(m_memoryDc, m_memoryBitmap) : nullptr;
  if (m_memoryOld == nullptr) return;
  FramedRectangle(m_memoryDc, client, kWhite);
  for (int row = 0; row < kIndicatorRows; ++row)
    for (int column = 0; column < kIndicatorColumns; ++column) {
      const std::string name = std::string("BMP_D023_") + kRowNames[row] + "_" + kColumnNames[column];
      WString dll;
      UINT id = 0;
      // Cells are stored row by row: "High" with "P1" is row 2, column 4, so 2 * 7 + 4 = 18.
      RECT& cell = m_cells[static_cast<size_t>(row * kIndicatorColumns + column)];
      // A cell the layout lacks stays empty: the layout is the model's.
      bool found = false;
      // An invalid_argument from the lookup counts as not found, so that one absent cell does not
      // end the loop.
      try {
        found = m_dataMgr->GetResource(name, "Resource", dll, id);
      } catch (const std::invalid_argument&) {
        found = false;
      }
      HWND item = found ? GetDlgItem(m_dialog, static_cast<int>(id)) : nullptr;
      if (item == nullptr) continue;
      GetWindowRect(item, &cell);
      // GetWindowRect answers in screen coordinates. The null source stands for the screen, and
      // the count of 2 converts both corners of the rectangle to the control's client area, whose
      // coordinates the memory bitmap shares.
      MapWindowPoints(nullptr, m_controlWindow, reinterpret_cast<POINT*>(&cell), 2);
    }
  m_laidOut = true;
}

LRESULT CBitmapCtrl_Indicator::OnPageActivate(CMsgInfo& message) {
  Prepare();
  return CBitmapCtrl::OnPageActivate(message);
}

// An unreadable or unknown "TargetColor" falls through to 2, yellow.
int CBitmapCtrl_Indicator::TargetColour() {
  std::string target;
  if (FAILED(m_dataMgr->GetOptionString("TargetColor", target))) target.clear();
  if (target == "Black") return 3;
  if (target == "Cyan") return 0;
  if (target == "Magenta") return 1;
  return 2;
}

int CBitmapCtrl_Indicator::Level(int row) {
  const std::string feature = std::string(kRowFeatures[row]) + kColourNames[TargetColour()];
  int32_t value = 0;
  if (FAILED(m_dataMgr->GetOptionInt(feature, value))) value = 0;
  // The sum is made in 64 bits so that a value near the int32_t limit cannot overflow. A value of
  // 1 gives 4, which colours columns 0 to 4; -5 gives -2, held at -1, which leaves the whole row
  // white.
  return static_cast<int>(std::clamp<int64_t>(int64_t{value} + 3, -1, kIndicatorColumns));
}

COLORREF CBitmapCtrl_Indicator::CellColour(int row, int column) {
  // The column equal to the level is still coloured: at level 3, a value of 0, the row is filled
  // up to "Standard".
  if (!HasCurrentOption(m_dataMgr, "AdjustColorBalance", "On") || column > Level(row)) return kWhite;
  return kDensityColours[TargetColour()][row];
}

void CBitmapCtrl_Indicator::DrawChart() {
  if (m_memoryDc == nullptr || m_memoryOld == nullptr) return;
  for (int row = 0; row < kIndicatorRows; ++row)
    for (int column = 0; column < kIndicatorColumns; ++column)
      FramedRectangle(m_memoryDc, GetCell(row, column), CellColour(row, column));
}

LRESULT CBitmapCtrl_Indicator::OnRefresh(CMsgInfo&) {
  // The result is dropped: the chart is redrawn at every refresh, whatever has changed.
  GetChangeFlags();
  DrawChart();
  InstallSubclass();
  UpdateState();
  // The background is not erased, since the copy covers it and erasing would only flicker.
  if (m_controlWindow != nullptr) InvalidateRect(m_controlWindow, nullptr, FALSE);
  return 1;
}

LRESULT CBitmapCtrl_Indicator::RebuildPicture() {
  if (m_controlWindow == nullptr) return 1;
  PAINTSTRUCT ps{};
  // Runs even when there is nothing to copy: BeginPaint validates the window, and without it the
  // paint messages would keep coming.
  HDC dc = BeginPaint(m_controlWindow, &ps);
  if (dc != nullptr && m_memoryDc != nullptr)
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
           m_memoryDc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  EndPaint(m_controlWindow, &ps);
  return 1;
}

}  // namespace Qvpf
