// The screen's metrics and system colours: 1920 x 1080 at 32 bpp, 96 DPI by
// default, a 23-pixel caption and a 3-pixel fixed frame, and the platform's
// default colour scheme.
#include "platform/gdi/gdi_internal.h"
#include "platform/winerror.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace qvplat::gdi {
namespace {

// The index is the system colour number. The bound of 31 is written out again in SysBrushSlot,
// SysColorBrush, BrushOrSysColor and GetSysColor, so the table can't grow without them.
constexpr COLORREF kSysColors[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
};

// The slot comes back by reference so that the caller can fill it. The caller holds Lock() and has
// already checked the index, as there is no bounds check here.
HGDIOBJ& SysBrushSlot(int index) {
  static HGDIOBJ brushes[31] = {};
  return brushes[index];
}

}  // namespace

// Each brush is made on first request and its handle is kept in the slot, so repeated calls give
// the same handle. The lock is held across the test and the fill, and Insert and UncountStock take
// it again inside, so it has to be re-entrant.
HGDIOBJ SysColorBrush(int index) {
  if (index < 0 || index >= 31) return nullptr;
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  HGDIOBJ& slot = SysBrushSlot(index);
  if (slot == nullptr) {
    auto brush = std::make_shared<BrushObject>();
    brush->brush = LOGBRUSH{BS_SOLID, kSysColors[index], 0};
    // The stock flag makes DeleteObject leave the brush alone and the table's reset keep it, so
    // the cached handle stays valid.
    brush->stock = true;
    slot = Insert(brush);
    // Stock objects are not counted as live.
    UncountStock();
  }
  return slot;
}

HGDIOBJ BrushOrSysColor(HBRUSH hbr) {
  // FillRect takes a system colour index + 1 in place of a brush.
  const auto value = reinterpret_cast<uintptr_t>(hbr);
  // A value of 16 gives index 15, RGB(240, 240, 240). Table handles start at 0x01000000, so none
  // of them can be mistaken for an index, and null passes through unchanged.
  if (value >= 1 && value <= 31) return SysColorBrush(static_cast<int>(value) - 1);
  return hbr;
}

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

// An index out of range gives 0, which is also the value of black.
DWORD GetSysColor(int nIndex) { return nIndex >= 0 && nIndex < 31 ? g::kSysColors[nIndex] : 0; }

HBRUSH GetSysColorBrush(int nIndex) { return static_cast<HBRUSH>(g::SysColorBrush(nIndex)); }


int GetSystemMetrics(int nIndex) {
  const int dpi = g::ScreenDpi();
  // Adding 48, half of 96, rounds to the nearest pixel: 17 at 144 DPI is (2448 + 48) / 96 = 26.
  auto scaled = [dpi](int px) { return (px * dpi + 48) / 96; };
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return 1920;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return 1080;
    case SM_CYFULLSCREEN:
      return 1080 - 23 - 40;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL:
      return scaled(17);
    case SM_CYCAPTION:
      return scaled(23);
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
      return 3;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return scaled(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
      return scaled(16);
    case SM_CYMENU:
      return scaled(20);
    case SM_CYSMCAPTION:
      return scaled(17);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return scaled(13);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CMONITORS:
    case SM_MOUSEPRESENT:
      return 1;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    default:
      return 0;
  }
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT) {
  // This is the size of the structure without its last field, iPaddedBorderWidth, and callers may
  // still pass it.
  constexpr UINT kOldSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
  // The null test has to come before cbSize is read.
  if (uiAction != SPI_GETNONCLIENTMETRICS || metrics == nullptr ||
      (metrics->cbSize != sizeof(NONCLIENTMETRICSW) && metrics->cbSize != kOldSize) || uiParam != metrics->cbSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UINT size = metrics->cbSize;
  const int dpi = g::ScreenDpi();
  auto scaled = [dpi](int px) { return (px * dpi + 48) / 96; };
  LOGFONTW face{};
  // A negative height asks for a character height rather than a cell height. At 144 DPI, 11 scales
  // to 17, giving -17.
  face.lfHeight = -scaled(11);  // 8 points
  face.lfWeight = FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  const char16_t name[] = u"MS Shell Dlg";
  std::copy(std::begin(name), std::end(name), face.lfFaceName);
  NONCLIENTMETRICSW out{};
  out.cbSize = size;
  out.iBorderWidth = 1;
  out.iScrollWidth = out.iScrollHeight = GetSystemMetrics(SM_CXVSCROLL);
  out.iCaptionWidth = out.iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
  out.lfCaptionFont = face;
  out.iSmCaptionWidth = out.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
  out.lfSmCaptionFont = face;
  out.iMenuWidth = out.iMenuHeight = GetSystemMetrics(SM_CYMENU);
  out.lfMenuFont = face;
  out.lfStatusFont = face;
  out.lfMessageFont = face;
  // Only the size the caller declared is copied, so a buffer of the shorter form is not overrun.
  std::memcpy(metrics, &out, size);
  return TRUE;
}
