/*
 * Holds one process-wide set of accounting callbacks behind a mutex. Setting replaces the whole
 * set, and reading returns a copy in which empty members have been given defaults, so callers can
 * invoke a member without testing it first.
 */
#include "ui/docevent/accounting/formaccounting.h"

#include <mutex>

namespace Qvpf {
namespace {

struct FormAccountingState {
  std::mutex lock;
  FormAccountingServices services;
};

FormAccountingState& FormAccountingStore() {
  static FormAccountingState state;
  return state;
}

}  // namespace

FormAccountingServices FormAccountingCurrent() {
  FormAccountingState& state = FormAccountingStore();
  std::lock_guard<std::mutex> guard(state.lock);
  // The defaults go into this copy and not into the store. The caller runs the callbacks after the
  // lock is released, so a dialog that stays open does not block SetFormAccountingServices.
  FormAccountingServices services = state.services;
  if (!services.needsUserDetailsPopup) services.needsUserDetailsPopup = [](IDeviceModelMgr*, const std::string&) {
    return false;
  };
  if (!services.showUserDetailsDialog) services.showUserDetailsDialog = [](IDataMgr*, HWND) { return kFormDialogCancel; };
  if (!services.showAccountingDialog) services.showAccountingDialog = [](HWND, WCHAR*, WCHAR*, WCHAR*) { return false; };
  return services;
}

void SetFormAccountingServices(const FormAccountingServices& services) {
  FormAccountingState& state = FormAccountingStore();
  std::lock_guard<std::mutex> guard(state.lock);
  state.services = services;
}

}  // namespace Qvpf
