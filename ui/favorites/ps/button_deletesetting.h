// The delete button of the PostScript save and load setting dialogs
// ("BTN_D018_DeleteSetting", "BTN_D019_DeleteSetting"): after the user
// confirms (message 36) the named setting "SettingName" is deleted and the
// name box's list is rebuilt. Disabled while the name is not stored.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/buttons/button.h"
#include "ui/favorites/ps/csthandler_deletesetting.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CFavoriteUIInfo;

class CButton_DeleteSetting : public CButton, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_names; }
  // `names` and `limits` belong to the dialog's creator context.
  CButton_DeleteSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                        const std::string& displayName, CFavoriteRegInfo* names, CFavoriteUIInfo* limits);
  // The adapter goes before the handler it points to.
  ~CButton_DeleteSetting() override { m_adapter.reset(); }

  bool Initialize(CToolTip* toolTip) override;
  LRESULT OnCommand(CMsgInfo& message) override;

 private:
  CFavoriteRegInfo* m_names;
  CFavoriteUIInfo* m_limits;
  std::unique_ptr<CCstHandler_DeleteSetting> m_handler;
};

}  // namespace Qvpf
