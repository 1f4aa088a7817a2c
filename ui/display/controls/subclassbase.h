// The record through which a page, tree view or page button receives the
// messages of a window it does not own: the window property
// "QvpfSubClassInfo" points to the record, and one shared procedure
// (SubClassWindowProc) hands each message to the record's WindowProc. The
// base passes every message on to the procedure the window had before.
// When the window is destroyed the old procedure is put back and the
// property removed.
#pragma once

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

// The window property that holds the record.
inline constexpr const WCHAR* kSubClassProperty = WSTR("QvpfSubClassInfo");

class CSubClassBase {
 public:
  CSubClassBase() = default;
  CSubClassBase(const CSubClassBase&) = delete;
  CSubClassBase& operator=(const CSubClassBase&) = delete;
  // A record that ends before its window leaves it as it found it: the
  // property would otherwise point to freed memory.
  virtual ~CSubClassBase();

  // The message for the record's owner; the base hands it to the recorded
  // procedure (DefWindowProcW without one).
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // False for a null window. A window already running the shared procedure
  // keeps it: the new record takes the property and the procedure the
  // earlier record had recorded.
  bool Install(HWND window);

  HWND GetWindow() const { return m_window; }
  WNDPROC GetPreviousProc() const { return m_previous; }

 private:
  friend LRESULT SubClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  WNDPROC m_previous = nullptr;
};

LRESULT SubClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Qvpf
