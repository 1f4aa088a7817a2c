#include "ui/tabs/options/button_faxexetool.h"

#include <algorithm>
#include <new>

#include "platform/commctrl.h"
#include "ui/docevent/fax/faxhandlerproxy.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CButton_FaxExeTool::CButton_FaxExeTool(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       const std::string& displayName)
    : CButton_DOT(owner, dataMgr, dialog, name, displayName),
      m_proxy(new (std::nothrow) CDFaxHandlerProxy(owner, dataMgr)) {}

CButton_FaxExeTool::~CButton_FaxExeTool() = default;

LRESULT CButton_FaxExeTool::OnCommand(CMsgInfo& message) {
  const FaxHelperBinding* binding = m_proxy != nullptr ? m_proxy->Binding() : nullptr;
  if (message.message == WM_COMMAND && HIWORD(message.wParam) == BN_CLICKED && binding != nullptr &&
      binding->bound != 0 && m_proxy->SetHelpFile() != 0) {
    const WString folder = m_proxy->PrepareDataFolder();
    if (!folder.empty() && binding->uiPhonebook != nullptr) {
      // The helper is handed a buffer of the platform's path length: a
      // longer path is cut there, and the copy always ends in its NUL.
      WCHAR copy[MAX_PATH] = {};
      const size_t length = std::min<size_t>(folder.size(), MAX_PATH - 1);
      std::copy_n(folder.begin(), length, copy);
      binding->uiPhonebook(m_dialog, copy);
    }
  }
  return CButton_DOT::OnCommand(message);
}

}  // namespace Qvpf
