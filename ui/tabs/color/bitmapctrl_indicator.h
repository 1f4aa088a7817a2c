// The density indicator of the colour-balance dialog: three rows of seven
// cells (low, middle and high density; levels -3 to +3), each row coloured
// up to its level in the shade of the target toner, all white while the
// colour balance is not adjusted. The cells take the places of the
// dialog's cell items; the chart is drawn into a memory picture of the
// control's size and copied to the window when it paints.
#pragma once

#include <array>
#include <string>

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

inline constexpr int kIndicatorRows = 3;
inline constexpr int kIndicatorColumns = 7;

class CBitmapCtrl_Indicator : public CBitmapCtrl {
 public:
  using CBitmapCtrl::CBitmapCtrl;
  // Frees the memory picture.
  ~CBitmapCtrl_Indicator() override;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // 1.
  LRESULT RebuildPicture() override;

  // The colour of a cell by the current settings.
  COLORREF CellColour(int row, int column);
  // The target colour's index: cyan 0, magenta 1, yellow 2, black 3.
  int TargetColour();
  // The row's level from 0 (-3) to 6 (+3).
  int Level(int row);
  HDC GetMemoryDc() const { return m_memoryDc; }
  const RECT& GetCell(int row, int column) const { return m_cells[static_cast<size_t>(row * kIndicatorColumns + column)]; }

 private:
  // The memory picture and the cells' places, once.
  void Prepare();
  void DrawChart();

  HDC m_memoryDc = nullptr;
  HBITMAP m_memoryBitmap = nullptr;
  HGDIOBJ m_memoryOld = nullptr;
  bool m_laidOut = false;
  std::array<RECT, kIndicatorRows * kIndicatorColumns> m_cells{};
};

}  // namespace Qvpf
