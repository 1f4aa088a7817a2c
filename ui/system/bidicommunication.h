// Whether the user interface may show what the printer reports about itself
// (the paper in each tray, installed options): the device's switch feature
// of bidirectional communication, whose name depends on the device family.
#pragma once

namespace Qvpf {

class IDataMgr;

// True exactly when the family's switch feature reads "On" (compared with
// case); false for a device of neither family or an unreadable switch.
bool IsBidiCommunicationOn(IDataMgr* dataMgr);

}  // namespace Qvpf
