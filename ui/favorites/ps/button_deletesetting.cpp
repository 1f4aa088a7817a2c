/*
 * Deletes the stored setting named by "SettingName" once the user has confirmed, and takes that
 * name out of the dialog. Initialize puts a handler with the button's own rule in front of the
 * data manager's and builds the adapter on it, so the button's state follows the store. OnCommand
 * deletes the name, clears it from the data and the box, and has the name box fill its list again
 * through the shared CFavoriteUIInfo.
 */
#include "platform/wstring.h"
#include "ui/favorites/ps/button_deletesetting.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/storage/userregistry.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/dspmessages.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"

namespace Qvpf {

CButton_DeleteSetting::CButton_DeleteSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& displayName,
                                             CFavoriteRegInfo* names, CFavoriteUIInfo* limits)
    : CButton(owner, dataMgr, dialog, name, displayName), m_names(names), m_limits(limits) {}

bool CButton_DeleteSetting::Initialize(CToolTip* toolTip) {
  // The adapter keeps a pointer to the handler made below, so a repeated call must not replace the
  // handler alone.
  if (m_adapter != nullptr) return true;
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  m_handler = std::make_unique<CCstHandler_DeleteSetting>(m_dataMgr->GetCstHandler(), m_dataMgr, m_names, feature);
  m_adapter = CreateDspInfo(m_dataMgr, feature, m_handler.get());
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

LRESULT CButton_DeleteSetting::OnCommand(CMsgInfo& message) {
  // Other notifications return 0; a declined confirmation returns 1 with nothing changed.
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  if (CCstMessage_36(m_dataMgr, module, m_dialog, kSettingNameKey).Show() != IDOK) return 1;
  WString name;
  if (m_dataMgr->GetOptionWide(kSettingNameKey, name) < 0) name.clear();
  if (m_names != nullptr && !name.empty()) m_names->Delete(name);
  // The deleted name leaves the name box as well as "SettingName": the
  // save validates the box's text and would store the setting again.
  SetSettingName(m_dataMgr, WString());
  // The flag makes the name box's next GetChangeFlags rebuild the list; without it the deleted
  // name would stay listed.
  if (m_limits != nullptr) {
    m_limits->SetNeedsRefill(true);
    PostMessageW(m_dialog, WM_DSP_REFRESH, static_cast<WPARAM>(m_limits->GetNameItemId()), 0);
    if (HWND box = GetDlgItem(m_dialog, m_limits->GetNameItemId())) {
      SetWindowTextW(box, WSTR(""));
      SetFocus(box);
    }
  }
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
