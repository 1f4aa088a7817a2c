// A menu item that runs its feature's "*Action:" ("OpenDialog NAME" opens
// the dialog through its command). Items that open something carry the
// opening mark (description string 4) after their text.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuentry.h"

namespace Qvpf {

class CMenuAction : public CMenuEntry {
 public:
  using CMenuEntry::CMenuEntry;

  void BuildItems() override;
  void CreateItems() override;
  bool HandleCommand(WORD commandId) override;

  // 75: the title text.
  virtual WString GetText();
  // 76: the menu state of the adapter's state.
  virtual UINT GetMenuState();

 protected:
  WString m_text;
};

}  // namespace Qvpf
