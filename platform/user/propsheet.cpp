// PropertySheetW: a modal frame (the standard dialog class) holding a tab
// strip, one child dialog a page, and OK, Cancel, Apply and Help. Pages are
// made when first shown and get the sheet's own copy of their
// PROPSHEETPAGEW with WM_INITDIALOG. Moving between pages, OK, Apply and
// Cancel talk to the pages with PSN_* notifications; every answer is read
// from the page's DWLP_MSGRESULT, and the frame is checked after each
// notification, as a page may destroy the sheet while it answers.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "platform/kernel/peimage.h"
#include "platform/prsht.h"
#include "platform/user/templatewriter.h"
#include "platform/user/user_internal.h"
#include "platform/winerror.h"
#include "platform/winmodule.h"

namespace {

// A page as CreatePropertySheetPageW keeps it: a copy of the caller's
// structure, `dwSize` bytes long (callers may append their own data).
struct PageCopy {
  std::vector<BYTE> bytes;
  PROPSHEETPAGEW* Page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};
PageCopy* CopyOf(HPROPSHEETPAGE page) { return reinterpret_cast<PageCopy*>(page); }

std::atomic<size_t> g_livePages{0};

constexpr DWORD kLargestPage = 0x10000;  // a larger dwSize is taken for garbage

// Frame layout in the frame's dialog units, around the largest page.
constexpr SHORT kTabX = 4, kTabY = 4;
constexpr SHORT kPageX = 11, kPageY = 21;
constexpr SHORT kExtraCx = 22, kExtraCy = 57;
constexpr SHORT kButtonCx = 50, kButtonCy = 14, kButtonGap = 4;

struct PageTemplate {
  std::span<const BYTE> bytes;
  qvplat::DialogTemplateInfo info;
};

bool LoadPageTemplate(const PROPSHEETPAGEW& page, PageTemplate* out) {
  if (page.dwFlags & PSP_DLGINDIRECT) {
    if (page.pResource == nullptr) return false;
    if (!qvplat::ResourceBytesAt(page.pResource, &out->bytes)) {
      // A template in the caller's memory is read up to its own end.
      out->bytes = std::span<const BYTE>(static_cast<const BYTE*>(page.pResource), SIZE_MAX / 4);
    }
    return qvplat::ParseDialogTemplate(out->bytes, &out->info);
  }
  if (page.pszTemplate == nullptr) return false;
  return qvplat::DialogTemplateResource(page.hInstance, page.pszTemplate, &out->bytes, &out->info);
}

std::u16string ResourceText(HINSTANCE instance, LPCWSTR text) {
  if (text == nullptr) return {};
  if (!IS_INTRESOURCE(text)) return text;
  WCHAR buffer[256] = {};
  LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 256);
  return buffer;
}

struct Sheet {
  HWND frame = nullptr;
  HWND tab = nullptr;
  std::vector<HPROPSHEETPAGE> pages;
  std::vector<PageTemplate> templates;
  std::vector<HWND> windows;  // NULL until the page is first shown
  int current = -1;
  bool applied = false;
  bool failed = false;  // a page could not be made: the sheet ends with -1
  bool ended = false;   // its last page was removed: it ends as cancelled, unheard
  INT_PTR restart = 0;  // PSM_RESTARTWINDOWS / PSM_REBOOTSYSTEM
  DWORD flags = 0;
  int pageShift = 0;  // pixels the pages sit lower for the tab rows past the first

  bool Alive() const { return frame != nullptr && IsWindow(frame); }

  LRESULT Notify(int index, UINT code, LPARAM lParam) {
    if (index < 0 || index >= static_cast<int>(windows.size())) return 0;
    HWND page = windows[static_cast<size_t>(index)];
    if (page == nullptr || !IsWindow(page)) return 0;
    PSHNOTIFY nm{};
    nm.hdr.hwndFrom = frame;
    nm.hdr.idFrom = 0;
    nm.hdr.code = code;
    nm.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
  }

  bool MakePage(int index) {
    PROPSHEETPAGEW* page = CopyOf(pages[static_cast<size_t>(index)])->Page();
    if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback != nullptr &&
        page->pfnCallback(nullptr, PSPCB_CREATE, page) == 0) {
      return false;
    }
    if (!Alive()) return false;
    const PageTemplate& t = templates[static_cast<size_t>(index)];
    // A page is a frameless child of the sheet whatever its template says:
    // its caption is the tab's text, and a caption or frame kept from the
    // template would push its controls down and to the right. A page that
    // was no child in its template starts hidden. DS_CONTROL makes it a
    // control parent, so the dialog keyboard walks its controls and then
    // the sheet's own.
    DWORD remove = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
    if (!(t.info.style & WS_CHILD)) remove |= WS_VISIBLE;
    HWND w = qvplat::user::CreateDialogFromBytes(page->hInstance, t.bytes.data(), t.bytes.size(), frame,
                                                 page->pfnDlgProc, reinterpret_cast<LPARAM>(page), remove,
                                                 WS_CHILD | DS_CONTROL);
    if (w == nullptr || !Alive()) return false;
    RECT at{kPageX, kPageY, 0, 0};
    MapDialogRect(frame, &at);
    at.top += pageShift;
    // Pages lie above the tab strip, so that clicks reach their controls.
    SetWindowPos(w, HWND_TOP, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    windows[static_cast<size_t>(index)] = w;
    return true;
  }

  // Shows page `index` without asking the current one.
  bool Show(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size()) || !Alive()) return false;
    if (windows[static_cast<size_t>(index)] == nullptr && !MakePage(index)) {
      failed = true;
      if (Alive()) EndDialog(frame, -1);
      return false;
    }
    const int old = current;
    current = index;
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    Notify(index, PSN_SETACTIVE, 0);
    if (!Alive()) return false;
    HWND shown = windows[static_cast<size_t>(index)];
    if (IsWindow(shown)) ShowWindow(shown, SW_SHOW);
    if (old >= 0 && old != index && IsWindow(windows[static_cast<size_t>(old)])) {
      HWND hidden = windows[static_cast<size_t>(old)];
      const HWND focus = GetFocus();
      const bool focusLeaves = focus != nullptr && (focus == hidden || IsChild(hidden, focus));
      ShowWindow(hidden, SW_HIDE);
      // The focus never stays on a page that is no longer shown: it goes to
      // the new page's first tab stop, else to the tab strip.
      if (focusLeaves && Alive()) {
        HWND next = IsWindow(shown) ? GetNextDlgTabItem(shown, nullptr, FALSE) : nullptr;
        if (next == nullptr || !IsWindowEnabled(next)) next = tab;
        SetFocus(next);
      }
    }
    return true;
  }

  // True when the current page lets itself be left.
  bool KillActive() {
    if (current < 0) return true;
    const LRESULT keep = Notify(current, PSN_KILLACTIVE, 0);
    return Alive() && keep == 0;
  }

  bool Change(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size())) return false;
    if (index == current) return true;
    if (!KillActive()) {
      SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(current), 0);
      return false;
    }
    return Show(index);
  }

  bool Apply(bool ok) {
    if (!KillActive()) return false;
    for (size_t i = 0; i < windows.size(); ++i) {
      if (windows[i] == nullptr) continue;
      const LRESULT r = Notify(static_cast<int>(i), PSN_APPLY, ok ? TRUE : FALSE);
      if (!Alive()) return false;
      if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
        if (r == PSNRET_INVALID && static_cast<int>(i) != current) Show(static_cast<int>(i));
        return false;
      }
    }
    applied = true;
    if (HWND apply = GetDlgItem(frame, ID_APPLY_NOW)) EnableWindow(apply, FALSE);
    return true;
  }

  void Cancel() {
    if (Notify(current, PSN_QUERYCANCEL, 0) != 0 || !Alive()) return;
    for (size_t i = 0; i < windows.size() && Alive(); ++i) {
      if (windows[i] != nullptr) Notify(static_cast<int>(i), PSN_RESET, FALSE);
    }
    if (Alive()) EndDialog(frame, 0);
  }

  // Tabs whose labels need more than one row: the strip grows by the rows
  // past the first, the pages sit that much lower and the frame and its
  // buttons move down with them, so every label shows whole and no page
  // loses its bottom. Run again when a page comes or goes on the shown
  // sheet: the strip then grows or shrinks by the rows that changed.
  void FitTabRows() {
    if (!Alive() || tab == nullptr) return;
    const auto rows = std::max(1, static_cast<int>(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0)));
    RECT one{};
    if (!pages.empty()) SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&one));
    const int wanted = rows > 1 ? (rows - 1) * static_cast<int>(one.bottom - one.top) : 0;
    const int delta = wanted - pageShift;
    if (delta == 0) return;
    pageShift = wanted;
    RECT r{};
    GetWindowRect(frame, &r);
    SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + delta, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT c{};
      GetWindowRect(child, &c);
      POINT at{c.left, c.top};
      ScreenToClient(frame, &at);
      if (child == tab) {
        SetWindowPos(child, nullptr, 0, 0, c.right - c.left, c.bottom - c.top + delta,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        SetWindowPos(child, nullptr, at.x, at.y + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    InvalidateRect(frame, nullptr, TRUE);
  }

  // A page handed to the shown sheet: added at the end, made when first
  // shown. The sheet keeps its width; its strip takes the rows the labels
  // now need. False (the page left to the caller) when its template cannot
  // be loaded.
  bool AddPage(HPROPSHEETPAGE handle) {
    if (handle == nullptr || pages.size() >= 1000) return false;
    PageTemplate t;
    if (!LoadPageTemplate(*CopyOf(handle)->Page(), &t)) return false;
    PROPSHEETPAGEW* page = CopyOf(handle)->Page();
    std::u16string title = (page->dwFlags & PSP_USETITLE) ? ResourceText(page->hInstance, page->pszTitle) : t.info.title;
    pages.push_back(handle);
    templates.push_back(t);
    windows.push_back(nullptr);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(tab, TCM_INSERTITEMW, pages.size() - 1, reinterpret_cast<LPARAM>(&item));
    FitTabRows();
    return true;
  }

  // Takes a page out of the shown sheet and destroys it. The current page
  // gives way to the one before it (the one after, for the first) without
  // being asked; without another page the sheet ends as cancelled.
  void RemovePage(int index, HPROPSHEETPAGE handle) {
    if (handle != nullptr) {
      index = -1;
      for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == handle) index = static_cast<int>(i);
      }
    }
    if (index < 0 || index >= static_cast<int>(pages.size())) return;
    if (index == current) {
      if (pages.size() == 1) {
        current = -1;
        ended = true;
        EndDialog(frame, 0);
        return;
      }
      if (!Show(index > 0 ? index - 1 : index + 1) || !Alive()) return;
    }
    const auto at = static_cast<size_t>(index);
    // The page may have been removed while it was told it was leaving.
    if (at >= pages.size()) return;
    HWND window = windows[at];
    HPROPSHEETPAGE removed = pages[at];
    pages.erase(pages.begin() + index);
    templates.erase(templates.begin() + index);
    windows.erase(windows.begin() + index);
    if (index < current) --current;
    SendMessageW(tab, TCM_DELETEITEM, at, 0);
    if (current >= 0) SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(current), 0);
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    DestroyPropertySheetPage(removed);
    FitTabRows();
  }

  int IndexOf(HWND page) const {
    for (size_t i = 0; i < windows.size(); ++i) {
      if (windows[i] == page) return static_cast<int>(i);
    }
    return -1;
  }
};

Sheet* SheetOf(HWND frame) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(frame, DWLP_USER)); }

INT_PTR Answer(HWND frame, LRESULT result) {
  SetWindowLongPtrW(frame, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR SheetProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(frame, DWLP_USER, lParam);
    return FALSE;
  }
  Sheet* s = SheetOf(frame);
  if (s == nullptr) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      if (s->ended) return TRUE;
      switch (LOWORD(wParam)) {
        case IDOK:
          if (s->Apply(true) && s->Alive()) EndDialog(frame, 1);
          return TRUE;
        case IDCANCEL:
          s->Cancel();
          return TRUE;
        case ID_APPLY_NOW:
          s->Apply(false);
          return TRUE;
        case IDHELP:
          s->Notify(s->current, PSN_HELP, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NOTIFY: {
      const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
      if (nm == nullptr || nm->hwndFrom != s->tab) return FALSE;
      if (nm->code == TCN_SELCHANGING) return Answer(frame, s->KillActive() ? FALSE : TRUE);
      if (nm->code == TCN_SELCHANGE) {
        const int to = static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0));
        s->Show(to);
        return Answer(frame, 0);
      }
      return FALSE;
    }
    case PSM_CHANGED:
      if (HWND apply = GetDlgItem(frame, ID_APPLY_NOW)) EnableWindow(apply, TRUE);
      return Answer(frame, TRUE);
    case PSM_UNCHANGED:
      if (HWND apply = GetDlgItem(frame, ID_APPLY_NOW)) EnableWindow(apply, FALSE);
      return Answer(frame, TRUE);
    case PSM_SETCURSEL: {
      int to = static_cast<int>(wParam);
      if (lParam != 0) {
        to = -1;
        for (size_t i = 0; i < s->pages.size(); ++i) {
          if (reinterpret_cast<LPARAM>(s->pages[i]) == lParam) to = static_cast<int>(i);
        }
      }
      return Answer(frame, s->Change(to) ? TRUE : FALSE);
    }
    case PSM_APPLY:
      return Answer(frame, s->Apply(false) ? TRUE : FALSE);
    case PSM_ADDPAGE:
      return Answer(frame, s->AddPage(reinterpret_cast<HPROPSHEETPAGE>(lParam)) ? TRUE : FALSE);
    case PSM_REMOVEPAGE:
      s->RemovePage(static_cast<int>(wParam), reinterpret_cast<HPROPSHEETPAGE>(lParam));
      return Answer(frame, 0);
    case PSM_PRESSBUTTON: {
      const int id = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL
                     : wParam == PSBTN_APPLYNOW ? ID_APPLY_NOW : wParam == PSBTN_HELP ? IDHELP : 0;
      if (id != 0) PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      return Answer(frame, TRUE);
    }
    case PSM_QUERYSIBLINGS:
      for (HWND page : std::vector<HWND>(s->windows)) {
        if (page == nullptr || !IsWindow(page)) continue;
        const LRESULT r = SendMessageW(page, PSM_QUERYSIBLINGS, wParam, lParam);
        if (r != 0) return Answer(frame, r);
        if (!s->Alive()) return TRUE;
      }
      return Answer(frame, 0);
    case PSM_CANCELTOCLOSE:
      if (HWND cancel = GetDlgItem(frame, IDCANCEL)) EnableWindow(cancel, FALSE);
      SetDlgItemTextW(frame, IDOK, u"Close");
      return Answer(frame, TRUE);
    case PSM_RESTARTWINDOWS:
      s->restart |= ID_PSRESTARTWINDOWS;
      return Answer(frame, TRUE);
    case PSM_REBOOTSYSTEM:
      s->restart |= ID_PSREBOOTSYSTEM;
      return Answer(frame, TRUE);
    case PSM_SETTITLEW:
      SetWindowTextW(frame, ResourceText(nullptr, reinterpret_cast<LPCWSTR>(lParam)).c_str());
      return Answer(frame, TRUE);
    case PSM_GETTABCONTROL:
      return Answer(frame, reinterpret_cast<LRESULT>(s->tab));
    case PSM_GETCURRENTPAGEHWND:
      return Answer(frame, s->current >= 0 ? reinterpret_cast<LRESULT>(s->windows[static_cast<size_t>(s->current)]) : 0);
    case WM_DESTROY:
      s->frame = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

namespace qvplat::user {

// Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
// Ctrl+Page Up to the previous one, round the ends, asking the page that is
// left first as a click on the tab does.
bool SwitchSheetPage(HWND frame, UINT vk, bool shift) {
  if (reinterpret_cast<DLGPROC>(GetWindowLongPtrW(frame, DWLP_DLGPROC)) != &SheetProc) return false;
  Sheet* s = SheetOf(frame);
  if (s == nullptr || s->ended || s->pages.empty()) return false;
  const bool back = vk == VK_PRIOR || (vk == VK_TAB && shift);
  const int count = static_cast<int>(s->pages.size());
  const int to = ((s->current < 0 ? 0 : s->current) + (back ? count - 1 : 1)) % count;
  s->Change(to);
  return true;
}

}  // namespace qvplat::user

namespace {

void FreePages(std::vector<HPROPSHEETPAGE>* pages) {
  for (HPROPSHEETPAGE p : *pages) DestroyPropertySheetPage(p);
  pages->clear();
}

// Destroys what is left of the sheet: the frame with its pages, then the
// page descriptions.
void Teardown(Sheet* s) {
  if (s->frame != nullptr && IsWindow(s->frame)) DestroyWindow(s->frame);
  s->frame = nullptr;
  FreePages(&s->pages);
}

}  // namespace

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  if (constPropSheetPagePointer == nullptr || constPropSheetPagePointer->dwSize < PROPSHEETPAGEW_V1_SIZE ||
      constPropSheetPagePointer->dwSize > kLargestPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto handle = std::make_unique<PageCopy>();
  handle->bytes.assign(reinterpret_cast<const BYTE*>(constPropSheetPagePointer),
                       reinterpret_cast<const BYTE*>(constPropSheetPagePointer) + constPropSheetPagePointer->dwSize);
  // The fields of the fourth version read as zero when the caller's
  // structure is an older one.
  if (handle->bytes.size() < sizeof(PROPSHEETPAGEW)) handle->bytes.resize(sizeof(PROPSHEETPAGEW), 0);
  PROPSHEETPAGEW* page = handle->Page();
  page->dwSize = constPropSheetPagePointer->dwSize;
  if ((page->dwFlags & PSP_USEREFPARENT) && page->pcRefParent != nullptr) ++*page->pcRefParent;
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback != nullptr) page->pfnCallback(nullptr, PSPCB_ADDREF, page);
  ++g_livePages;
  return reinterpret_cast<HPROPSHEETPAGE>(handle.release());
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
  if (hPage == nullptr) return FALSE;
  std::unique_ptr<PageCopy> handle(CopyOf(hPage));
  PROPSHEETPAGEW* page = handle->Page();
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback != nullptr) page->pfnCallback(nullptr, PSPCB_RELEASE, page);
  if ((page->dwFlags & PSP_USEREFPARENT) && page->pcRefParent != nullptr && *page->pcRefParent > 0) --*page->pcRefParent;
  --g_livePages;
  return TRUE;
}

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  if (lppsph == nullptr || lppsph->dwSize < PROPSHEETHEADERW_V1_SIZE || (lppsph->dwFlags & PSH_MODELESS)) {
    SetLastError(lppsph != nullptr && (lppsph->dwFlags & PSH_MODELESS) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet sheet;
  sheet.flags = lppsph->dwFlags;
  // The sheet owns its pages from here on, whatever happens to it.
  const UINT count = lppsph->nPages;
  if (count == 0 || count > 1000 || (lppsph->dwFlags & PSH_PROPSHEETPAGE ? lppsph->ppsp == nullptr : lppsph->phpage == nullptr)) {
    if (!(lppsph->dwFlags & PSH_PROPSHEETPAGE) && lppsph->phpage != nullptr && count <= 1000) {
      for (UINT i = 0; i < count; ++i) DestroyPropertySheetPage(lppsph->phpage[i]);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  bool bad = false;
  for (UINT i = 0; i < count; ++i) {
    HPROPSHEETPAGE page = nullptr;
    if (lppsph->dwFlags & PSH_PROPSHEETPAGE) {
      const auto* p = reinterpret_cast<LPCPROPSHEETPAGEW>(reinterpret_cast<const BYTE*>(lppsph->ppsp) + 0);
      // Each page description follows the previous one, dwSize bytes on.
      const BYTE* at = reinterpret_cast<const BYTE*>(lppsph->ppsp);
      for (UINT j = 0; j < i && !bad; ++j) {
        const DWORD size = reinterpret_cast<LPCPROPSHEETPAGEW>(at)->dwSize;
        if (size < PROPSHEETPAGEW_V1_SIZE || size > kLargestPage) bad = true;
        at += size;
      }
      p = reinterpret_cast<LPCPROPSHEETPAGEW>(at);
      if (!bad) page = CreatePropertySheetPageW(p);
    } else {
      page = lppsph->phpage[i];
    }
    if (page == nullptr) bad = true;
    else sheet.pages.push_back(page);
  }
  sheet.templates.resize(sheet.pages.size());
  SHORT cx = 0, cy = 0;
  for (size_t i = 0; i < sheet.pages.size() && !bad; ++i) {
    if (!LoadPageTemplate(*CopyOf(sheet.pages[i])->Page(), &sheet.templates[i])) {
      bad = true;
      break;
    }
    cx = std::max(cx, sheet.templates[i].info.cx);
    cy = std::max(cy, sheet.templates[i].info.cy);
  }
  if (bad || cx > 0x7FFF - kExtraCx || cy > 0x7FFF - kExtraCy) {
    Teardown(&sheet);
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (lppsph->hwndParent != nullptr && !IsWindow(lppsph->hwndParent)) {
    Teardown(&sheet);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  sheet.windows.assign(sheet.pages.size(), nullptr);

  // The frame.
  std::u16string caption = ResourceText(lppsph->hInstance, lppsph->pszCaption);
  if (lppsph->dwFlags & PSH_PROPTITLE) caption += u" Properties";
  const SHORT width = static_cast<SHORT>(cx + kExtraCx);
  const SHORT height = static_cast<SHORT>(cy + kExtraCy);
  qvplat::user::TemplateWriter t(caption, width, height, WS_CLIPCHILDREN);
  // The strip keeps out of the pages that lie over it (WS_CLIPSIBLINGS).
  t.Item(WC_TABCONTROLW, u"", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, kTabX, kTabY,
         static_cast<SHORT>(cx + 14), static_cast<SHORT>(cy + 25), IDC_PROPSHEET_TAB);
  std::vector<std::pair<int, std::u16string>> buttons{{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
  if (!(lppsph->dwFlags & PSH_NOAPPLYNOW)) buttons.emplace_back(ID_APPLY_NOW, u"&Apply");
  if (lppsph->dwFlags & PSH_HASHELP) buttons.emplace_back(IDHELP, u"Help");
  SHORT x = static_cast<SHORT>(width - 4 - static_cast<SHORT>(buttons.size()) * (kButtonCx + kButtonGap) + kButtonGap);
  for (const auto& [id, text] : buttons) {
    DWORD style = WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (id == ID_APPLY_NOW) style |= WS_DISABLED;
    t.Item(u"Button", text, style, x, static_cast<SHORT>(cy + 36), kButtonCx, kButtonCy, static_cast<DWORD>(id));
    x = static_cast<SHORT>(x + kButtonCx + kButtonGap);
  }

  HWND owner = lppsph->hwndParent;
  sheet.frame = qvplat::user::CreateDialogFromBytes(nullptr, t.Bytes().data(), t.Bytes().size(), owner, &SheetProc,
                                                    reinterpret_cast<LPARAM>(&sheet));
  if (sheet.frame == nullptr) {
    Teardown(&sheet);
    return -1;
  }
  sheet.tab = GetDlgItem(sheet.frame, IDC_PROPSHEET_TAB);
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    PROPSHEETPAGEW* page = CopyOf(sheet.pages[i])->Page();
    std::u16string title = (page->dwFlags & PSP_USETITLE) ? ResourceText(page->hInstance, page->pszTitle)
                                                          : sheet.templates[i].info.title;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(sheet.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  sheet.FitTabRows();
  if ((lppsph->dwFlags & PSH_USECALLBACK) && lppsph->pfnCallback != nullptr) {
    lppsph->pfnCallback(sheet.frame, PSCB_INITIALIZED, 0);
  }
  // The start page: an index, or with PSH_USEPSTARTPAGE a page title. One
  // that names no page opens the first.
  int start = 0;
  if (lppsph->dwFlags & PSH_USEPSTARTPAGE) {
    const std::u16string wanted = ResourceText(lppsph->hInstance, lppsph->pStartPage);
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
      WCHAR buffer[256] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      item.cchTextMax = 256;
      SendMessageW(sheet.tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      if (wanted == buffer) {
        start = static_cast<int>(i);
        break;
      }
    }
  } else if (lppsph->nStartPage < sheet.pages.size()) {
    start = static_cast<int>(lppsph->nStartPage);
  }

  HWND root = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  const bool disabled = root != nullptr && IsWindowEnabled(root) && !EnableWindow(root, FALSE);
  if (sheet.Alive()) sheet.Show(start);
  if (sheet.Alive()) {
    ShowWindow(sheet.frame, SW_SHOWNORMAL);
    qvplat::user::RunModalLoop(sheet.frame);
  }
  INT_PTR result = 0;
  if (qvplat::user::WindowPtr w = qvplat::user::FindQuiet(sheet.frame)) result = w->dialogResult;
  if (disabled && IsWindow(root)) EnableWindow(root, TRUE);
  Teardown(&sheet);
  if (root != nullptr && IsWindow(root)) qvplat::user::ReturnFocusTo(root);
  if (sheet.failed || result < 0) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  if (!sheet.applied) return 0;
  return sheet.restart != 0 ? sheet.restart : 1;
}

size_t qvplat::test::LivePropertySheetPages() { return g_livePages.load(); }

std::vector<qvplat::test::SheetPage> qvplat::test::PropertySheetPages(HWND frame) {
  std::vector<SheetPage> out;
  if (!IsWindow(frame) || GetWindowLongPtrW(frame, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&SheetProc)) return out;
  const Sheet* s = SheetOf(frame);
  if (s == nullptr) return out;
  for (size_t i = 0; i < s->pages.size(); ++i) {
    const PROPSHEETPAGEW* page = CopyOf(s->pages[i])->Page();
    SheetPage p;
    WCHAR buffer[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 256;
    SendMessageW(s->tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    p.title = buffer;
    p.instance = page->hInstance;
    if (!(page->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(page->pszTemplate))
      p.templateId = reinterpret_cast<ULONG_PTR>(page->pszTemplate);
    p.window = s->windows[i];
    out.push_back(std::move(p));
  }
  return out;
}
