// The window of a message box: while a box is answered it is a modal window
// of the dialog class, with its text and buttons, that disables its owner
// and takes the focus, so that the owner's controls hear WM_KILLFOCUS as on
// the platform. When it closes, the owner is enabled again and takes the
// focus back (a dialog owner gives it to the control that had it). A box
// answered in its window (a person at a display) keeps the button pressed
// in it for the answer.
#include "platform/user/user_internal.h"

namespace qvplat::user {
namespace {

constexpr char16_t kPressedProp[] = u"QvBoxPressed";

// The box's dialog procedure: a press of a button (or Escape's and the
// close button's IDCANCEL) is kept for whoever answers the box in its
// window.
INT_PTR CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) == 0) return FALSE;
  SetPropW(hwnd, kPressedProp, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(LOWORD(wParam))));
  return TRUE;
}

}  // namespace

int ModalBox::TakePressed(HWND box) {
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(RemovePropW(box, kPressedProp)));
}

ModalBox::ModalBox(HWND owner, const std::u16string& caption, const std::u16string& text, const std::vector<int>& buttons,
                   int defaultButton)
    : caption_(caption) {
  previousFocus_ = GetFocus();
  ForgetLastPress();
  root_ = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  const int width = 90 + 80 * static_cast<int>(buttons.size());
  box_ = CreateWindowExW(WS_EX_DLGMODALFRAME, u"#32770", caption.c_str(),
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, (1920 - width) / 2, 480, width, 120,
                         root_, nullptr, nullptr, nullptr);
  if (box_ == nullptr) return;
  SetWindowLongPtrW(box_, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&BoxProc));
  // The box's text and buttons are in the dialog font.
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  HWND label = CreateWindowExW(0, u"Static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 12, 12, width - 30, 40,
                               box_, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(0xFFFF)), nullptr, nullptr);
  SendMessageW(label, WM_SETFONT, font, FALSE);
  HWND focus = nullptr;
  int x = 12;
  for (int id : buttons) {
    const DWORD type = id == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    HWND button = CreateWindowExW(0, u"Button", ButtonText(id), WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, x, 60,
                                  72, 23, box_, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    SendMessageW(button, WM_SETFONT, font, FALSE);
    if (id == defaultButton) focus = button;
    x += 80;
  }
  if (root_ != nullptr && IsWindowEnabled(root_)) {
    EnableWindow(root_, FALSE);
    disabledOwner_ = true;
  }
  ShowWindow(box_, SW_SHOW);
  if (focus != nullptr) SetFocus(focus);
}

ModalBox::~ModalBox() {
  if (disabledOwner_ && IsWindow(root_)) EnableWindow(root_, TRUE);
  if (box_ != nullptr && IsWindow(box_)) DestroyWindow(box_);
  // The owner is active again: a dialog gives the focus back to the control
  // that had it, another window takes it itself.
  WindowPtr root = FindQuiet(root_);
  if (root && root->isDialog && previousFocus_ != nullptr && IsChild(root_, previousFocus_)) {
    SetFocus(previousFocus_);
  } else if (root) {
    SetFocus(root_);
  } else if (previousFocus_ != nullptr && IsWindow(previousFocus_)) {
    SetFocus(previousFocus_);
  }
}

void ModalBox::Finish(int result, bool byScript, bool byCallback) {
  if (box_ == nullptr) return;
  if (WindowPtr w = FindQuiet(box_)) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    w->dialogEnded = true;
    w->dialogResult = result;
  }
  RecordBoxEnding(box_, caption_, result, byScript, byCallback);
}

const char16_t* ModalBox::ButtonText(int id) {
  switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    case IDHELP: return u"Help";
    case IDTRYAGAIN: return u"&Try Again";
    case IDCONTINUE: return u"&Continue";
    default: return u"";
  }
}

}  // namespace qvplat::user
