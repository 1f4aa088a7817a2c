// The child window under a point: the direct children of a window in
// z-order, skipping what the flags name.
#include "platform/user/user_internal.h"

HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
  using namespace qvplat::user;
  if (!Find(hwnd)) return nullptr;
  RECT client{};
  GetClientRect(hwnd, &client);
  if (pt.x < client.left || pt.x >= client.right || pt.y < client.top || pt.y >= client.bottom) return nullptr;
  std::vector<HWND> children;
  {
    std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
    children = FindQuiet(hwnd)->children;
  }
  for (HWND child : children) {
    WindowPtr w = FindQuiet(child);
    if (!w) continue;
    const RECT& r = w->rect;  // in the parent's client coordinates
    if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    return child;
  }
  return hwnd;
}
