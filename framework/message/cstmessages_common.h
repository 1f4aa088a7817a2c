// What the numbered messages share: showing a caption and one line from
// fixed string ids, loading a single string of the message's module, the
// setting lines (string 4106) of a list, and the number texts built from
// length limits and global attributes.
#pragma once

#include <string>
#include <vector>

#include "framework/message/cstmessage.h"
#include "framework/message/message.h"
#include "platform/win32.h"

namespace Qvpf {

// String ids shared by several messages.
constexpr UINT kIdsSettingLine = 4106;  // "%1: %2" of one setting

// A CMessage with the message's data manager, module and owner, the caption
// `captionId` and the line `textId` with `inserts`, shown; the button id.
int ShowCaptionAndLine(CCstMessage& message, UINT style, UINT captionId, UINT textId,
                       const std::vector<WString>& inserts = {});

// String `id` of the message's module; empty when the module lacks it.
WString LoadMessageString(CCstMessage& message, UINT id);

// One setting line per entry, in order: the inserts are cleared and, when
// FormatSettingList accepts the entry, line 4106 is added with its two
// texts. Entries are ConstraintSolution or FeatureOptionPair records.
template <typename Entry>
void AddSettingLines(CCstMessage& message, CMessage& box, const std::vector<Entry>& entries) {
  std::vector<WString> inserts;
  for (const Entry& entry : entries) {
    inserts.clear();
    if (message.FormatSettingList(entry.feature, entry.option, inserts)) {
      box.AddLineById(kIdsSettingLine, inserts);
    }
  }
}

// The display name of `feature` as the message's data manager gives it.
WString FeatureDisplay(CCstMessage& message, const std::string& feature);

// A decimal text read the way the messages read numbers: leading blanks and
// a sign allowed, digits up to the first other character, 0 when there is
// no digit; clamped to the signed 32-bit range.
LONG ReadDecimal(const WString& text);
LONG ReadDecimal(const std::string& text);

// The decimal text of a value ("%ld").
WString DecimalText(LONG value);

// A byte limit as characters of two bytes: the limit read as a decimal
// number, halved toward 0, written in decimal ("255" gives "127", an empty
// or non-numeric limit "0").
WString MaxInCharacters(const WString& maximum);

}  // namespace Qvpf
