// One entry of a pop-up menu of the layout: a menu, an option list, an
// action, a help item or a separator. Every entry is a control bound to
// its layout name's feature when it is constructed; it contributes one or
// more MENUITEMINFOW records and owns the command ids from its first id up
// to, not including, its next id, so that the entries of one tracked menu
// never share an id. Entries live only while their menu is built, tracked
// once and handled: they are in no display's control list and are never
// refreshed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/win32.h"
#include "platform/winwindow.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CMenuEntry : public CCtrlBase {
 public:
  // Binds the feature (without tool tip), brings the adapter's state up to
  // date and reads its value.
  CMenuEntry(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstCommandId);
  ~CMenuEntry() override = default;

  // Entries are not refreshed: answers 0 and does nothing.
  LRESULT OnRefresh(CMsgInfo& message) override;

  // 67: fills the items (and a menu's children); nothing in the base.
  virtual void BuildItems();
  // 68
  virtual WORD GetNextCommandId();
  // 69: appends every item to `menu`, in order.
  virtual void InsertInto(HMENU menu);
  // 70: whether the id is the entry's; the entries that act override it.
  virtual bool HandleCommand(WORD commandId);
  // 71: appends an item with the next command id. An entry whose ids are
  // used up (the 16-bit range ends) adds nothing, so that no id is given
  // twice.
  virtual void AddItem(UINT mask, UINT type, UINT state, LPWSTR text);
  // 72: 5 checked, 6 disabled and grey, every other state 0.
  virtual UINT StateToMenuState(DisplayState state);
  // 73: pads the first item's text with blanks to about `width` pixels in
  // the system's menu font; false when the entry has no items.
  virtual bool PadFirstItem(HWND window, int width);
  // 74: adds the entry's items; nothing in the base.
  virtual void CreateItems();

  WORD GetFirstCommandId() const { return m_firstCommandId; }
  const std::vector<MENUITEMINFOW>& GetItems() const { return m_items; }
  // The layout binds a feature that the device model does not offer (a
  // description's mistake): such an entry adds no item.
  bool BindsMissingFeature();
  // Whether the id lies in [first, next).
  bool OwnsCommand(WORD commandId) const { return commandId >= m_firstCommandId && commandId < m_nextCommandId; }

 protected:
  WORD m_firstCommandId;
  WORD m_nextCommandId;
  std::vector<MENUITEMINFOW> m_items;
  // The first item's padded text, which the item then points into.
  WString m_paddedText;
};

}  // namespace Qvpf
