/*
 * Resets the "wm" settings in the editor, either to those of the predefined watermark being edited
 * or to the defaults with a sample text.
 */
#include "platform/wstring.h"
#include "ui/watermark/editor/button_defaultwatermark.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/watermark/wmsettings.h"
#include "ui/watermark/editor/dlgeditwatermark.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"

namespace Qvpf {

CButton_DefaultWatermark::CButton_DefaultWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                   const std::string& name, const std::string& displayName)
    : CButton(owner, dataMgr, dialog, name, displayName), m_list(CWaterMarkList::GetInstance(dataMgr)) {}

void CButton_DefaultWatermark::RunDefaults() {
  if (m_list == nullptr) return;
  WString name;
  WString oldName;
  std::string isNew;
  if (FAILED(m_dataMgr->GetOptionWide("wmName", name))) name.clear();
  if (FAILED(m_dataMgr->GetOptionWide("wmOldName", oldName))) oldName.clear();
  if (FAILED(m_dataMgr->GetOptionString("IsNewWatermark", isNew))) isNew.clear();
  // The lookup uses "wmOldName" because "wmName" may already hold a newly typed name, which would
  // not be found among the predefined ones.
  if (m_list->IsPredefined(oldName) && isNew == "False") {
    m_list->LoadWatermark(m_dataMgr, oldName);
  } else {
    m_list->LoadWatermark(m_dataMgr, WSTR(""));
    name = WatermarkString(m_dataMgr, 21091);
    WriteWideSetting(m_dataMgr, "wmText", name);
  }
  // The name was read before the load and is written after it, so a typed name survives whatever
  // the load puts into "wmName".
  WriteWideSetting(m_dataMgr, "wmName", name);
  CopyPaperToWatermarkPreview(m_dataMgr);
}

}  // namespace Qvpf
