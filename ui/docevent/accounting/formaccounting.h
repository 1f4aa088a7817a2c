// What the account check of a form job asks of the print-time accounting
// code, kept here below the form job so that the accounting dialog can
// offer itself to the job without naming it. The defaults are those of a
// system without it: no pop-up is asked for, and the accounting
// component's dialog cannot be run.
#pragma once

#include <functional>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;
class IDeviceModelMgr;

// The user-details pop-up's dialog result for cancel.
inline constexpr int kFormDialogCancel = 2;

struct FormAccountingServices {
  // Whether the account settings ask for the user-details pop-up for the
  // job type.
  std::function<bool(IDeviceModelMgr* manager, const std::string& jobType)> needsUserDetailsPopup;
  // The pop-up's dialog result over the parent window; 2 is cancel.
  std::function<int(IDataMgr* data, HWND parent)> showUserDetailsDialog;
  // The accounting component's user-details dialog: true when it was
  // completed, the three texts (33, 17 and 33 units) then filled.
  std::function<bool(HWND parent, WCHAR* userId, WCHAR* password, WCHAR* accountId)> showAccountingDialog;
};
// Replaces the services (each empty member keeps its default).
void SetFormAccountingServices(const FormAccountingServices& services);
// The services as set, each empty member filled with its default.
FormAccountingServices FormAccountingCurrent();

}  // namespace Qvpf
