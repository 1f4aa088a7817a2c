/*
 * Carries wide settings to and from the data manager, routing empty text through the narrow option
 * calls both ways.
 */
#include "ui/watermark/wmsettings.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool ReadWideSetting(IDataMgr* dataMgr, const std::string& feature, WString& text) {
  if (dataMgr->GetOptionWide(feature, text) >= 0) return true;
  std::string narrow;
  // A non-empty option shows the wide read failed for a reason other than emptiness.
  if (dataMgr->GetOptionString(feature, narrow) < 0 || !narrow.empty()) return false;
  text.clear();
  return true;
}

HRESULT WriteWideSetting(IDataMgr* dataMgr, const std::string& feature, const WString& text) {
  return text.empty() ? dataMgr->SetOptionString(feature, "") : dataMgr->SetOptionWide(feature, text);
}

}  // namespace Qvpf
