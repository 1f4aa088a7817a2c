// The helpers the common controls share (see comctl_internal.h).
#include <algorithm>

#include "platform/comctl/comctl_internal.h"
#include "platform/gdi/gdi_internal.h"

namespace qvplat::user {

// The header is usually the first member of a larger structure, such as NMDATETIMECHANGE, so
// lParam gives the parent the whole record. SendMessageW returns only once the parent has
// answered, so the caller may keep `hdr` on its stack. Without a recipient or a header the result
// is 0, the same as a parent that answers 0.
LRESULT SendNotify(HWND control, NMHDR* hdr, UINT code, HWND to) {
  if (to == nullptr) to = GetParent(control);
  if (to == nullptr || hdr == nullptr) return 0;
  hdr->hwndFrom = control;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  hdr->code = code;
  return SendMessageW(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

DWORD StyleOf(const ControlState* s) {
  std::lock_guard<TableMutex> guard(TableLock());
  return s->self->style;
}

void Dirty(const ControlState* s) {
  std::lock_guard<TableMutex> guard(TableLock());
  s->self->needsPaint = true;
}

LRESULT NotifyFrom(const ControlState* s, HWND control, NMHDR* hdr, UINT code) {
  HWND parent = nullptr;
  {
    // The guard covers only the copying of parent and id; it is released before SendMessageW, so
    // the parent's procedure does not run under this lock.
    std::lock_guard<TableMutex> guard(TableLock());
    parent = s->self->parent;
    hdr->idFrom = static_cast<UINT_PTR>(s->self->id);
  }
  if (parent == nullptr) return 0;
  hdr->hwndFrom = control;
  hdr->code = code;
  return SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

bool ControlBasics(HWND hwnd, UINT msg, FocusNotice focus, const std::function<void()>& paint) {
  switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // False sends the caller on to its default procedure.
      if (focus == FocusNotice::kNone) return false;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (focus == FocusNotice::kNotify) {
        NMHDR nm{};
        SendNotify(hwnd, &nm, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      }
      return true;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return true;
    case WM_PAINT:
      // Calling an empty std::function would throw, so a control without a painter leaves WM_PAINT
      // to its caller.
      if (!paint) return false;
      paint();
      return true;
    default:
      return false;
  }
}

int FontHeightOf(HWND hwnd) {
  // 13 stands in for a window that is gone and for a font whose height comes back as zero or less,
  // so callers get a positive height.
  if (!IsWindow(hwnd)) return 13;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  const int height = gdi::ScreenTextHeight(font);
  return height > 0 ? height : 13;
}

ControlPaint::ControlPaint(HWND hwnd) : hwnd_(hwnd) {
  BeginPaint(hwnd, &ps_);
  GetClientRect(hwnd, &client_);
  if (ps_.hdc != nullptr) {
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) oldFont_ = SelectObject(ps_.hdc, font);
    SetBkMode(ps_.hdc, TRANSPARENT);
  }
}

ControlPaint::~ControlPaint() {
  // The old font goes back before EndPaint, which gives up the DC. oldFont_ stays null when the
  // control has no font of its own, and then nothing is restored.
  if (ps_.hdc != nullptr && oldFont_ != nullptr) SelectObject(ps_.hdc, oldFont_);
  EndPaint(hwnd_, &ps_);
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  if (dc == nullptr || r.right <= r.left || r.bottom <= r.top) return;
  gdi::FillColor(dc, r, color);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF color) {
  if (dc == nullptr || r.right <= r.left || r.bottom <= r.top) return;
  gdi::FrameColor(dc, r, color);
}

// `r` is a copy because DrawTextW may write to its rectangle, as with DT_CALCRECT.
void DrawLabel(HDC dc, const std::u16string& text, RECT r, UINT format, COLORREF color) {
  if (dc == nullptr || text.empty()) return;
  SetTextColor(dc, color);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

void DrawArrow(HDC dc, const RECT& r, bool up, COLORREF color) {
  if (dc == nullptr) return;
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  // A quarter of the width, held between 1 and 4. In a 17 by 20 rectangle at the origin, half is 4
  // and the centre (8, 10), so the down arrow has its base from (4, 8) to (12, 8) and its tip at
  // (8, 13).
  const int half = std::max(1, std::min<int>((r.right - r.left) / 4, 4));
  POINT pts[3];
  if (up) {
    pts[0] = POINT{cx - half, cy + half / 2};
    pts[1] = POINT{cx + half, cy + half / 2};
    pts[2] = POINT{cx, cy - half / 2 - 1};
  } else {
    pts[0] = POINT{cx - half, cy - half / 2};
    pts[1] = POINT{cx + half, cy - half / 2};
    pts[2] = POINT{cx, cy + half / 2 + 1};
  }
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, pts, 3);
  // The brush must be out of the DC before it is deleted; the pen is a stock object and needs no
  // deleting.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

std::string DumpItems(const std::vector<std::u16string>& texts, const std::vector<bool>& chosen, size_t limit) {
  std::string out = "items=[";
  const size_t shown = std::min(limit, texts.size());
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ",";
    // `chosen` may be shorter than `texts`; items past its end count as not chosen.
    if (i < chosen.size() && chosen[i]) out += "*";
    out += QuotedDumpText(texts[i]);
  }
  // With 42 texts and a limit of 40, the list ends in ",+2".
  if (texts.size() > shown) out += ",+" + std::to_string(texts.size() - shown);
  return out + "]";
}

}  // namespace qvplat::user

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return picce != nullptr && picce->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

void InitCommonControls() {}

HRESULT LoadIconWithScaleDown(HINSTANCE hinst, LPCWSTR pszName, int cx, int cy, HICON* phico) {
  if (phico == nullptr || pszName == nullptr) return E_INVALIDARG;
  *phico = static_cast<HICON>(LoadImageW(hinst, pszName, IMAGE_ICON, cx, cy, 0));
  if (*phico != nullptr) return S_OK;
  const DWORD error = GetLastError();
  // HRESULT_FROM_WIN32(0) is S_OK, so a failure that left no error code is reported as E_FAIL
  // instead.
  return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}
