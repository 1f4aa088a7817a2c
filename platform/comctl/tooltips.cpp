// Tooltips ("tooltips_class32"): tools, each a window (TTF_IDISHWND) or a
// rectangle of a window, with a text that is kept, a string resource, or
// asked for on showing (LPSTR_TEXTCALLBACKW: TTN_GETDISPINFOW to the tool's
// window, idFrom the tool's id). The tooltip learns where the mouse is from
// TTM_RELAYEVENT (the dispatch of a mouse message relays it for TTF_SUBCLASS
// tools, as the subclassing does) and shows the tip after the initial delay,
// or at once for TTM_POPUP; a shown tip goes after the autopop delay, and
// comes again only once the mouse has left the tool. The text the owner gives back is read within the limits of
// the notification's own buffer when it is left there.
#include <algorithm>
#include <mutex>

#include "platform/comctl/comctl_internal.h"
#include "platform/internal.h"
#include "platform/winmodule.h"

namespace qvplat::user {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr size_t kLegacyTextBuffer = 80;
constexpr LONG kCursorClearance = 20;  // the arrow cursor's height below its hot spot  // TTM_GETTEXTW without a size

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE instance = nullptr;
  std::u16string text;
  bool callback = false;
  UINT resourceId = 0;
  LPARAM param = 0;
};

struct TooltipState : ControlState {
  std::vector<Tool> tools;
  int current = -1;
  bool active = true;
  bool shown = false;
  bool timedOut = false;  // the current tool's tip went after the autopop delay
  bool mouseKnown = false;  // a relayed move over the current tool: the tip goes below the mouse
  POINT mouseAt{};          // its screen point
  int maxWidth = -1;
  int delays[4] = {500, 500, 5000, 500};  // automatic, reshow, autopop, initial
  std::u16string shownText;
  HFONT statusFont = nullptr;  // made when no font was given; the tooltip's own
  ~TooltipState() override {
    if (statusFont != nullptr) DeleteObject(statusFont);
  }
};

// Every tip shown, for the tests and the host's trace.
struct ShownTipLog {
  std::mutex lock;
  std::vector<std::u16string> texts;
};
ShownTipLog& ShownLog() {
  static ShownTipLog log;
  return log;
}

bool SameTool(const Tool& t, const TOOLINFOW* info) { return t.hwnd == info->hwnd && t.id == info->uId; }

int FindTool(const TooltipState* s, const TOOLINFOW* info) {
  if (info == nullptr) return -1;
  for (size_t i = 0; i < s->tools.size(); ++i)
    if (SameTool(s->tools[i], info)) return static_cast<int>(i);
  return -1;
}

bool SizeOk(const TOOLINFOW* info) { return info != nullptr && info->cbSize >= TTTOOLINFOW_V1_SIZE; }

void SetToolText(Tool* t, const TOOLINFOW* info) {
  t->callback = false;
  t->resourceId = 0;
  t->text.clear();
  if (info->lpszText == LPSTR_TEXTCALLBACKW) {
    t->callback = true;
  } else if (info->lpszText != nullptr && IS_INTRESOURCE(info->lpszText)) {
    t->resourceId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info->lpszText));
  } else if (info->lpszText != nullptr) {
    t->text = info->lpszText;
  }
}

std::u16string LoadText(HINSTANCE instance, UINT id) {
  WCHAR buffer[1024] = {};
  const int n = LoadStringW(instance, id, buffer, 1024);
  return n > 0 ? std::u16string(buffer, static_cast<size_t>(n)) : std::u16string();
}

void FillInfo(const Tool& t, TOOLINFOW* out, bool copyText, size_t textRoom) {
  out->uFlags = t.flags;
  out->hwnd = t.hwnd;
  out->uId = t.id;
  out->rect = t.rect;
  out->hinst = t.instance;
  if (out->cbSize >= sizeof(TOOLINFOW)) out->lParam = t.param;
  if (!copyText) return;
  if (t.callback) {
    out->lpszText = LPSTR_TEXTCALLBACKW;
  } else if (t.resourceId != 0) {
    out->lpszText = reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(t.resourceId));
  } else if (out->lpszText != nullptr && !IS_INTRESOURCE(out->lpszText) && textRoom > 0) {
    const size_t n = std::min(t.text.size(), textRoom - 1);
    std::copy_n(t.text.data(), n, out->lpszText);
    out->lpszText[n] = 0;
  }
}

// The text a tool shows now: asked of its window for a callback tool.
std::u16string TextFor(HWND hwnd, TooltipState* s, int index) {
  Tool& t = s->tools[static_cast<size_t>(index)];
  if (t.resourceId != 0) return LoadText(t.instance, t.resourceId);
  if (!t.callback) return t.text;
  NMTTDISPINFOW nm{};
  nm.lpszText = nm.szText;
  nm.uFlags = t.flags;
  nm.lParam = t.param;
  nm.hdr.hwndFrom = hwnd;
  nm.hdr.idFrom = t.id;
  nm.hdr.code = TTN_GETDISPINFOW;
  const HWND owner = t.hwnd;
  SendMessageW(owner, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm));
  if (!IsWindow(hwnd) || index >= static_cast<int>(s->tools.size())) return {};
  std::u16string text;
  const auto* begin = reinterpret_cast<const BYTE*>(&nm);
  const auto* at = reinterpret_cast<const BYTE*>(nm.lpszText);
  if (nm.lpszText == nullptr) {
    return {};
  } else if (IS_INTRESOURCE(nm.lpszText)) {
    text = LoadText(nm.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(nm.lpszText)));
  } else if (at >= begin && at < begin + sizeof nm) {
    // Left in the notification: read no further than its text buffer.
    const auto* buffer = reinterpret_cast<const BYTE*>(nm.szText);
    if (at < buffer || at >= buffer + sizeof nm.szText) return {};
    const size_t room = static_cast<size_t>(buffer + sizeof nm.szText - at) / sizeof(WCHAR);
    const WCHAR* p = nm.lpszText;
    size_t n = 0;
    while (n < room && p[n] != 0) ++n;
    text.assign(p, n);
  } else {
    text = nm.lpszText;
  }
  if (nm.uFlags & TTF_DI_SETITEM) {
    t.callback = false;
    t.text = text;
  }
  return text;
}

void Pop(HWND hwnd, TooltipState* s) {
  KillTimer(hwnd, kShowTimer);
  KillTimer(hwnd, kPopTimer);
  if (!s->shown) return;
  s->shown = false;
  ShowWindow(hwnd, SW_HIDE);
  if (s->current >= 0 && s->current < static_cast<int>(s->tools.size())) {
    NMHDR nm{hwnd, s->tools[static_cast<size_t>(s->current)].id, TTN_POP};
    SendMessageW(s->tools[static_cast<size_t>(s->current)].hwnd, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
  }
}

LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The control a tool stands over: the window itself for TTF_IDISHWND.
HWND ControlOf(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd; }
// A tool of the control's own (its notifications go to the control, as a
// list view's tooltip's do), not one that its parent keeps for it.
bool OwnTool(const Tool& t) { return t.hwnd == ControlOf(t); }

// The other tooltips of the thread with the tool they stand on now.
template <typename Visit>
void ForOtherTooltips(HWND hwnd, Visit visit) {
  for (const WindowPtr& top : TopLevelWindows()) {
    if (top->handle == hwnd || top->cls->proc != &TooltipProc || top->thread != std::this_thread::get_id()) continue;
    TooltipState* o = StateOf<TooltipState>(top->handle);
    if (o == nullptr || o->current < 0 || o->current >= static_cast<int>(o->tools.size())) continue;
    visit(top->handle, o, o->tools[static_cast<size_t>(o->current)]);
  }
}

// A control's own tips come before the one its parent keeps for the whole
// control: with the mouse over a part that has a tip of its own (a list
// view's row), that one shows and the parent's stays hidden.
bool OwnTipShowsInstead(HWND hwnd, const Tool& t) {
  if (OwnTool(t)) return false;
  bool instead = false;
  ForOtherTooltips(hwnd, [&](HWND other, TooltipState* o, const Tool& own) {
    if (instead || !OwnTool(own) || ControlOf(own) != ControlOf(t) || !o->active) return;
    instead = o->shown || !TextFor(other, o, o->current).empty();
  });
  return instead;
}

void Show(HWND hwnd, TooltipState* s) {
  KillTimer(hwnd, kShowTimer);
  if (!s->active || s->current < 0 || s->current >= static_cast<int>(s->tools.size())) return;
  if (OwnTipShowsInstead(hwnd, s->tools[static_cast<size_t>(s->current)])) return;
  const std::u16string text = TextFor(hwnd, s, s->current);
  if (!IsWindow(hwnd) || text.empty() || s->current < 0) return;
  if (OwnTool(s->tools[static_cast<size_t>(s->current)])) {
    const HWND control = ControlOf(s->tools[static_cast<size_t>(s->current)]);
    std::vector<std::pair<HWND, TooltipState*>> covered;
    ForOtherTooltips(hwnd, [&](HWND other, TooltipState* o, const Tool& tool) {
      if (o->shown && !OwnTool(tool) && ControlOf(tool) == control) covered.emplace_back(other, o);
    });
    for (auto& [other, o] : covered) Pop(other, o);
  }
  // A tip redrawn with the text it shows already is not shown again.
  const bool fresh = !s->shown || text != s->shownText;
  s->shownText = text;
  SetWindowTextW(hwnd, text.c_str());
  const Tool& t = s->tools[static_cast<size_t>(s->current)];
  NMHDR nm{hwnd, t.id, TTN_SHOW};
  const bool placed = SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm)) != 0;
  if (!IsWindow(hwnd)) return;
  if (!placed) {
    // Measured in the font the tip draws with: the one it was given, else
    // the screen's status font, as the platform's tips take it.
    if (SendMessageW(hwnd, WM_GETFONT, 0, 0) == 0) {
      if (s->statusFont == nullptr) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
          s->statusFont = CreateFontIndirectW(&metrics.lfStatusFont);
      }
      const HGDIOBJ font = s->statusFont != nullptr ? static_cast<HGDIOBJ>(s->statusFont) : GetStockObject(DEFAULT_GUI_FONT);
      SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = nullptr;
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)); font != nullptr && dc != nullptr)
      old = SelectObject(dc, font);
    SIZE e{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &e);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    const int width = s->maxWidth > 0 ? std::min<int>(e.cx, s->maxWidth) : e.cx;
    // Below the mouse, clear of the cursor, as a person sees tips come;
    // shown by TTM_POPUP alone, below the tool.
    POINT at{};
    if (s->mouseKnown) {
      // The arrow's visible height below its hot spot: 20 of its 32 pixels.
      at = POINT{s->mouseAt.x, s->mouseAt.y + GetSystemMetrics(SM_CYCURSOR) * 5 / 8};
    } else {
      RECT r{};
      if (t.flags & TTF_IDISHWND) GetWindowRect(reinterpret_cast<HWND>(t.id), &r);
      else {
        r = t.rect;
        MapWindowPoints(t.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
      }
      at = POINT{r.left, r.bottom + 2};
    }
    SetWindowPos(hwnd, nullptr, at.x, at.y, width + 8, e.cy + 4, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, SW_SHOWNA);
  s->shown = true;
  if (s->delays[TTDT_AUTOPOP] > 0) SetTimer(hwnd, kPopTimer, static_cast<UINT>(s->delays[TTDT_AUTOPOP]), nullptr);
  if (!fresh) return;
  ShownTipLog& log = ShownLog();
  std::lock_guard<std::mutex> guard(log.lock);
  log.texts.push_back(text);
}

// The tool under a mouse message, or -1.
int ToolAt(const TooltipState* s, const MSG& m) {
  POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  for (size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& t = s->tools[i];
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == m.hwnd) return static_cast<int>(i);
      continue;
    }
    if (t.hwnd != m.hwnd) continue;
    if (p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top && p.y < t.rect.bottom) return static_cast<int>(i);
  }
  return -1;
}

LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TooltipState* s = StateOf<TooltipState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
  switch (msg) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case TTM_ADDTOOLW: {
      if (!SizeOk(info)) return FALSE;
      Tool t;
      t.flags = info->uFlags;
      t.hwnd = info->hwnd;
      t.id = info->uId;
      t.rect = info->rect;
      t.instance = info->hinst;
      if (info->cbSize >= sizeof(TOOLINFOW)) t.param = info->lParam;
      SetToolText(&t, info);
      const int existing = FindTool(s, info);
      if (existing >= 0) s->tools[static_cast<size_t>(existing)] = std::move(t);
      else s->tools.push_back(std::move(t));
      return TRUE;
    }
    case TTM_DELTOOLW: {
      if (!SizeOk(info)) return 0;
      const int at = FindTool(s, info);
      if (at < 0) return 0;
      if (at == s->current) {
        Pop(hwnd, s);
        s->current = -1;
      } else if (at < s->current) {
        --s->current;
      }
      s->tools.erase(s->tools.begin() + at);
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      if (!SizeOk(info)) return 0;
      const int at = FindTool(s, info);
      if (at >= 0) s->tools[static_cast<size_t>(at)].rect = info->rect;
      return 0;
    }
    case TTM_GETTOOLINFOW:
    case TTM_SETTOOLINFOW: {
      if (!SizeOk(info)) return FALSE;
      const int at = FindTool(s, info);
      if (at < 0) return FALSE;
      Tool& t = s->tools[static_cast<size_t>(at)];
      if (msg == TTM_SETTOOLINFOW) {
        t.flags = info->uFlags;
        t.rect = info->rect;
        t.instance = info->hinst;
        if (info->cbSize >= sizeof(TOOLINFOW)) t.param = info->lParam;
        SetToolText(&t, info);
      } else {
        FillInfo(t, info, true, kLegacyTextBuffer);
      }
      return TRUE;
    }
    case TTM_ENUMTOOLSW:
      if (!SizeOk(info) || wParam >= s->tools.size()) return FALSE;
      FillInfo(s->tools[wParam], info, true, kLegacyTextBuffer);
      return TRUE;
    case TTM_GETCURRENTTOOLW:
      if (s->current < 0 || !s->shown) return FALSE;
      if (SizeOk(info)) FillInfo(s->tools[static_cast<size_t>(s->current)], info, true, kLegacyTextBuffer);
      return TRUE;
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(s->tools.size());
    case TTM_GETTEXTW: {
      if (!SizeOk(info) || info->lpszText == nullptr) return 0;
      const int at = FindTool(s, info);
      if (at < 0) {
        info->lpszText[0] = 0;
        return 0;
      }
      const size_t room = wParam != 0 ? static_cast<size_t>(wParam) : kLegacyTextBuffer;
      const std::u16string text = TextFor(hwnd, s, at);
      const size_t n = std::min(text.size(), room - 1);
      std::copy_n(text.data(), n, info->lpszText);
      info->lpszText[n] = 0;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      if (!SizeOk(info)) return 0;
      const int at = FindTool(s, info);
      if (at < 0) return 0;
      s->tools[static_cast<size_t>(at)].instance = info->hinst;
      SetToolText(&s->tools[static_cast<size_t>(at)], info);
      if (s->shown && at == s->current) Show(hwnd, s);
      return 0;
    }
    case TTM_UPDATE:
      if (s->shown) Show(hwnd, s);
      return 0;
    case TTM_ACTIVATE:
      s->active = wParam != 0;
      if (!s->active) Pop(hwnd, s);
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int old = s->maxWidth;
      s->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return s->maxWidth;
    case TTM_SETDELAYTIME: {
      const int ms = static_cast<short>(LOWORD(lParam));
      if (wParam == TTDT_AUTOMATIC) {
        const int base = ms < 0 ? 500 : ms;
        s->delays[TTDT_INITIAL] = base;
        s->delays[TTDT_RESHOW] = base / 5;
        s->delays[TTDT_AUTOPOP] = base * 10;
      } else if (wParam <= TTDT_INITIAL) {
        s->delays[wParam] = ms < 0 ? 500 : ms;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wParam <= TTDT_INITIAL ? s->delays[wParam] : 0;
    case TTM_RELAYEVENT: {
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      if (m == nullptr) return 0;
      if (m->message == WM_MOUSEMOVE) {
        const int at = ToolAt(s, *m);
        if (at != s->current) {
          Pop(hwnd, s);
          s->current = at;
          s->timedOut = false;
        }
        POINT screen{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
        s->mouseKnown = at >= 0 && ClientToScreen(m->hwnd, &screen);
        if (s->mouseKnown && !s->shown) s->mouseAt = screen;
        if (at >= 0 && !s->shown && !s->timedOut) SetTimer(hwnd, kShowTimer, static_cast<UINT>(s->delays[TTDT_INITIAL]), nullptr);
      } else if (m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN) {
        Pop(hwnd, s);
      }
      return 0;
    }
    case TTM_POPUP:
      Show(hwnd, s);
      return 0;
    case TTM_POP:
      Pop(hwnd, s);
      return 0;
    case WM_TIMER:
      if (wParam == kShowTimer) {
        Show(hwnd, s);
      } else if (wParam == kPopTimer) {
        Pop(hwnd, s);
        s->timedOut = true;
      }
      return 0;
    case WM_PAINT: {
      ControlPaint paint(hwnd);
      HDC dc = paint.Dc();
      const RECT c = paint.Client();
      FillSolid(dc, c, GetSysColor(COLOR_INFOBK));
      FrameSolid(dc, c, GetSysColor(COLOR_WINDOWFRAME));
      UINT format = DT_NOPREFIX;
      format |= s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
      DrawLabel(dc, s->shownText, RECT{4, 2, c.right - 4, c.bottom - 2}, format, GetSysColor(COLOR_INFOTEXT));
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string DescribeTooltip(HWND hwnd) {
  std::string out = "tools=" + std::to_string(SendMessageW(hwnd, TTM_GETTOOLCOUNT, 0, 0));
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  if (SendMessageW(hwnd, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info))) out += " shown";
  return out;
}

[[maybe_unused]] const bool kTooltipRegistered = [] {
  RegisterReset([] {
    ShownTipLog& log = ShownLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.texts.clear();
  });
  RegisterSystemClass(TOOLTIPS_CLASSW, &TooltipProc, 0, 0);
  RegisterTreeDescriber(TOOLTIPS_CLASSW, &DescribeTooltip);
  return true;
}();

}  // namespace

void RelayMouseToTooltips(const MSG& m) {
  for (HWND tip : AllTooltips()) {
    TooltipState* s = StateOf<TooltipState>(tip);
    if (s == nullptr) continue;
    const bool watching = std::any_of(s->tools.begin(), s->tools.end(), [&](const Tool& t) {
      return (t.flags & TTF_SUBCLASS) && ControlOf(t) == m.hwnd;
    });
    if (watching) {
      SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    } else if (m.message == WM_MOUSEMOVE && s->current >= 0 && s->current < static_cast<int>(s->tools.size()) &&
               (s->tools[static_cast<size_t>(s->current)].flags & TTF_SUBCLASS)) {
      // The mouse left the subclassed tool for a window this tooltip does
      // not watch.
      Pop(tip, s);
      s->current = -1;
      s->timedOut = false;
    }
  }
}

std::vector<HWND> AllTooltips() {
  std::vector<HWND> out;
  for (const WindowPtr& top : TopLevelWindows()) {
    if (top->cls->proc == &TooltipProc && top->thread == std::this_thread::get_id()) out.push_back(top->handle);
  }
  return out;
}

}  // namespace qvplat::user

namespace qvplat::test {

std::vector<std::u16string> ShownTips() {
  auto& log = user::ShownLog();
  std::lock_guard<std::mutex> guard(log.lock);
  return log.texts;
}

void ClearShownTips() {
  auto& log = user::ShownLog();
  std::lock_guard<std::mutex> guard(log.lock);
  log.texts.clear();
}

}  // namespace qvplat::test
