// "MI_DeleteWatermark": removes the current user watermark once the user
// confirms; disabled for a predefined one and without the permission to
// change settings.
#pragma once

#include <string>

#include "ui/display/controls/menus/menuaction.h"

namespace Qvpf {

class CWaterMarkList;

class CMenuAction_DelWM : public CMenuAction {
 public:
  CMenuAction_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                    WORD firstCommandId);

  // False when the list refuses the deletion.
  bool HandleCommand(WORD commandId) override;
  UINT GetMenuState() override;

 private:
  CWaterMarkList* m_list;
};

}  // namespace Qvpf
