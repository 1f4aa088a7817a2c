/*
 * Saves the overlay name when the box loses the focus, and names the feature in its range message.
 */
#include "platform/wstring.h"
#include "ui/tabs/entry/editbox_formoverlayname.h"

#include "framework/message/cstmessages_limits.h"
#include "framework/util/strutil.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CEditBox_FormOverlayName::OnKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  WString text = GetText();
  if (IsInvalidText(text)) return 1;
  // The adapter must have the new text before WriteValue, which is passed none; its result decides
  // whether a refresh is posted.
  m_adapter->SetText(text);
  if (m_adapter->WriteValue()) message.PostRefresh();
  return 1;
}

void CEditBox_FormOverlayName::ShowRangeError() {
  CCstMessage_05(m_dataMgr, MessageModule(), m_dialog, GetFeatureName())
      .ShowWithArgs(StripAccelerator(FormatText(GetFeatureDisplayName())));
}

}  // namespace Qvpf
