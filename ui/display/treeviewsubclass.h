// The subclass of a tree-view page's tree: help (F1) opens the page's help
// topic, the shortcut menu is the page's context menu, the right button
// does not move the selection, and the menu goes with the window.
#pragma once

#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/menus/contextmenu.h"
#include "ui/display/controls/subclassbase.h"

namespace Qvpf {

class CSystemUIInfo;

class CTreeViewSubClass : public CSubClassBase {
 public:
  CTreeViewSubClass() = default;
  ~CTreeViewSubClass() override = default;

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Takes the menu (a previous one is deleted).
  void SetMenu(std::unique_ptr<CContextMenu> menu) { m_menu = std::move(menu); }
  CContextMenu* GetMenu() const { return m_menu.get(); }
  // The page's help topic; the help file is looked up when help is asked
  // for (the spooler's driver files are read for it, and few sheets open
  // help).
  void SetHelpTopic(CSystemUIInfo* owner, std::string topic) {
    m_owner = owner;
    m_helpTopic = std::move(topic);
  }
  // The help file with "::" and the topic after it when there is one.
  WString GetHelpPath() const;

 private:
  std::unique_ptr<CContextMenu> m_menu;
  CSystemUIInfo* m_owner = nullptr;
  std::string m_helpTopic;
};

}  // namespace Qvpf
