// The job type's completeness check and the minimum passcode length, as the
// tabs and the display base ask them. The job-type dialogs that complete a
// job's entries are not built yet: until they are, every job type counts as
// complete and no minimum length applies.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

class CSystemUIInfo;
class IDataMgr;

// True when the current job type's required entries are complete; on a gap
// the matching message is shown, the job type's dialog opens over
// `*parent` and the answer is false.
bool CheckJobTypeSettings(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent);

// The minimum number of passcode digits ("MinDigitPasscode"); 0 for none.
int GetMinPasscodeDigits(IDataMgr* dataMgr);

}  // namespace Qvpf
