// The common dialogs' own windows, for a person at a display: the file
// dialog (a folder's list, a name and the file types), the colour chooser
// (the basic and custom colours, red, green and blue) and the font chooser
// (face, style, size and a sample). Each is a modal dialog over its owner's
// top-level window, built from a template in memory as the platform builds
// its own, so Tab, the arrows, Enter, Escape and the mnemonics work in it as
// in any dialog, and the input driver's actions reach its controls.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/commctrl.h"
#include "platform/comdlg/comdlg_internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/templatewriter.h"
#include "platform/user/user_internal.h"
#include "platform/winfile.h"
#include "platform/wingdi.h"
#include "platform/winstring.h"
#include "platform/winuser.h"
#include "platform/winwindow.h"

namespace qvplat::comdlg {
namespace {

// The platform's template writer, with the common dialogs' labels and
// buttons.
class TemplateBuilder : public user::TemplateWriter {
 public:
  using TemplateWriter::TemplateWriter;
  // Hides the base writer's Item to make each control visible, so callers pass the other styles
  // alone.
  void Item(const char16_t* cls, const std::u16string& text, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy,
            int id) {
    TemplateWriter::Item(cls, text, style | WS_VISIBLE, x, y, cx, cy, static_cast<DWORD>(id));
  }
  // A static control cannot take the focus, so the mnemonic in its text goes to the next control
  // that can. Each label therefore has to be added just before its field. Labels share one id
  // because none is looked up.
  void Label(const std::u16string& text, SHORT x, SHORT y, SHORT cx) { Item(u"Static", text, SS_LEFT, x, y, cx, 8, 0xFFFF); }
  void Button(const std::u16string& text, int id, SHORT x, SHORT y, bool isDefault = false) {
    Item(u"Button", text, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x, y, 50, 14, id);
  }
};

// The top-level window is used because a modal dialog disables its owner; a child as owner would
// leave the rest of its window usable. A null or dead owner gives an unowned dialog.
HWND OwnerRoot(HWND owner) { return owner != nullptr && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr; }

// A dialog opens over the window it belongs to, not at the screen's corner.
void PlaceOverOwner(HWND dialog) {
  RECT mine{};
  GetWindowRect(dialog, &mine);
  // Stands in for the owner's rectangle when the dialog has none.
  RECT over{0, 0, 1920, 1080};
  if (HWND owner = GetWindow(dialog, GW_OWNER)) GetWindowRect(owner, &over);
  const LONG cx = mine.right - mine.left, cy = mine.bottom - mine.top;
  // Centres the dialog and keeps its corner on the screen. A dialog 600 wide over an owner from
  // 200 to 600 would start at 200 + (400 - 600) / 2 = 100; a result below 0 becomes 0.
  const LONG x = std::max<LONG>(0, over.left + (over.right - over.left - cx) / 2);
  const LONG y = std::max<LONG>(0, over.top + (over.bottom - over.top - cy) / 2);
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::u16string ItemText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  // One character more than the length, because GetWindowTextW also writes a terminator; the
  // resize below drops it again.
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(length, 0)));
  return text;
}

// The two messages are passed in, and the buffer is sized from the first one's answer before the
// second fills it. A bad index makes the length negative and gives an empty string.
std::u16string ListText(HWND list, UINT getLength, UINT getText, int index) {
  const auto length = static_cast<int>(SendMessageW(list, getLength, static_cast<WPARAM>(index), 0));
  if (length < 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// `add` is LB_ADDSTRING or CB_ADDSTRING, as list boxes and combo boxes take the same arguments.
void AddListString(HWND list, UINT add, const std::u16string& text) {
  SendMessageW(list, add, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// ---------------------------------------------------------------------------
// File dialog

constexpr int kFileList = 0x460;    // lst1
constexpr int kTypeList = 0x470;    // cmb1
constexpr int kFolderText = 0x440;  // stc1
constexpr int kFileName = 0x480;    // edt1
// FillFileList adds this entry and OpenListItem compares against it before it tests for a
// bracketed folder name, so both must use the same text.
constexpr char16_t kUpFolder[] = u"[..]";

// Whether `name` matches a pattern list such as "*.icc;*.icm" (case
// ignored; * any run, ? one character).
bool MatchOne(const char16_t* p, const char16_t* n) {
  // Walks pattern and name together. The match has to cover the whole name, so "*.ic" does not
  // match "a.icc".
  for (; *p != 0; ++p, ++n) {
    if (*p == u'*') {
      while (*(p + 1) == u'*') ++p;
      // Tries the rest of the pattern at each place in the name, the end included, so that * can
      // stand for nothing. With "*.icc" and "a.b.icc" the try at ".b.icc" fails on the b and the
      // one at ".icc" succeeds.
      for (const char16_t* rest = n;; ++rest) {
        if (MatchOne(p + 1, rest)) return true;
        if (*rest == 0) return false;
      }
    }
    if (*n == 0) return false;
    if (*p != u'?' && ToUpperChar(*p) != ToUpperChar(*n)) return false;
  }
  return *n == 0;
}

bool MatchesPatterns(const std::u16string& patterns, const std::u16string& name) {
  // No pattern lists every file, as when the request has no filters.
  if (patterns.empty()) return true;
  size_t at = 0;
  while (at <= patterns.size()) {
    // The last piece has no semicolon after it, so find gives npos and min turns that into the end
    // of the text. For "*.icc;*.icm", 11 characters long, `at` goes 0, 6, 12, and 12 ends the
    // loop. An empty piece matches nothing.
    const size_t end = std::min(patterns.find(u';', at), patterns.size());
    std::u16string one = patterns.substr(at, end - at);
    while (!one.empty() && one.front() == u' ') one.erase(one.begin());
    // "*.*" names every file, those without a dot too, as on the platform.
    if (one == u"*.*" || (!one.empty() && MatchOne(one.c_str(), name.c_str()))) return true;
    at = end + 1;
  }
  return false;
}

// Lives on FileInWindow's stack while the modal dialog runs; FileProc reaches it through
// DWLP_USER. `chosen` is set just before the dialog closes with IDOK, so a cancelled dialog leaves
// it empty.
struct FileDialogState {
  const FileDialogRequest* request = nullptr;
  std::u16string folder;  // ends with a separator
  std::u16string patterns;
  std::optional<std::u16string> chosen;
};

// An empty folder stays empty, since a lone separator would name the root.
std::u16string WithSeparator(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  return folder;
}

// The folder above, or nothing at a drive's root.
std::optional<std::u16string> ParentFolder(const std::u16string& folder) {
  // Drops the trailing separators, then cuts after the last one left: "C:\Data\Icc\" gives
  // "C:\Data\". "C:\" becomes "C:", which has no separator, so there is no parent.
  std::u16string f = folder;
  while (!f.empty() && (f.back() == u'\\' || f.back() == u'/')) f.pop_back();
  const size_t slash = f.find_last_of(u"\\/");
  if (slash == std::u16string::npos) return std::nullopt;
  return f.substr(0, slash + 1);
}

// Rebuilds the list from the state's folder and patterns, so both must be set before the call. The
// list's old selection is lost.
void FillFileList(HWND dialog, FileDialogState& s) {
  HWND list = GetDlgItem(dialog, kFileList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextW(dialog, kFolderText, s.folder.c_str());
  std::vector<std::u16string> folders, files;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((s.folder + u"*").c_str(), &found);
  // A folder that cannot be read, or has nothing in it, still gets its [..] entry below, so the
  // user can leave it.
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = found.cFileName;
      if (name == u"." || name == u"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // The brackets mark a folder in the list, and OpenListItem and the selection handler tell
        // folders from files by them. Folders are listed whatever the patterns say, so one can
        // walk through them to the files.
        folders.push_back(u"[" + name + u"]");
      } else if (MatchesPatterns(s.patterns, name)) {
        files.push_back(name);
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  auto byName = [](const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; };
  // The list box has no LBS_SORT, so entries stay in the order added: the parent, the folders,
  // then the files, with the last two groups sorted ignoring case.
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  if (ParentFolder(s.folder)) AddListString(list, LB_ADDSTRING, kUpFolder);
  for (const auto& f : folders) AddListString(list, LB_ADDSTRING, f);
  for (const auto& f : files) AddListString(list, LB_ADDSTRING, f);
}

// Keeps the rule that the state's folder ends with a separator, on which joining a name or "*" to
// it depends.
void EnterFolder(HWND dialog, FileDialogState& s, const std::u16string& folder) {
  s.folder = WithSeparator(folder);
  FillFileList(dialog, s);
}

// The list's item `index` opened: a folder is entered, a file taken as the
// name.
bool OpenListItem(HWND dialog, FileDialogState& s, int index) {
  HWND list = GetDlgItem(dialog, kFileList);
  const std::u16string item = ListText(list, LB_GETTEXTLEN, LB_GETTEXT, index);
  // True is returned only when a file name has been put into the edit, which tells the caller to
  // go on and take it. Entering a folder returns false and keeps the dialog open.
  if (item.empty()) return false;
  if (item == kUpFolder) {
    if (auto up = ParentFolder(s.folder)) EnterFolder(dialog, s, *up);
    return false;
  }
  if (item.size() > 2 && item.front() == u'[' && item.back() == u']') {
    // "[Icc]" loses its first and last character and becomes "Icc", joined to the current folder.
    EnterFolder(dialog, s, s.folder + item.substr(1, item.size() - 2));
    return false;
  }
  SetDlgItemTextW(dialog, kFileName, item.c_str());
  return true;
}

std::u16string FileCaption(const FileDialogRequest& r) {
  if (!r.record.title.empty()) return r.record.title;
  return r.record.save ? u"Save As" : u"Open";
}

// OK pressed: the name typed is a folder to enter, a pattern to list by, or
// the file, which must pass the request's checks before the dialog closes.
void TakeFileName(HWND dialog, FileDialogState& s) {
  // Each early return leaves the dialog open for another try; only the end of the function closes
  // it.
  std::u16string typed = ItemText(GetDlgItem(dialog, kFileName));
  while (!typed.empty() && typed.back() == u' ') typed.pop_back();
  if (typed.empty()) {
    // Enter on a list item opens it.
    HWND list = GetDlgItem(dialog, kFileList);
    const auto sel = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (sel < 0 || !OpenListItem(dialog, s, sel)) return;
    typed = ItemText(GetDlgItem(dialog, kFileName));
  }
  // A name with a wildcard replaces the current filter and lists the same folder again, until
  // another file type is picked.
  if (typed.find_first_of(u"*?") != std::u16string::npos) {
    s.patterns = typed;
    SetDlgItemTextW(dialog, kFileName, u"");
    FillFileList(dialog, s);
    return;
  }
  // A relative name is taken from the folder shown in the dialog.
  const std::u16string path = AbsolutePath(typed, s.folder);
  if (IsFolderPath(path)) {
    SetDlgItemTextW(dialog, kFileName, u"");
    EnterFolder(dialog, s, path);
    return;
  }
  const FileDialogRequest& r = *s.request;
  const std::u16string caption = FileCaption(r);
  const size_t slash = path.find_last_of(u"\\/");
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // The folder is checked before the file, so a wrong path is reported as such and not as a
  // missing file.
  if (r.pathMustExist && !IsFolderPath(FolderPart(path))) {
    const std::u16string text = path + u"\nThe path does not exist.\nCheck the path and try again.";
    MessageBoxW(dialog, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  if (r.fileMustExist && !IsFilePath(path)) {
    const std::u16string text = name + u"\nFile not found.\nCheck the file name and try again.";
    MessageBoxW(dialog, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  if (r.overwritePrompt && IsFilePath(path)) {
    const std::u16string text = name + u" already exists.\nDo you want to replace it?";
    // Any answer but Yes goes back to the dialog with the name still in the edit.
    if (MessageBoxW(dialog, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }
  // Stored before EndDialog, because FileInWindow returns it once the dialog is gone.
  s.chosen = path;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK FileProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer. Messages sent while the controls are being
  // created come earlier, hence the null test under WM_COMMAND.
  auto* s = reinterpret_cast<FileDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<FileDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const test::FileDialogRecord& r = s->request->record;
      HWND types = GetDlgItem(dialog, kTypeList);
      for (const auto& [name, pattern] : r.filters) AddListString(types, CB_ADDSTRING, name);
      if (!r.filters.empty()) {
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the first filter's patterns are set by hand, and
        // before EnterFolder fills the list with them.
        SendMessageW(types, CB_SETCURSEL, 0, 0);
        s->patterns = r.filters.front().second;
      }
      std::u16string folder = r.folder;
      std::u16string name = r.name;
      // A proposed name with a folder opens in that folder.
      if (const size_t slash = name.find_last_of(u"\\/"); slash != std::u16string::npos) {
        const std::u16string inside = AbsolutePath(name.substr(0, slash + 1), folder);
        if (IsFolderPath(inside)) folder = inside;
        name = name.substr(slash + 1);
      }
      // A missing or unusable starting folder falls back to the current one.
      if (!IsFolderPath(folder)) folder = CurrentFolder();
      EnterFolder(dialog, *s, folder);
      SetDlgItemTextW(dialog, kFileName, name.c_str());
      PlaceOverOwner(dialog);
      HWND edit = GetDlgItem(dialog, kFileName);
      SetFocus(edit);
      // Selects the whole name, so that typing replaces it.
      SendMessageW(edit, EM_SETSEL, 0, -1);
      // FALSE tells the dialog manager to keep the focus set above; TRUE would let it move the
      // focus to its default control.
      return FALSE;
    }
    case WM_COMMAND:
      if (s == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          TakeFileName(dialog, *s);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kFileList:
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            HWND list = reinterpret_cast<HWND>(lParam);
            const auto sel = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
            const std::u16string item = sel >= 0 ? ListText(list, LB_GETTEXTLEN, LB_GETTEXT, sel) : std::u16string();
            // A click on a folder leaves the typed name alone; it takes a double click to enter
            // the folder.
            if (!item.empty() && item.front() != u'[') SetDlgItemTextW(dialog, kFileName, item.c_str());
          } else if (HIWORD(wParam) == LBN_DBLCLK) {
            const auto sel = static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0));
            // A double click on a file counts as OK and passes through the same checks. On a
            // folder OpenListItem returns false, and nothing more happens.
            if (sel >= 0 && OpenListItem(dialog, *s, sel)) TakeFileName(dialog, *s);
          }
          return TRUE;
        case kTypeList:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            const auto sel = static_cast<size_t>(SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0));
            const auto& filters = s->request->record.filters;
            // No selection is -1, which as size_t is larger than any count, so this one test also
            // covers it. The filters were added in order to an unsorted combo box, so the index
            // fits both.
            if (sel < filters.size()) s->patterns = filters[sel].second;
            FillFileList(dialog, *s);
          }
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Colour chooser

constexpr int kRed = 706;      // COLOR_RED
constexpr int kGreen = 707;    // COLOR_GREEN
constexpr int kBlue = 708;     // COLOR_BLUE
constexpr int kCurrent = 709;  // COLOR_CURRENT
constexpr int kAddCustom = 712;  // COLOR_ADD
// Swatch ids run on from these two starts: 48 basic ones from 0x3A0 to 0x3CF and 16 custom ones
// from 0x3E0 to 0x3EF. The code gets a colour's index by subtracting the start, so the two runs
// must not overlap.
constexpr int kBasicFirst = 0x3A0;
constexpr int kCustomFirst = 0x3E0;
constexpr int kBasicCount = 48;
// Must equal the length of the caller's custom colour array, since ColorInWindow copies this many
// entries in and out.
constexpr int kCustomCount = 16;

// The basic colours, eight columns of six rows.
constexpr COLORREF kBasic[kBasicCount] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255), RGB(0, 128, 255),
    RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),
    RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),    RGB(0, 0, 0),       RGB(128, 128, 0),
    RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// Holds a working copy of the custom colours, so a cancelled dialog leaves the caller's array as
// it was. `nextCustom` starts at 0 each time the dialog opens.
struct ColorDialogState {
  COLORREF current = 0;
  COLORREF custom[kCustomCount] = {};
  int nextCustom = 0;
  bool updating = false;  // the edits are being set from `current`
};

// An id outside both runs gives the current colour.
COLORREF SwatchColor(const ColorDialogState& s, int id) {
  if (id >= kBasicFirst && id < kBasicFirst + kBasicCount) return kBasic[id - kBasicFirst];
  if (id >= kCustomFirst && id < kCustomFirst + kCustomCount) return s.custom[id - kCustomFirst];
  return s.current;
}

void ShowCurrent(HWND dialog, ColorDialogState& s) {
  // Setting an edit's text sends EN_CHANGE at once. Without the flag, going from blue (0, 0, 255)
  // to red (255, 0, 0) would rebuild `current` as (255, 0, 255) after the first edit, and the
  // later edits would show that mixture.
  s.updating = true;
  SetDlgItemInt(dialog, kRed, GetRValue(s.current), FALSE);
  SetDlgItemInt(dialog, kGreen, GetGValue(s.current), FALSE);
  SetDlgItemInt(dialog, kBlue, GetBValue(s.current), FALSE);
  s.updating = false;
  InvalidateRect(GetDlgItem(dialog, kCurrent), nullptr, TRUE);
  // A swatch's edge shows whether its colour is the current one, so a change of colour can alter
  // any of them.
  for (int i = 0; i < kBasicCount; ++i) InvalidateRect(GetDlgItem(dialog, kBasicFirst + i), nullptr, TRUE);
  for (int i = 0; i < kCustomCount; ++i) InvalidateRect(GetDlgItem(dialog, kCustomFirst + i), nullptr, TRUE);
}

// A part read from its edit, 0 to 255.
BYTE Part(HWND dialog, int id) {
  // An empty edit or one without a valid number counts as 0, and 300 is cut to 255.
  BOOL ok = FALSE;
  const UINT value = GetDlgItemInt(dialog, id, &ok, FALSE);
  return static_cast<BYTE>(ok ? std::min<UINT>(value, 255) : 0);
}

void DrawSwatch(const DRAWITEMSTRUCT& d, COLORREF color, bool selected) {
  HBRUSH face = CreateSolidBrush(color);
  // Inset by two pixels, which leaves room for the focus frame around the outside.
  RECT r{d.rcItem.left + 2, d.rcItem.top + 2, d.rcItem.right - 2, d.rcItem.bottom - 2};
  FillRect(d.hDC, &r, face);
  DeleteObject(face);
  HBRUSH edge = CreateSolidBrush(selected ? RGB(0, 0, 0) : RGB(128, 128, 128));
  FrameRect(d.hDC, &r, edge);
  DeleteObject(edge);
  if (d.itemState & ODS_FOCUS) {
    RECT f = d.rcItem;
    HBRUSH focus = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(d.hDC, &f, focus);
    DeleteObject(focus);
  }
}

// The window property under which each swatch keeps its former window procedure.
constexpr char16_t kSwatchProcProp[] = u"QvSwatchProc";

// A swatch's place in its grid of eight columns, the neighbour an arrow
// key reaches, or 0 beyond the grid's edge.
int NeighbourSwatch(int id, UINT vk) {
  // Works on the index within one grid, so the arrows do not cross between basic and custom
  // colours. From basic index 3, down gives 11; from 45 it gives 53, past the last index 47, so
  // the answer is 0.
  const bool basic = id < kCustomFirst;
  const int first = basic ? kBasicFirst : kCustomFirst;
  const int count = basic ? kBasicCount : kCustomCount;
  int at = id - first;
  switch (vk) {
    // At a row's first column the index becomes -1, which the range test turns into 0. A plain
    // subtraction would go from index 8 to 7, the end of the row above. The right edge is handled
    // the same way.
    case VK_LEFT: at = at % 8 == 0 ? -1 : at - 1; break;
    case VK_RIGHT: at = at % 8 == 7 ? -1 : at + 1; break;
    case VK_UP: at -= 8; break;
    case VK_DOWN: at += 8; break;
    default: return 0;
  }
  return at >= 0 && at < count ? first + at : 0;
}

// The swatches take the arrow keys, which move the choice within the grid
// as the platform's colour box does; Enter stays the dialog's (OK).
LRESULT CALLBACK SwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Read first, because WM_NCDESTROY removes the property below and the former procedure still has
  // to get that message.
  auto base = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kSwatchProcProp));
  // Without DLGC_WANTARROWS the dialog manager would use the arrow keys to move the focus itself,
  // and they would not arrive here as WM_KEYDOWN.
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_BUTTON;
  if (msg == WM_KEYDOWN) {
    if (const int next = NeighbourSwatch(GetDlgCtrlID(hwnd), static_cast<UINT>(wParam)); next != 0) {
      HWND dialog = GetParent(hwnd);
      HWND target = GetDlgItem(dialog, next);
      SetFocus(target);
      // Sends the dialog the same notice as a mouse click, so ColorProc makes the newly focused
      // swatch the current colour.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(next, BN_CLICKED), reinterpret_cast<LPARAM>(target));
      return 0;
    }
    // At the grid's edge the arrow key is swallowed and the choice stays put.
    if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN) return 0;
  }
  if (msg == WM_NCDESTROY) RemovePropW(hwnd, kSwatchProcProp);
  return base != nullptr ? CallWindowProcW(base, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK ColorProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<ColorDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      s = reinterpret_cast<ColorDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // Three digits still allow 999, which Part cuts to 255.
      for (int id : {kRed, kGreen, kBlue}) SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 3, 0);
      for (int i = 0; i < kBasicCount + kCustomCount; ++i) {
        // One loop covers both grids: i = 47 is the last basic swatch and i = 48 the first custom
        // one.
        HWND swatch = GetDlgItem(dialog, i < kBasicCount ? kBasicFirst + i : kCustomFirst + i - kBasicCount);
        const LONG_PTR base = SetWindowLongPtrW(swatch, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwatchProc));
        SetPropW(swatch, kSwatchProcProp, reinterpret_cast<HANDLE>(base));
      }
      ShowCurrent(dialog, *s);
      PlaceOverOwner(dialog);
      // TRUE lets the dialog manager set the first focus.
      return TRUE;
    case WM_DRAWITEM: {
      if (s == nullptr) return FALSE;
      const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const int id = static_cast<int>(d.CtlID);
      if (id == kCurrent) {
        HBRUSH face = CreateSolidBrush(s->current);
        FillRect(d.hDC, &d.rcItem, face);
        DeleteObject(face);
        HBRUSH edge = CreateSolidBrush(RGB(0, 0, 0));
        FrameRect(d.hDC, &d.rcItem, edge);
        DeleteObject(edge);
      } else {
        // Selection goes by colour and not by id, so each swatch that holds the current colour
        // gets the dark edge.
        DrawSwatch(d, SwatchColor(*s, id), SwatchColor(*s, id) == s->current);
      }
      // A dialog procedure hands back a message's result through DWLP_MSGRESULT; its own return
      // value only says that the message was handled.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_COMMAND: {
      if (s == nullptr) return FALSE;
      const int id = LOWORD(wParam);
      if ((id >= kBasicFirst && id < kBasicFirst + kBasicCount) || (id >= kCustomFirst && id < kCustomFirst + kCustomCount)) {
        if (HIWORD(wParam) == BN_CLICKED) {
          s->current = SwatchColor(*s, id);
          ShowCurrent(dialog, *s);
        }
        return TRUE;
      }
      switch (id) {
        case kRed:
        case kGreen:
        case kBlue:
          // Changes made by ShowCurrent are passed over; one typed by the user rebuilds the colour
          // from all three edits.
          if (HIWORD(wParam) == EN_CHANGE && !s->updating) {
            s->current = RGB(Part(dialog, kRed), Part(dialog, kGreen), Part(dialog, kBlue));
            InvalidateRect(GetDlgItem(dialog, kCurrent), nullptr, TRUE);
          }
          return TRUE;
        case kAddCustom:
          s->custom[s->nextCustom] = s->current;
          InvalidateRect(GetDlgItem(dialog, kCustomFirst + s->nextCustom), nullptr, TRUE);
          // The slots are filled in turn, and after index 15 the next colour goes to index 0
          // again.
          s->nextCustom = (s->nextCustom + 1) % kCustomCount;
          return TRUE;
        case IDOK:
          s->current = RGB(Part(dialog, kRed), Part(dialog, kGreen), Part(dialog, kBlue));
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Font chooser

constexpr int kFaceList = 0x470;   // cmb1
constexpr int kStyleList = 0x471;  // cmb2
constexpr int kSizeList = 0x472;   // cmb3
constexpr int kSizeEdit = 0x482;
constexpr int kSample = 0x444;     // stc5
// The order carries meaning: the index is 2 for bold plus 1 for italic, so "Bold Italic" is 3.
// FontProc converts both ways by this rule, and the lists must not be reordered without it.
constexpr const char16_t* kStyles[] = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Owns `sample`, the font the sample text is drawn with; ShowSample replaces it and WM_DESTROY
// deletes the last one. `updating` is set while the code itself writes the size edit, so that its
// EN_CHANGE is ignored.
struct FontDialogState {
  FontChoice choice;
  int sizeMin = 1;
  int sizeMax = 1638;
  HFONT sample = nullptr;
  bool updating = false;
};

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto* faces = reinterpret_cast<std::vector<std::u16string>*>(data);
  std::u16string face(font->lfFaceName);
  // Names starting with @ are the faces for vertical text and are left out. The enumeration can
  // report a face once for each character set, so repeats are dropped.
  if (!face.empty() && face.front() != u'@' && std::find(faces->begin(), faces->end(), face) == faces->end())
    faces->push_back(std::move(face));
  // A non-zero answer keeps the enumeration going.
  return 1;
}

std::vector<std::u16string> ScreenFaces() {
  std::vector<std::u16string> faces;
  HDC screen = GetDC(nullptr);
  LOGFONTW all{};
  // DEFAULT_CHARSET with an empty face name asks for the faces of all character sets.
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &all, &CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, screen);
  return faces;
}

void ShowSample(HWND dialog, FontDialogState& s) {
  LOGFONTW lf{};
  // The sample shows large sizes at the most that its box holds.
  lf.lfHeight = -MulDiv(std::clamp(s.choice.points, 1, 26), gdi::ScreenDpi(), 72);
  lf.lfWeight = s.choice.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = s.choice.italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Cut to 31 characters, so the copy stays inside the field and the zeroed structure supplies the
  // terminator.
  const std::u16string face = s.choice.face.substr(0, LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  // The control gets the new font before the old one is deleted, so it does not hold a deleted
  // font in between.
  SendDlgItemMessageW(dialog, kSample, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (s.sample != nullptr) DeleteObject(s.sample);
  s.sample = font;
}

// The size typed, or 0 when it is no whole number.
int TypedSize(HWND dialog) {
  BOOL ok = FALSE;
  const UINT value = GetDlgItemInt(dialog, kSizeEdit, &ok, FALSE);
  // An empty edit, a number above 65535 and a typed 0 all give 0, which callers treat as no size.
  return ok && value <= 0xFFFF ? static_cast<int>(value) : 0;
}

INT_PTR CALLBACK FontProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<FontDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<FontDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      HWND faces = GetDlgItem(dialog, kFaceList);
      std::vector<std::u16string> names = ScreenFaces();
      // A face that the caller asked for but the screen does not list is added, so the dialog can
      // show it as selected.
      if (!s->choice.face.empty() && std::find(names.begin(), names.end(), s->choice.face) == names.end())
        names.push_back(s->choice.face);
      std::sort(names.begin(), names.end(),
                [](const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
      for (const auto& n : names) AddListString(faces, LB_ADDSTRING, n);
      if (s->choice.face.empty() && !names.empty()) s->choice.face = names.front();
      // LB_SELECTSTRING takes the first entry that begins with the text. The names are sorted, so
      // "Arial" comes before "Arial Black" and is the one found.
      SendMessageW(faces, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s->choice.face.c_str()));
      HWND styles = GetDlgItem(dialog, kStyleList);
      for (const char16_t* st : kStyles) AddListString(styles, LB_ADDSTRING, st);
      SendMessageW(styles, LB_SETCURSEL, static_cast<WPARAM>((s->choice.bold ? 2 : 0) + (s->choice.italic ? 1 : 0)), 0);
      HWND sizes = GetDlgItem(dialog, kSizeList);
      for (int size : kSizes) {
        // With limits of 10 to 20 the list shows 10, 11, 12, 14, 16, 18 and 20. Other sizes within
        // the limits can still be typed.
        if (size >= s->sizeMin && size <= s->sizeMax) AddListString(sizes, LB_ADDSTRING, FromUtf8(std::to_string(size)));
      }
      s->updating = true;
      SetDlgItemInt(dialog, kSizeEdit, static_cast<UINT>(s->choice.points), FALSE);
      s->updating = false;
      SendMessageW(sizes, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(FromUtf8(std::to_string(s->choice.points)).c_str()));
      ShowSample(dialog, *s);
      PlaceOverOwner(dialog);
      SetFocus(faces);
      // FALSE keeps the focus on the face list.
      return FALSE;
    }
    case WM_COMMAND: {
      if (s == nullptr) return FALSE;
      const int id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      HWND from = reinterpret_cast<HWND>(lParam);
      switch (id) {
        case kFaceList:
          if (code == LBN_SELCHANGE) {
            const auto sel = static_cast<int>(SendMessageW(from, LB_GETCURSEL, 0, 0));
            if (sel >= 0) s->choice.face = ListText(from, LB_GETTEXTLEN, LB_GETTEXT, sel);
            ShowSample(dialog, *s);
          }
          return TRUE;
        case kStyleList:
          if (code == LBN_SELCHANGE) {
            const auto sel = static_cast<int>(SendMessageW(from, LB_GETCURSEL, 0, 0));
            if (sel >= 0) {
              // Undoes the index rule of kStyles: 2 and 3 are bold, 1 and 3 italic.
              s->choice.bold = sel >= 2;
              s->choice.italic = (sel % 2) == 1;
            }
            ShowSample(dialog, *s);
          }
          return TRUE;
        case kSizeList:
          if (code == LBN_SELCHANGE) {
            const auto sel = static_cast<int>(SendMessageW(from, LB_GETCURSEL, 0, 0));
            if (sel >= 0) {
              const std::u16string text = ListText(from, LB_GETTEXTLEN, LB_GETTEXT, sel);
              // Without the flag the edit's EN_CHANGE would run the typed-size branch below and
              // update the sample a second time.
              s->updating = true;
              SetDlgItemTextW(dialog, kSizeEdit, text.c_str());
              s->updating = false;
              s->choice.points = TypedSize(dialog);
              ShowSample(dialog, *s);
            }
          }
          return TRUE;
        case kSizeEdit:
          if (code == EN_CHANGE && !s->updating) {
            // While the edit is empty or holds 0, the last usable size stays in the choice and in
            // the sample.
            if (const int typed = TypedSize(dialog); typed > 0) {
              s->choice.points = typed;
              ShowSample(dialog, *s);
            }
            // The list shows the size typed when it holds it (LB_SETCURSEL
            // tells nobody, so the edit keeps what was typed).
            HWND sizes = GetDlgItem(dialog, kSizeList);
            const std::u16string text = ItemText(from);
            // The exact search keeps a typed 1 from selecting 10. When nothing matches, the result
            // is -1, which makes LB_SETCURSEL clear the selection.
            const LRESULT at = SendMessageW(sizes, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(sizes, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
          }
          return TRUE;
        case IDOK: {
          const int typed = TypedSize(dialog);
          // The limits are checked here and not while typing, because 1 on the way to 12 may lie
          // below the minimum. With a minimum of 1 or more an empty edit, read as 0, fails too,
          // and the dialog stays open.
          if (typed < s->sizeMin || typed > s->sizeMax) {
            const std::u16string text = u"Size must be between " + FromUtf8(std::to_string(s->sizeMin)) + u" and " +
                                        FromUtf8(std::to_string(s->sizeMax)) + u" points.";
            MessageBoxW(dialog, text.c_str(), u"Font", MB_OK | MB_ICONINFORMATION);
            SetFocus(GetDlgItem(dialog, kSizeEdit));
            return TRUE;
          }
          s->choice.points = typed;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    case WM_DESTROY:
      if (s != nullptr && s->sample != nullptr) {
        // The control lets go of the font before it is deleted. This runs for OK and Cancel alike.
        SendDlgItemMessageW(dialog, kSample, WM_SETFONT, 0, FALSE);
        DeleteObject(s->sample);
        s->sample = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// The dialog is modal, so `state` and `request` outlive each message FileProc gets. Cancel gives
// no value, and neither does a dialog that could not be created, as its result is not IDOK either.
std::optional<std::u16string> FileInWindow(const FileDialogRequest& request) {
  const bool save = request.record.save;
  TemplateBuilder t(FileCaption(request), 280, 190);
  t.Label(save ? u"Save &in:" : u"Look &in:", 7, 7, 40);
  t.Item(u"Static", u"", SS_LEFT | SS_NOPREFIX, 50, 7, 223, 8, kFolderText);
  t.Item(u"ListBox", u"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 7, 20,
         266, 116, kFileList);
  t.Label(u"File &name:", 7, 144, 50);
  t.Item(u"Edit", u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 62, 142, 155, 12, kFileName);
  t.Label(save ? u"Save as &type:" : u"Files of &type:", 7, 162, 52);
  // For a drop-down combo box the height includes the opened list, hence 100 rather than the 12 of
  // the edit above.
  t.Item(u"ComboBox", u"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 62, 160, 155, 100, kTypeList);
  // The buttons come after the fields in the Tab order, as on the platform.
  std::u16string okText = request.record.okLabel;
  // The caller's label replaces the default text but keeps the id IDOK, so FileProc handles it the
  // same way.
  if (okText.empty()) okText = save ? u"&Save" : u"&Open";
  t.Button(okText, IDOK, 223, 141, true);
  t.Button(u"Cancel", IDCANCEL, 223, 159);
  FileDialogState state;
  state.request = &request;
  const INT_PTR result =
      DialogBoxIndirectParamW(nullptr, t.Get(), OwnerRoot(request.owner), &FileProc, reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return std::nullopt;
  return state.chosen;
}

// `custom` must point to 16 colours. They are written back after OK and left alone otherwise.
std::optional<COLORREF> ColorInWindow(HWND owner, COLORREF initial, COLORREF* custom) {
  TemplateBuilder t(u"Color", 226, 164);
  t.Label(u"&Basic colors:", 7, 6, 120);
  for (int i = 0; i < kBasicCount; ++i) {
    // The first swatch of each row starts a group and is its tab stop, so Tab moves from row to
    // row instead of through all the swatches. The arrow keys are SwatchProc's.
    const DWORD style = BS_OWNERDRAW | (i % 8 == 0 ? WS_GROUP | WS_TABSTOP : 0);
    // Places the swatches in eight columns: i = 10 is column 2 of row 1, at x = 7 + 30 = 37 and y
    // = 16 + 12 = 28. NeighbourSwatch counts on the same eight.
    t.Item(u"Button", u"", style, static_cast<SHORT>(7 + (i % 8) * 15), static_cast<SHORT>(16 + (i / 8) * 12), 14, 11,
           kBasicFirst + i);
  }
  t.Label(u"&Custom colors:", 7, 92, 120);
  for (int i = 0; i < kCustomCount; ++i) {
    const DWORD style = BS_OWNERDRAW | (i % 8 == 0 ? WS_GROUP | WS_TABSTOP : 0);
    t.Item(u"Button", u"", style, static_cast<SHORT>(7 + (i % 8) * 15), static_cast<SHORT>(102 + (i / 8) * 12), 14, 11,
           kCustomFirst + i);
  }
  // WS_GROUP here ends the group of the last swatch row.
  t.Item(u"Static", u"", SS_OWNERDRAW | WS_GROUP, 136, 16, 83, 40, kCurrent);
  const struct {
    const char16_t* label;
    int id;
  } parts[] = {{u"&Red:", kRed}, {u"&Green:", kGreen}, {u"Bl&ue:", kBlue}};
  SHORT y = 64;
  for (const auto& p : parts) {
    t.Label(p.label, 136, static_cast<SHORT>(y + 2), 36);
    t.Item(u"Edit", u"", WS_TABSTOP | WS_BORDER | ES_NUMBER | WS_GROUP, 176, y, 43, 12, p.id);
    // Moves down one row, so the three edits stand at 64, 80 and 96.
    y = static_cast<SHORT>(y + 16);
  }
  t.Item(u"Button", u"&Add to Custom Colors", WS_TABSTOP | BS_PUSHBUTTON | WS_GROUP, 7, 128, 112, 14, kAddCustom);
  t.Button(u"OK", IDOK, 114, 145, true);
  t.Button(u"Cancel", IDCANCEL, 169, 145);
  ColorDialogState state;
  state.current = initial;
  std::copy(custom, custom + kCustomCount, state.custom);
  const INT_PTR result =
      DialogBoxIndirectParamW(nullptr, t.Get(), OwnerRoot(owner), &ColorProc, reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return std::nullopt;
  // The custom colours the person added are the caller's to keep.
  std::copy(state.custom, state.custom + kCustomCount, custom);
  return state.current;
}

// The caller's `initial` is copied and not changed; the edited copy is returned after OK alone.
// FontProc enforces both limits, inclusive, when OK is pressed.
std::optional<FontChoice> FontInWindow(HWND owner, const FontChoice& initial, int sizeMin, int sizeMax) {
  TemplateBuilder t(u"Font", 236, 168);
  t.Label(u"&Font:", 7, 7, 98);
  t.Item(u"ListBox", u"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 7,
         17, 98, 76, kFaceList);
  t.Label(u"Font st&yle:", 112, 7, 60);
  t.Item(u"ListBox", u"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
         112, 17, 60, 76, kStyleList);
  t.Label(u"&Size:", 179, 7, 50);
  t.Item(u"Edit", u"", WS_TABSTOP | WS_BORDER | ES_NUMBER, 179, 17, 50, 12, kSizeEdit);
  t.Item(u"ListBox", u"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
         179, 31, 50, 62, kSizeList);
  // The frame around the sample takes the shared label id, as no code looks it up.
  t.Item(u"Button", u"Sample", BS_GROUPBOX, 7, 98, 165, 50, 0xFFFF);
  t.Item(u"Static", u"AaBbYyZz", SS_CENTER | SS_NOPREFIX, 13, 110, 153, 32, kSample);
  t.Button(u"OK", IDOK, 179, 114, true);
  t.Button(u"Cancel", IDCANCEL, 179, 132);
  FontDialogState state;
  state.choice = initial;
  // A size of 0 or less cannot be shown as a point size, so the dialog starts at 10.
  if (state.choice.points <= 0) state.choice.points = 10;
  state.sizeMin = sizeMin;
  state.sizeMax = sizeMax;
  const INT_PTR result =
      DialogBoxIndirectParamW(nullptr, t.Get(), OwnerRoot(owner), &FontProc, reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return std::nullopt;
  return state.choice;
}

}  // namespace qvplat::comdlg
