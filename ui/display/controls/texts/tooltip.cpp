/*
 * Makes one tool-tip window and manages its tools by sending it TOOLINFOW records built by Record.
 * Create must run first, since it sets the parent, the record size and the window that the other
 * methods use. A rectangle tool is known by the caller's id and a window tool by its handle; later
 * updates must name the same one to reach the tool.
 */
#include "ui/display/controls/texts/tooltip.h"

#include "framework/feature/systemfeatures.h"
#include "platform/commctrl.h"
#include "ui/display/moduleactctx.h"
#include "ui/system/modulehandle.h"

namespace Qvpf {

namespace {
// Operating-system class 1 knows the tool record without its last
// reserved member only.
constexpr int32_t kOsClassOldest = 1;
}  // namespace

TOOLINFOW CToolTip::Record(UINT flags, UINT_PTR id) const {
  TOOLINFOW info{};
  // Taken from the stored size, not from sizeof, because a tool-tip control refuses a record
  // larger than the one it knows.
  info.cbSize = m_toolInfoSize;
  info.uFlags = flags;
  info.hwnd = m_parent;
  info.uId = id;
  return info;
}

bool CToolTip::Create(HWND parent, int32_t maxTipWidth) {
  m_parent = parent;
  // On 64-bit Windows the members up to lParam take 4+4+8+8+16+8+8+8 = 64 bytes; the reserved
  // pointer makes it 72.
  m_toolInfoSize = GetOsClass() == kOsClassOldest ? kToolInfoSizeClass1 : kToolInfoSize;
  HANDLE context = CreateModuleActCtx();
  {
    // The context decides which common controls library serves the calls below, so it must cover
    // both the initialisation and the window's creation. The block ends before the context is
    // released.
    CActCtxScope scope(context);
    INITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof init;
    init.dwICC = 0xFF;
    InitCommonControlsEx(&init);
    m_window = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                               prnui::ModuleHandle(), nullptr);
  }
  // Without a context the window is still attempted, and there is nothing to release.
  if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
  if (m_window == nullptr) return false;
  if (maxTipWidth != 0) SendMessageW(m_window, TTM_SETMAXTIPWIDTH, 0, maxTipWidth);
  return true;
}

bool CToolTip::AddRectTool(UINT_PTR id, const RECT& rect, LPCWSTR text) {
  // TTF_SUBCLASS lets the control watch the parent's mouse messages itself, so the dialog need not
  // relay them.
  TOOLINFOW info = Record(TTF_SUBCLASS, id);
  info.rect = rect;
  info.lpszText = const_cast<LPWSTR>(text);
  return SendMessageW(m_window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

bool CToolTip::AddWindowTool(HWND window, LPCWSTR text) {
  // TTF_IDISHWND makes the control read the id as a window handle and use that whole window as the
  // tool, so no rectangle is set.
  TOOLINFOW info = Record(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(window));
  info.lpszText = const_cast<LPWSTR>(text);
  return SendMessageW(m_window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

bool CToolTip::AddTool(HWND window) {
  TOOLINFOW info = Record(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(window));
  info.hinst = prnui::ModuleHandle();
  info.lpszText = LPSTR_TEXTCALLBACKW;
  return SendMessageW(m_window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTip::UpdateWindowToolText(HWND window, LPCWSTR text) {
  TOOLINFOW info = Record(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(window));
  info.hinst = prnui::ModuleHandle();
  info.lpszText = const_cast<LPWSTR>(text);
  SendMessageW(m_window, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  // Redraws a tip that is already showing, which would otherwise keep the old text on screen.
  SendMessageW(m_window, TTM_UPDATE, 0, 0);
}

LRESULT CToolTip::UpdateRectToolText(UINT_PTR id, LPCWSTR text) {
  TOOLINFOW info = Record(TTF_SUBCLASS, id);
  info.lpszText = const_cast<LPWSTR>(text);
  return SendMessageW(m_window, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT CToolTip::MoveRectTool(UINT_PTR id, const RECT& rect) {
  // The parent and id are enough to find the tool, so no flags are passed. The rectangle is in the
  // parent's client coordinates.
  TOOLINFOW info = Record(0, id);
  info.rect = rect;
  return SendMessageW(m_window, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace Qvpf
