// The Advanced tab's page subclass: it adds the three buttons Versions,
// Defaults and Help beneath the platform's tree, routes their commands and
// shortcut menus, and after Defaults makes the page read every item again.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/tabs/advanced/button_advanced.h"
#include "ui/tabs/advanced/treetabsubclass.h"

namespace Qvpf {

class CAdvancedTabSubClass : public CTreeTabSubClass {
 public:
  // Adds the buttons to the page (not yet subclassed: Install does that).
  CAdvancedTabSubClass(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string layoutName, HWND page);
  // Deletes the controls and destroys the buttons.
  ~CAdvancedTabSubClass() override;

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual bool IsOwnButton(HWND window) const { return m_buttons.count(window) != 0; }

  HWND GetPage() const { return m_page; }
  // The button window of a layout name; null for none.
  HWND ButtonOf(const std::string& name) const;

 private:
  void AddButtons();

  HWND m_page;
  std::map<HWND, std::unique_ptr<CButton_Advanced>> m_buttons;
};

}  // namespace Qvpf
