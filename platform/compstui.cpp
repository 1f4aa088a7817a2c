// The common property-sheet UI: CommonPropertySheetUIW calls the caller's
// PFNPROPSHEETUI (INIT, GET_INFO_HEADER, DESTROY; SET_RESULT when a page
// passes a result), serves the sheet callback through which pages are
// added, and shows one PropertySheetW of them. A COMPROPSHEETUI added with
// CPSFUNC_ADD_PCOMPROPSHEETUIW becomes the standard tree-view page: one
// tree line "name: selection" an item, a list of the current item's
// choices and a push button, each change told to the caller's callback,
// whose answer decides which lines are read again.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commctrl.h"
#include "platform/compstui.h"
#include "platform/winerror.h"

namespace {

constexpr WORD kMostItems = 4096;
constexpr UINT kMostPages = 64;

// The built-in template of the tree-view page (252 x 218 dialog units).
std::vector<BYTE> BuildTreePageTemplate() {
  std::vector<BYTE> b;
  auto word = [&b](WORD w) {
    b.push_back(static_cast<BYTE>(w));
    b.push_back(static_cast<BYTE>(w >> 8));
  };
  auto dword = [&word](DWORD d) {
    word(static_cast<WORD>(d));
    word(static_cast<WORD>(d >> 16));
  };
  auto sz = [&word](const std::u16string& s) {
    for (char16_t c : s) word(c);
    word(0);
  };
  auto item = [&](DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy, DWORD id, const std::u16string& cls,
                  const std::u16string& title) {
    while (b.size() % 4 != 0) b.push_back(0);
    dword(0);
    dword(0);
    dword(style | WS_CHILD);
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    dword(id);
    sz(cls);
    sz(title);
    word(0);
  };
  word(1);
  word(0xFFFF);
  dword(0);
  dword(0);
  dword(WS_CHILD | DS_SETFONT | DS_CONTROL);
  word(8);  // the items below
  word(0);
  word(0);
  word(252);
  word(218);
  word(0);
  word(0);
  sz(u"Advanced");
  word(8);
  word(400);
  b.push_back(0);
  b.push_back(1);
  sz(u"MS Shell Dlg");
  // The tree takes the page; the editors' band is cut from its bottom when
  // the page is made (LayoutEditors), so the places below are overwritten.
  item(WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 7,
       7, 238, 208, IDD_TREEVIEW_TREE, WC_TREEVIEWW, u"");
  item(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 7, 197, 170, 100, IDD_TREEVIEW_SELECTION, WC_COMBOBOXW, u"");
  item(WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 185, 183, 60, 14, IDD_TREEVIEW_BUTTON, u"Button",
       u"&Properties...");
  // The editors, hidden until an item of their kind is chosen.
  item(WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 183, 170, 14, IDD_TREEVIEW_EDIT, u"Edit", u"");
  item(UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 167, 183, 10, 14, IDD_TREEVIEW_UPDOWN,
       UPDOWN_CLASSW, u"");
  item(WS_TABSTOP | TBS_HORZ, 7, 183, 170, 14, IDD_TREEVIEW_TRACKBAR, TRACKBAR_CLASSW, u"");
  // The current item's extension, hidden until an item with one is chosen.
  item(WS_TABSTOP | BS_AUTOCHECKBOX, 7, 199, 170, 12, IDD_TREEVIEW_EXTCHECK, u"Button", u"");
  item(WS_TABSTOP | BS_PUSHBUTTON, 185, 199, 60, 12, IDD_TREEVIEW_EXTPUSH, u"Button", u"");
  return b;
}

const std::vector<BYTE>& TreePageTemplate() {
  static const std::vector<BYTE> bytes = BuildTreePageTemplate();
  return bytes;
}

struct ComSheet;
struct Session;

// One tree-view page: the caller's record and the tree lines of its items.
struct TreePage {
  COMPROPSHEETUI ui{};
  ComSheet* owner = nullptr;
  HWND page = nullptr;
  std::vector<HTREEITEM> lines;  // one an item; NULL for a hidden one
  int current = -1;
  bool filling = false;     // the editors are being given the current item's value
  bool typing = false;      // the edit box's change is being handed to the caller
  std::u16string oldText;   // an edit-box item's text before its last change
  HTREEITEM top = nullptr;  // the item list name's line, above every item
  RECT treeRect{};          // the tree's place as the page last laid it out
  bool laidOut = false;
};

struct ComSheet {
  Session* session = nullptr;
  PFNPROPSHEETUI fn = nullptr;
  LPARAM lParam = 0;
  PROPSHEETUI_INFO info{};
  ComSheet* parent = nullptr;
  std::vector<std::unique_ptr<ComSheet>> children;
  std::vector<std::unique_ptr<TreePage>> trees;
  bool initialized = false;
};

// The root of a sheet being shown: its pages and the handles of its sheet
// functions. A
// sheet may open another while it is shown (a page's button, say), so
// several sessions can be live, the innermost last.
struct Session {
  std::vector<HPROPSHEETPAGE> pages;
  std::set<const void*> handles;
  size_t shownPages = 0;  // pages handed to the property sheet
};

std::mutex& SessionLock() {
  static std::mutex m;
  return m;
}
std::vector<Session*>& LiveSessions() {
  static std::vector<Session*> sessions;
  return sessions;
}

LONG_PTR SheetFunction(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

LONG CallSheet(ComSheet* s, WORD reason, LPARAM lParam) {
  s->info.cbSize = sizeof(PROPSHEETUI_INFO);
  s->info.Version = PROPSHEETUI_INFO_VERSION;
  s->info.Flags = PSUIINFO_UNICODE;
  s->info.Reason = reason;
  s->info.hComPropSheet = reinterpret_cast<HANDLE>(s);
  s->info.pfnComPropSheet = &SheetFunction;
  s->info.lParamInit = s->lParam;
  return s->fn != nullptr ? s->fn(&s->info, lParam) : 0;
}

void DestroyTree(ComSheet* s, LPARAM result) {
  for (auto& child : s->children) DestroyTree(child.get(), result);
  if (s->initialized) CallSheet(s, PROPSHEETUI_REASON_DESTROY, result);
  s->initialized = false;
}

// A number item's range: the 16-bit signed ends of OPTPARAM[1].
bool NumberRange(const OPTTYPE& type, LONG* low, LONG* high) {
  if (type.pOptParam == nullptr || type.Count < (type.Type == TVOT_UDARROW ? 2 : 3)) return false;
  const LONG a = static_cast<SHORT>(static_cast<WORD>(type.pOptParam[1].IconID));
  const LONG b = static_cast<SHORT>(static_cast<WORD>(type.pOptParam[1].lParam));
  *low = std::min(a, b);
  *high = std::max(a, b);
  return true;
}

// The characters an edit-box item's buffer holds, its terminator included:
// OPTPARAM[1].IconID gives the buffer's size in bytes. 0 for no buffer.
size_t EditCapacity(const OPTITEM& item) {
  const OPTTYPE* type = item.pOptType;
  if (type == nullptr || type->pOptParam == nullptr || type->Count < 2 || item.pSel == nullptr ||
      IS_INTRESOURCE(item.pSel))
    return 0;
  return std::min<ULONG_PTR>(type->pOptParam[1].IconID / sizeof(WCHAR), 0x8000);
}

// An edit-box item's text, read no further than its buffer.
std::u16string EditText(const OPTITEM& item) {
  const size_t capacity = EditCapacity(item);
  if (capacity == 0) return {};
  size_t n = 0;
  while (n < capacity && item.pSel[n] != 0) ++n;
  return std::u16string(item.pSel, std::min(n, capacity - 1));
}

// The text of an item's selection; empty when it has none to show.
std::u16string SelectionText(const OPTITEM& item) {
  const OPTTYPE* type = item.pOptType;
  if (type == nullptr || type->pOptParam == nullptr) return {};
  const auto text = [](const OPTPARAM& p) {
    return p.pData != nullptr && !IS_INTRESOURCE(p.pData) ? std::u16string_view(p.pData) : std::u16string_view();
  };
  switch (type->Type) {
    case TVOT_UDARROW:
    case TVOT_TRACKBAR:
    case TVOT_SCROLLBAR: {
      // A trackbar shows its position times its multiplier.
      long long value = item.Sel;
      if (type->Type != TVOT_UDARROW && type->Count >= 3 && type->pOptParam[2].IconID != 0)
        value *= static_cast<LONG>(type->pOptParam[2].IconID);
      std::u16string out;
      for (char c : std::to_string(value)) out += static_cast<char16_t>(c);
      const std::u16string_view unit = type->Count > 0 ? text(type->pOptParam[0]) : std::u16string_view();
      if (!unit.empty()) out.append(u" ").append(unit);
      return out;
    }
    case TVOT_2STATES:
    case TVOT_3STATES:
    case TVOT_LISTBOX:
    case TVOT_COMBOBOX:
      if (item.Sel < 0 || item.Sel >= type->Count) return u"";
      return std::u16string(text(type->pOptParam[item.Sel]));
    case TVOT_EDITBOX:
      return EditText(item);
    default:
      return {};
  }
}

std::u16string LineText(const OPTITEM& item) {
  std::u16string line = item.pName != nullptr && !IS_INTRESOURCE(item.pName) ? std::u16string(item.pName) : u"";
  const std::u16string sel = SelectionText(item);
  if (!sel.empty()) line.append(u": ").append(sel);
  return line;
}

// The tree line's state for an item: OPTIF_DISABLED draws it grey.
UINT LineState(const OPTITEM& item) { return (item.Flags & OPTIF_DISABLED) ? TVIS_CUT : 0; }

void SetLine(HWND tree, HTREEITEM line, const OPTITEM& item) {
  std::u16string text = LineText(item);
  TVITEMW tv{};
  tv.mask = TVIF_TEXT | TVIF_STATE;
  tv.hItem = line;
  tv.pszText = text.data();
  tv.state = LineState(item);
  tv.stateMask = TVIS_CUT;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// Builds the tree from the items: the item list name (when there is one)
// is the top line, and an item's level places it under the nearest earlier
// item of a lower level. A hidden item (OPTIF_HIDE) has no line, and
// neither have the items beneath it. The lines show every item as it is
// now: no item is left marked OPTIF_CHANGED.
void FillTree(TreePage* t) {
  HWND tree = GetDlgItem(t->page, IDD_TREEVIEW_TREE);
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  for (WORD i = 0; i < t->ui.cOptItem; ++i) t->ui.pOptItem[i].Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
  t->lines.assign(t->ui.cOptItem, nullptr);
  t->top = nullptr;
  if (t->ui.pOptItemName != nullptr && !IS_INTRESOURCE(t->ui.pOptItemName) && t->ui.pOptItemName[0] != 0) {
    std::u16string text(t->ui.pOptItemName);
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = text.data();
    ins.item.lParam = -1;
    t->top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  // The lines the next line may go beneath, with their items' levels and
  // indexes.
  struct Parent {
    int level;
    HTREEITEM line;
    WORD index;
  };
  std::vector<Parent> parents;
  // The items whose lines have lines beneath them: only those open (a line
  // without any has nothing to open).
  std::vector<bool> hasChildren(t->ui.cOptItem, false);
  int hiddenBelow = -1;  // the level of a hidden item whose subtree is being skipped
  for (WORD i = 0; i < t->ui.cOptItem; ++i) {
    const OPTITEM& item = t->ui.pOptItem[i];
    if (hiddenBelow >= 0 && item.Level > hiddenBelow) continue;
    hiddenBelow = -1;
    while (!parents.empty() && parents.back().level >= item.Level) parents.pop_back();
    if (item.Flags & OPTIF_HIDE) {
      hiddenBelow = item.Level;
      continue;
    }
    std::u16string text = LineText(item);
    TVINSERTSTRUCTW ins{};
    ins.hParent = parents.empty() ? (t->top != nullptr ? t->top : TVI_ROOT) : parents.back().line;
    if (!parents.empty()) hasChildren[parents.back().index] = true;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    ins.item.pszText = text.data();
    ins.item.lParam = i;
    ins.item.state = LineState(item);
    ins.item.stateMask = TVIS_CUT;
    HTREEITEM line = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    t->lines[i] = line;
    parents.push_back(Parent{item.Level, line, i});
  }
  if (t->top != nullptr) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(t->top));
  for (WORD i = 0; i < t->ui.cOptItem; ++i) {
    if (t->lines[i] != nullptr && hasChildren[i] && !(t->ui.pOptItem[i].Flags & OPTIF_COLLAPSE)) {
      SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(t->lines[i]));
    }
  }
}

// The editors' band, in dialog units, cut from the bottom of the tree's
// place: the extension row, then the editor row.
constexpr int kBandUnits = 32;

// Places the editors beneath the tree. The caller may move or resize the
// tree (on SETACTIVE, say); the band is then cut from the bottom of the
// place it gave, so the editors never cover the tree and follow it.
void LayoutEditors(TreePage* t) {
  HWND tree = GetDlgItem(t->page, IDD_TREEVIEW_TREE);
  RECT r{};
  GetWindowRect(tree, &r);
  MapWindowPoints(nullptr, t->page, reinterpret_cast<POINT*>(&r), 2);
  if (t->laidOut && r.left == t->treeRect.left && r.top == t->treeRect.top && r.right == t->treeRect.right &&
      r.bottom == t->treeRect.bottom)
    return;
  RECT units{0, 0, 60, kBandUnits};
  MapDialogRect(t->page, &units);
  RECT row{0, 0, 170, 14};
  MapDialogRect(t->page, &row);
  RECT ext{0, 0, 10, 12};
  MapDialogRect(t->page, &ext);
  RECT gap{0, 0, 4, 4};
  MapDialogRect(t->page, &gap);
  const int band = units.bottom;
  const int buttonWidth = units.right;
  const int treeBottom = std::max<int>(r.top + 1, r.bottom - band);
  MoveWindow(tree, r.left, r.top, r.right - r.left, treeBottom - r.top, TRUE);
  // The extension's row first: a list's drop-down part would cover a row
  // beneath it.
  const int extTop = treeBottom + gap.bottom / 2;
  const int rowTop = extTop + ext.bottom + gap.bottom / 2;
  const int width = std::min<int>(row.right, std::max<int>(1, r.right - r.left - buttonWidth - gap.right * 2));
  const int updownWidth = std::max<int>(1, ext.right);
  MoveWindow(GetDlgItem(t->page, IDD_TREEVIEW_SELECTION), r.left, rowTop, width, row.bottom * 7, TRUE);
  MoveWindow(GetDlgItem(t->page, IDD_TREEVIEW_EDIT), r.left, rowTop, width - updownWidth, row.bottom, TRUE);
  MoveWindow(GetDlgItem(t->page, IDD_TREEVIEW_UPDOWN), r.left + width - updownWidth, rowTop, updownWidth, row.bottom,
             TRUE);
  MoveWindow(GetDlgItem(t->page, IDD_TREEVIEW_TRACKBAR), r.left, rowTop, width, row.bottom, TRUE);
  MoveWindow(GetDlgItem(t->page, IDD_TREEVIEW_BUTTON), r.right - buttonWidth, rowTop, buttonWidth, row.bottom, TRUE);
  MoveWindow(GetDlgItem(t->page, IDD_TREEVIEW_EXTCHECK), r.left, extTop, width, ext.bottom, TRUE);
  MoveWindow(GetDlgItem(t->page, IDD_TREEVIEW_EXTPUSH), r.right - buttonWidth, extTop, buttonWidth, ext.bottom, TRUE);
  GetWindowRect(tree, &t->treeRect);
  MapWindowPoints(nullptr, t->page, reinterpret_cast<POINT*>(&t->treeRect), 2);
  t->laidOut = true;
}

// Shows the current item's extension: its check box (EXTCHKBOX) or push
// button (EXTPUSH), unless it has none or OPTIF_EXT_HIDE; OPTIF_EXT_DISABLED
// (or OPTIF_DISABLED) leaves it disabled.
void ShowExtension(TreePage* t, const OPTITEM* item) {
  HWND check = GetDlgItem(t->page, IDD_TREEVIEW_EXTCHECK);
  HWND push = GetDlgItem(t->page, IDD_TREEVIEW_EXTPUSH);
  const bool has = item != nullptr && item->pExtChkBox != nullptr && !(item->Flags & OPTIF_EXT_HIDE);
  const bool isPush = has && (item->Flags & OPTIF_EXT_IS_EXTPUSH) != 0;
  const bool usable = has && !(item->Flags & (OPTIF_EXT_DISABLED | OPTIF_DISABLED));
  ShowWindow(check, has && !isPush ? SW_SHOW : SW_HIDE);
  ShowWindow(push, isPush ? SW_SHOW : SW_HIDE);
  if (!has) return;
  const LPWSTR title = isPush ? item->pExtPush->pTitle : item->pExtChkBox->pTitle;
  std::u16string text = title != nullptr && !IS_INTRESOURCE(title) ? std::u16string(title) : u"";
  if (isPush) {
    SetWindowTextW(push, (text + u"...").c_str());
    EnableWindow(push, usable);
  } else {
    SetWindowTextW(check, text.c_str());
    SendMessageW(check, BM_SETCHECK, (item->Flags & OPTIF_ECB_CHECKED) ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(check, usable);
  }
}

std::optional<LONG> DecimalOf(const std::u16string& text);
std::u16string WindowText(HWND window);

// Shows the editor that fits the current item's type, the selection list
// for list types (and when no item is current), and gives it the item's
// value. While the person types, an edit box that already shows the value
// keeps its text and caret: a caller that has every item read again after
// each change would otherwise select the text, and the next key would
// replace the digits typed so far.
void ShowChoices(TreePage* t) {
  HWND list = GetDlgItem(t->page, IDD_TREEVIEW_SELECTION);
  HWND button = GetDlgItem(t->page, IDD_TREEVIEW_BUTTON);
  HWND edit = GetDlgItem(t->page, IDD_TREEVIEW_EDIT);
  HWND updown = GetDlgItem(t->page, IDD_TREEVIEW_UPDOWN);
  HWND trackbar = GetDlgItem(t->page, IDD_TREEVIEW_TRACKBAR);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  EnableWindow(button, FALSE);
  // The push button shows only for a push-button item, and shows afresh
  // for each (so that its window hears of each showing).
  ShowWindow(button, SW_HIDE);
  const OPTITEM* current = t->current >= 0 ? &t->ui.pOptItem[t->current] : nullptr;
  ShowExtension(t, current);
  const OPTTYPE* type = current != nullptr ? current->pOptType : nullptr;
  const BYTE kind = type != nullptr && type->pOptParam != nullptr ? type->Type : TVOT_COMBOBOX;
  const bool number = kind == TVOT_UDARROW;
  const bool track = kind == TVOT_TRACKBAR || kind == TVOT_SCROLLBAR;
  const bool text = kind == TVOT_EDITBOX;
  ShowWindow(list, number || track || text ? SW_HIDE : SW_SHOW);
  ShowWindow(edit, number || text ? SW_SHOW : SW_HIDE);
  ShowWindow(updown, number ? SW_SHOW : SW_HIDE);
  ShowWindow(trackbar, track ? SW_SHOW : SW_HIDE);
  if (current == nullptr) return;
  const OPTITEM& item = *current;
  const bool disabled = (item.Flags & OPTIF_DISABLED) != 0;
  if (type == nullptr || type->pOptParam == nullptr) {
    EnableWindow(list, FALSE);
    return;
  }
  if (type->Type == TVOT_PUSHBUTTON) {
    std::u16string label = item.pName != nullptr && !IS_INTRESOURCE(item.pName) ? std::u16string(item.pName) : u"";
    SetWindowTextW(button, (label + u"...").c_str());
    ShowWindow(list, SW_HIDE);
    ShowWindow(button, SW_SHOW);
    EnableWindow(button, !disabled);
    return;
  }
  LONG low = 0, high = 0;
  t->filling = true;
  if (number) {
    const bool usable = NumberRange(*type, &low, &high);
    const bool keepText = t->typing && DecimalOf(WindowText(edit)) == item.Sel;
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    SendMessageW(updown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    SendMessageW(updown, UDM_SETPOS32, 0, std::clamp(item.Sel, low, high));
    std::u16string value;
    for (char c : std::to_string(item.Sel)) value += static_cast<char16_t>(c);
    SendMessageW(edit, EM_LIMITTEXT, 11, 0);
    SetWindowTextW(edit, value.c_str());
    // While the person types, the caret stays where they left it (the
    // up-down control has also written its position into its buddy).
    if (keepText) {
      SendMessageW(edit, EM_SETSEL, selStart, selEnd);
    } else {
      SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    EnableWindow(edit, usable && !disabled);
    EnableWindow(updown, usable && !disabled);
  } else if (track) {
    const bool usable = NumberRange(*type, &low, &high);
    // The minimum once more: it is refused while above the old maximum.
    SendMessageW(trackbar, TBM_SETRANGEMIN, TRUE, low);
    SendMessageW(trackbar, TBM_SETRANGEMAX, TRUE, high);
    SendMessageW(trackbar, TBM_SETRANGEMIN, TRUE, low);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, item.Sel);
    EnableWindow(trackbar, usable && !disabled);
  } else if (text) {
    const size_t capacity = EditCapacity(item);
    SendMessageW(edit, EM_LIMITTEXT, capacity > 1 ? capacity - 1 : 1, 0);
    if (!t->typing || WindowText(edit) != EditText(item)) {
      SetWindowTextW(edit, EditText(item).c_str());
      SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    EnableWindow(edit, capacity > 1 && !disabled);
  }
  t->filling = false;
  if (number || track || text) return;
  if (type->Type == TVOT_COMBOBOX || type->Type == TVOT_LISTBOX || type->Type == TVOT_2STATES || type->Type == TVOT_3STATES) {
    for (WORD i = 0; i < type->Count; ++i) {
      const OPTPARAM& p = type->pOptParam[i];
      if (p.Flags & OPTPF_HIDE) continue;
      const std::u16string text = p.pData != nullptr && !IS_INTRESOURCE(p.pData) ? std::u16string(p.pData) : u"";
      const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
      if (i == item.Sel) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
  }
  EnableWindow(list, !disabled);
}

LONG Callback(TreePage* t, WORD reason, LONG oldSel, LPWSTR oldText = nullptr) {
  if (t->ui.pfnCallBack == nullptr) return CPSUICB_ACTION_NONE;
  if (t->current >= 0 && !(t->ui.pOptItem[t->current].Flags & OPTIF_CALLBACK) &&
      reason != CPSUICB_REASON_SETACTIVE && reason != CPSUICB_REASON_KILLACTIVE && reason != CPSUICB_REASON_APPLYNOW) {
    return CPSUICB_ACTION_NONE;
  }
  CPSUICBPARAM p{};
  p.cbSize = sizeof p;
  p.Reason = reason;
  p.hDlg = t->page;
  p.pOptItem = t->ui.pOptItem;
  p.cOptItem = t->ui.cOptItem;
  p.pCurItem = t->current >= 0 ? &t->ui.pOptItem[t->current] : t->ui.pOptItem;
  if (oldText != nullptr) {
    p.pOldSel = oldText;
  } else {
    p.OldSel = oldSel;
  }
  p.UserData = t->ui.UserData;
  return t->ui.pfnCallBack(&p);
}

// Acts on the callback's answer: reads the marked items (or all) again.
void Reread(TreePage* t, LONG action) {
  if (!IsWindow(t->page)) return;
  HWND tree = GetDlgItem(t->page, IDD_TREEVIEW_TREE);
  if (action == CPSUICB_ACTION_REINIT_ITEMS) {
    const int keep = t->current;
    FillTree(t);
    t->current = keep >= 0 && t->lines[keep] != nullptr ? keep : -1;
    if (t->current >= 0) {
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t->lines[keep]));
    }
    ShowChoices(t);
    return;
  }
  if (action != CPSUICB_ACTION_OPTIF_CHANGED) return;
  bool currentChanged = t->current < 0;
  // An item shown or hidden changes the tree's lines: the tree is built again.
  for (WORD i = 0; i < t->ui.cOptItem; ++i) {
    const OPTITEM& item = t->ui.pOptItem[i];
    if ((item.Flags & OPTIF_CHANGED) && ((item.Flags & OPTIF_HIDE) != 0) == (t->lines[i] != nullptr)) {
      Reread(t, CPSUICB_ACTION_REINIT_ITEMS);
      return;
    }
  }
  for (WORD i = 0; i < t->ui.cOptItem; ++i) {
    OPTITEM& item = t->ui.pOptItem[i];
    if (!(item.Flags & OPTIF_CHANGED)) continue;
    item.Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
    if (t->lines[i] != nullptr) SetLine(tree, t->lines[i], item);
    if (i == t->current) currentChanged = true;
  }
  // The editor is given the value again only when its item changed, so
  // that typing into it goes on undisturbed.
  if (currentChanged) ShowChoices(t);
}

// A user's change of the current item: its line shown again, the sheet
// told, then the caller's callback.
void ItemChanged(TreePage* t, LONG oldSel, LPWSTR oldText) {
  OPTITEM& item = t->ui.pOptItem[t->current];
  item.Flags |= OPTIF_CHANGEONCE;
  if (t->lines[t->current] != nullptr) SetLine(GetDlgItem(t->page, IDD_TREEVIEW_TREE), t->lines[t->current], item);
  SendMessageW(GetParent(t->page), PSM_CHANGED, reinterpret_cast<WPARAM>(t->page), 0);
  Reread(t, Callback(t, CPSUICB_REASON_SEL_CHANGED, oldSel, oldText));
}

// A number the user gave the current number item (typed, spun or slid):
// taken when it lies in the item's range and differs from its value.
void NumberChosen(TreePage* t, LONG value) {
  OPTITEM& item = t->ui.pOptItem[t->current];
  LONG low = 0, high = 0;
  if (item.pOptType == nullptr || !NumberRange(*item.pOptType, &low, &high) || value < low || value > high ||
      value == item.Sel)
    return;
  const LONG old = item.Sel;
  item.Sel = value;
  ItemChanged(t, old, nullptr);
}

// The whole decimal number of a text, if it is one that fits a LONG.
std::optional<LONG> DecimalOf(const std::u16string& text) {
  if (text.empty() || text.size() > 11) return std::nullopt;
  size_t i = text[0] == u'-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  if (text[0] == u'-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<LONG>(value);
}

std::u16string WindowText(HWND window) {
  std::u16string text(static_cast<size_t>(std::max(0, GetWindowTextLengthW(window))) + 1, u'\0');
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

// The edit box changed: a number item takes the number, an edit-box item
// the text, copied into the caller's buffer within its size.
void EditChanged(TreePage* t) {
  OPTITEM& item = t->ui.pOptItem[t->current];
  if (item.pOptType == nullptr) return;
  const std::u16string text = WindowText(GetDlgItem(t->page, IDD_TREEVIEW_EDIT));
  if (item.pOptType->Type == TVOT_UDARROW) {
    if (const std::optional<LONG> value = DecimalOf(text)) NumberChosen(t, *value);
    return;
  }
  if (item.pOptType->Type != TVOT_EDITBOX) return;
  const size_t capacity = EditCapacity(item);
  if (capacity < 2) return;
  const std::u16string before = EditText(item);
  const size_t n = std::min(text.size(), capacity - 1);
  if (before == text.substr(0, n)) return;
  t->oldText = before;
  std::copy_n(text.data(), n, item.pSel);
  item.pSel[n] = 0;
  ItemChanged(t, 0, t->oldText.data());
}

INT_PTR TreePageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* t = reinterpret_cast<TreePage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(t));
    t->page = hwnd;
    SendDlgItemMessageW(hwnd, IDD_TREEVIEW_UPDOWN, UDM_SETBUDDY,
                        reinterpret_cast<WPARAM>(GetDlgItem(hwnd, IDD_TREEVIEW_EDIT)), 0);
    FillTree(t);
    LayoutEditors(t);
    ShowChoices(t);
    return TRUE;
  }
  auto* t = reinterpret_cast<TreePage*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (t == nullptr) return FALSE;
  switch (msg) {
    case WM_NOTIFY: {
      const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
      if (nm->code == TVN_SELCHANGEDW) {
        const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        const LPARAM index = tv->itemNew.lParam;
        t->current = index >= 0 && index < t->ui.cOptItem ? static_cast<int>(index) : -1;
        // The caller hears of the new item before its editor shows, so that
        // it can prepare the editor (a button's caption, say).
        const LONG action =
            t->current >= 0 ? Callback(t, CPSUICB_REASON_OPTITEM_SETFOCUS, t->ui.pOptItem[t->current].Sel) : 0;
        if (!IsWindow(hwnd)) return TRUE;
        ShowChoices(t);
        Reread(t, action);
        return TRUE;
      }
      LRESULT answer = 0;
      if (nm->code == PSN_SETACTIVE) {
        const LONG action = Callback(t, CPSUICB_REASON_SETACTIVE, 0);
        if (!IsWindow(hwnd)) return TRUE;
        LayoutEditors(t);
        Reread(t, action);
      } else if (nm->code == PSN_KILLACTIVE) {
        Callback(t, CPSUICB_REASON_KILLACTIVE, 0);
      } else if (nm->code == PSN_APPLY) {
        const LONG action = Callback(t, CPSUICB_REASON_APPLYNOW, 0);
        if (!IsWindow(hwnd)) return TRUE;
        if (action == CPSUICB_ACTION_NO_APPLY_EXIT) {
          answer = PSNRET_INVALID_NOCHANGEPAGE;
        } else {
          Reread(t, action);
        }
      } else {
        return FALSE;
      }
      if (IsWindow(hwnd)) SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDD_TREEVIEW_SELECTION && HIWORD(wParam) == CBN_SELCHANGE && t->current >= 0) {
        HWND list = GetDlgItem(hwnd, IDD_TREEVIEW_SELECTION);
        const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (at < 0) return TRUE;
        OPTITEM& item = t->ui.pOptItem[t->current];
        const LONG chosen = static_cast<LONG>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        if (item.pOptType == nullptr || chosen < 0 || chosen >= item.pOptType->Count || chosen == item.Sel) return TRUE;
        if ((item.pOptType->pOptParam[chosen].Flags & OPTPF_DISABLED) || (item.Flags & OPTIF_DISABLED)) {
          // A disabled choice is listed but cannot be taken: the list shows
          // the item's value again.
          const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
          for (LRESULT k = 0; k < count; ++k) {
            if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(k), 0) == item.Sel) {
              SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
              break;
            }
          }
          return TRUE;
        }
        const LONG old = item.Sel;
        item.Sel = chosen;
        item.Flags |= OPTIF_CHANGEONCE;
        SetLine(GetDlgItem(hwnd, IDD_TREEVIEW_TREE), t->lines[t->current], item);
        SendMessageW(GetParent(hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
        Reread(t, Callback(t, CPSUICB_REASON_SEL_CHANGED, old));
        return TRUE;
      }
      if (LOWORD(wParam) == IDD_TREEVIEW_EDIT && HIWORD(wParam) == EN_CHANGE && t->current >= 0 && !t->filling) {
        t->typing = true;
        EditChanged(t);
        t->typing = false;
        return TRUE;
      }
      if (LOWORD(wParam) == IDD_TREEVIEW_EXTCHECK && HIWORD(wParam) == BN_CLICKED && t->current >= 0) {
        OPTITEM& item = t->ui.pOptItem[t->current];
        if (item.pExtChkBox == nullptr || (item.Flags & OPTIF_EXT_IS_EXTPUSH)) return TRUE;
        const bool checked = SendDlgItemMessageW(hwnd, IDD_TREEVIEW_EXTCHECK, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (checked) item.Flags |= OPTIF_ECB_CHECKED;
        else item.Flags &= ~static_cast<DWORD>(OPTIF_ECB_CHECKED);
        item.Flags |= OPTIF_CHANGEONCE;
        SendMessageW(GetParent(hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
        Reread(t, Callback(t, CPSUICB_REASON_ECB_CHANGED, item.Sel));
        return TRUE;
      }
      if (LOWORD(wParam) == IDD_TREEVIEW_EXTPUSH && HIWORD(wParam) == BN_CLICKED && t->current >= 0) {
        Reread(t, Callback(t, CPSUICB_REASON_EXTPUSH, t->ui.pOptItem[t->current].Sel));
        return TRUE;
      }
      if (LOWORD(wParam) == IDD_TREEVIEW_BUTTON && HIWORD(wParam) == BN_CLICKED && t->current >= 0) {
        Reread(t, Callback(t, CPSUICB_REASON_PUSHBUTTON, t->ui.pOptItem[t->current].Sel));
        return TRUE;
      }
      return FALSE;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // A spin of the up-down or a move of the trackbar.
      if (t->current < 0 || t->filling) return FALSE;
      const auto from = reinterpret_cast<HWND>(lParam);
      if (from == GetDlgItem(hwnd, IDD_TREEVIEW_UPDOWN) && LOWORD(wParam) == SB_THUMBPOSITION) {
        NumberChosen(t, static_cast<LONG>(SendMessageW(from, UDM_GETPOS32, 0, 0)));
        return TRUE;
      }
      if (from == GetDlgItem(hwnd, IDD_TREEVIEW_TRACKBAR)) {
        NumberChosen(t, static_cast<LONG>(SendMessageW(from, TBM_GETPOS, 0, 0)));
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

bool ItemsUsable(const COMPROPSHEETUI& ui) {
  if (ui.cOptItem > kMostItems || (ui.cOptItem > 0 && ui.pOptItem == nullptr)) return false;
  for (WORD i = 0; i < ui.cOptItem; ++i) {
    const OPTTYPE* type = ui.pOptItem[i].pOptType;
    if (type != nullptr && type->Count > 0 && type->pOptParam == nullptr) return false;
  }
  return true;
}

// The sheet of a handle that the sheet function handed out, in any live
// session; null for anything else.
ComSheet* SheetOf(HANDLE h) {
  if (h == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(SessionLock());
  for (Session* session : LiveSessions()) {
    if (session->handles.count(h)) {
      return reinterpret_cast<ComSheet*>(h);
    }
  }
  return nullptr;
}

LONG_PTR AddPage(ComSheet* s, LPCPROPSHEETPAGEW page) {
  if (s->session->pages.size() >= kMostPages) return 0;
  HPROPSHEETPAGE h = CreatePropertySheetPageW(page);
  if (h == nullptr) return 0;
  std::lock_guard<std::mutex> guard(SessionLock());
  s->session->pages.push_back(h);
  return reinterpret_cast<LONG_PTR>(h);
}

LONG_PTR AddComPropSheetUi(ComSheet* s, const COMPROPSHEETUI* ui, DWORD* added) {
  if (added != nullptr) *added = 0;
  if (ui == nullptr || ui->cbSize < sizeof(COMPROPSHEETUI) || !ItemsUsable(*ui)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WORD count = ui->pDlgPage == nullptr ? 1 : ui->cDlgPage;
  if (count == 0 || count > kMostPages) return 0;
  DWORD made = 0;
  for (WORD i = 0; i < count; ++i) {
    const DLGPAGE* dp = ui->pDlgPage != nullptr ? &ui->pDlgPage[i] : nullptr;
    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    if (dp == nullptr || dp->DlgTemplateID == DP_STD_TREEVIEWPAGE) {
      auto tree = std::make_unique<TreePage>();
      tree->ui = *ui;
      tree->owner = s;
      p.dwFlags = PSP_DLGINDIRECT;
      p.pResource = TreePageTemplate().data();
      p.pfnDlgProc = &TreePageProc;
      p.lParam = reinterpret_cast<LPARAM>(tree.get());
      s->trees.push_back(std::move(tree));
    } else {
      p.hInstance = ui->hInstCaller;
      p.pszTemplate = MAKEINTRESOURCEW(dp->DlgTemplateID);
      p.pfnDlgProc = dp->DlgProc;
      p.lParam = static_cast<LPARAM>(ui->UserData);
    }
    if (dp != nullptr && dp->pTabName != nullptr) {
      p.dwFlags |= PSP_USETITLE;
      p.pszTitle = dp->pTabName;
    }
    if (AddPage(s, &p) == 0) break;
    ++made;
  }
  if (added != nullptr) *added = made;
  if (made == 0) return 0;
  return reinterpret_cast<LONG_PTR>(s->trees.empty() ? reinterpret_cast<void*>(s->session->pages.back())
                                                     : static_cast<void*>(s->trees.back().get()));
}

LONG_PTR AddPfnPropSheetUi(ComSheet* s, PFNPROPSHEETUI fn, LPARAM lParam) {
  if (fn == nullptr) return 0;
  auto child = std::make_unique<ComSheet>();
  child->fn = fn;
  child->lParam = lParam;
  child->parent = s;
  child->session = s->session;
  ComSheet* c = child.get();
  s->children.push_back(std::move(child));
  {
    std::lock_guard<std::mutex> guard(SessionLock());
    s->session->handles.insert(c);
  }
  if (CallSheet(c, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
    CallSheet(c, PROPSHEETUI_REASON_DESTROY, 0);
    return 0;
  }
  c->initialized = true;
  return reinterpret_cast<LONG_PTR>(c);
}

LONG_PTR SheetFunction(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  ComSheet* s = SheetOf(hComPropSheet);
  if (s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      if (lParam1 == 0 || s->session->pages.size() >= kMostPages) return 0;
      std::lock_guard<std::mutex> guard(SessionLock());
      s->session->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
      return lParam1;
    }
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      return AddPage(s, reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
      return AddComPropSheetUi(s, reinterpret_cast<const COMPROPSHEETUI*>(lParam1), reinterpret_cast<DWORD*>(lParam2));
    case CPSFUNC_ADD_PFNPROPSHEETUIW:
      return AddPfnPropSheetUi(s, reinterpret_cast<PFNPROPSHEETUI>(lParam1), lParam2);
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(s->session->pages.size() + s->session->shownPages);
    case CPSFUNC_SET_RESULT: {
      // The result goes to the function that added the page (or sheet).
      SETRESULT_INFO r{};
      r.cbSize = sizeof r;
      r.hSetResult = reinterpret_cast<HANDLE>(lParam1);
      r.Result = lParam2;
      ComSheet* to = s->parent != nullptr ? s->parent : s;
      return CallSheet(to, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&r));
    }
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

}  // namespace

LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) {
  if (pResult != nullptr) *pResult = CPSUI_CANCEL;
  if (pfnPropSheetUI == nullptr) return ERR_CPSUI_INVALID_PDATA;
  Session session;
  ComSheet root;
  root.session = &session;
  root.fn = pfnPropSheetUI;
  root.lParam = lParam;
  {
    std::lock_guard<std::mutex> guard(SessionLock());
    session.handles.insert(&root);
    LiveSessions().push_back(&session);
  }
  const auto finish = [&](LONG answer, LPARAM destroyResult) {
    DestroyTree(&root, destroyResult);
    std::vector<HPROPSHEETPAGE> left;
    {
      std::lock_guard<std::mutex> guard(SessionLock());
      left.swap(session.pages);
      auto& live = LiveSessions();
      live.erase(std::remove(live.begin(), live.end(), &session), live.end());
    }
    for (HPROPSHEETPAGE p : left) DestroyPropertySheetPage(p);
    return answer;
  };
  if (CallSheet(&root, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
    CallSheet(&root, PROPSHEETUI_REASON_DESTROY, 0);
    return finish(ERR_CPSUI_GETLASTERROR, 0);
  }
  root.initialized = true;
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = hWndOwner;
  CallSheet(&root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  if (session.pages.empty()) return finish(ERR_CPSUI_NO_PROPSHEETPAGE, 0);
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.hwndParent = header.hWndParent;
  h.hInstance = header.hInst;
  h.pszCaption = header.pTitle;
  h.nPages = static_cast<UINT>(session.pages.size());
  std::vector<HPROPSHEETPAGE> pages;
  {
    // The sheet owns the pages from here on.
    std::lock_guard<std::mutex> guard(SessionLock());
    pages.swap(session.pages);
    session.shownPages = pages.size();
  }
  h.phpage = pages.data();
  const INT_PTR shown = PropertySheetW(&h);
  if (shown < 0) return finish(ERR_CPSUI_CREATEPROPPAGE_FAILED, 0);
  const LONG answer = shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
  const ULONG_PTR result = root.info.Result;
  finish(answer, shown > 0 ? 1 : 0);
  if (pResult != nullptr) *pResult = static_cast<DWORD>(result != 0 ? result : static_cast<ULONG_PTR>(answer));
  return answer;
}
