/*
 * Routes a window's messages to a C++ object. Install stores the object in a window property and
 * swaps in SubClassWindowProc, which looks the object up for each message and calls its
 * WindowProc; the base version then calls the replaced procedure. The link ends at WM_DESTROY or
 * in the destructor, whichever comes first. The property is a raw pointer, so the object must live
 * as long as the property names it.
 */
#include "ui/display/controls/subclassbase.h"

#include "framework/util/edgeguard.h"

namespace Qvpf {

namespace {
CSubClassBase* RecordOf(HWND window) { return static_cast<CSubClassBase*>(GetPropW(window, kSubClassProperty)); }
}  // namespace

CSubClassBase::~CSubClassBase() {
  // A record displaced by a later Install is no longer in the property and must leave the window
  // alone.
  if (m_window == nullptr || !IsWindow(m_window) || RecordOf(m_window) != this) return;
  // If other code has put its own procedure on the window since, writing m_previous back would cut
  // that procedure out.
  if (m_previous != nullptr &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_window, GWLP_WNDPROC)) == &SubClassWindowProc)
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
  RemovePropW(m_window, kSubClassProperty);
}

LRESULT CSubClassBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_previous != nullptr) return CallWindowProcW(m_previous, window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

bool CSubClassBase::Install(HWND window) {
  if (window == nullptr) return false;
  m_window = window;
  CSubClassBase* earlier = RecordOf(window);
  // The property goes in before the procedure is swapped, so that the first message through
  // SubClassWindowProc already finds a record.
  SetPropW(window, kSubClassProperty, this);
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  // Recording SubClassWindowProc as its own predecessor would make WindowProc call it again
  // without end.
  if (current != &SubClassWindowProc) {
    m_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubClassWindowProc)));
  } else if (earlier != nullptr && earlier != this) {
    // Subclassed a second time: without the earlier record's procedure
    // the window's own procedure would get no message and would not be
    // put back at WM_DESTROY.
    m_previous = earlier->m_previous;
  }
  return true;
}

LRESULT SubClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CSubClassBase* record = RecordOf(window);
  if (record == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = GuardEdge("a subclassed window's procedure", static_cast<LRESULT>(0),
                                   [&] { return record->WindowProc(window, message, wParam, lParam); });
  // Cleanup follows the dispatch, so the record and the old procedure still see WM_DESTROY. The
  // record is read again here and must not delete itself while handling that message.
  if (message == WM_DESTROY && record->m_window != nullptr) {
    if (record->m_previous != nullptr)
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->m_previous));
    RemovePropW(window, kSubClassProperty);
  }
  return result;
}

}  // namespace Qvpf
