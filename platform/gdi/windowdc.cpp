// Window DCs: they draw into the 32-bpp surface of the window's top-level
// window (GetDC, GetWindowDC, BeginPaint), so a blit from a window reads what
// it shows. BeginPaint erases a window and draws the flat look of the
// platform's own classes (dialog face, buttons, edits, static texts) before
// the window's procedure paints; the frame and caption of a top-level window
// are drawn when its surface is made and when it is pictured.
#include <algorithm>
#include <map>
#include <string>

#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"
#include "platform/winerror.h"
#include "platform/winwindow.h"

namespace qvplat::gdi {
namespace {

struct Surfaces {
  std::map<HWND, std::shared_ptr<BitmapObject>> byWindow;
  // The pixel memory of the last surface that went with its window, for the
  // next new one: a sheet or dialog opened again gets a surface of the same
  // size, and fresh memory of that size (most of a megabyte) costs a page
  // fault per page at its first fill. Every pixel is written again before
  // the new surface is used.
  std::vector<BYTE> spare;
  // The window table's count of removals when the surfaces were last looked
  // over for windows gone: only a removal can leave one behind.
  uint64_t sweptAt = ~uint64_t{0};
};

// A spare buffer larger than this is freed rather than kept.
constexpr size_t kMaxSpareBytes = 16u << 20;

Surfaces& TheSurfaces() {
  static Surfaces* s = new Surfaces;
  return *s;
}

[[maybe_unused]] const bool kSurfacesReset = [] {
  RegisterReset([] {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    TheSurfaces().byWindow.clear();
    std::vector<BYTE>().swap(TheSurfaces().spare);
  });
  return true;
}();

HWND RootOf(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root != nullptr ? root : hwnd;
}

std::u16string ClassOf(HWND hwnd) {
  WCHAR name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::u16string TextOfWindow(HWND hwnd) {
  WCHAR text[1024] = {};
  GetWindowTextW(hwnd, text, 1024);
  return text;
}

POINT ClientOffsetInRoot(HWND hwnd, HWND root) {
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  RECT r{};
  GetWindowRect(root, &r);
  return POINT{p.x - r.left, p.y - r.top};
}

void DrawFrame(HWND root, BitmapObject& surface, bool stale = false);

// Keeps the pixel memory of a surface no one else holds for the next one.
void KeepSpare(Surfaces& s, std::shared_ptr<BitmapObject>& old) {
  if (!old || old.use_count() != 1 || old->storage.capacity() > kMaxSpareBytes) return;
  if (old->storage.capacity() > s.spare.capacity()) s.spare = std::move(old->storage);
}

// The surface of a top-level window whose rectangle on the screen is `r`.
std::shared_ptr<BitmapObject> SurfaceAt(HWND root, const RECT& r) {
  const int w = std::max<LONG>(1, r.right - r.left), h = std::max<LONG>(1, r.bottom - r.top);
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  Surfaces& s = TheSurfaces();
  // Surfaces of destroyed windows go.
  if (const uint64_t removals = user::WindowRemovals(); removals != s.sweptAt) {
    s.sweptAt = removals;
    for (auto it = s.byWindow.begin(); it != s.byWindow.end();) {
      if (IsWindow(it->first)) {
        ++it;
        continue;
      }
      KeepSpare(s, it->second);
      it = s.byWindow.erase(it);
    }
  }
  // A window too large for a bitmap has no surface: nothing is drawn or
  // pictured, and the memory stays bounded.
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > kMaxBitmapBytes) {
    s.byWindow.erase(root);
    return nullptr;
  }
  auto& slot = s.byWindow[root];
  if (!slot || slot->width != w || slot->height != h) {
    auto fresh = std::make_shared<BitmapObject>();
    fresh->width = w;
    fresh->height = h;
    fresh->bpp = 32;
    fresh->stride = w * 4;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    KeepSpare(s, slot);
    // A spare of exactly this size is taken as it is (DrawFrame clears what
    // its fills do not cover); another one is cleared whole.
    bool stale = false;
    if (s.spare.capacity() >= bytes) {
      fresh->storage = std::move(s.spare);
      s.spare.clear();
      stale = fresh->storage.size() == bytes;
    }
    if (!stale) fresh->storage.assign(bytes, 0);
    fresh->bits = fresh->storage.data();
    slot = fresh;
    DrawFrame(root, *slot, stale);
  }
  return slot;
}

}  // namespace

// The surface of a top-level window, made (or remade at a new size) on use.
std::shared_ptr<BitmapObject> SurfaceOf(HWND root) {
  RECT r{};
  if (!GetWindowRect(root, &r)) return nullptr;
  return SurfaceAt(root, r);
}

Target WindowTarget(const DeviceContext& dc) {
  Target t;
  // Every drawing call asks: the window's place and its ancestors' clip are
  // read in one pass of the window table, not call by call up the parents.
  user::DrawArea area;
  const bool wholeWindow = !(dc.paintDc || dc.surfaceBounds.right == 0);  // GetWindowDC
  if (!user::DrawAreaOf(dc.window, wholeWindow, &area)) return t;
  t.bitmap = SurfaceAt(area.root, area.rootRect);
  if (!t.bitmap) return t;
  t.origin = area.origin;
  t.bounds = area.bounds;
  // Nothing past the surface.
  t.bounds = RECT{std::max<LONG>(t.bounds.left, -t.origin.x), std::max<LONG>(t.bounds.top, -t.origin.y),
                  std::min<LONG>(t.bounds.right, t.bitmap->width - t.origin.x),
                  std::min<LONG>(t.bounds.bottom, t.bitmap->height - t.origin.y)};
  if (t.bounds.right < t.bounds.left) t.bounds.right = t.bounds.left;
  if (t.bounds.bottom < t.bounds.top) t.bounds.bottom = t.bounds.top;
  return t;
}

HDC MakeWindowDc(HWND hwnd, bool client) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  DcPtr dc = NewDc(DcKind::Window);
  dc->window = hwnd;
  dc->topLevel = RootOf(hwnd);
  dc->paintDc = client;
  dc->surfaceBounds = RECT{0, 0, client ? 0 : 1, 0};
  // A window DC comes with the defaults of a display DC, the system font
  // among them, not the font WM_SETFONT gave the window: the platform's
  // common DCs are made so, and code that measures a control's text
  // selects the control's font itself (WM_GETFONT, then SelectObject).
  return static_cast<HDC>(dc->handle);
}

namespace {

void Fill(HDC dc, RECT r, COLORREF c) { FillColor(dc, r, c); }
void Frame(HDC dc, RECT r, COLORREF c) { FrameColor(dc, r, c); }

HFONT DialogFontOf(HWND hwnd) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// `stale`: the surface still holds another window's pixels, which
// everything the frame's fills leave must lose (a new surface is black).
void DrawFrame(HWND root, BitmapObject& surface, bool stale) {
  const LONG_PTR style = GetWindowLongPtrW(root, GWL_STYLE);
  RECT w{}, c{};
  GetWindowRect(root, &w);
  GetClientRect(root, &c);
  const POINT client = ClientOffsetInRoot(root, root);
  const int width = w.right - w.left, height = w.bottom - w.top;
  const bool framed = client.x > 0 || client.y > 0;
  if (stale && !(framed && width >= surface.width && height >= surface.height))
    std::fill(surface.storage.begin(), surface.storage.end(), BYTE{0});
  // A surface is 32 bits a pixel: each row's run is filled at once. A call
  // per pixel made drawing the frame most of the cost of a new surface, and
  // a sheet's frame gets one at every change of its size as it is built.
  auto fill = [&](RECT r, COLORREF color) {
    const DWORD value = ValueOf(surface, color);
    const LONG left = std::max<LONG>(0, r.left), right = std::min<LONG>({width, r.right, surface.width});
    if (left >= right) return;
    for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>({height, r.bottom, surface.height}); ++y) {
      if (surface.bpp != 32) {
        for (LONG x = left; x < right; ++x) SetValue(surface, x, y, value);
        continue;
      }
      auto* row = reinterpret_cast<DWORD*>(surface.Row(y));
      FillPixels32(row + left, static_cast<size_t>(right - left), value);
    }
  };
  if (framed) {
    fill(RECT{0, 0, width, height}, GetSysColor(COLOR_3DFACE));
    // A one-pixel outer edge.
    fill(RECT{0, 0, width, 1}, GetSysColor(COLOR_WINDOWFRAME));
    fill(RECT{0, height - 1, width, height}, GetSysColor(COLOR_WINDOWFRAME));
    fill(RECT{0, 0, 1, height}, GetSysColor(COLOR_WINDOWFRAME));
    fill(RECT{width - 1, 0, width, height}, GetSysColor(COLOR_WINDOWFRAME));
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    const int edge = client.x;
    fill(RECT{edge, edge, width - edge, client.y}, GetSysColor(COLOR_ACTIVECAPTION));
  }
}

}  // namespace

// The caption's title, drawn through a window DC of the whole window.
void DrawCaption(HWND root) {
  const LONG_PTR style = GetWindowLongPtrW(root, GWL_STYLE);
  if ((style & WS_CAPTION) != WS_CAPTION) return;
  HDC dc = MakeWindowDc(root, false);
  const POINT client = ClientOffsetInRoot(root, root);
  RECT r{client.x + 5, client.x, 0, client.y};
  RECT w{};
  GetWindowRect(root, &w);
  r.right = w.right - w.left - client.x - 5;
  HGDIOBJ old = SelectObject(dc, DialogFontOf(root));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  const std::u16string title = TextOfWindow(root);
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
  DeleteDC(dc);
}

namespace {

// A picture button's image, centred in its client area `c`.
void DrawButtonImage(HWND hwnd, HDC dc, const RECT& c, bool icon) {
  HANDLE image = reinterpret_cast<HANDLE>(SendMessageW(hwnd, BM_GETIMAGE, icon ? IMAGE_ICON : IMAGE_BITMAP, 0));
  if (image == nullptr) return;
  if (icon) {
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    DrawIconEx(dc, (c.right - cx) / 2, (c.bottom - cy) / 2, static_cast<HICON>(image), cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  if (GetObjectW(image, sizeof bm, &bm) != sizeof bm) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = source != nullptr ? SelectObject(source, image) : nullptr;
  if (old != nullptr) {
    BitBlt(dc, (c.right - bm.bmWidth) / 2, (c.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
  }
  if (source != nullptr) DeleteDC(source);
}

}  // namespace

// The flat look of the platform's classes, drawn at BeginPaint.
void DrawDefaultLook(HWND hwnd, HDC dc) {
  const std::u16string cls = ClassOf(hwnd);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  RECT c{};
  GetClientRect(hwnd, &c);
  const COLORREF face = GetSysColor(COLOR_3DFACE), shadow = GetSysColor(COLOR_3DSHADOW);
  const COLORREF text = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  const std::u16string title = TextOfWindow(hwnd);
  auto draw = [&](RECT r, UINT format) {
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &r, format);
  };
  if (cls == u"#32770") {
    Fill(dc, c, face);
  } else if (cls == u"Button") {
    const DWORD type = style & BS_TYPEMASK;
    const LRESULT check = SendMessageW(hwnd, BM_GETCHECK, 0, 0);
    if (type == BS_OWNERDRAW) {
      Fill(dc, c, face);
    } else if (type == BS_GROUPBOX) {
      SIZE ext{};
      GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &ext);
      Frame(dc, RECT{0, ext.cy / 2, c.right, c.bottom}, shadow);
      if (!title.empty()) {
        Fill(dc, RECT{6, 0, 10 + ext.cx, ext.cy}, face);
        draw(RECT{8, 0, c.right - 8, ext.cy}, DT_SINGLELINE | DT_LEFT);
      }
    } else if (type == 2 || type == 3 || type == BS_3STATE || type == 6 || type == 4 || type == BS_AUTORADIOBUTTON) {
      const bool radio = type == 4 || type == BS_AUTORADIOBUTTON;
      const int top = (c.bottom - 13) / 2;
      if (radio) {
        HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        HPEN edge = CreatePen(PS_SOLID, 1, shadow);
        HGDIOBJ ob = SelectObject(dc, white), op = SelectObject(dc, edge);
        Ellipse(dc, 0, top, 13, top + 13);
        if (check & BST_CHECKED) {
          HBRUSH dot = CreateSolidBrush(text);
          SelectObject(dc, dot);
          SelectObject(dc, GetStockObject(NULL_PEN));
          Ellipse(dc, 4, top + 4, 10, top + 10);
          SelectObject(dc, white);
          DeleteObject(dot);
        }
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(white);
        DeleteObject(edge);
      } else {
        Fill(dc, RECT{0, top, 13, top + 13}, GetSysColor(COLOR_WINDOW));
        Frame(dc, RECT{0, top, 13, top + 13}, shadow);
        if (check & (BST_CHECKED | BST_INDETERMINATE)) {
          HPEN mark = CreatePen(PS_SOLID, 2, (check & BST_INDETERMINATE) ? shadow : text);
          HGDIOBJ op = SelectObject(dc, mark);
          MoveToEx(dc, 3, top + 6, nullptr);
          LineTo(dc, 5, top + 9);
          LineTo(dc, 10, top + 3);
          SelectObject(dc, op);
          DeleteObject(mark);
        }
      }
      draw(RECT{17, 0, c.right, c.bottom}, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    } else {
      Fill(dc, c, face);
      const bool isDefault = type == 1;
      Frame(dc, c, isDefault ? GetSysColor(COLOR_HIGHLIGHT) : shadow);
      if (isDefault) Frame(dc, RECT{1, 1, c.right - 1, c.bottom - 1}, GetSysColor(COLOR_HIGHLIGHT));
      // A picture button shows its image (BM_SETIMAGE), centred, and never
      // its text: the text is its name for tips and readers.
      if (style & (BS_BITMAP | BS_ICON)) DrawButtonImage(hwnd, dc, c, (style & BS_ICON) != 0);
      else draw(c, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
  } else if (cls == u"Edit") {
    const bool readOnly = (style & 0x0800) != 0;  // ES_READONLY
    Fill(dc, c, enabled && !readOnly ? GetSysColor(COLOR_WINDOW) : face);
    if ((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE)) Frame(dc, c, shadow);
    SetTextColor(dc, enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
    std::u16string shown = title;
    // A password edit shows its mask character for every character (the
    // character EM_SETPASSWORDCHAR gave, '*' for ES_PASSWORD); multiline
    // edits take no mask, as on the platform.
    const auto mask = static_cast<char16_t>(SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0));
    if (mask != 0 && !(style & ES_MULTILINE)) shown.assign(shown.size(), mask);
    RECT r{c.left + 2, c.top + 1, c.right - 2, c.bottom - 1};
    const UINT format = (style & ES_MULTILINE) ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, format | ((style & 1) ? DT_CENTER : 0) | ((style & 2) ? DT_RIGHT : 0));
  } else if (cls == u"Static") {
    const DWORD type = style & SS_TYPEMASK;
    SetTextColor(dc, enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
    if (type <= SS_RIGHT || type == 0x0B /* SS_SIMPLE */ || type == 0x0C /* SS_LEFTNOWORDWRAP */) {
      UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
      format |= type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
      format |= (type == 0x0B || type == 0x0C) ? DT_SINGLELINE : DT_WORDBREAK;
      if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
      draw(c, format);
    } else if (type == SS_ETCHEDHORZ) {
      Fill(dc, RECT{0, 0, c.right, 1}, shadow);
      Fill(dc, RECT{0, 1, c.right, 2}, GetSysColor(COLOR_3DHILIGHT));
    } else if (type == 0x11 /* SS_ETCHEDVERT */) {
      Fill(dc, RECT{0, 0, 1, c.bottom}, shadow);
      Fill(dc, RECT{1, 0, 2, c.bottom}, GetSysColor(COLOR_3DHILIGHT));
    } else if (type == 0x12 /* SS_ETCHEDFRAME */ || type == 0x07 /* SS_BLACKFRAME */ || type == 0x08 || type == 0x09) {
      Frame(dc, c, type == 0x07 ? GetSysColor(COLOR_WINDOWFRAME) : shadow);
    } else if (type == 0x04 /* SS_BLACKRECT */ || type == 0x05 || type == 0x06) {
      Fill(dc, c, type == 0x04 ? GetSysColor(COLOR_WINDOWFRAME) : type == 0x05 ? shadow : GetSysColor(COLOR_WINDOW));
    }
  }
}

namespace {

// One arrow button of a scroll bar: a face with a frame and a small filled
// triangle pointing `towards` (0 up, 1 down, 2 left, 3 right).
void DrawScrollArrow(HDC dc, const RECT& r, int towards, bool enabled) {
  Fill(dc, r, GetSysColor(COLOR_3DFACE));
  Frame(dc, r, GetSysColor(COLOR_3DSHADOW));
  const COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    // Row i of the triangle, from its point outwards.
    switch (towards) {
      case 0: Fill(dc, RECT{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, ink); break;
      case 1: Fill(dc, RECT{cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i}, ink); break;
      case 2: Fill(dc, RECT{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, ink); break;
      default: Fill(dc, RECT{cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1}, ink); break;
    }
  }
}

void DrawOneScrollBar(HWND hwnd, HDC dc, const RECT& r, int bar) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &si);
  const long long units = std::max<long long>(1, static_cast<long long>(si.nMax) - si.nMin + 1);
  const bool needed = si.nPage > 0 ? units > si.nPage : si.nMax > si.nMin;
  const bool enabled = needed && IsWindowEnabled(hwnd);
  const bool vertical = bar == SB_VERT;
  const int arrow = vertical ? std::min<LONG>(r.right - r.left, (r.bottom - r.top) / 2)
                             : std::min<LONG>(r.bottom - r.top, (r.right - r.left) / 2);
  Fill(dc, r, RGB(0xF0, 0xF0, 0xF0));
  RECT first = r, last = r;
  if (vertical) {
    first.bottom = r.top + arrow;
    last.top = r.bottom - arrow;
  } else {
    first.right = r.left + arrow;
    last.left = r.right - arrow;
  }
  DrawScrollArrow(dc, first, vertical ? 0 : 2, enabled);
  DrawScrollArrow(dc, last, vertical ? 1 : 3, enabled);
  if (!enabled) return;
  // The thumb: as long as the page is of the range, where the position is.
  const int start = vertical ? first.bottom : first.right, end = vertical ? last.top : last.left;
  const int shaft = std::max(1, end - start);
  const int thumb = std::max(arrow / 2, static_cast<int>(shaft * std::min<long long>(units, si.nPage > 0 ? si.nPage : 1) / units));
  const int maxPos = std::max(si.nMin, si.nPage > 0 ? si.nMax - static_cast<int>(si.nPage) + 1 : si.nMax);
  const int range = std::max(1, maxPos - si.nMin);
  const int at = start + static_cast<int>(static_cast<long long>(std::max(0, shaft - thumb)) * (si.nPos - si.nMin) / range);
  const RECT t = vertical ? RECT{r.left + 1, at, r.right - 1, at + thumb} : RECT{at, r.top + 1, at + thumb, r.bottom - 1};
  Fill(dc, t, GetSysColor(COLOR_3DSHADOW));
}

}  // namespace

// A window's own scroll bars, in the frame beside its client area.
void DrawScrollBars(HWND hwnd) {
  DWORD style = 0;
  if (user::ScrollBarShown(hwnd, SB_VERT)) style |= WS_VSCROLL;
  if (user::ScrollBarShown(hwnd, SB_HORZ)) style |= WS_HSCROLL;
  if (style == 0) return;
  RECT w{}, c{};
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  const LONG left = o.x - w.left, top = o.y - w.top;
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  HDC dc = MakeWindowDc(hwnd, false);
  if (dc == nullptr) return;
  if (style & WS_VSCROLL) DrawOneScrollBar(hwnd, dc, RECT{left + c.right, top, left + c.right + cx, top + c.bottom}, SB_VERT);
  if (style & WS_HSCROLL) DrawOneScrollBar(hwnd, dc, RECT{left, top + c.bottom, left + c.right, top + c.bottom + cy}, SB_HORZ);
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    Fill(dc, RECT{left + c.right, top + c.bottom, left + c.right + cx, top + c.bottom + cy}, GetSysColor(COLOR_3DFACE));
  }
  DeleteDC(dc);
}

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// Whether the text that DrawDefaultLook draws for a static, a push button,
// a check box, a radio button or a group box does not fit the box it is
// drawn in, in the window's font: a line wider than the box (a push
// button's text inside its frame), or a static's wrapped lines more than
// its box shows (a line shows when the box holds its ascent). The same
// boxes and formats as the drawing. Statics that cut their text with an
// ellipsis on purpose, picture buttons, owner-drawn controls and empty
// texts are never clipped.
bool LookTextClipped(HWND hwnd) {
  const std::u16string cls = ClassOf(hwnd);
  if (cls != u"Button" && cls != u"Static") return false;
  const std::u16string title = TextOfWindow(hwnd);
  if (title.empty()) return false;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  RECT c{};
  GetClientRect(hwnd, &c);
  RECT box{};
  UINT format = DT_SINGLELINE;
  if (cls == u"Button") {
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) {
      box = RECT{8, 0, c.right - 8, c.bottom};
    } else if (type == 2 || type == 3 || type == BS_3STATE || type == 6 || type == 4 || type == BS_AUTORADIOBUTTON) {
      box = RECT{17, 0, c.right, c.bottom};
    } else if (type <= BS_DEFPUSHBUTTON && !(style & (BS_BITMAP | BS_ICON))) {
      box = RECT{1, 1, c.right - 1, c.bottom - 1};
    } else {
      return false;  // picture buttons (their text is not drawn), owner-drawn and the rest
    }
  } else {
    const DWORD type = style & SS_TYPEMASK;
    if (!(type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)) return false;
    if (style & 0xC000) return false;  // SS_ENDELLIPSIS, SS_PATHELLIPSIS, SS_WORDELLIPSIS
    box = c;
    format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    format |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE)) ? DT_SINGLELINE : DT_WORDBREAK;
  }
  HDC dc = MakeWindowDc(hwnd, true);
  if (dc == nullptr) return false;
  if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const LONG width = box.right - box.left, height = box.bottom - box.top;
  RECT needed{0, 0, width, 0};
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &needed, format | DT_CALCRECT);
  DeleteDC(dc);
  if (needed.right - needed.left > width) return true;
  if (format & DT_SINGLELINE) return false;
  const LONG line = std::max<LONG>(1, tm.tmHeight);
  const LONG lines = (needed.bottom - needed.top + line - 1) / line;
  const LONG shown = height < tm.tmAscent ? 0 : (height - tm.tmAscent) / line + 1;
  return lines > shown;
}

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

HDC GetDC(HWND hWnd) {
  if (hWnd == nullptr) return g::CreateScreenDc(false);
  return g::MakeWindowDc(hWnd, true);
}

HDC GetWindowDC(HWND hWnd) {
  if (hWnd == nullptr) return g::CreateScreenDc(false);
  return g::MakeWindowDc(hWnd, false);
}

int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC) ? 1 : 0; }

HWND WindowFromDC(HDC hDC) {
  g::DcPtr dc = g::FindDc(hDC);
  return dc ? dc->window : nullptr;
}

namespace qvplat::gdi {

HDC BeginPaintDc(HWND hwnd, PAINTSTRUCT* ps) {
  HDC dc = MakeWindowDc(hwnd, true);
  if (dc == nullptr) return nullptr;
  ps->hdc = dc;
  ps->fErase = FALSE;
  // A dialog's face comes first, so that its own WM_ERASEBKGND paints over
  // it; a control's look comes after the erase.
  const bool dialog = ClassOf(hwnd) == u"#32770";
  // The platform's own classes draw their text in the window's font (the
  // system font when none was set); the DC handed out keeps the defaults.
  auto look = [&] {
    SaveDC(dc);
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) SelectObject(dc, font);
    DrawDefaultLook(hwnd, dc);
    RestoreDC(dc, -1);
  };
  if (dialog) look();
  if (SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0) ps->fErase = TRUE;
  if (!dialog) look();
  DrawScrollBars(hwnd);
  return dc;
}

void EndPaintDc(const PAINTSTRUCT* ps) {
  if (ps != nullptr && ps->hdc != nullptr) DeleteDC(ps->hdc);
}

// Paints a top-level window and its visible descendants into its surface:
// the frame and caption, then WM_PAINT to each window, parents first and
// siblings from the bottom of the z-order up.
void PaintWindowTree(HWND root) {
  auto surface = SurfaceOf(root);
  if (!surface) return;
  DrawFrame(root, *surface);
  DrawCaption(root);
  std::vector<HWND> order{root};
  // A window is pictured as it would show: its own WS_VISIBLE counts, not
  // whether the dialog has been shown yet.
  auto shown = [](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0; };
  for (size_t i = 0; i < order.size(); ++i) {
    SendMessageW(order[i], WM_PAINT, 0, 0);
    std::vector<HWND> children;
    for (HWND child = GetWindow(order[i], GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      children.push_back(child);
    // Overlapping siblings show as the platform paints them: its queue
    // hands out WM_PAINT from the top of the Z order down (the first child
    // first), and a child draws over the siblings above it unless it has
    // WS_CLIPSIBLINGS, which keeps it out of them. So the clipped children
    // go first, the lowest first (the top one wins among them), then the
    // others in the queue's order (each over everything painted before).
    auto clipped = [](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_CLIPSIBLINGS) != 0; };
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (shown(*it) && clipped(*it)) order.push_back(*it);
    for (HWND child : children)
      if (shown(child) && !clipped(child)) order.push_back(child);
  }
}

}  // namespace qvplat::gdi
