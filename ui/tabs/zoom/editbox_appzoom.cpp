#include "platform/wstring.h"
#include "ui/tabs/zoom/editbox_appzoom.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/tabs/zoom/zoomtext.h"

namespace Qvpf {

LRESULT CEditBox_AppZoom::OnPageActivate(CMsgInfo& message) {
  m_pageLeft = false;
  WString text;
  if (FAILED(m_dataMgr->GetOptionWide("AppZoomValue", text))) text.clear();
  // A stored text that is no number shows 0.
  int32_t value = 0;
  if (!ParseEditInteger(text, value)) value = 0;
  SetValue(value);
  return OnRefresh(message);
}

LRESULT CEditBox_AppZoom::OnRefresh(CMsgInfo&) {
  const uint32_t flags = GetChangeFlags();
  RefreshContent(flags, false);
  // A value another control of the page changed (the zoom slider beside the
  // box) is shown at once: the box read its value only when its page opened,
  // and wrote that stale text back over the new value when it lost the focus
  // or the sheet ended.
  if (m_adapter != nullptr && m_adapter->ReadValue()) RefreshValue();
  WString fit;
  int32_t value = 0;
  if (HasCurrentOption(m_dataMgr, "ApplyZoomToApplication", "Off") && HasCurrentOption(m_dataMgr, "PDLKind", "PS") &&
      GetAppZoomFitText(m_dataMgr, fit) && ParseEditInteger(fit, value)) {
    m_dataMgr->SetOptionWide("AppZoomValue", fit);
    SetValue(value);
  }
  UpdateState();
  InstallSubclass();
  return 1;
}

}  // namespace Qvpf
