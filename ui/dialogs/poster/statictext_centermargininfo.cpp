/*
 * Builds a text from a pattern of the description and the display name of the current option, and
 * writes it to the control. An unreadable option skips the formatting and leaves the text empty,
 * while a missing name is passed on as an empty string.
 */
#include "ui/dialogs/poster/statictext_centermargininfo.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"
#include "ui/display/textformat.h"

namespace Qvpf {
namespace {

// The window text of a static holds what the dialog's own texts hold.
constexpr size_t kInfoTextCapacity = 256;

}  // namespace

LRESULT CStaticText_CenterMarginInfo::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  WString text;
  std::string option;
  if (SUCCEEDED(m_dataMgr->GetOptionString("MaxBookletNumber", option))) {
    WString name;
    if (!m_dataMgr->GetOptionDisplayNameString("MaxBookletNumber", option, name)) name.clear();
    WString format;
    if (!m_dataMgr->GetFeatureDisplayNameString("CenterMarginInfo", format)) format.clear();
    // For instance, the pattern "Up to %s sheets" with the name "15" gives "Up to 15 sheets".
    text = FormatStringArgs(format, {name}, kInfoTextCapacity);
  }
  if (m_controlWindow != nullptr) SetWindowTextW(m_controlWindow, text.c_str());
  UpdateState();
  return 1;
}

}  // namespace Qvpf
