// One window of the platform's tool-tip class for a display: made when the
// display's dialog window is attached, a child of it (it ends with the
// dialog), with each control window registered as a tool whose text is
// asked of the display when the tip shows (TTN_GETDISPINFOW).
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

// The tool record's size: without its last reserved member on operating-
// system class 1, with it everywhere else.
inline constexpr UINT kToolInfoSizeClass1 = 64;
inline constexpr UINT kToolInfoSize = 72;

class CToolTip {
 public:
  CToolTip() = default;
  CToolTip(const CToolTip&) = delete;
  CToolTip& operator=(const CToolTip&) = delete;

  // 1
  virtual ~CToolTip() = default;
  // 2: the window, inside the plug-in's activation context; a maximum tip
  // width other than 0 makes long tips wrap. False when the window cannot
  // be made.
  virtual bool Create(HWND parent, int32_t maxTipWidth);
  // 3-5: a rectangle of the parent, or a window, with a fixed text; a
  // window whose text is asked for on showing.
  virtual bool AddRectTool(UINT_PTR id, const RECT& rect, LPCWSTR text);
  virtual bool AddWindowTool(HWND window, LPCWSTR text);
  virtual bool AddTool(HWND window);
  // 6-8
  virtual void UpdateWindowToolText(HWND window, LPCWSTR text);
  virtual LRESULT UpdateRectToolText(UINT_PTR id, LPCWSTR text);
  virtual LRESULT MoveRectTool(UINT_PTR id, const RECT& rect);

  HWND GetWindow() const { return m_window; }
  HWND GetParent() const { return m_parent; }
  UINT GetToolInfoSize() const { return m_toolInfoSize; }

 private:
  // A zeroed record of the stored size for the parent window.
  TOOLINFOW Record(UINT flags, UINT_PTR id) const;

  HWND m_parent = nullptr;
  HWND m_window = nullptr;
  UINT m_toolInfoSize = kToolInfoSize;
};

}  // namespace Qvpf
