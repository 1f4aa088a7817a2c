/*
 * Intercepts the messages of several buttons so that they share one caption. Install gives each
 * window a record, whose window procedure hands every message to OnMessage. That replaces the text
 * or adjusts the position where needed, then passes the message on to the procedure the record
 * replaced. With an empty caption the messages go through unaltered.
 */
#include "ui/display/buttonsubclass.h"

#include <algorithm>

#include "platform/wingdi.h"

namespace Qvpf {

// The link from one window back to the shared owner; it holds a plain pointer, so the owner must
// outlive it.
class CButtonSubClass::Record : public CSubClassBase {
 public:
  Record(CButtonSubClass* owner, HWND window) : m_owner(owner), m_button(window) {}
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_owner->OnMessage(*this, window, message, wParam, lParam);
  }
  LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The qualified call bypasses the override above; a virtual call would lead back into
    // OnMessage without end.
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
  }
  HWND Button() const { return m_button; }
  bool live = true;

 private:
  CButtonSubClass* m_owner;
  HWND m_button;
};

CButtonSubClass::CButtonSubClass() = default;

CButtonSubClass::~CButtonSubClass() { m_records.clear(); }

bool CButtonSubClass::Install(HWND button) {
  if (button == nullptr) return false;
  if (IsInstalled(button)) return true;
  auto record = std::make_unique<Record>(this, button);
  if (!record->Install(button)) return false;
  m_records.push_back(std::move(record));
  return true;
}

// Only live records count, so a new window that happens to get a destroyed one's handle value can
// be subclassed again.
bool CButtonSubClass::IsInstalled(HWND button) const {
  return std::any_of(m_records.begin(), m_records.end(),
                     [button](const std::unique_ptr<Record>& r) { return r->live && r->Button() == button; });
}

size_t CButtonSubClass::LiveCount() const {
  return static_cast<size_t>(
      std::count_if(m_records.begin(), m_records.end(), [](const std::unique_ptr<Record>& r) { return r->live; }));
}

LRESULT CButtonSubClass::OnMessage(CSubClassBase& base, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& record = static_cast<Record&>(base);
  switch (message) {
    case WM_SETTEXT:
      if (!m_caption.empty()) {
        // The copy keeps the pointer valid while the message is handled, even if m_caption is
        // changed meanwhile.
        const WString caption = m_caption;
        return record.PassOn(window, message, wParam, reinterpret_cast<LPARAM>(caption.c_str()));
      }
      break;
    case WM_WINDOWPOSCHANGING: {
      // The system applies this structure after the message returns, so edits to it take effect in
      // the same move.
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      if (position != nullptr && (position->flags & SWP_SHOWWINDOW) && !m_caption.empty())
        WidenToCaption(window, position);
      break;
    }
    case WM_DESTROY: {
      // The shared procedure puts this window's own procedure back after
      // this call; the record stays (it is freed with its owner) but no
      // longer counts.
      record.live = false;
      if (LiveCount() == 0) m_caption.clear();
      break;
    }
    default:
      break;
  }
  return record.PassOn(window, message, wParam, lParam);
}

void CButtonSubClass::WidenToCaption(HWND window, WINDOWPOS* position) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT text{0, 0, 0, 0};
  DrawTextW(dc, m_caption.c_str(), static_cast<int>(m_caption.size()), &text, DT_CALCRECT | DT_SINGLELINE);
  // Room for the button's frame: two character widths of its font.
  RECT margin{0, 0, 0, 0};
  DrawTextW(dc, WSTR("MM"), 2, &margin, DT_CALCRECT | DT_SINGLELINE);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(window, dc);
  // A caption 120 wide with a margin of 24 wants 144: a button of 100 grows to 144, one of 160 is
  // left alone.
  const int wanted = (text.right - text.left) + (margin.right - margin.left);
  RECT now{};
  GetWindowRect(window, &now);
  // Under SWP_NOSIZE the cx and cy fields carry no meaning, so the window's present size stands in
  // for them.
  const int width = (position->flags & SWP_NOSIZE) ? now.right - now.left : position->cx;
  const int height = (position->flags & SWP_NOSIZE) ? now.bottom - now.top : position->cy;
  if (width >= wanted) return;
  // The present place is written in the parent's client coordinates, as a child's position is
  // given, so the button stays where it is once the flag is cleared.
  if (position->flags & SWP_NOMOVE) {
    POINT at{now.left, now.top};
    ScreenToClient(GetParent(window), &at);
    position->x = at.x;
    position->y = at.y;
    position->flags &= ~static_cast<UINT>(SWP_NOMOVE);
  }
  position->cx = wanted;
  position->cy = height;
  // While this flag is set the system would ignore the new width.
  position->flags &= ~static_cast<UINT>(SWP_NOSIZE);
  position->flags |= SWP_FRAMECHANGED;
}

}  // namespace Qvpf
