// The pieces the paper, finishing and watermark summaries are written
// from: current options, display names, the tab paper's number, and the
// name of the menu a summary box opens.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

// The current option; false (and `option` empty) when it cannot be read.
bool ReadSummaryOption(IDataMgr* dataMgr, const std::string& feature, std::string& option);
// The current option, empty when it cannot be read.
std::string SummaryOption(IDataMgr* dataMgr, const std::string& feature);
// Display names; empty when the look-up fails.
WString SummaryFeatureName(IDataMgr* dataMgr, const std::string& feature);
WString SummaryOptionName(IDataMgr* dataMgr, const std::string& feature, const std::string& option);
// A tab paper ("Tab1" to "Tab4") shows its place in the sequence,
// "NumberInSequence", between the two bracket pseudo-features; any other
// option adds nothing.
void AppendTabNumber(IDataMgr* dataMgr, const std::string& option, WString& text);
// `menu` while the button's window is enabled, empty while it is disabled;
// `menu` too when the button's node has no item id or the layout lacks it
// (the layout is outside input, and a summary box without its button
// still opens its menu).
std::string SummaryMenuName(IDataMgr* dataMgr, HWND dialog, const std::string& button, const std::string& menu);

}  // namespace Qvpf
