// The start-of-document fax dialog: the fax helper's destination dialog
// (with the cover-sheet record when the description allows cover sheets)
// and the destination text it returns, split into the job information's
// fax entries.
#include <string>
#include <utility>

#include "ui/docevent/core/doceventobject.h"
#include "ui/docevent/fax/faxexchange.h"
#include "ui/docevent/fax/faxhandlerproxy.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

bool CDocEvent::RunFaxDialog(CPrintTimeFacade& facade, HWND owner, CJobInfo& jobInfo, bool& cancelled) {
  CPrintingUIInfo uiInfo(printer_);
  CDFaxHandlerProxy proxy(&uiInfo, facade.DataMgr());
  std::string text;
  int32_t result = 0;
  if (HasDescriptionFlag(&model_, "CapSupport_ENABLE_FAX_COVER_SHEET"))
    result = proxy.RunStartDocFaxEx(owner, text, coverSheet_, cancelled);
  else
    result = proxy.RunStartDocFax(owner, text, cancelled);
  if (result != 1) return false;
  StoreFaxDestinations(jobInfo, std::move(text), HasDescriptionFlag(&model_, "CapSupport_PAGEWATCH"));
  return true;
}

}  // namespace Qvpf
