// The ComboBox class: a selection field over a list. A simple combo box shows
// its "ComboLBox" list below an "Edit"; a drop-down keeps the Edit and drops
// a separate pop-up list; a drop-down list shows the chosen item in the field
// itself. The items live in the list, which the CB_ messages reach. Choosing
// with the mouse tells the parent, in this order: CBN_DROPDOWN, CBN_SELENDOK,
// CBN_CLOSEUP, CBN_SELCHANGE (CBN_SELENDCANCEL when the list is closed without
// a choice), as the platform does. A key that changes the choice while the
// list is closed (Up, Down, Home, End, Page Up, Page Down, a typed letter)
// ends the choice at once: CBN_SELENDOK, then CBN_SELCHANGE; while the list
// is open each move tells CBN_SELCHANGE and Enter or Escape ends it.
#include <algorithm>

#include "platform/comctl/comctl_internal.h"

namespace qvplat::user {
namespace {

// Runs the ComboBox window class by coordinating up to two helper windows, a list that holds the
// items and selection and an Edit for typed text, while the field is painted here. ComboProc first
// forwards plain item messages to the list, then handles those that also affect the field, the
// size or the dropped state. Input and programs open and close the list through DropDown and
// RollUp, which send the notifications, and ShowSelection copies the list's selection into the
// field. Parent handlers run in the middle of these steps and may destroy the window, so the code
// checks IsWindow before going on with ComboState.
struct ComboState : ControlState {
  HWND edit = nullptr;
  HWND list = nullptr;
  bool dropped = false;
  int fieldHeight = 0;
  int listHeight = 0;  // the dropped list's height
  int droppedWidth = 0;
  int minVisible = 30;
  bool extendedUi = false;
  bool measuredField = false;  // the owner gave the field's height (WM_MEASUREITEM, CB_SETITEMHEIGHT)
};

DWORD TypeOf(DWORD style) { return style & CBS_TYPEMASK; }

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// The button takes the right end of the field: with a client width of 120 and a scroll bar width
// of 17 it spans x 103 to 120. Its height comes from fieldHeight, not from the client area.
RECT ButtonRect(HWND hwnd, const ComboState* s) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return RECT{c.right - ButtonWidth(), 0, c.right, s->fieldHeight};
}

std::u16string ItemText(HWND list, LRESULT index) {
  // The length leaves out the terminator, so the buffer gets one character more and is cut back
  // after the copy. An error (negative) and an empty text both give an empty string.
  const LRESULT len = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len <= 0) return {};
  std::u16string text(static_cast<size_t>(len) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(len));
  return text;
}

// The field shows the list's selection.
void ShowSelection(HWND hwnd, ComboState* s) {
  const LRESULT sel = SendMessageW(s->list, LB_GETCURSEL, 0, 0);
  if (s->edit != nullptr) {
    // With no selection the Edit is emptied. Without an Edit the repaint is enough, since Paint
    // asks the list for its selection again.
    const std::u16string text = sel >= 0 ? ItemText(s->list, sel) : std::u16string();
    SendMessageW(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(s->edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void DropDown(HWND hwnd, ComboState* s) {
  if (s->dropped || TypeOf(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE))) == CBS_SIMPLE) return;
  // The parent hears of the drop before the list is measured, placed or shown, so it can still
  // fill the list or change the selection in its handler. It may also destroy the combo box, hence
  // the check that follows.
  NotifyParent(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int width = std::max<int>(s->droppedWidth, r.right - r.left);
  // listHeight counts from the top of the field, so the field is taken off: 200 with a field of 24
  // leaves a list of 176. At least the font height plus 2 remains, even when the given height was
  // no more than the field.
  const int height = std::max(s->listHeight - s->fieldHeight, FontHeightOf(s->list) + 2);
  SetWindowPos(s->list, nullptr, r.left, r.bottom, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  const LRESULT sel = SendMessageW(s->list, LB_GETCURSEL, 0, 0);
  if (sel >= 0) SendMessageW(s->list, LB_SETTOPINDEX, static_cast<WPARAM>(sel), 0);
  // Neither the placing nor the showing activates the list. Activation would take the focus from
  // the combo box or its Edit, and losing the focus rolls the list up again.
  ShowWindow(s->list, SW_SHOWNA);
  s->dropped = true;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The ok flag chooses the notification and nothing else; the list's selection stays where it is,
// even on a cancel. A simple combo box sends just that first notification, as its list cannot
// close. For the other types a call while the list is closed does nothing, so a second close is
// not reported.
void RollUp(HWND hwnd, ComboState* s, bool ok) {
  const DWORD type = TypeOf(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)));
  if (type != CBS_SIMPLE && !s->dropped) return;
  NotifyParent(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(hwnd) || type == CBS_SIMPLE) return;
  // The flag is cleared before CBN_CLOSEUP, so the parent's handler finds CB_GETDROPPEDSTATE false
  // and may open the list anew.
  s->dropped = false;
  ShowWindow(s->list, SW_HIDE);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, CBN_CLOSEUP);
}

// Runs within WM_CREATE. The field height must be settled first, because the list, the Edit and
// the final window size are all worked out from it.
void Create(HWND hwnd, ComboState* s, const CREATESTRUCTW* cs) {
  const DWORD style = static_cast<DWORD>(cs->style);
  const DWORD type = TypeOf(style);
  s->fieldHeight = FontHeightOf(hwnd) + 8;
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    // The owner measures the selection field first (itemID -1), before
    // the list measures its items; the field is its answer plus the edges.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    mis.itemID = static_cast<UINT>(-1);
    mis.itemWidth = static_cast<UINT>(std::max(0, cs->cx));
    const UINT preset = static_cast<UINT>(FontHeightOf(hwnd) + 2);
    // The preset matches the default field: font height plus 2, plus the 6 for the edges, is the
    // font height plus 8 used above. An unchanged answer therefore needs no special handling.
    mis.itemHeight = preset;
    if (HWND owner = GetParent(hwnd)) SendMessageW(owner, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (!IsWindow(hwnd)) return;
    // An owner that left the height as it was keeps the field following
    // the font the dialog gives it.
    if (mis.itemHeight != preset) {
      // An answer of 20 makes a field of 26. The clamp bounds what the owner may ask for: 0 counts
      // as 1 and gives 7, while 300 counts as 255 and gives 261.
      s->fieldHeight = static_cast<int>(std::clamp<UINT>(mis.itemHeight, 1, 255)) + 6;
      s->measuredField = true;
    }
  }
  // The whole requested height is kept here before the window is shrunk to its field at the end;
  // afterwards it could not be read back from the window.
  s->listHeight = cs->cy;
  // The list scrolls when its items do not fit, as the platform's does.
  DWORD listStyle = LBS_NOTIFY | WS_BORDER | WS_VSCROLL | (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
  // The owner-draw bits have the same values in CBS_ and LBS_ styles and were passed on unchanged,
  // but the strings and sort bits differ and need translating.
  if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  if (style & CBS_SORT) listStyle |= LBS_SORT;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  // A simple list is a visible child filling what the field leaves: a height of 100 with a field
  // of 24 gives it 76.
  if (type == CBS_SIMPLE) {
    s->list = CreateWindowExW(0, u"ComboLBox", nullptr, listStyle | WS_CHILD | WS_VISIBLE, 0, s->fieldHeight, cs->cx,
                              std::max(0, cs->cy - s->fieldHeight), hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(QV_COMBO_LIST_ID)), instance, hwnd);
  } else {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    // A child would be clipped to the one-field-high combo box, so the dropped list is a pop-up
    // owned by the root window. The combo box is named just in the last argument, the creation
    // parameter.
    s->list = CreateWindowExW(0, u"ComboLBox", nullptr, listStyle | WS_POPUP, 0, 0, cs->cx, cs->cy, root, nullptr,
                              instance, hwnd);
  }
  if (type != CBS_DROPDOWNLIST) {
    // The Edit stops short of the drop-down button; a simple combo box has no button and gives it
    // the full width.
    const int width = type == CBS_SIMPLE ? cs->cx : cs->cx - ButtonWidth();
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
    // A window name can be a resource number packed into the pointer, which must not be read as
    // text.
    s->edit = CreateWindowExW(0, u"Edit", cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : u"",
                              editStyle, 0, 0, std::max(0, width), s->fieldHeight, hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(QV_COMBO_EDIT_ID)), instance, nullptr);
  }
  if (type != CBS_SIMPLE) {
    // SWP_NOSENDCHANGING is essential: the WM_WINDOWPOSCHANGING handler would take this height for
    // the list's and overwrite listHeight with fieldHeight.
    SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  }
}

void Paint(HWND hwnd, ComboState* s, DWORD style) {
  ControlPaint paint(hwnd);
  HDC dc = paint.Dc();
  const RECT c = paint.Client();
  const DWORD type = TypeOf(style);
  if (type == CBS_SIMPLE) return;
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const RECT field{0, 0, c.right, s->fieldHeight};
  FillSolid(dc, field, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  const RECT button = ButtonRect(hwnd, s);
  FillSolid(dc, button, GetSysColor(COLOR_3DFACE));
  FrameSolid(dc, button, GetSysColor(COLOR_3DSHADOW));
  DrawArrow(dc, button, false, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // A drop-down with an Edit gets its text painted by that child window, so the item is drawn here
  // for drop-down lists alone.
  if (type == CBS_DROPDOWNLIST) {
    const LRESULT sel = SendMessageW(s->list, LB_GETCURSEL, 0, 0);
    const RECT item{2, 2, button.left - 2, s->fieldHeight - 2};
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      // With no selection the owner is still asked to draw: itemID becomes 0xFFFFFFFF and itemData
      // 0, so its handler must test the ID before looking up an item.
      dis.itemID = static_cast<UINT>(sel);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = ODS_COMBOBOXEDIT | (GetFocus() == hwnd && enabled ? ODS_SELECTED | ODS_FOCUS : 0) |
                      (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = item;
      dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(SendMessageW(s->list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
      // The owner draws on the field's own colours: an item that fills
      // with the background it finds leaves a disabled field grey.
      SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
      SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      SendMessageW(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    } else if (sel >= 0) {
      // A disabled box draws no selection, focused or not, as on the platform.
      const bool focused = GetFocus() == hwnd && enabled;
      if (focused) FillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
      DrawLabel(dc, ItemText(s->list, sel), RECT{item.left + 1, item.top, item.right, item.bottom},
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
                GetSysColor(!enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
  }
  // The frame comes last, so the fills and whatever the owner drew cannot cover the edge.
  FrameSolid(dc, field, GetSysColor(COLOR_3DSHADOW));
}

// CB_ messages that the list answers as its LB_ twin.
UINT ListMessageOf(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    default: return 0;
  }
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* s = StateOf<ComboState>(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const DWORD style = StyleOf(s);
  const DWORD type = TypeOf(style);
  // This comes before the switch, so a case added there for a forwarded message would never run.
  // With no list, before creation ends or after WM_DESTROY, the answer is CB_ERR.
  if (UINT twin = ListMessageOf(msg); twin != 0) {
    if (s->list == nullptr) return CB_ERR;
    return SendMessageW(s->list, twin, wParam, lParam);
  }
  switch (msg) {
    case WM_NCCREATE:
      // WS_VSCROLL (and WS_HSCROLL) of a combo box are its list's: the
      // window itself shows no bar, so its field and button keep their width.
      KeepScrollStylesWithoutBars(hwnd);
      return TRUE;
    case WM_CREATE:
      Create(hwnd, s, reinterpret_cast<const CREATESTRUCTW*>(lParam));
      // Returning -1 makes the window's creation fail, so no combo box lives on without its list.
      return s->list != nullptr ? 0 : -1;
    case WM_DESTROY:
      // The dropped list is no child: it goes with its combo box (unless the
      // dialog that owns it took it first).
      if (s->list != nullptr && type != CBS_SIMPLE && FindQuiet(s->list)) DestroyWindow(s->list);
      // Messages that still arrive during the teardown then meet the null checks instead of a dead
      // handle.
      s->list = nullptr;
      return 0;
    case WM_SETFONT:
      if (s->edit != nullptr) SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
      if (s->list != nullptr) SendMessageW(s->list, WM_SETFONT, wParam, lParam);
      // The default handling runs before FontHeightOf measures the field, so the height is worked
      // out after the font change.
      DefWindowProcW(hwnd, msg, wParam, lParam);
      // An owner-drawn field keeps the height its owner gave it.
      if (!s->measuredField) s->fieldHeight = FontHeightOf(hwnd) + 8;
      if (type != CBS_SIMPLE) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        // As in Create, the resize skips WM_WINDOWPOSCHANGING so that listHeight survives a change
        // of font.
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, s->fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
        if (s->edit != nullptr) {
          SetWindowPos(s->edit, nullptr, 0, 0, r.right - r.left - ButtonWidth(), s->fieldHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // As on the platform, the height given to a drop-down combo box (at
      // creation, by SetWindowPos or MoveWindow) is its dropped list's: the
      // window itself stays one field high, so what lies below the closed
      // box gets its own clicks.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // With SWP_NOSIZE the cy member carries no size and is left alone. Otherwise a call asking
      // for 200 with a field of 24 stores 200 for the list and resizes the window to 24.
      if (pos != nullptr && type != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE)) {
        s->listHeight = pos->cy;
        pos->cy = s->fieldHeight;
      }
      return 0;
    }
    case WM_SIZE:
      if (s->edit != nullptr && type != CBS_SIMPLE) {
        SetWindowPos(s->edit, nullptr, 0, 0, std::max(0, static_cast<int>(LOWORD(lParam)) - ButtonWidth()), s->fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_SETTEXT:
      if (s->edit != nullptr) return SendMessageW(s->edit, WM_SETTEXT, wParam, lParam);
      {
        // Without an Edit, setting the text means choosing the item that has exactly this text; -1
        // starts the search at the first item. If none matches, the selection stays as it was.
        const LRESULT found = SendMessageW(s->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (found < 0) return CB_ERR;
        SendMessageW(s->list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        ShowSelection(hwnd, s);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (s->edit != nullptr) return SendMessageW(s->edit, msg, wParam, lParam);
      const LRESULT sel = s->list != nullptr ? SendMessageW(s->list, LB_GETCURSEL, 0, 0) : -1;
      const std::u16string text = sel >= 0 ? ItemText(s->list, sel) : std::u16string();
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (out == nullptr || wParam == 0) return 0;
      // wParam counts the terminator too: a buffer of 4 receives "Hel" of "Hello", and the result
      // is 3.
      const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(text.data(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case CB_SETCURSEL: {
      const int index = static_cast<int>(wParam);
      const LRESULT count = SendMessageW(s->list, LB_GETCOUNT, 0, 0);
      // The range is checked before the list is touched: with 5 items, 0 to 4 are accepted and 5
      // is refused. An index of -1 is valid and clears the selection, yet it also returns CB_ERR.
      if (index != -1 && (index < 0 || index >= count)) return CB_ERR;  // nothing changes
      SendMessageW(s->list, LB_SETCURSEL, wParam, 0);
      ShowSelection(hwnd, s);
      return index == -1 ? CB_ERR : index;
    }
    case CB_SELECTSTRING: {
      const LRESULT found = SendMessageW(s->list, LB_SELECTSTRING, wParam, lParam);
      if (found >= 0) ShowSelection(hwnd, s);
      return found;
    }
    case CB_DELETESTRING: {
      // The selection is read before the deletion, as afterwards it can no longer tell whether the
      // chosen item was the one removed. Deleting another item leaves the field's text alone.
      const LRESULT sel = SendMessageW(s->list, LB_GETCURSEL, 0, 0);
      const LRESULT left = SendMessageW(s->list, LB_DELETESTRING, wParam, lParam);
      if (left >= 0 && sel == static_cast<LRESULT>(wParam)) ShowSelection(hwnd, s);
      return left;
    }
    case CB_RESETCONTENT:
      SendMessageW(s->list, LB_RESETCONTENT, 0, 0);
      if (s->edit != nullptr) SendMessageW(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_SHOWDROPDOWN:
      if (wParam) {
        DropDown(hwnd, s);
      } else {
        RollUp(hwnd, s, false);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lParam == 0) return CB_ERR;
      RECT r{};
      GetWindowRect(hwnd, &r);
      r.right = r.left + std::max<int>(s->droppedWidth, r.right - r.left);
      // The rectangle covers field and list together, measured from the window's top, in line with
      // DropDown: for 200 and a field of 24, the list's 176 begin under the field and end at 200.
      r.bottom = r.top + std::max(s->listHeight, s->fieldHeight);
      *reinterpret_cast<RECT*>(lParam) = r;
      return TRUE;
    }
    case CB_SETITEMHEIGHT: {
      const int h = static_cast<int>(lParam);
      if (h <= 0 || h > 255) return CB_ERR;
      // Index -1 means the selection field, and other indexes go to the list. A height of 20 gives
      // a field of 26, and CB_GETITEMHEIGHT takes the 6 off again to report 20. Setting
      // measuredField keeps a later WM_SETFONT from undoing it.
      if (static_cast<int>(wParam) == -1) {
        s->fieldHeight = h + 6;
        s->measuredField = true;
        if (type != CBS_SIMPLE) {
          RECT r{};
          GetWindowRect(hwnd, &r);
          SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, s->fieldHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
        }
        return CB_OKAY;
      }
      return SendMessageW(s->list, LB_SETITEMHEIGHT, wParam, MAKELPARAM(h, 0));
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) return s->fieldHeight - 6;
      return SendMessageW(s->list, LB_GETITEMHEIGHT, wParam, 0);
    case CB_LIMITTEXT:
      if (s->edit == nullptr) return CB_ERR;
      SendMessageW(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_SETEDITSEL:
      if (s->edit == nullptr) return CB_ERR;
      // Both ends are packed into 16 bits each and widened with their sign, so 0xFFFF reaches the
      // Edit as -1 rather than 65535; a start of 0 with an end of -1 selects all the text.
      SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
      return TRUE;
    case CB_GETEDITSEL:
      if (s->edit == nullptr) return CB_ERR;
      return SendMessageW(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETDROPPEDWIDTH:
      // The width is a minimum: 0, which a negative value also becomes, lets the list take the
      // combo box's own width.
      s->droppedWidth = std::max(0, static_cast<int>(wParam));
      return std::max<LRESULT>(s->droppedWidth, 0);
    case CB_GETDROPPEDWIDTH: {
      RECT r{};
      GetWindowRect(hwnd, &r);
      return std::max<int>(s->droppedWidth, r.right - r.left);
    }
    case CB_SETMINVISIBLE:
      if (static_cast<int>(wParam) <= 0) return FALSE;
      s->minVisible = static_cast<int>(wParam);
      return TRUE;
    case CB_GETMINVISIBLE:
      return s->minVisible;
    case CB_SETEXTENDEDUI:
      s->extendedUi = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return s->extendedUi ? TRUE : FALSE;
    case CB_GETCOMBOBOXINFO:
      return GetComboBoxInfo(hwnd, reinterpret_cast<PCOMBOBOXINFO>(lParam));
    case kListChosen:
      // lParam: the click moved the list's selection.
      if (lParam != 0) ShowSelection(hwnd, s);
      // wParam tells whether the choice was accepted, lParam whether it moved the selection. With
      // wParam 1 and lParam 0 the parent gets CBN_SELENDOK and CBN_CLOSEUP but no CBN_SELCHANGE.
      // The field is updated before these, so handlers see the new choice.
      RollUp(hwnd, s, wParam != 0);
      if (lParam != 0 && IsWindow(hwnd)) NotifyParent(hwnd, CBN_SELCHANGE);
      return 0;
    case WM_COMMAND: {
      const auto from = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      // The null test matters for the Edit as well: a drop-down list has none, and a WM_COMMAND
      // with an lParam of 0 would otherwise match the missing handle.
      if (from == s->list && from != nullptr) {
        if (code == LBN_SELCHANGE) {
          ShowSelection(hwnd, s);
          // With the list closed no later step would end the choice, so it is ended here, and the
          // window is checked again before the second notification.
          if (!s->dropped) {
            NotifyParent(hwnd, CBN_SELENDOK);
            if (!IsWindow(hwnd)) return 0;
          }
          NotifyParent(hwnd, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
          NotifyParent(hwnd, CBN_DBLCLK);
        }
      } else if (from == s->edit && from != nullptr) {
        switch (code) {
          case EN_CHANGE: NotifyParent(hwnd, CBN_EDITCHANGE); break;
          case EN_UPDATE: NotifyParent(hwnd, CBN_EDITUPDATE); break;
          case EN_SETFOCUS: NotifyParent(hwnd, CBN_SETFOCUS); break;
          case EN_KILLFOCUS:
            // The list is cancelled and closed before the parent learns that the focus has left,
            // so its handler finds the combo box closed.
            RollUp(hwnd, s, false);
            NotifyParent(hwnd, CBN_KILLFOCUS);
            break;
          default: break;
        }
      }
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      // Enter and Escape are claimed only while the list is open. When it is closed the dialog
      // keeps them for its default and cancel buttons.
      if (s->dropped && m != nullptr && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFOCUS:
      // With an Edit the focus moves on to it, and its EN_SETFOCUS becomes CBN_SETFOCUS in
      // WM_COMMAND. Notifying here too would tell the parent twice.
      if (s->edit != nullptr) {
        SetFocus(s->edit);
      } else {
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      // The same division holds on leaving: with an Edit, EN_KILLFOCUS does this work, and the
      // focus passing from the combo box to its own Edit must not count as a loss.
      if (s->edit == nullptr) {
        RollUp(hwnd, s, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      if (type == CBS_SIMPLE) return 0;
      // The focus is left in the Edit if it is there already. Taking it away would roll up an open
      // list through EN_KILLFOCUS, and the toggle below would then find it closed and drop it
      // again.
      if (GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(hwnd);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const RECT button = ButtonRect(hwnd, s);
      const bool onButton = p.x >= button.left && p.x < button.right && p.y >= button.top && p.y < button.bottom;
      // A drop-down list opens from anywhere in its field; with an Edit the click must be on the
      // button.
      if (type == CBS_DROPDOWNLIST || onButton) {
        if (s->dropped) {
          RollUp(hwnd, s, false);
        } else {
          DropDown(hwnd, s);
        }
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const bool alt = GetKeyState(VK_MENU) < 0;
      if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
        if (s->dropped) {
          // Toggling the list shut by key accepts the choice (CBN_SELENDOK), whereas closing it
          // with a click on the field cancels.
          RollUp(hwnd, s, true);
        } else {
          DropDown(hwnd, s);
        }
      } else if (s->dropped && wParam == VK_RETURN) {
        RollUp(hwnd, s, true);
      } else if (s->dropped && wParam == VK_ESCAPE) {
        RollUp(hwnd, s, false);
      } else if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_HOME || wParam == VK_END || wParam == VK_PRIOR ||
                 wParam == VK_NEXT) {
        // The list moves its own selection, and its LBN_SELCHANGE comes back through WM_COMMAND,
        // where the field is updated and the parent told.
        SendMessageW(s->list, WM_KEYDOWN, wParam, lParam);
      }
      return 0;
    }
    case WM_CHAR:
      // A drop-down list's field is no edit: a typed character chooses the
      // next item it begins, as in the list itself.
      if (type == CBS_DROPDOWNLIST && s->list != nullptr) SendMessageW(s->list, WM_CHAR, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Keys pressed with Alt arrive as WM_SYSKEYDOWN, so Alt+Up and Alt+Down are handled here
      // too. The other system keys go to the default handling, which serves shortcuts such as
      // Alt+F4.
      if (wParam == VK_DOWN || wParam == VK_UP) {
        if (s->dropped) {
          RollUp(hwnd, s, true);
        } else {
          DropDown(hwnd, s);
        }
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_ENABLE:
      // Disabling a window does not mark its children as disabled, so the Edit and a simple list
      // are switched along with it.
      if (s->edit != nullptr) EnableWindow(s->edit, wParam ? TRUE : FALSE);
      if (s->list != nullptr && type == CBS_SIMPLE) EnableWindow(s->list, wParam ? TRUE : FALSE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(hwnd, s, style);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Builds the parts in a fixed order with single spaces between them; an owner-drawn box without
// strings might give "sel=2 items=5 dropped". An empty, closed combo box gives an empty string.
std::string DescribeCombo(HWND hwnd) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(hwnd, &info) || info.hwndList == nullptr) return {};
  std::string out;
  const LRESULT sel = SendMessageW(hwnd, CB_GETCURSEL, 0, 0);
  if (sel >= 0) out = "sel=" + std::to_string(sel);
  const LRESULT n = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  // An owner-drawn list without CBS_HASSTRINGS holds the caller's data instead of text, so just
  // the number of items is given.
  const bool strings = !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
  if (n > 0) {
    std::string items;
    if (strings) {
      std::vector<std::u16string> texts;
      std::vector<bool> chosen;
      for (LRESULT i = 0; i < n; ++i) {
        texts.push_back(ItemText(info.hwndList, i));
        chosen.push_back(i == sel);
      }
      items = DumpItems(texts, chosen);
    } else {
      items = "items=" + std::to_string(n);
    }
    out += out.empty() ? items : " " + items;
  }
  if (SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0)) out += out.empty() ? "dropped" : " dropped";
  return out;
}

// Registration happens during static initialization, as the initializer of this constant; its
// value carries no meaning.
[[maybe_unused]] const bool kComboRegistered = [] {
  RegisterSystemClass(u"ComboBox", &ComboProc, CS_DBLCLKS, 0);
  RegisterTreeDescriber(u"ComboBox", &DescribeCombo);
  return true;
}();

}  // namespace

bool IsComboBox(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  return w && w->cls->proc == &ComboProc;
}

}  // namespace qvplat::user

BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi) {
  using namespace qvplat::user;
  // The caller must fill in cbSize beforehand; a null pointer or another size is refused before
  // anything is written.
  if (pcbi == nullptr || pcbi->cbSize != sizeof(COMBOBOXINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Find(hwndCombo)) return FALSE;
  // The class check has to come before StateOf, because the state of another kind of control must
  // not be read as a ComboState.
  if (!IsComboBox(hwndCombo)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ComboState* s = StateOf<ComboState>(hwndCombo);
  RECT c{};
  GetClientRect(hwndCombo, &c);
  pcbi->hwndCombo = hwndCombo;
  // Without an Edit the combo box names itself as the item window, so hwndItem does not come back
  // null for a drop-down list.
  pcbi->hwndItem = s->edit != nullptr ? s->edit : hwndCombo;
  pcbi->hwndList = s->list;
  const bool simple = (GetWindowLongPtrW(hwndCombo, GWL_STYLE) & CBS_TYPEMASK) == CBS_SIMPLE;
  pcbi->rcButton = simple ? RECT{0, 0, 0, 0} : ButtonRect(hwndCombo, s);
  // The item lies 2 inside the field and stops 2 before the button: with a client width of 120, a
  // button of 17 and a field of 24 it is (2, 2) to (101, 22). A simple combo box has no button and
  // reaches 118.
  pcbi->rcItem = RECT{2, 2, (simple ? c.right : pcbi->rcButton.left) - 2, s->fieldHeight - 2};
  pcbi->stateButton = simple ? 0x8000 /* STATE_SYSTEM_INVISIBLE */ : (s->dropped ? 0x0008 /* STATE_SYSTEM_PRESSED */ : 0);
  return TRUE;
}
