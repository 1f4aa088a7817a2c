// Dialogs: creation from DIALOG and DIALOGEX templates, dialog units, the
// dialog class's procedure (the DWLP_MSGRESULT rule), the modal entry points
// and the item helpers (GetDlgItem, Get/SetDlgItemText, Get/SetDlgItemInt,
// the check helpers).
#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/user/user_internal.h"
#include "platform/wingdi.h"
#include "platform/winmodule.h"

namespace qvplat::user {
namespace {

// The class that RegisterSystemClass ties to DialogProcedure below, and the one a template gets
// when it names no class of its own.
constexpr char16_t kDialogClass[] = u"#32770";
// The property under which a dialog keeps the font it made from its template.
constexpr char16_t kDialogFontProp[] = u"QvDialogFont";
// Stands for "no default id stored". DefaultIdOf answers it by looking for a default push button
// among the children, so 0xFFFF cannot itself serve as a stored default id.
constexpr WORD kDefaultIdUnset = 0xFFFF;

// Reasons why dialogs could not be made, in the order they occurred. The lock covers the list for
// the creating code, the reset and the test that reads it.
struct DialogFailures {
  std::mutex lock;
  std::vector<std::string> list;
};

// Made on first use and not deleted, so the record needs no place in the order of static
// initialisation and is still there while other statics are destroyed at exit.
DialogFailures& TheDialogFailures() {
  static DialogFailures* f = new DialogFailures;
  return *f;
}

void RecordDialogFailure(const std::string& reason) {
  DialogFailures& f = TheDialogFailures();
  std::lock_guard<std::mutex> guard(f.lock);
  f.list.push_back(reason);
}

// The largest width or height of a dialog's window, in pixels.
constexpr LONG kMaxDialogExtent = 32767;

// The platform's MulDiv: the product over the divisor, rounded half away
// from zero.
LONG DialogMulDiv(LONG value, LONG numerator, LONG denominator) {
  // The product is taken in 64 bits, so two 32-bit factors cannot overflow it. Adding half the
  // divisor away from zero does the rounding: 5 * 576 / 384 is 7.5 and gives (2880 + 192) / 384 =
  // 8, and -5 gives -8. This holds for a positive divisor, which the callers here pass.
  const int64_t product = static_cast<int64_t>(value) * numerator;
  const int64_t half = denominator / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The standard control classes of template items, by ordinal.
std::u16string ItemClassName(const ResourceId& cls) {
  // A named class goes through as it stands, even when empty. An ordinal outside the six below
  // gives an empty string, which CreateDialogFromBytes takes as an unknown class.
  if (cls.isName) return cls.name;
  switch (cls.id) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return {};
  }
}

// The messages whose return value is itself the answer, such as a brush or a comparison.
// DefDlgProcW hands back the dialog procedure's own value for these instead of DWLP_MSGRESULT, and
// 0 when the procedure does not handle them.
bool IsResultException(UINT msg) {
  switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}

WORD StoredDefaultId(HWND dialog) {
  WindowPtr w = FindQuiet(dialog);
  if (!w) return kDefaultIdUnset;
  std::lock_guard<TableMutex> guard(TableLock());
  return w->defaultId;
}

void StoreDefaultId(HWND dialog, WORD id) {
  WindowPtr w = FindQuiet(dialog);
  if (!w) return;
  std::lock_guard<TableMutex> guard(TableLock());
  w->defaultId = id;
}

// Builds the DM_GETDEFID answer: the id in the low word and DC_HASDEFID in the high word, or plain
// 0 when there is no default. A stored id wins; without one, the first BS_DEFPUSHBUTTON child
// counts, and if that button's id is 0 the search still ends there and reports no default.
LRESULT DefaultIdOf(HWND dialog) {
  WORD id = StoredDefaultId(dialog);
  if (id == kDefaultIdUnset) {
    id = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsButtonOfType(child, BS_DEFPUSHBUTTON)) {
        id = static_cast<WORD>(GetDlgCtrlID(child));
        break;
      }
    }
    if (id == 0) return 0;
  }
  return MAKELONG(id, DC_HASDEFID);
}

// Moves the default look from the old button to the new one. The old default has to be read before
// the new id is stored, since DefaultIdOf would otherwise report the new id and the old button
// would keep its default border. Buttons of other types keep their style, though their id is still
// stored.
void SetDefaultId(HWND dialog, WORD id) {
  const LRESULT old = DefaultIdOf(dialog);
  if (HIWORD(old) == DC_HASDEFID) {
    HWND before = GetDlgItem(dialog, LOWORD(old));
    if (before != nullptr && IsButtonOfType(before, BS_DEFPUSHBUTTON)) SendMessageW(before, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  StoreDefaultId(dialog, id);
  HWND now = GetDlgItem(dialog, id);
  if (now != nullptr && IsButtonOfType(now, BS_PUSHBUTTON)) SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Gives the focus to a control of the dialog, selecting an edit's text as
// the platform does when the focus arrives by the keyboard or at the start.
void FocusControl(HWND control) {
  // Null is accepted because callers pass on the result of a tab stop search, which finds nothing
  // in a dialog without a usable control.
  if (control == nullptr) return;
  SetFocus(control);
  // The control says through DLGC_HASSETSEL whether it understands EM_SETSEL; the range 0 to -1
  // selects the whole text.
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
}

// Window procedure of the standard dialog class: DefDlgProcW plus the end of the template font's
// life. The handle is taken out of the property before WM_NCDESTROY is passed on, and the font is
// deleted after that, so the dialog procedure can still use it during its last message.
LRESULT DialogProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_NCDESTROY) return DefDlgProcW(hwnd, msg, wParam, lParam);
  HANDLE font = RemovePropW(hwnd, kDialogFontProp);
  const LRESULT result = DefDlgProcW(hwnd, msg, wParam, lParam);
  if (font != nullptr) DeleteObject(font);
  return result;
}

void ResetDialogs() {
  DialogFailures& f = TheDialogFailures();
  std::lock_guard<std::mutex> guard(f.lock);
  f.list.clear();
}

// The initialiser exists for its side effects: it registers the reset and the class before the
// program's main code runs. DLGWINDOWEXTRA reserves the extra bytes in which DWLP_MSGRESULT and
// DWLP_DLGPROC live.
[[maybe_unused]] const bool kDialogRegistered = [] {
  RegisterReset(&ResetDialogs);
  RegisterSystemClass(kDialogClass, &DialogProcedure, CS_DBLCLKS, DLGWINDOWEXTRA);
  return true;
}();

}  // namespace

void DialogUnitsToPixels(const Window& dialog, RECT* rect) {
  // The base units follow the font at the screen's resolution; they are
  // kept unrounded past their 96-DPI value, so that a layout at 120 or 144
  // DPI is the 96-DPI one scaled, each edge from its own dialog unit (two
  // controls that meet at 96 DPI still meet, none comes to overlap).
  const LONG dpi = dialog.baseDpi > 0 ? dialog.baseDpi : 96;
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height. With a base of 6 at 96 DPI, controls spanning units 0 to 5 and 5 to 10 get the edges
  // 0, 8 and 15: they share the edge at 8, while rounding their widths separately would give 8 and
  // 8 and no longer fit.
  rect->left = DialogMulDiv(rect->left, dialog.baseX * dpi, 4 * 96);
  rect->right = DialogMulDiv(rect->right, dialog.baseX * dpi, 4 * 96);
  rect->top = DialogMulDiv(rect->top, dialog.baseY * dpi, 8 * 96);
  rect->bottom = DialogMulDiv(rect->bottom, dialog.baseY * dpi, 8 * 96);
}

// Makes a dialog from template bytes for both the modal and the modeless entry points. The
// template, owner, classes and size are checked first; then the window is made hidden, placed,
// given its procedure and font, filled with items, sent WM_INITDIALOG, focused and shown. Window
// procedures run during several of these steps and may destroy the dialog, hence the repeated
// IsWindow tests. The result is null on failure or when the dialog is already gone.
HWND CreateDialogFromBytes(HINSTANCE instance, const BYTE* bytes, size_t size, HWND owner, DLGPROC proc,
                           LPARAM param, DWORD removeStyle, DWORD addStyle) {
  DialogTemplateInfo info;
  if (bytes == nullptr || !ParseDialogTemplate(std::span<const BYTE>(bytes, size), &info)) {
    RecordDialogFailure("malformed dialog template");
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Removal comes before addition, so a style bit named in both masks ends up set.
  info.style = (info.style & ~removeStyle) | addStyle;
  if (owner != nullptr && !Find(owner)) return nullptr;
  // Every class must exist before anything is made.
  std::vector<std::u16string> itemClasses;
  // itemClasses runs parallel to info.items, and the creation loop below relies on the same index
  // in both. An unknown ordinal is reported by number, so 0x86 appears as "#134".
  for (size_t i = 0; i < info.items.size(); ++i) {
    std::u16string name = ItemClassName(info.items[i].windowClass);
    if (name.empty() || !FindClass(name, instance)) {
      RecordDialogFailure("item " + std::to_string(i) + " (id " + std::to_string(info.items[i].id) +
                          "): unknown class \"" + ToUtf8(name.empty() ? u"#" + FromUtf8(std::to_string(info.items[i].windowClass.id)) : name) + "\"");
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    itemClasses.push_back(std::move(name));
  }
  // No class (an empty name or ordinal 0) is the standard dialog class.
  std::u16string className(kDialogClass);
  if (info.windowClass.isName && !info.windowClass.name.empty()) className = info.windowClass.name;
  if (!info.windowClass.isName && info.windowClass.id != 0) className = ClassNameOf(MAKEINTATOM(info.windowClass.id));
  if (className.empty() || !FindClass(className, instance)) {
    RecordDialogFailure("unknown dialog class \"" + ToUtf8(className) + "\"");
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }

  LONG baseX = 8;
  LONG baseY = 16;
  if (info.hasFont) {
    // The base units come from the point size alone; the typeface plays no part. 8 points give 6
    // by 13, and 10 points give 8 by 16 (7.5 and 16.25 rounded). A size that rounds either to zero
    // or below falls back to 8 by 16.
    baseX = DialogMulDiv(6, info.pointSize, 8);
    baseY = DialogMulDiv(13, info.pointSize, 8);
    if (baseX <= 0 || baseY <= 0) {
      baseX = 8;
      baseY = 16;
    }
  }
  LONG dpi = 96;
  {
    HDC screen = GetDC(nullptr);
    // The clamp keeps the unit conversion usable whatever the device reports: a resolution of 0
    // would otherwise shrink the dialog to nothing.
    dpi = std::clamp<LONG>(GetDeviceCaps(screen, LOGPIXELSY), 48, 480);
    ReleaseDC(nullptr, screen);
  }
  // The window is made without WS_VISIBLE, so its items do not appear one by one. info.style keeps
  // the bit, and the last step of this function looks at it there to show the finished dialog.
  DWORD style = info.style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD exStyle = info.exStyle;
  if (info.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (info.style & DS_CONTROL) {
    // A DS_CONTROL dialog is a page inside another dialog. It loses its caption and, as WS_CAPTION
    // includes WS_BORDER, its border too; WS_EX_CONTROLPARENT lets tab navigation reach the
    // controls inside it.
    style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  const bool child = (style & WS_CHILD) != 0;
  // Window coordinates are 16-bit quantities on the platform: a template
  // whose size is negative or whose window would pass them is refused
  // before anything is made (its surface alone would take gigabytes).
  {
    // The measure is the client size, before the frame is added. With a base width of 8 at 96 DPI
    // a unit is 2 pixels, so 16383 units (32766 pixels) pass and 16384 (32768) are refused.
    const LONG width = DialogMulDiv(info.cx, baseX * dpi, 4 * 96), height = DialogMulDiv(info.cy, baseY * dpi, 8 * 96);
    if (info.cx < 0 || info.cy < 0 || width > kMaxDialogExtent || height > kMaxDialogExtent) {
      RecordDialogFailure("too large: " + std::to_string(info.cx) + " x " + std::to_string(info.cy) +
                          " dialog units, " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels (at most " + std::to_string(kMaxDialogExtent) + " pixels each way)");
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  // The size is zero for now, because the frame that must be added to the client size is read from
  // the window once it exists.
  HWND dialog = CreateWindowExW(exStyle, className.c_str(), info.title.c_str(), style, 0, 0, 0, 0, owner, nullptr,
                                instance, nullptr);
  if (dialog == nullptr) {
    RecordDialogFailure("the dialog window could not be made");
    return nullptr;
  }
  {
    WindowPtr w = FindQuiet(dialog);
    std::lock_guard<TableMutex> guard(TableLock());
    w->isDialog = true;
    w->baseX = baseX;
    w->baseY = baseY;
    w->baseDpi = dpi;
    // A class named by the template may have registered fewer extra bytes. Without this the slots
    // for the dialog procedure and the message result would have no room.
    if (w->extra.size() < DLGWINDOWEXTRA) w->extra.resize(DLGWINDOWEXTRA, 0);
    RECT client{info.x, info.y, info.x + info.cx, info.y + info.cy};
    DialogUnitsToPixels(*w, &client);
    // The template gives the size of the client area, so the frame is added on both sides to get
    // the window's size.
    LONG width = client.right - client.left + w->frame.left + w->frame.right;
    LONG height = client.bottom - client.top + w->frame.top + w->frame.bottom;
    POINT origin{client.left, client.top};
    if (info.style & DS_CENTER) {
      // DS_CENTER replaces the template's position and ignores the owner's. A window of 400 by 300
      // goes to (760, 390) in the 1920 by 1080 area.
      origin = POINT{(1920 - width) / 2, (1080 - height) / 2};
    } else if (owner != nullptr && !child) {
      // For an owned top-level dialog the template's position counts from the owner's client area,
      // and is turned into screen coordinates here. A child dialog keeps it as it is, relative to
      // its parent.
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      origin.x += o.x;
      origin.y += o.y;
    }
    w->rect = RECT{origin.x, origin.y, origin.x + width, origin.y + height};
  }
  // The procedure is set after the window's creation, so it does not see the creation messages;
  // until now DefDlgProcW found a null procedure and took its own defaults.
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

  // The template's font goes to the dialog and then to each item as it is
  // made; the dialog owns it and deletes it when it is destroyed.
  HFONT font = nullptr;
  if (info.hasFont) {
    LOGFONTW lf{};
    HDC screen = GetDC(nullptr);
    // A negative height asks for the height of the characters, without internal leading. 8 points
    // at 96 DPI are 8 * 96 / 72 = 10.67, so lfHeight becomes -11.
    lf.lfHeight = -DialogMulDiv(info.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    lf.lfWeight = info.weight;
    lf.lfItalic = info.italic;
    lf.lfCharSet = info.charSet;
    // The cut leaves the last unit of lfFaceName alone, which the zeroed structure keeps as the
    // terminator.
    const size_t n = std::min<size_t>(info.typeface.size(), LF_FACESIZE - 1);
    std::copy_n(info.typeface.data(), n, lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
    if (font != nullptr) SetPropW(dialog, kDialogFontProp, font);
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // This pointer is held through the loop because the conversion reads the base units from it
  // while item creation runs foreign window procedures. If the dialog went away at WM_SETFONT the
  // pointer may be null, but then the IsWindow test keeps the loop from starting.
  const WindowPtr dialogWindow = FindQuiet(dialog);
  for (size_t i = 0; i < info.items.size() && IsWindow(dialog); ++i) {
    const DialogTemplateItem& item = info.items[i];
    RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    DialogUnitsToPixels(*dialogWindow, &r);
    // An ordinal title (a picture's resource id) reaches the control as the
    // platform passes it: 0xFFFF, the id, a terminator.
    std::u16string title = item.title.isName ? item.title.name : std::u16string{u'\xFFFF', static_cast<char16_t>(item.title.id)};
    // Controls expect the creation parameter to begin with the size word that precedes the data in
    // a dialog template, so the pointer steps back those two bytes. An item without data gets
    // null.
    const void* creation = item.creationData.empty() ? nullptr : item.creationData.data() - 2;
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClasses[i].c_str(), title.c_str(),
                                   item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
                                   const_cast<void*>(creation));
    if (control == nullptr) {
      // DS_NOFAILCREATE makes the dialog go on without the missing control. Otherwise one refused
      // item ends the whole dialog, and the error code is set after DestroyWindow so that the
      // destruction cannot overwrite it.
      if (info.style & DS_NOFAILCREATE) continue;
      RecordDialogFailure("item " + std::to_string(i) + " (id " + std::to_string(item.id) + "): creation refused");
      if (IsWindow(dialog)) DestroyWindow(dialog);
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (!IsWindow(dialog)) return nullptr;
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // A nonzero answer asks for the default focus; zero says the procedure has placed the focus
  // itself, or that there is no procedure, and the focus is then left alone.
  const LRESULT focusDefault = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  // The first tab stop may have been disabled or hidden by the procedure:
  // the focus then goes to the first one that can take it.
  if (focusDefault && first != nullptr && IsWindow(first) &&
      (!IsWindowEnabled(first) || !(GetWindowLongPtrW(first, GWL_STYLE) & WS_VISIBLE))) {
    first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  }
  if (focusDefault && first != nullptr && IsWindow(first)) FocusControl(first);
  if (info.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

}  // namespace qvplat::user

// Returns a copy taken under the lock, so failures recorded later do not change the caller's list.
std::vector<std::string> qvplat::test::DialogCreationFailures() {
  auto& f = qvplat::user::TheDialogFailures();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.list;
}

// ---------------------------------------------------------------------------
// The dialog class

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  using namespace qvplat::user;
  // The counted pointer keeps the window's record readable after the dialog procedure returns, for
  // instance for the saved focus below.
  WindowPtr w = FindQuiet(hDlg);
  if (!w) return 0;
  DLGPROC proc = nullptr;
  {
    std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
    // The procedure's address is copied out byte by byte from the window's extra bytes, and stays
    // null when they are too short. The lock ends before the call, because the procedure may send
    // messages or destroy windows.
    if (w->extra.size() >= DWLP_DLGPROC + sizeof(LONG_PTR)) {
      std::copy_n(w->extra.data() + DWLP_DLGPROC, sizeof proc, reinterpret_cast<BYTE*>(&proc));
    }
  }
  const INT_PTR answered = proc != nullptr ? proc(hDlg, Msg, wParam, lParam) : FALSE;
  // Once the procedure has destroyed the dialog there is no DWLP_MSGRESULT left to read, so its
  // raw answer is returned.
  if (!IsWindow(hDlg)) return answered;
  if (answered) {
    // The result of a handled message is DWLP_MSGRESULT, which keeps its
    // value from one message to the next, except for the messages that
    // return their own value.
    if (IsResultException(Msg)) return answered;
    return GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
  }
  if (IsResultException(Msg)) return 0;
  switch (Msg) {
    case WM_CLOSE:
      // Closing is turned into a press of Cancel and left to the dialog procedure, whereas
      // DefWindowProcW would destroy the window. The message is posted, so it arrives after the
      // current one is done; lParam is null when the dialog has no Cancel item.
      PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
      return 0;
    case WM_SETFOCUS: {
      HWND saved = nullptr;
      {
        std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
        saved = w->dialogFocus;
      }
      // The remembered control gets the focus back if it is still inside the dialog, visible and
      // enabled; failing that, the first tab stop does.
      if (saved == nullptr || !IsChild(hDlg, saved) || !IsWindowVisible(saved) || !IsWindowEnabled(saved)) {
        saved = GetNextDlgTabItem(hDlg, nullptr, FALSE);
      }
      if (saved != nullptr) FocusControl(saved);
      return 0;
    }
    case DM_GETDEFID:
      return DefaultIdOf(hDlg);
    case DM_SETDEFID:
      SetDefaultId(hDlg, static_cast<WORD>(wParam));
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      // The low word of lParam chooses the meaning of wParam: nonzero makes it the handle of the
      // control to focus, zero makes it a direction, with nonzero for the previous tab stop. A
      // focus outside this dialog is dropped, so that the search starts afresh.
      if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        HWND focus = GetFocus();
        if (focus == nullptr || !IsChild(hDlg, focus)) focus = nullptr;
        target = GetNextDlgTabItem(hDlg, focus, wParam != 0);
      }
      FocusControl(target);
      return 0;
    }
    default:
      return DefWindowProcW(hDlg, Msg, wParam, lParam);
  }
}

namespace {

// A modal dialog blocks the top-level window, so an owner given as a child control is replaced by
// the window that contains it.
HWND OwnerRoot(HWND owner) { return owner == nullptr ? nullptr : GetAncestor(owner, GA_ROOT); }

// Runs a created dialog until it ends and returns the value given to EndDialog. It yields -1 when
// creation failed, and 0 when the dialog was destroyed without a result being left to read.
INT_PTR RunModal(HWND dialog, HWND owner) {
  using namespace qvplat::user;
  if (dialog == nullptr) return -1;
  HWND root = OwnerRoot(owner);
  // EnableWindow returns whether the window was disabled before, so this is true just when the
  // call here changed it. A root that was already disabled is not enabled again by this function.
  const bool disabled = root != nullptr && IsWindowEnabled(root) && !EnableWindow(root, FALSE);
  {
    WindowPtr w = FindQuiet(dialog);
    if (w) {
      std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
      // EndDialog enables the window recorded here, which must be the root that was disabled and
      // not the child that may have been passed as owner.
      w->owner = root;
    }
  }
  // A dialog that ended in WM_INITDIALOG is never shown.
  WindowPtr shown = FindQuiet(dialog);
  if (shown && !shown->dialogEnded && !(shown->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  RunModalLoop(dialog);
  INT_PTR result = 0;
  if (WindowPtr w = FindQuiet(dialog)) result = w->dialogResult;
  // This covers a dialog that was destroyed without EndDialog. It comes before DestroyWindow,
  // since a disabled root could not take the activation when the dialog goes.
  if (disabled && IsWindow(root)) EnableWindow(root, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (root != nullptr && IsWindow(root)) ReturnFocusTo(root);
  return result;
}

// Lets the modal entry points tell a bad owner, for which they return 0, from a failed creation,
// for which RunModal returns -1.
bool OwnerUsable(HWND owner) { return owner == nullptr || qvplat::user::Find(owner) != nullptr; }

}  // namespace

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  std::span<const BYTE> bytes;
  if (!qvplat::DialogTemplateResource(hInstance, lpTemplateName, &bytes)) {
    qvplat::user::RecordDialogFailure("no usable dialog template");
    return nullptr;
  }
  return qvplat::user::CreateDialogFromBytes(hInstance, bytes.data(), bytes.size(), hWndParent, lpDialogFunc, dwInitParam);
}

namespace {

// A template given by pointer is bounded by the resource that holds it; one
// built in the caller's memory has no known size and is read as the
// platform reads it, up to its own end.
std::span<const BYTE> IndirectTemplateBytes(LPCDLGTEMPLATEW tmpl) {
  // A null template leaves the span empty with null data, which CreateDialogFromBytes refuses as
  // malformed.
  std::span<const BYTE> bytes;
  if (tmpl == nullptr) return bytes;
  if (qvplat::ResourceBytesAt(tmpl, &bytes)) return bytes;
  return std::span<const BYTE>(reinterpret_cast<const BYTE*>(tmpl), SIZE_MAX / 4);
}

}  // namespace

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  const std::span<const BYTE> bytes = IndirectTemplateBytes(lpTemplate);
  return qvplat::user::CreateDialogFromBytes(hInstance, bytes.data(), bytes.size(), hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  if (!OwnerUsable(hWndParent)) return 0;
  HWND dialog = CreateDialogParamW(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam);
  return RunModal(dialog, hWndParent);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (!OwnerUsable(hWndParent)) return 0;
  HWND dialog = CreateDialogIndirectParamW(hInstance, hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam);
  return RunModal(dialog, hWndParent);
}

// Marks the dialog as ended and hides it, without destroying it: RunModal still has to read the
// result, and destroys the window afterwards. That also makes a call from WM_INITDIALOG work,
// before the modal loop has begun.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  using namespace qvplat::user;
  WindowPtr w = Find(hDlg);
  if (!w) return FALSE;
  HWND owner = nullptr;
  {
    std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
    // The fields are set under the lock, while the calls that can send messages come after it is
    // released.
    w->dialogEnded = true;
    w->dialogResult = nResult;
    owner = w->owner;
  }
  // The owner comes back before the dialog goes, so that it can take the
  // focus.
  if (owner != nullptr && IsWindow(owner)) EnableWindow(owner, TRUE);
  ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  using namespace qvplat::user;
  WindowPtr w = Find(hDlg);
  if (!w) return FALSE;
  if (!w->isDialog || lpRect == nullptr) {
    SetLastError(ERROR_WINDOW_NOT_DIALOG);
    return FALSE;
  }
  // The rectangle is converted in place with the dialog's own base units. For an 8-point template
  // at 96 DPI, {0, 0, 4, 8} becomes {0, 0, 6, 13}, which are those base units.
  DialogUnitsToPixels(*w, lpRect);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // The system font's, at the screen's resolution.
  HDC screen = GetDC(nullptr);
  // At 96 DPI the result holds 8 in the low word and 16 in the high word, at 144 DPI 12 and 24. A
  // dialog with its own font has other units, which MapDialogRect applies.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return MAKELONG(MulDiv(8, dpi, 96), MulDiv(16, dpi, 96));
}

// ---------------------------------------------------------------------------
// Items

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  using namespace qvplat::user;
  {
    // A page asks for each of its controls by id: the page and its children
    // are looked at under one lock, not one look-up and lock each.
    std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
    const Window* w = FindLocked(hDlg);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Only direct children are looked at, and the first match wins when several share an id.
    for (HWND child : w->children) {
      const Window* c = FindLocked(child);
      if (c != nullptr && static_cast<int>(c->id) == nIDDlgItem) return child;
    }
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// An invalid handle gives 0, the same as a window whose id is 0.
int GetDlgCtrlID(HWND hWnd) {
  auto w = qvplat::user::Find(hWnd);
  return w ? static_cast<int>(w->id) : 0;
}

// A missing item gives 0, which cannot be told from a 0 that the control itself returns.
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item == nullptr ? 0 : SendMessageW(item, Msg, wParam, lParam);
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item != nullptr && SetWindowTextW(item, lpString);
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  // The buffer is emptied before the item is looked up, so a missing item leaves an empty string
  // and not the caller's old contents.
  if (lpString != nullptr && cchMax > 0) lpString[0] = u'\0';
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (item == nullptr) return 0;
  return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // The same 32 bits are read in two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
  // when not.
  const std::string digits = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // Set to FALSE first, so each early return reports failure; the returned 0 alone could also be a
  // real zero. The text may have spaces around the number but nothing else: " 12 " gives 12, and
  // "12a" fails.
  if (lpTranslated != nullptr) *lpTranslated = FALSE;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (item == nullptr) return 0;
  const std::u16string text = qvplat::user::TextOf(item);
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  // Without bSigned a minus sign is not consumed, so no digit is found and the translation fails.
  if (bSigned && i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  const size_t firstDigit = i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
    // Testing after each digit keeps the value within 32 bits before the next multiplication, so a
    // long run of digits cannot wrap the 64-bit total.
    if (value > 0xFFFFFFFFull) return 0;
  }
  if (i == firstDigit) return 0;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i != text.size()) return 0;
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
  if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (lpTranslated != nullptr) *lpTranslated = TRUE;
  // The negation is done in 64 bits, where it cannot overflow, and then cut to 32: "-5" returns
  // 0xFFFFFFFB, which the caller casts back to int.
  return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

// TRUE says that the item exists; what the control does with BM_SETCHECK is not looked at.
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (item == nullptr) return FALSE;
  SendMessageW(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

// A missing item reads as 0, the same as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  return item == nullptr ? 0 : static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!qvplat::user::Find(hDlg)) return FALSE;
  for (HWND child = GetWindow(hDlg, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    // Both ends of the range belong to the group. With 10 to 12 and 11 to check, 10 and 12 are
    // cleared and 11 is set; an id to check that lies outside the range leaves the whole group
    // cleared.
    if (id < nIDFirstButton || id > nIDLastButton) continue;
    SendMessageW(child, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}
