// The window system's own services: the window table, the classes, the
// thread's queue and the modal loops. Only platform/user and platform/comctl
// include this header.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/kernel/holder_mutex.h"
#include "platform/winuser.h"
#include "platform/winwindow.h"

namespace qvplat::test {
struct MenuRecordItem;
}

namespace qvplat::user {

// The state a control keeps for itself (text, check, selection, undo...).
// Each control class derives its own; only the class's procedure reads it.
struct Window;
struct ControlState {
  virtual ~ControlState() = default;
  Window* self = nullptr;  // the window that owns the state (set by StateOf)
};

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  bool system = false;
  HCURSOR cursor = nullptr;  // the class cursor; null leaves the cursor as it is
  std::vector<BYTE> extra;
  size_t windows = 0;  // live windows of the class
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // popups only
  std::vector<HWND> children;  // z-order: the first is on top
  RECT rect{};            // in the parent's client area (the screen for a top-level window)
  RECT frame{};           // widths of the non-client edges: left, top, right, bottom
  std::u16string text;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  HFONT font = nullptr;
  std::vector<BYTE> extra;
  std::map<std::u16string, HANDLE> props;
  std::thread::id thread;
  bool destroying = false;
  bool needsPaint = false;
  bool isDialog = false;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
  HWND dialogFocus = nullptr;  // the control that had the focus when the dialog lost it
  WORD defaultId = 0xFFFF;     // DM_SETDEFID; 0xFFFF: none set
  LONG baseX = 8, baseY = 16;  // dialog base units at 96 DPI
  LONG baseDpi = 96;           // the screen's DPI when the dialog was made
  // The window's own scroll bars (SB_HORZ, SB_VERT): their range, page and
  // position, and whether each is shown (it then takes its width from the
  // client area, as a part of the frame).
  struct ScrollBarData {
    int min = 0, max = 0, page = 0, pos = 0, track = 0;
    bool shown = false;
    bool disabled = false;  // shown without a range (SIF_DISABLENOSCROLL)
  };
  ScrollBarData scroll[2];
  std::unique_ptr<ControlState> control;
};
using WindowPtr = std::shared_ptr<Window>;

// The lock of the window table, taken again by the thread that holds it
// (a walk that looks windows up, a look-up inside a locked change).
using TableMutex = qvplat::HolderMutex;

// The lock of the window table. Procedures are never called with it held.
TableMutex& TableLock();

// The window behind a handle, or nullptr (with ERROR_INVALID_WINDOW_HANDLE
// set) for a stale or unknown one. The pointer keeps the memory alive while a
// message runs, even if the window is destroyed meanwhile.
WindowPtr Find(HWND hwnd);
WindowPtr FindQuiet(HWND hwnd);
// With the table's lock held (TableLock): the window behind a handle, or
// null. The table keeps the window while the lock is held, so a walk over
// many windows takes neither the lock nor a counted pointer for each.
Window* FindLocked(HWND hwnd);
// Where a DC of a window draws, as GetAncestor(GA_ROOT), GetWindowRect,
// ClientToScreen and GetClientRect give it, read in one pass under the
// table's lock: the top-level window and its rectangle on the screen, the
// DC's origin relative to that rectangle, and the DC's area (the client
// area, or with `wholeWindow` the whole window) in its own coordinates,
// clipped by the client areas of the ancestors a child window lies in.
// False for an unknown window.
struct DrawArea {
  HWND root = nullptr;
  RECT rootRect{};
  POINT origin{};
  RECT bounds{};
};
bool DrawAreaOf(HWND hwnd, bool wholeWindow, DrawArea* out);
// How many windows have left the table so far (read without its lock): a
// list kept by handle needs looking over for windows gone only when it moved.
uint64_t WindowRemovals();
std::vector<WindowPtr> TopLevelWindows();
// With the table's lock held: the top-level windows' handles, the first on top.
const std::vector<HWND>& TopLevelLocked();
// Descendants of a window in tree order (the window itself excluded).
std::vector<HWND> Descendants(HWND hwnd);

// The class registry: system classes are built in ("Button", "Static",
// "Edit", "#32770") and registered by their files.
void RegisterSystemClass(const std::u16string& name, WNDPROC proc, UINT style, int windowExtra);
std::shared_ptr<WindowClass> FindClass(const std::u16string& name, HINSTANCE instance);
std::u16string ClassNameOf(LPCWSTR param);  // an atom or a name

// The states a control class adds to its line of the tree dump (read through
// the class's own messages).
using TreeDescriber = std::string (*)(HWND hwnd);
void RegisterTreeDescriber(const std::u16string& className, TreeDescriber describe);
TreeDescriber DescriberOf(const std::u16string& className);

// The state object of a control, created on first use.
// Every state is of a class no other derives from, so its exact type tells.
template <class T>
T* StateOf(HWND hwnd) {
  std::lock_guard<TableMutex> guard(TableLock());
  Window* w = FindLocked(hwnd);
  if (w == nullptr) return nullptr;
  if (!w->control) {
    w->control = std::make_unique<T>();
    w->control->self = w;
  }
  ControlState& state = *w->control;
  return typeid(state) == typeid(T) ? static_cast<T*>(&state) : nullptr;
}

// The parent notifications of a control.
void NotifyParent(HWND control, WORD code);
// The character after the single '&' of a control's or menu item's text,
// lower-cased; 0 for none.
char16_t MnemonicOf(const std::u16string& text);
// WM_DRAWITEM of an owner-drawn control to its parent (ODA_DRAWENTIRE;
// ODS_DISABLED added for a disabled control), inside BeginPaint/EndPaint.
void SendDrawItem(HWND control, UINT controlType, UINT state);
// The BS_* type of a window of the Button class; 0xFFFFFFFF for another class.
DWORD ButtonType(HWND hwnd);
bool IsButtonOfType(HWND hwnd, DWORD type);
LRESULT DialogCode(HWND hwnd, const MSG* msg);
// The group of a control among the children of `parent`: from the nearest
// sibling at or before it with WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> DialogGroupOf(HWND parent, HWND control);

// Window text as a standard-library string.
std::u16string TextOf(HWND hwnd);
// Drops every window without a message (the reset).
void DestroyAllWindows();

// The queue of the calling thread: dispatches what is pending (sent,
// posted, input, paint and due timers) until nothing is left.
// Keys go through IsDialogMessageW of `dialog` when it is not NULL.
void PumpUntilIdle(HWND dialog);
// GetMessageW on an empty queue: performs the next action of the input
// driver, if there is one.
bool IdleAction();
std::optional<ULONGLONG> NextTimerDelay();
size_t LiveWindowCountOfTable();
// Adds an input message (mouse, keys) to the window's queue.
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Forgets the timers and queued messages of a destroyed window.
void ForgetWindowMessages(HWND hwnd);
void SetKeyDown(int vk, bool down);
// A lock key's toggle (Caps Lock), the low bit of GetKeyState.
void SetKeyToggled(int vk, bool on);
// The keyboard layout of a display, asked by TranslateMessage for the
// characters of each key press (its virtual key and flags): nullopt leaves
// the key to the US English layout's rules here, an empty text gives no
// character (a dead key). NULL (the default) asks nobody.
using KeyboardLayout = std::function<std::optional<std::u16string>(UINT vk, LPARAM flags)>;
void SetKeyboardLayout(KeyboardLayout layout);
// A modal loop (a dialog, a box, a tracked menu) starts: the press before it
// and the press after it are no double click.
void ForgetLastPress();

// The modal loop of a dialog or a box: runs until `ended` says so, taking
// the user actions from the input driver, and records the ending.
void RunModalLoop(HWND window);
// Asks the input driver for the next action for `window` and does it;
// false when there is none.
bool DoNextInputAction(HWND window);
// Message boxes: a modal window of its own class shown while the box is
// answered. False (with ERROR_INVALID_WINDOW_HANDLE) for a bad owner.
void RecordBoxEnding(HWND box, const std::u16string& caption, INT_PTR result, bool byScript, bool byCallback);

// The window of a message box while it is answered: made, with the owner
// disabled and the focus on the default button, by the constructor; closed,
// with the owner enabled and the focus given back, by the destructor.
// After a modal window over `root` has gone: `root` is the active window
// again and takes the keyboard focus back unless a window of its own has
// it, as the platform's activation does; a dialog gives it to the control
// that had it.
void ReturnFocusTo(HWND root);

class ModalBox {
 public:
  ModalBox(HWND owner, const std::u16string& caption, const std::u16string& text, const std::vector<int>& buttons,
           int defaultButton);
  ~ModalBox();
  ModalBox(const ModalBox&) = delete;
  ModalBox& operator=(const ModalBox&) = delete;
  HWND Handle() const { return box_; }
  // The button last pressed in the box's window (its command, Escape's
  // IDCANCEL included), forgotten once taken; 0 when none was.
  static int TakePressed(HWND box);
  // Records how the box ended.
  void Finish(int result, bool byScript, bool byCallback);

 private:
  static const char16_t* ButtonText(int id);
  // The text's font, in points, and the width it wraps to and the least
  // width it is given, in pixels at 96 DPI.
  static constexpr int kFontPoints = 8, kTextWidth = 420, kMinTextWidth = 140;
  std::u16string caption_;
  HFONT font_ = nullptr;
  HWND box_ = nullptr;
  HWND root_ = nullptr;
  HWND previousFocus_ = nullptr;
  bool disabledOwner_ = false;
};

// Pop-up menus: the next user action when it chooses a menu item (`menu:ID`),
// taken from the script or the callback. Any other action is left for the
// loop around the menu, which the menu leaves as dismissed.
struct MenuChoice {
  std::optional<test::InputAction> action;
  test::EndingSource source = test::EndingSource::Default;
};
MenuChoice TakeMenuChoice(HWND owner);
// File dialogs: the next user action when it answers a file dialog
// (`file:PATH`, `file:`), from the script or the callback (asked with
// `owner`); any other action is left for the window beneath.
MenuChoice TakeFileChoice(HWND owner);
// The colour and font choosers: the next action when it answers them
// (`color:0xBBGGRR`, `font:POINTS[,FACE][,bold][,italic]`), as for a file
// dialog.
MenuChoice TakeColorChoice(HWND owner);
MenuChoice TakeFontChoice(HWND owner);
void RecordMenuEnding(HWND owner, UINT chosen, test::EndingSource source);
// A step of a pop-up menu shown as a window: the next user action when it
// chooses an item (as TakeMenuChoice); an action of the callback that only
// lets the loop run (`wait:MS`) is done at once and sets `waited`.
MenuChoice TakeMenuWindowStep(HWND menuWindow, bool* waited);
// Pop-up menus shown as windows of their own (class "#32768") while they
// are tracked, for a display that draws the windows and routes the
// person's input to them; without it (the default) a menu has no window.
void ShowMenusAsWindows(bool shown);
bool MenusShownAsWindows();
// The window of the menu being tracked (its innermost open sub-menu), or
// NULL: it takes the keyboard while it is up, the focus staying where it
// was.
HWND TrackedMenuWindow();
// Tracks `menu` in a window at the screen point `at` (TPM_* alignment of
// `flags`) over `owner`, its sub-menus in windows beside their items,
// until the person chooses an item (`*picked`), the menu is dismissed, or
// an action of the input driver chooses an item (the answer) or dismisses
// it (left for the loop around).
MenuChoice TrackMenuWindow(HMENU menu, UINT flags, POINT at, HWND owner, UINT* picked);
// The items of a menu as they stand now (sub-menus walked into); empty for
// a handle that is no menu.
std::vector<test::MenuRecordItem> MenuEntries(HMENU menu);

void RecordInputFailure(const test::InputAction& action, const std::string& reason);

// The frame of a window for its styles: the borders and caption, and the
// width of each scroll bar it shows.
RECT FrameOfStyle(DWORD style, DWORD exStyle, bool child, bool hscroll, bool vscroll);
// Shows or hides a window's own scroll bars (nothing for a bar already so):
// the frame and client area change, WM_SIZE tells of the new client size.
void ShowWindowScrollBars(HWND hwnd, int bar, bool show);
// Whether a window shows its own scroll bar `bar` (SB_HORZ, SB_VERT).
bool ScrollBarShown(HWND hwnd, int bar);
// A control whose WS_VSCROLL and WS_HSCROLL are meant for a part of it (a
// combo box's list) keeps the styles but shows no bar of its own.
void KeepScrollStylesWithoutBars(HWND hwnd);
// The part of a window's scroll bar at a screen point: HTVSCROLL or
// HTHSCROLL, else HTNOWHERE.
LRESULT ScrollBarHit(HWND hwnd, POINT screen);
// What a press on a window's scroll bar does (DefWindowProcW's
// WM_NCLBUTTONDOWN): an arrow scrolls a line, the shaft a page (WM_VSCROLL
// or WM_HSCROLL, then SB_ENDSCROLL); the thumb takes the capture and is
// dragged.
void PressScrollBar(HWND hwnd, LRESULT hit, POINT screen);
// While a thumb pressed by PressScrollBar is dragged, the mouse messages
// taken from the queue go to the drag (true: the message is used up).
bool DragScrollThumb(const MSG& m);

// The page-switching keys of a property sheet's frame (Tab, Page Down or
// Page Up with Ctrl held; `shift` reverses Tab): true when `frame` is a
// sheet, which then moved to the next or previous page.
bool SwitchSheetPage(HWND frame, UINT vk, bool shift);

// Dialog metrics.
void DialogUnitsToPixels(const Window& dialog, RECT* rect);
// Dialog creation from a checked template of `bytes`, its style changed by
// `removeStyle` and `addStyle` as a caller that owns the window's frame
// (a property sheet for its pages) asks.
HWND CreateDialogFromBytes(HINSTANCE instance, const BYTE* bytes, size_t size, HWND owner, DLGPROC proc,
                           LPARAM param, DWORD removeStyle = 0, DWORD addStyle = 0);


}  // namespace qvplat::user
