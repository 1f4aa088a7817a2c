/*
 * Matches the standard items to the accounting system at opening and at each full refresh, and
 * holds OK back while an enabled name box is empty. The items are set after the base has opened
 * the dialog, but before the base refreshes it. OK looks at the text in the window, not at the
 * stored setting.
 */
#include "platform/wstring.h"
#include "ui/dialogs/accounting/dlgaccounting.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

// The longest job owner name OK reads from the box.
constexpr int kOwnerNameRead = 256;

}  // namespace

// The constructor takes the name before the permission, the reverse of the order here.
CDspBase* CDlgAccounting::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgAccounting(owner, dataMgr, name, permission);
}

void CDlgAccounting::ShowStandardAccountingItems() {
  std::string system;
  // Without a data manager or a readable system the items are hidden, as for a system other than
  // "Standard".
  const bool standard = m_dataMgr != nullptr && SUCCEEDED(m_dataMgr->GetOptionString("AccountingSystem", system)) &&
                        system == "Standard";
  for (int item : kStandardAccountingItems)
    if (HWND window = GetDlgItem(m_window, item)) ShowWindow(window, standard ? SW_SHOW : SW_HIDE);
}

// The dialog shows the items for the system it opens with, not only from
// its first refresh on.
LRESULT CDlgAccounting::OnInitDialog(CMsgInfo& message) {
  const LRESULT result = CDspDlg::OnInitDialog(message);
  ShowStandardAccountingItems();
  return result;
}

LRESULT CDlgAccounting::OnRefreshAll(CMsgInfo& message) {
  ShowStandardAccountingItems();
  return CDspDlg::OnRefreshAll(message);
}

LRESULT CDlgAccounting::OnOK() {
  HWND name = FindLayoutItemWindow(m_dataMgr, m_window, "EDT_D001_JobOwnerName", "Resource");
  // A missing or disabled box does not hold OK back, since the user could not type a name there.
  if (name != nullptr && IsWindowEnabled(name)) {
    WCHAR text[kOwnerNameRead] = {};
    if (GetWindowTextW(name, text, kOwnerNameRead) == 0) {
      WString module;
      if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
      CCstMessage_75(m_dataMgr, module, m_window).Show();
      SetFocus(name);
      // Leaves without the base's OnOK, so the base does nothing for this OK.
      return 0;
    }
  }
  return CDspDlg::OnOK();
}

}  // namespace Qvpf
