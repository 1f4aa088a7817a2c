// A menu item that shows a help topic of the driver's help file (the help
// items of the context menu, with the topic of the control it was opened
// for).
#pragma once

#include <string>

#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CMenuActionHelp : public CMenuAction {
 public:
  CMenuActionHelp(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  WORD firstCommandId, std::string helpTopic);

  // Shows the topic (nothing for an empty one); true for each of its ids.
  bool HandleCommand(WORD commandId) override;

 private:
  std::string m_helpTopic;
};

}  // namespace Qvpf
