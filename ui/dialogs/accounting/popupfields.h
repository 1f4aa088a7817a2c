// What the user-details pop-up's edits share: the '*' mask that the
// current account mode's hide flag asks for, and the OK button that
// follows the ID the accounting needs.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

// The "_Admin" or the "_User" variant of a per-mode feature by
// "AccountMode".
std::string AccountModeFeature(IDataMgr* dataMgr, const std::string& stem);
// Shows '*' for every character of `edit` when the mode's `hideStem`
// feature ("HideJobOwnerName", "HideAccountID") is "True".
void MaskWhenHidden(IDataMgr* dataMgr, HWND edit, const std::string& hideStem);
// Enables or disables the pop-up's OK button ("BTN_D030_OK").
void EnableUserDetailsOk(IDataMgr* dataMgr, HWND dialog, bool enable);
// A text feature's value; false when it cannot be read. The device model
// answers the wide read of an empty text with a failure, so the narrow read
// decides between empty and unreadable.
bool ReadAccountingText(IDataMgr* dataMgr, const std::string& feature, WString& text);
// The current option of a feature; empty when it cannot be read.
std::string ReadAccountingOption(IDataMgr* dataMgr, const std::string& feature, bool* read = nullptr);

}  // namespace Qvpf
