// The help context menu ("MN_ContextMenu") of a control with a help topic:
// its items are built directly from the layout, not through the control
// factory. Items bound to "Help" or "ContextHelp" open the control's topic,
// "OpenVersions" opens the version dialog without the opening mark, every
// other item runs its feature's action. A separator at its top is kept.
#pragma once

#include <string>

#include "ui/display/controls/menus/menu.h"

namespace Qvpf {

class CContextMenu : public CMenu {
 public:
  // First command id 1.
  CContextMenu(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
               std::string helpTopic);

  // The children only (the context menu has no item of its own).
  void BuildItems() override;
  void CreateChildren() override;

  const std::string& GetTopic() const { return m_helpTopic; }

 private:
  std::string m_helpTopic;
};

}  // namespace Qvpf
