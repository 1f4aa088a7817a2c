/*
 * Shows the login name in the owner box while the box is bound to the login-name feature, and
 * leaves it editable otherwise. RefreshContent prepares m_loginName, and OnRefresh writes it as
 * last prepared to both adapter and window.
 */
#include "ui/dialogs/accounting/editbox_jobownername_init.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

constexpr UINT kFallbackOwnerString = 13076;

}  // namespace

WString CEditBox_JobOwnerName_Init::CutLoginName(const WString& name, int32_t limit) {
  WString cut = name;
  // A negative limit is raised to 0 first, since -1 cast to DWORD would become 4294967295.
  TruncateWideToByteLimit(cut, CP_ACP, static_cast<DWORD>(std::max(limit, 0)));
  return cut;
}

bool CEditBox_JobOwnerName_Init::IsLoginNameBound() { return GetFeatureName() == "JobOwnerName_LoginName"; }

void CEditBox_JobOwnerName_Init::RefreshContent(uint32_t flags, bool valueChanged) {
  CEditBox_JobOwnerName::RefreshContent(flags, valueChanged);
  WString user;
  if (GetCurrentUserName(user)) {
    m_loginName = CutLoginName(user, m_adapter != nullptr ? m_adapter->GetMaxLength() : 0);
  } else if (!m_dataMgr->LoadDescriptionString(kFallbackOwnerString, m_loginName)) {
    m_loginName.clear();
  }
}

LRESULT CEditBox_JobOwnerName_Init::OnRefresh(CMsgInfo& message) {
  const LRESULT result = CEditBox_JobOwnerName::OnRefresh(message);
  const bool login = IsLoginNameBound();
  if (login && m_adapter != nullptr) {
    m_adapter->SetText(m_loginName);
    SetWindowTextW(m_controlWindow, m_loginName.c_str());
  }
  // Sent on both outcomes, so a box no longer bound to the login name becomes editable again.
  SendMessageW(m_controlWindow, EM_SETREADONLY, login ? TRUE : FALSE, 0);
  return result;
}

// The user cannot type over a login name, so it skips the base's checks.
bool CEditBox_JobOwnerName_Init::Validate() { return IsLoginNameBound() || CEditBox_JobOwnerName::Validate(); }

}  // namespace Qvpf
