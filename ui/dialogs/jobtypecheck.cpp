/*
 * Answers with constants: neither function reads its arguments or touches a window.
 */
#include "ui/dialogs/jobtypecheck.h"

namespace Qvpf {

bool CheckJobTypeSettings(IDataMgr*, CSystemUIInfo*, HWND*) { return true; }

int GetMinPasscodeDigits(IDataMgr*) { return 0; }

}  // namespace Qvpf
