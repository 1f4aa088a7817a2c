/*
 * Writes the typed text to the setting whenever it changes, and leaves it to IsInRange and
 * ShowRangeError to judge the text and tell the user why it is refused.
 */
#include "ui/watermark/editor/editbox_wmname.h"

#include <algorithm>

#include "framework/message/cstmessages_limits.h"
#include "ui/display/controls/blanktext.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

bool IsWhiteSpace(WCHAR c) {
  return c == WCH(' ') || c == WCH('\t') || c == WCH('\r') || c == WCH('\n') || c == WCH('\v') || c == WCH('\f') || c == 0x00A0 ||
         c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F;
}

}  // namespace

LRESULT CEditBox_WmName::OnUpdate(CMsgInfo& message) {
  if (m_adapter != nullptr) {
    const WString text = GetText();
    // An unchanged text is not written again and posts no refresh.
    if (text != m_adapter->GetText()) {
      m_adapter->SetText(text);
      if (m_adapter->WriteValue()) message.PostRefresh();
    }
  }
  SendMessageW(m_controlWindow, EM_EMPTYUNDOBUFFER, 0, 0);
  return 1;
}

bool CEditBox_WmName::IsInRange(const WString& text) {
  if (!CEditBox::IsInRange(text)) return false;
  // Empty text needs its own test because all_of is true for an empty range: "" passes, three
  // spaces fail, " A" passes.
  return text.empty() || !std::all_of(text.begin(), text.end(), IsWhiteSpace);
}

void CEditBox_WmName::ShowRangeError() {
  // A name of blanks is no name, not a name too long.
  if (IsUnicodeBlankText(GetText())) {
    CCstMessage_96_forBlankName(m_dataMgr, MessageModule(), m_dialog, GetFeatureName()).Show();
    return;
  }
  CCstMessage_96 message(m_dataMgr, MessageModule(), m_dialog);
  message.ShowWithArgs(GetFeatureName());
}

}  // namespace Qvpf
