// A menu of the layout ("*Menu:"), top level or a sub-menu: its children are
// made in document order through the control factory, each starting at the
// command id where the previous one stopped. Separators are kept only
// between entries that added items (never at the top, never two in a row;
// one at the end stays). A sub-menu contributes one item of its own that
// carries its children as a pop-up; a top-level menu is tracked once with
// the system's pop-up menu, and the chosen command goes to the child that
// owns its id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuentry.h"

namespace Qvpf {

class CMenu : public CMenuEntry {
 public:
  CMenu(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstCommandId);
  // Deletes the children.
  ~CMenu() override;

  // Nothing for a hidden menu; else its own item, then the children.
  void BuildItems() override;
  // The own item with a new pop-up of the children's items; nothing for a
  // menu without its own item.
  void InsertInto(HMENU menu) override;
  // The first child that handles the id; false when none does.
  bool HandleCommand(WORD commandId) override;
  // The own item (a sub-menu item).
  void CreateItems() override;

  // 75: shows the children's items at a screen point, owned by the dialog
  // window, and hands the choice on; false when nothing was chosen or the
  // choice was not handled.
  virtual bool TrackAt(POINT screenPoint);
  // 76: at the window's bottom-left corner; a top-level menu first pads
  // its first item to the window's width.
  virtual bool TrackBelow(HWND window);
  // 77
  virtual void CreateChildren();
  // 78
  virtual void DeleteChildren();
  // 79: the bound feature's display name, else the layout's name string,
  // formatted for this control and without accelerator marks; empty for
  // neither.
  virtual WString GetItemText();
  // 80-81
  virtual const std::vector<std::unique_ptr<CMenuEntry>>& GetChildren();
  virtual void AddChild(std::unique_ptr<CMenuEntry> entry);

 protected:
  std::vector<std::unique_ptr<CMenuEntry>> m_children;
  WString m_ownText;
};

}  // namespace Qvpf
