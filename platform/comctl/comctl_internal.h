// What the common controls share: WM_NOTIFY to the parent, the flat drawing
// helpers and the text height of a control's font. Only platform/comctl
// includes this header.
#pragma once

#include <functional>
#include <string>

#include "platform/commctrl.h"
#include "platform/user/user_internal.h"

namespace qvplat::user {

// Messages between a combo box and its list, in the range no class of the
// platform answers (below WM_APP).
constexpr UINT kListChosen = WM_USER + 0x7E00;   // to the combo: a click on an item ended (wParam TRUE; lParam 1: it moved the selection)
constexpr UINT kListItemPoint = WM_USER + 0x7E01;  // to a list: the client point of item wParam (scrolled in)

// On an up-down control's buddy: the up-down, whose UDS_ARROWKEYS the
// buddy's Up and Down keys reach.
constexpr char16_t kUpDownOfBuddyProp[] = u"QvUpDownOfBuddy";

// Sends WM_NOTIFY with `hdr` (its first three fields filled here) to `to`,
// or to the control's parent when `to` is NULL.
LRESULT SendNotify(HWND control, NMHDR* hdr, UINT code, HWND to = nullptr);

// Cheap forms for a control's own procedure, through the window that owns
// its state: its style, marking it for painting, and WM_NOTIFY to its parent.
DWORD StyleOf(const ControlState* s);
void Dirty(const ControlState* s);
LRESULT NotifyFrom(const ControlState* s, HWND control, NMHDR* hdr, UINT code);

// How a control answers a change of its focus: it leaves it to the default
// procedure, repaints, or repaints and tells its parent with NM_SETFOCUS or
// NM_KILLFOCUS.
enum class FocusNotice { kNone, kRepaint, kNotify };

// What the common controls answer alike, called from a procedure's default
// case: WM_SETFOCUS and WM_KILLFOCUS as `focus` says, WM_ENABLE repaints, and
// WM_PAINT runs `paint` (when given). True when the message was answered
// (with 0).
bool ControlBasics(HWND hwnd, UINT msg, FocusNotice focus, const std::function<void()>& paint);

// The height of a line of text in the control's font (tmHeight).
int FontHeightOf(HWND hwnd);

// BeginPaint with the control's font selected, SetBkMode TRANSPARENT, and
// EndPaint when it goes.
class ControlPaint {
 public:
  explicit ControlPaint(HWND hwnd);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;
  HDC Dc() const { return ps_.hdc; }
  const RECT& Client() const { return client_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  RECT client_{};
  HGDIOBJ oldFont_ = nullptr;
};

void FillSolid(HDC dc, const RECT& r, COLORREF color);
void FrameSolid(HDC dc, const RECT& r, COLORREF color);
void DrawLabel(HDC dc, const std::u16string& text, RECT r, UINT format, COLORREF color);
// A small filled triangle pointing down (or up), centred in `r`.
void DrawArrow(HDC dc, const RECT& r, bool up, COLORREF color);

bool IsComboBox(HWND hwnd);
// The client point of a trackbar's thumb at `pos`.
POINT TrackbarPointOf(HWND hwnd, int pos);

// What the subclassing of TTF_SUBCLASS tools does with a mouse message that
// is dispatched to the window it subclassed: the tooltips of the calling
// thread watching that window hear of it (TTM_RELAYEVENT); a tip standing on
// another subclassed tool goes when the mouse moves elsewhere.
void RelayMouseToTooltips(const MSG& m);
// All of the calling thread's tooltips.
std::vector<HWND> AllTooltips();

// Text for a line of the tree dump: quoted and escaped as window texts are.
std::string QuotedDumpText(const std::u16string& text);
// A list of quoted texts for the dump, the chosen ones marked with '*'
// (at most `limit` shown, then the number left out).
std::string DumpItems(const std::vector<std::u16string>& texts, const std::vector<bool>& chosen, size_t limit = 40);

}  // namespace qvplat::user
