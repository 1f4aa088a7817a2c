/*
 * Loads the site's address from the description and has the shell open it.
 */
#include "ui/tabs/status/makerwebsite.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "platform/winshell.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

LRESULT OpenMakerWebSite(CCtrlBase& control) {
  WString address;
  // After a failed load the shell gets an empty string, whatever the call left behind.
  if (!control.GetDataMgr()->LoadDescriptionString(kMakerWebSiteString, address)) address.clear();
  ShellExecuteW(nullptr, WSTR("open"), address.c_str(), nullptr, nullptr, SW_SHOW);
  return 1;
}

}  // namespace Qvpf
