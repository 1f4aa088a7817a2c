// The window of a message box: while a box is answered it is a modal window
// of the dialog class, with its text and buttons, that disables its owner
// and takes the focus, so that the owner's controls hear WM_KILLFOCUS as on
// the platform. When it closes, the owner is enabled again and takes the
// focus back (a dialog owner gives it to the control that had it). A box
// answered in its window (a person at a display) keeps the button pressed
// in it for the answer.
#include <algorithm>

#include "platform/user/user_internal.h"
#include "platform/wingdi.h"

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
  // The box is laid out as the platform's: its text in the message font at
  // the screen's resolution, wrapped to a width and as tall as its lines
  // need, the buttons in a row below it at the right, all scaled with the
  // resolution.
  HDC screen = GetDC(nullptr);
  const int dpi = std::clamp(GetDeviceCaps(screen, LOGPIXELSY), 48, 480);
  const auto scaled = [dpi](int px) { return MulDiv(px, dpi, 96); };
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(kFontPoints, dpi, 72);
  lf.lfWeight = FW_NORMAL;
  std::copy_n(u"MS Shell Dlg", 12, lf.lfFaceName);
  font_ = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(screen, font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  RECT measured{0, 0, scaled(kTextWidth), 0};
  if (!text.empty()) {
    DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &measured,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  const int margin = scaled(12), gap = scaled(6), buttonWidth = scaled(75), buttonHeight = scaled(23);
  const int count = static_cast<int>(buttons.size());
  const int row = count * buttonWidth + std::max(0, count - 1) * gap;
  const int textWidth = std::max<int>(measured.right - measured.left, 0);
  const int textHeight = std::max<int>(measured.bottom - measured.top, 0);
  const int clientWidth = std::max({textWidth, row, scaled(kMinTextWidth)}) + 2 * margin;
  const int buttonsTop = margin + textHeight + margin + scaled(4);
  const int clientHeight = buttonsTop + buttonHeight + margin;
  const RECT frame = FrameOfStyle(WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, false, false, false);
  const int width = clientWidth + frame.left + frame.right;
  const int height = clientHeight + frame.top + frame.bottom;
  // Over its owner's window, as the platform opens it, kept on the screen;
  // a box without an owner opens at the screen's centre.
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (root_ != nullptr) GetWindowRect(root_, &over);
  const int x = std::clamp<int>((over.left + over.right - width) / 2, 0,
                                std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  const int y = std::clamp<int>((over.top + over.bottom - height) / 2, 0,
                                std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  box_ = CreateWindowExW(WS_EX_DLGMODALFRAME, u"#32770", caption.c_str(),
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, x, y, width, height, root_, nullptr,
                         nullptr, nullptr);
  if (box_ == nullptr) return;
  SetWindowLongPtrW(box_, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&BoxProc));
  const auto fontParam = reinterpret_cast<WPARAM>(font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  HWND label = CreateWindowExW(0, u"Static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, margin, margin,
                               clientWidth - 2 * margin, textHeight, box_,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(0xFFFF)), nullptr, nullptr);
  SendMessageW(label, WM_SETFONT, fontParam, FALSE);
  HWND focus = nullptr;
  int bx = clientWidth - margin - row;
  for (int id : buttons) {
    const DWORD type = id == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    HWND button = CreateWindowExW(0, u"Button", ButtonText(id), WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, bx,
                                  buttonsTop, buttonWidth, buttonHeight, box_,
                                  reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    SendMessageW(button, WM_SETFONT, fontParam, FALSE);
    if (id == defaultButton) focus = button;
    bx += buttonWidth + gap;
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
  if (font_ != nullptr) DeleteObject(font_);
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

void ReturnFocusTo(HWND root) {
  SetActiveWindow(root);
  HWND focus = GetFocus();
  if (focus != nullptr && IsWindow(focus) && GetAncestor(focus, GA_ROOT) == root) return;
  SetFocus(root);
}

void ModalBox::Finish(int result, bool byScript, bool byCallback) {
  if (box_ == nullptr) return;
  if (WindowPtr w = FindQuiet(box_)) {
    std::lock_guard<TableMutex> guard(TableLock());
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
