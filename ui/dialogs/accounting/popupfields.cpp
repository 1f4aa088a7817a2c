/*
 * Reads accounting features through the data manager and turns them into the state of two windows,
 * an edit's mask and the OK button. A per-mode feature gets its full name from the current account
 * mode before it is read.
 */
#include "ui/dialogs/accounting/popupfields.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/winwindow.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

std::string ReadAccountingOption(IDataMgr* dataMgr, const std::string& feature, bool* read) {
  std::string option;
  const bool ok = SUCCEEDED(dataMgr->GetOptionString(feature, option));
  // A failed read may leave something in the string, so it is cleared.
  if (!ok) option.clear();
  if (read != nullptr) *read = ok;
  return option;
}

bool ReadAccountingText(IDataMgr* dataMgr, const std::string& feature, WString& text) {
  text.clear();
  if (SUCCEEDED(dataMgr->GetOptionWide(feature, text))) return true;
  text.clear();
  std::string narrow;
  if (FAILED(dataMgr->GetOptionString(feature, narrow))) return false;
  text = Utf8ToWide(narrow);
  return true;
}

std::string AccountModeFeature(IDataMgr* dataMgr, const std::string& stem) {
  // Whatever is not exactly "Administrator", an unreadable mode included, takes the user variant:
  // "HideAccountID" becomes "HideAccountID_User".
  return stem + (ReadAccountingOption(dataMgr, "AccountMode") == "Administrator" ? "_Admin" : "_User");
}

void MaskWhenHidden(IDataMgr* dataMgr, HWND edit, const std::string& hideStem) {
  bool read = false;
  const std::string hide = ReadAccountingOption(dataMgr, AccountModeFeature(dataMgr, hideStem), &read);
  if (read && hide == "True" && edit != nullptr) SendMessageW(edit, EM_SETPASSWORDCHAR, WCH('*'), 0);
}

void EnableUserDetailsOk(IDataMgr* dataMgr, HWND dialog, bool enable) {
  if (HWND ok = FindLayoutItemWindow(dataMgr, dialog, "BTN_D030_OK", "Resource")) EnableWindow(ok, enable ? TRUE : FALSE);
}

}  // namespace Qvpf
