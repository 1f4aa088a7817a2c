#include "ui/tabs/basic/editbox_applicationzoom.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/winwindow.h"
#include "ui/checks/postercheck.h"

namespace Qvpf {

bool CEditBox_ApplicationZoom::ShouldBeReadOnly() {
  if (!HasCurrentOption(m_dataMgr, "ApplicationZoom", "Off")) return false;
  const bool noLayout =
      HasCurrentOption(m_dataMgr, "MultipleUp", "None") && HasCurrentOption(m_dataMgr, "PageLayout", "None");
  return noLayout || HasCurrentOption(m_dataMgr, "PageLayout", "Poster");
}

void CEditBox_ApplicationZoom::Update(uint32_t flags, bool valueChanged) {
  m_readOnly = ShouldBeReadOnly();
  if (m_controlWindow != nullptr) SendMessageW(m_controlWindow, EM_SETREADONLY, m_readOnly ? TRUE : FALSE, 0);
  RefreshContent(flags, valueChanged);
  RefreshValue();
}

bool CEditBox_ApplicationZoom::IsInvalidText(WString& text) {
  // Only a box nobody can type into may take any text: a writable one with
  // "ApplicationZoom" "Off" (a booklet, say) would otherwise commit a zoom
  // outside the limits.
  if (HasCurrentOption(m_dataMgr, "ApplicationZoom", "Off") && m_readOnly) return false;
  return CEditBox_Value::IsInvalidText(text);
}

LRESULT CEditBox_ApplicationZoom::OnKillFocus(CMsgInfo& message) {
  WString text = GetText();
  int32_t number = 0;
  const bool committed = m_adapter != nullptr && !IsInvalidText(text) && ParseEditInteger(text, number);
  const LRESULT result = CEditBox_Value::OnKillFocus(message);
  if (!committed || !ShouldCommit(&message)) return result;
  // The zoom is a number kept as text ("*DataType: STR").
  WString zoom;
  if (FAILED(m_dataMgr->GetOptionWide("SpecifyZoomValue", zoom))) return result;
  const std::string value = WideToUtf8(zoom);
  // The check's message takes the focus and gives it back: the box must not
  // be checked again meanwhile. The committed zoom stays whatever it says.
  const bool shown = m_errorShown;
  m_errorShown = true;
  CCstPosterChecker checker(m_dataMgr, m_dialog);
  checker.Check("SpecifyZoomValue", value);
  checker.ShowMessage("SpecifyZoomValue", value);
  m_errorShown = shown;
  return result;
}

}  // namespace Qvpf
