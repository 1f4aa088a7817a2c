// The start-of-document fax dialog: the fax helper's destination dialog
// (with the cover-sheet record when the description allows cover sheets)
// and the destination text it returns, split into the job information's
// fax entries.
#include <string>

#include "ui/docevent/doceventobject.h"
#include "ui/docevent/faxhandlerproxy.h"
#include "ui/docevent/printtimefacade.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

// The text up to the first line feed, taken off `text` with the line feed
// (the whole text when there is none).
std::string TakeFaxLine(std::string& text) {
  const size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  text.erase(0, end == std::string::npos ? std::string::npos : end + 1);
  return line;
}

}  // namespace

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
  if (HasDescriptionFlag(&model_, "CapSupport_PAGEWATCH")) {
    jobInfo.SetStringA(kFaxLine1, TakeFaxLine(text));
    jobInfo.SetStringA(kFaxLine2, TakeFaxLine(text));
  }
  jobInfo.SetStringA(kFaxLines, text);
  return true;
}

}  // namespace Qvpf
