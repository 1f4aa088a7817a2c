/*
 * Turns a caption id and a line id into a displayed message box, and converts limits held as text
 * into the numbers such lines show. Strings and display names come through the message's data
 * manager, and number texts go through ReadDecimal and DecimalText.
 */
#include "framework/message/cstmessages_common.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

int ShowCaptionAndLine(CCstMessage& message, UINT style, UINT captionId, UINT textId,
                       const std::vector<WString>& inserts) {
  CMessage box(message.GetDataMgr(), message.GetResourceModule(), message.GetOwnerWindow(), style);
  box.LoadCaption(captionId);
  box.AddLineById(textId, inserts);
  return box.Show();
}

WString LoadMessageString(CCstMessage& message, UINT id) {
  WString text;
  IDataMgr* dataMgr = message.GetDataMgr();
  // The null test must come first, as the load goes through the pointer. Clearing drops whatever a
  // failed load left in the text.
  if (dataMgr == nullptr || !dataMgr->LoadResourceString(message.GetResourceModule(), id, text)) text.clear();
  return text;
}

WString FeatureDisplay(CCstMessage& message, const std::string& feature) {
  WString text;
  message.GetFeatureDisplayName(feature, text);
  return text;
}

LONG ReadDecimal(const std::string& text) {
  // strtoll saturates on overflow; the result is then brought into range.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // For example, "3000000000" becomes 2147483647.
  if (value > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (value < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(value);
}

LONG ReadDecimal(const WString& text) { return ReadDecimal(WideToUtf8(text)); }

WString DecimalText(LONG value) {
  // The longest 32-bit value, "-2147483648", needs 12 bytes with its terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%ld", static_cast<long>(value));
  return Utf8ToWide(buffer);
}

WString MaxInCharacters(const WString& maximum) {
  // Integer division truncates toward 0, for negative limits too.
  return DecimalText(ReadDecimal(maximum) / 2);
}

}  // namespace Qvpf
