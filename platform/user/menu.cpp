// Pop-up menus: items with texts, command ids, states and sub-menus, kept in
// a table of their own (handles even, never given out twice). Without a
// display nobody clicks them: TrackPopupMenu is a modal loop that takes the
// choice from the input driver (`menu:ID`), never chooses a disabled item,
// and is recorded. A display has them shown as windows (menuwindow.cpp)
// that the person clicks and keys.
#include <algorithm>
#include <cwctype>
#include <map>

#include "platform/commctrl.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"

namespace qvplat::user {
namespace {

// One entry of a menu. An item that opens a sub-menu carries its handle in sub, and FromFlags then
// repeats the handle's low 32 bits in id. For owner-drawn items data holds the caller's own value
// and text stays empty when they are built from flags.
struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
  std::u16string text;
};

struct Menu {
  bool popup = true;
  std::vector<MenuItem> items;
};

// The state shared by all menu functions. The lock is recursive because some of them call others
// that take it again: DestroyMenu calls itself for sub-menus, GetMenuItemInfoW calls IsMenu and
// GetMenuState calls GetMenuItemCount.
struct MenuTable {
  std::recursive_mutex lock;
  // A std::map keeps its nodes in place, so a Menu pointer stays good while other menus are added,
  // until its own entry is erased.
  std::map<ULONG_PTR, Menu> menus;
  ULONG_PTR next = 0x40002;
  std::vector<test::MenuRecord> records;
  bool tracking = false;
  bool asWindows = false;  // a display shows tracked menus as windows
};

// The table is built on first use, so static initialisers may reach it in any order, and it is
// never deleted, so it outlives every static destructor.
MenuTable& Menus() {
  static MenuTable* table = new MenuTable;
  return *table;
}

// The bool exists only so that its initialiser runs at start-up and registers the reset. The reset
// leaves next alone: a handle kept from before it must not come to name a menu made after it.
[[maybe_unused]] const bool kMenusReset = [] {
  RegisterReset([] {
    MenuTable& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.menus.clear();
    t.records.clear();
    t.tracking = false;
    t.asWindows = false;
  });
  return true;
}();

// Callers hold the table's lock for as long as they use the pointer. A null handle or one already
// destroyed gives nullptr and sets the last error, so callers need not set it for a bad handle.
Menu* MenuOf(HMENU h) {
  MenuTable& t = Menus();
  auto it = t.menus.find(reinterpret_cast<ULONG_PTR>(h));
  if (it == t.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// Handles step by two from an even start: the first menu is 0x40002, the next 0x40004.
HMENU NewMenu(bool popup) {
  MenuTable& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  const ULONG_PTR value = t.next;
  t.next += 2;
  t.menus[value].popup = popup;
  return reinterpret_cast<HMENU>(value);
}

// The item named by position or by command (searched in sub-menus too).
MenuItem* ItemOf(HMENU h, UINT item, bool byPosition, HMENU* owner = nullptr, size_t* index = nullptr) {
  // The result points into the menu's item vector, so inserting or erasing there makes it stale.
  // owner and index are written only on success; callers that insert or erase need them, because a
  // command may be found in a sub-menu rather than in h itself.
  Menu* m = MenuOf(h);
  if (m == nullptr) return nullptr;
  if (byPosition) {
    if (item >= m->items.size()) return nullptr;
    if (owner != nullptr) *owner = h;
    if (index != nullptr) *index = item;
    return &m->items[item];
  }
  // The search is depth first: with a sub-menu holding command 5 placed before a plain item 5, the
  // one in the sub-menu is found. Separators are passed over, as their id is no command.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (it.sub != nullptr) {
      if (MenuItem* inner = ItemOf(it.sub, item, false, owner, index)) return inner;
    }
    if (it.sub == nullptr && it.id == item && !(it.type & MFT_SEPARATOR)) {
      if (owner != nullptr) *owner = h;
      if (index != nullptr) *index = i;
      return &it;
    }
  }
  // A sub-menu's item may be named by its id too (the sub-menu handle).
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].sub != nullptr && m->items[i].id == item) {
      if (owner != nullptr) *owner = h;
      if (index != nullptr) *index = i;
      return &m->items[i];
    }
  }
  return nullptr;
}

// Builds an item from the flag word of InsertMenuW. The word mixes type, state and lookup bits, so
// each mask picks out its own; MF_BYPOSITION and MF_POPUP end up in neither field, and a sub-menu
// is known afterwards by sub alone.
MenuItem FromFlags(UINT flags, UINT_PTR id, LPCWSTR text) {
  MenuItem item;
  item.type = flags & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW | MFT_MENUBREAK | MFT_MENUBARBREAK | MFT_RADIOCHECK);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // With MF_POPUP the id argument is the sub-menu's handle. It is kept as the id too, which lets
  // ItemOf find the item by that value.
  if (flags & MF_POPUP) {
    item.sub = reinterpret_cast<HMENU>(id);
    item.id = static_cast<UINT>(id);
  } else {
    item.id = static_cast<UINT>(id);
  }
  // The last argument is a string only for plain items. For an owner-drawn item it is the caller's
  // value and must not be read as text; for bitmaps and separators it is dropped.
  if (!(item.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) && text != nullptr) item.text = text;
  if (item.type & MFT_OWNERDRAW) item.data = reinterpret_cast<ULONG_PTR>(text);
  return item;
}

bool Disabled(const MenuItem& item) { return (item.state & (MF_GRAYED | MF_DISABLED)) != 0; }

// Lists the top level only, with "-" for a separator; CollectEntries gives the whole tree.
void CollectTexts(HMENU h, std::vector<std::u16string>* out) {
  Menu* m = MenuOf(h);
  if (m == nullptr) return;
  for (const MenuItem& item : m->items) out->push_back((item.type & MFT_SEPARATOR) ? u"-" : item.text);
}

// The items with their states, sub-menus walked into (a sub-menu that
// holds itself, directly or not, is not walked twice).
void CollectEntries(HMENU h, std::vector<test::MenuRecordItem>* out, std::vector<HMENU>* path) {
  Menu* m = MenuOf(h);
  // path holds only the menus between the root and this one, so a sub-menu used by two items is
  // listed under both, while one that contains itself ends here with an empty list.
  if (m == nullptr || std::find(path->begin(), path->end(), h) != path->end()) return;
  path->push_back(h);
  for (const MenuItem& item : m->items) {
    test::MenuRecordItem entry;
    entry.text = (item.type & MFT_SEPARATOR) ? std::u16string() : item.text;
    entry.type = item.type;
    entry.state = item.state;
    entry.id = item.id;
    entry.popup = item.sub != nullptr;
    entry.subMenu = item.sub;
    entry.data = item.data;
    if (entry.popup) CollectEntries(item.sub, &entry.sub, path);
    out->push_back(std::move(entry));
  }
  // Balances the push above, so the caller's path is as it was before the call.
  path->pop_back();
}

// A text as `menu:TEXT` compares it: without accelerator marks ("&&" stays
// one '&') unless `keepMarks`, without trailing blanks, lower case.
std::u16string MatchForm(const std::u16string& text, bool keepMarks = false) {
  // For example "&Save && Exit " becomes "save & exit", or "&save && exit" with keepMarks.
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'&' && !keepMarks) {
      // Of a doubled mark the second is skipped and one '&' goes on to the output; a single mark,
      // also one at the end of the text, is left out.
      if (i + 1 < text.size() && text[i + 1] == u'&') ++i;
      else continue;
    }
    // Only ASCII and the Latin-1 capitals (0xC0 to 0xDE without the multiplication sign 0xD7) are
    // lowered, so letters beyond them must match in their exact case.
    if (c < 0x80 || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    out.push_back(c);
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

// The first item (sub-menus included, in order) whose text matches: the
// wanted text as written or without its own marks.
MenuItem* ItemByText(HMENU h, const std::u16string& asWritten, const std::u16string& unmarked,
                     std::vector<HMENU>* path) {
  Menu* m = MenuOf(h);
  // The same guard against a menu that holds itself as in CollectEntries; path must come in
  // without h.
  if (m == nullptr || std::find(path->begin(), path->end(), h) != path->end()) return nullptr;
  path->push_back(h);
  MenuItem* found = nullptr;
  for (MenuItem& item : m->items) {
    if (item.type & MFT_SEPARATOR) continue;
    // An item with a sub-menu is only walked into; its own text is not compared, since it cannot
    // be chosen.
    if (item.sub != nullptr) {
      found = ItemByText(item.sub, asWritten, unmarked, path);
    } else {
      const std::u16string form = MatchForm(item.text);
      // Two forms are needed. Wanted "R&D" finds an item written "R&&D" through the form as
      // written ("r&d"), while wanted "&Save" finds "&Save" through the unmarked form ("save").
      // The whole text is compared, with anything after a tab.
      if (form == asWritten || form == unmarked) found = &item;
    }
    if (found != nullptr) break;
  }
  path->pop_back();
  return found;
}

}  // namespace
}  // namespace qvplat::user

namespace qvplat::user {

void ShowMenusAsWindows(bool shown) {
  MenuTable& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  t.asWindows = shown;
}

// A snapshot: the entries are copies, so a menu window can lay out and paint them without the
// lock, and later changes to the menu do not show in it. A dead handle gives an empty list.
std::vector<test::MenuRecordItem> MenuEntries(HMENU menu) {
  MenuTable& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  std::vector<test::MenuRecordItem> entries;
  std::vector<HMENU> path;
  CollectEntries(menu, &entries, &path);
  return entries;
}

bool MenusShownAsWindows() {
  MenuTable& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  return t.asWindows;
}

}  // namespace qvplat::user

using qvplat::user::Menus;

HMENU CreatePopupMenu() { return qvplat::user::NewMenu(true); }
HMENU CreateMenu() { return qvplat::user::NewMenu(false); }

// Destroys the menu and the sub-menus its items hold, at any depth.
BOOL DestroyMenu(HMENU hMenu) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::Menu* m = qvplat::user::MenuOf(hMenu);
  if (m == nullptr) return FALSE;
  // The handles are copied first, because erasing the menu frees the items. The erase comes before
  // the recursion so that a menu that holds itself ends it: the second call no longer finds the
  // handle and returns FALSE.
  std::vector<HMENU> subs;
  for (const auto& item : m->items)
    if (item.sub != nullptr) subs.push_back(item.sub);
  t.menus.erase(reinterpret_cast<ULONG_PTR>(hMenu));
  for (HMENU sub : subs) DestroyMenu(sub);
  return TRUE;
}

// Asks the map directly instead of MenuOf, so that a plain question does not change the last
// error.
BOOL IsMenu(HMENU hMenu) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  return t.menus.count(reinterpret_cast<ULONG_PTR>(hMenu)) != 0 ? TRUE : FALSE;
}

// Inserts before the named item. Without MF_BYPOSITION uPosition is a command, and the new item
// goes into whichever sub-menu holds that command; the value -1 appends to hMenu itself.
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::Menu* m = qvplat::user::MenuOf(hMenu);
  if (m == nullptr) return FALSE;
  size_t at = m->items.size();
  if (uFlags & MF_BYPOSITION) {
    at = std::min<size_t>(uPosition, m->items.size());  // a position past the end appends
  } else if (uPosition != static_cast<UINT>(-1)) {
    HMENU owner = nullptr;
    size_t index = 0;
    if (qvplat::user::ItemOf(hMenu, uPosition, false, &owner, &index) == nullptr) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    // The command may sit in a sub-menu, and index counts within that one, so the target menu has
    // to change along with it.
    m = qvplat::user::MenuOf(owner);
    at = index;
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), qvplat::user::FromFlags(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  // Position 0xFFFFFFFF lies past the end and is cut to the item count, so in a menu of three
  // items the new one gets index 3.
  return InsertMenuW(hMenu, static_cast<UINT>(-1), (uFlags & ~static_cast<UINT>(MF_BYPOSITION)) | MF_BYPOSITION, uIDNewItem,
                     lpNewItem);
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
  // The structure is accepted without its last member hbmpItem, which the older, shorter layout
  // lacks; that member is not used here.
  if (lpmi == nullptr || lpmi->cbSize < offsetof(MENUITEMINFOW, hbmpItem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::Menu* m = qvplat::user::MenuOf(hmenu);
  if (m == nullptr) return FALSE;
  // Fields the mask does not name keep the defaults. Unlike FromFlags, a sub-menu's handle is not
  // copied into id.
  qvplat::user::MenuItem entry;
  const UINT mask = lpmi->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) entry.type = lpmi->fType;
  if (mask & MIIM_STATE) entry.state = lpmi->fState;
  if (mask & MIIM_ID) entry.id = lpmi->wID;
  if (mask & MIIM_SUBMENU) entry.sub = lpmi->hSubMenu;
  if (mask & MIIM_DATA) entry.data = lpmi->dwItemData;
  // MIIM_STRING names the text by itself, while the older MIIM_TYPE covers type and text together;
  // with it dwTypeData is a string only if the type is not a separator, bitmap or owner-drawn.
  const bool hasText = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(lpmi->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)));
  if (hasText && lpmi->dwTypeData != nullptr) entry.text = lpmi->dwTypeData;
  size_t at = m->items.size();
  if (fByPosition) {
    at = std::min<size_t>(item, m->items.size());
  } else {
    HMENU owner = nullptr;
    size_t index = 0;
    // A command that is not found leaves at on the end of hmenu, so the item is appended, where
    // InsertMenuW would fail.
    if (qvplat::user::ItemOf(hmenu, item, false, &owner, &index) != nullptr) {
      m = qvplat::user::MenuOf(owner);
      at = index;
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
  if (lpmii == nullptr || lpmii->cbSize < offsetof(MENUITEMINFOW, hbmpItem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* it = qvplat::user::ItemOf(hmenu, item, fByPosition != FALSE);
  if (it == nullptr) {
    // For a bad handle MenuOf has already set the last error, and that one is kept; only a missing
    // item in a live menu is reported here.
    if (IsMenu(hmenu)) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  const UINT mask = lpmii->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) lpmii->fType = it->type;
  if (mask & MIIM_STATE) lpmii->fState = it->state;
  if (mask & MIIM_ID) lpmii->wID = it->id;
  if (mask & MIIM_SUBMENU) lpmii->hSubMenu = it->sub;
  if (mask & MIIM_DATA) lpmii->dwItemData = it->data;
  if (mask & (MIIM_STRING | MIIM_TYPE)) {
    // cch goes in as the buffer's size with the terminator and comes out as the length without it.
    // With the text "Open", a cch of 3 gives "Op" and 2; without a buffer cch becomes 4, so the
    // caller must then pass 5. The test for cch above 0 keeps cch - 1 from wrapping round.
    if (lpmii->dwTypeData != nullptr && lpmii->cch > 0) {
      const size_t n = std::min<size_t>(it->text.size(), lpmii->cch - 1);
      std::copy_n(it->text.data(), n, lpmii->dwTypeData);
      lpmii->dwTypeData[n] = 0;
      lpmii->cch = static_cast<UINT>(n);
    } else {
      lpmii->cch = static_cast<UINT>(it->text.size());
    }
  }
  return TRUE;
}

// Changes only the fields the mask names. Replacing sub swaps the handle and does not destroy the
// sub-menu that was there.
BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii) {
  if (lpmii == nullptr || lpmii->cbSize < offsetof(MENUITEMINFOW, hbmpItem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* it = qvplat::user::ItemOf(hmenu, item, fByPositon != FALSE);
  if (it == nullptr) return FALSE;
  const UINT mask = lpmii->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) it->type = lpmii->fType;
  if (mask & MIIM_STATE) it->state = lpmii->fState;
  if (mask & MIIM_ID) it->id = lpmii->wID;
  if (mask & MIIM_SUBMENU) it->sub = lpmii->hSubMenu;
  if (mask & MIIM_DATA) it->data = lpmii->dwItemData;
  if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(lpmii->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))) {
    // A null string clears the text here, while a mask without text leaves the old one.
    it->text = lpmii->dwTypeData != nullptr ? std::u16string(lpmii->dwTypeData) : std::u16string();
  }
  return TRUE;
}

// Takes the item out but leaves its sub-menu alive for further use; the caller then has to destroy
// it. DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  HMENU owner = nullptr;
  size_t index = 0;
  if (qvplat::user::ItemOf(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, &owner, &index) == nullptr) return FALSE;
  auto& items = qvplat::user::MenuOf(owner)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  HMENU owner = nullptr;
  size_t index = 0;
  qvplat::user::MenuItem* item = qvplat::user::ItemOf(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, &owner, &index);
  if (item == nullptr) return FALSE;
  // The handle is read before the erase, after which item no longer points at this entry.
  HMENU sub = item->sub;
  auto& items = qvplat::user::MenuOf(owner)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub != nullptr) DestroyMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::Menu* m = qvplat::user::MenuOf(hMenu);
  return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

// Returns -1 for an item with a sub-menu as well as for a missing one, so an id from here belongs
// to an item without a sub-menu.
UINT GetMenuItemID(HMENU hMenu, int nPos) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* item = nPos >= 0 ? qvplat::user::ItemOf(hMenu, static_cast<UINT>(nPos), true) : nullptr;
  if (item == nullptr || item->sub != nullptr) return static_cast<UINT>(-1);
  return item->id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* item = nPos >= 0 ? qvplat::user::ItemOf(hMenu, static_cast<UINT>(nPos), true) : nullptr;
  return item != nullptr ? item->sub : nullptr;
}

// For a plain item the result is its state and type bits; -1 means there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* item = qvplat::user::ItemOf(hMenu, uId, (uFlags & MF_BYPOSITION) != 0);
  if (item == nullptr) return static_cast<UINT>(-1);
  const UINT flags = item->state | item->type;
  if (item->sub != nullptr) {
    const int count = GetMenuItemCount(item->sub);
    // The sub-menu's item count goes above the low byte and the flags are cut to that byte: a
    // checked item with a sub-menu of three gives 0x318. A sub-menu already destroyed counts as -1
    // and is taken as 0.
    return (static_cast<UINT>(std::max(count, 0)) << 8) | ((flags | MF_POPUP) & 0xFF);
  }
  return flags;
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* item = qvplat::user::ItemOf(hMenu, uIDItem, (flags & MF_BYPOSITION) != 0);
  if (item == nullptr) return 0;
  // Without a buffer the full length is returned, not counting the terminator. With one the text
  // is cut to fit: "Open" with cchMax 3 gives "Op" and returns 2.
  if (lpString == nullptr || cchMax <= 0) return static_cast<int>(item->text.size());
  const size_t n = std::min<size_t>(item->text.size(), static_cast<size_t>(cchMax) - 1);
  std::copy_n(item->text.data(), n, lpString);
  lpString[n] = 0;
  return static_cast<int>(n);
}

// Returns the earlier grayed and disabled bits, not success: 0 means the item was enabled and -1
// that it was not found. Flags with neither bit enable the item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* item = qvplat::user::ItemOf(hMenu, uIDEnableItem, (uEnable & MF_BYPOSITION) != 0);
  if (item == nullptr) return -1;
  const UINT old = item->state & (MF_GRAYED | MF_DISABLED);
  item->state = (item->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

// Returns the earlier MF_CHECKED bit, or -1 for a missing item; the other state bits stay.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::MenuItem* item = qvplat::user::ItemOf(hMenu, uIDCheckItem, (uCheck & MF_BYPOSITION) != 0);
  if (item == nullptr) return static_cast<DWORD>(-1);
  const DWORD old = item->state & MF_CHECKED;
  item->state = (item->state & ~static_cast<UINT>(MF_CHECKED)) | (uCheck & MF_CHECKED);
  return old;
}

// Checks one item of an inclusive range and clears the rest. With first 10, last 12 and check 11,
// items 10 and 12 lose their mark. Only this menu's own items are looked at, not its sub-menus. If
// check lies outside the range, the range is cleared and the result is FALSE.
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  qvplat::user::Menu* m = qvplat::user::MenuOf(hmenu);
  if (m == nullptr) return FALSE;
  bool found = false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& item = m->items[i];
    const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : item.id;
    if (key < first || key > last) continue;
    if (key == check) {
      item.state |= MF_CHECKED;
      item.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      item.state &= ~static_cast<UINT>(MF_CHECKED);
    }
  }
  return found ? TRUE : FALSE;
}

// Runs one menu from start to choice: the owner is told, the choice is taken from the window or
// the input driver, the item is looked up and checked, and the result is recorded and delivered.
// The lock is taken only in short blocks, because the owner's handlers run in between and other
// threads would otherwise wait until the menu closes.
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS) {
  using namespace qvplat::user;
  MenuTable& t = Menus();
  {
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (MenuOf(hMenu) == nullptr) return FALSE;
    // One menu is tracked at a time; a handler that tries to open another while this one is up
    // gets this error.
    if (t.tracking) {
      SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
      return FALSE;
    }
  }
  if (!Find(hwnd)) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    // Set only after the menu and the owner have been checked: the returns above must not leave it
    // set, as only the end of the run clears it.
    t.tracking = true;
  }
  // Sent before anything is shown or recorded, so that the owner can still fill or change the
  // menu.
  SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
  PumpUntilIdle(nullptr);
  qvplat::test::MenuRecord record;
  record.owner = hwnd;
  record.at = POINT{x, y};
  ForgetLastPress();
  MenuChoice choice;
  UINT picked = 0;  // the person's choice in the menu's window
  if (MenusShownAsWindows()) {
    // A click or key in the window comes back in picked, a scripted choice in the returned value;
    // both empty means the menu was dismissed.
    choice = TrackMenuWindow(hMenu, uFlags, POINT{x, y}, hwnd, &picked);
  } else {
    choice = TakeMenuChoice(hwnd);
  }
  UINT chosen = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    // Collected after the choice, so the record shows the menu with the changes the owner's
    // handlers made.
    CollectTexts(hMenu, &record.items);
    std::vector<HMENU> path;
    CollectEntries(hMenu, &record.entries, &path);
    if (picked != 0) {
      // The item is looked up again: the owner's handlers may have changed
      // the menu while it was up.
      MenuItem* item = ItemOf(hMenu, picked, false);
      if (item != nullptr && item->sub == nullptr && !(item->type & MFT_SEPARATOR) && !Disabled(*item)) {
        chosen = item->id;
        record.chosenText = item->text;
      }
    } else if (choice.action) {
      const bool byText = !choice.action->text.empty();
      // A text takes precedence over an id. path is empty again after CollectEntries, as
      // ItemByText needs it to be.
      MenuItem* item = byText ? ItemByText(hMenu, MatchForm(choice.action->text, true), MatchForm(choice.action->text), &path)
                              : ItemOf(hMenu, static_cast<UINT>(choice.action->id), false);
      const std::string named = byText ? "\"" + qvplat::ToUtf8(choice.action->text) + "\"" : std::to_string(choice.action->id);
      // A choice that names no choosable item is reported as an input failure and chosen stays 0,
      // so the call ends as if the menu had been dismissed.
      if (item == nullptr || item->sub != nullptr || (item->type & MFT_SEPARATOR)) {
        RecordInputFailure(*choice.action, "missing: no menu item " + named);
      } else if (Disabled(*item)) {
        RecordInputFailure(*choice.action, "disabled: menu item " + named);
      } else {
        chosen = item->id;
        record.chosenText = item->text;
      }
    }
    record.chosen = chosen;
    t.records.push_back(record);
    t.tracking = false;
  }
  // A pick in the window counts as the source even if its item was gone or disabled by the time it
  // was looked up and chosen is 0.
  RecordMenuEnding(hwnd, chosen,
                   picked != 0     ? qvplat::test::EndingSource::Callback
                   : choice.action ? choice.source
                                   : qvplat::test::EndingSource::Default);
  // The command is posted, not sent, so the owner handles it after this call has returned. With
  // TPM_RETURNCMD the id is the return value instead and no message goes out.
  if (chosen != 0 && !(uFlags & TPM_RETURNCMD) && !(uFlags & TPM_NONOTIFY)) {
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  }
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  return chosen != 0 ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

// Returns a copy, so the caller's list does not change when later menus are recorded or the table
// is reset.
std::vector<qvplat::test::MenuRecord> qvplat::test::RecordedMenus() {
  auto& t = Menus();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  return t.records;
}
