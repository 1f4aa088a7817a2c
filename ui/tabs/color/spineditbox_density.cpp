/*
 * Builds the range message from the adapter's display name and the range of the box; without an
 * adapter no message appears.
 */
#include "ui/tabs/color/spineditbox_density.h"

#include "framework/message/cstmessages_limits.h"
#include "framework/util/strutil.h"

namespace Qvpf {

WString CSpinEditBox_Density::MessageName() {
  if (m_adapter == nullptr) return {};
  WString name = StripAccelerator(m_adapter->GetFeatureDisplayName());
  const size_t lineFeed = name.find(WCH('\n'));
  if (lineFeed != WString::npos) name.erase(lineFeed);
  const size_t first = name.find_first_not_of(WCH(' '));
  // A name of nothing but blanks becomes empty.
  name.erase(0, first == WString::npos ? name.size() : first);
  const size_t placeholder = name.find(WSTR("%s"));
  if (placeholder != WString::npos) name.erase(placeholder);
  return name;
}

void CSpinEditBox_Density::ShowRangeError() {
  if (m_adapter == nullptr) return;
  CCstMessage_01 message(m_dataMgr, MessageModule(), m_dialog);
  int32_t maximum = 0;
  int32_t minimum = 0;
  // GetRange takes the maximum first, while the message is given the minimum first; swapping
  // either pair would reverse the limits shown.
  GetRange(maximum, minimum);
  message.ShowWithArgs(MessageName(), FormatValue(minimum), FormatValue(maximum));
}

}  // namespace Qvpf
