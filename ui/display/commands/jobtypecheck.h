// The job type's completeness check, the way its dialogs are run, and the
// minimum passcode length that the check, the passcode and password edits
// and the print-time checks share.
//
// Several job types need data the user types in a dialog (a user ID, a
// passcode, a mailbox number, a document name, a form name). Before the
// settings are applied the check finds the first gap of the current job
// type, shows its message, opens the job type's dialog with the focus on
// the field to fill in, and answers false; one gap per call, whatever the
// dialog's end.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CSystemUIInfo;
class IDataMgr;
class IDeviceModelMgr;

// True when the current job type's required entries are complete; on a gap
// the matching message is shown, the job type's dialog opens over
// `*parent` and the answer is false. An unreadable "MailboxNumber" of a
// "SaveToMailBox" job counts as no mailbox chosen.
bool CheckJobTypeSettings(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent);

// Creates the dialog by name with the owner's permission, owned by
// `*parent`, the focus on `focusControl`, runs it in the command its job
// type calls for and deletes it. The command's result; 0 when the factory
// made no dialog.
INT_PTR OpenJobTypeDialog(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent, const std::string& dialogName,
                          const std::string& focusControl);

// Whether a secure or sample print dialog runs in the job-type command,
// which returns a cancelled job without a user ID to normal printing: when
// the job type's customised default or its pre-configured default is
// secure or sample print and current.
bool IsJobTypeDefaultCurrent(IDataMgr* dataMgr);

// The minimum passcode length: the options "1" to "12" of
// "MinDigitPasscode" give 1 to 12; "0", any other text and a failed read
// give 0 (no minimum).
int MinPasscodeDigitsOf(const std::string& option);
int GetMinPasscodeDigits(IDataMgr* dataMgr);
int GetMinPasscodeDigits(IDeviceModelMgr* manager);

}  // namespace Qvpf
