// "MI_NewWatermark": opens the watermark editor (the entry's "*Action:")
// for a new watermark, with "IsNewWatermark" "True", while the user list
// has room; otherwise says that the list is full.
#pragma once

#include <string>

#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CWaterMarkList;

class CMenuAction_NewWM : public CMenuAction {
 public:
  CMenuAction_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                    WORD firstCommandId);

  bool HandleCommand(WORD commandId) override;
  // Disabled without the permission to change settings.
  UINT GetMenuState() override;

 private:
  CWaterMarkList* m_list;
};

}  // namespace Qvpf
