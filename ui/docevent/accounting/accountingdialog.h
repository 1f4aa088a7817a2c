// The printer maker's accounting component: its in-process COM object asks
// the user for a user ID, a password and an account ID in a dialog of its
// own. The document events and the form printer call it through
// ShowAccountingComDialog.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"
#include "interfaces/accountingcomponent.h"

namespace Qvpf {

// The user's details as the accounting component gave them; every text is
// terminated within its field.
struct UserDetailsRecord {
  WCHAR userId[33];
  WCHAR password[17];  // scrambled and Base64-encoded when asked
  WCHAR accountId[33];
};

struct AccountingDialogRequest {
  bool scramblePassword = false;
  UserDetailsRecord* record = nullptr;
  IQvAccountingComponent* component = nullptr;  // while the dialog runs
  // Whether the caller's CoInitialize succeeded, so that the dialog ends
  // COM again; a thread that already lived in the other apartment model
  // uses COM as it is and keeps it.
  bool uninitialiseCom = true;
};

inline constexpr LONG kAccountingAnswerSize = 1024;
inline constexpr LONG kAccountingCancelled = 1;

// The field specification built from flag bits and a length range: the
// code range, "ValidLength=MIN-MAX" and the null rule, as a double-NUL
// list.
std::string BuildAccountingFieldSpecification(unsigned flags, int minimum, int maximum);

// Reads the component's answer (a double-NUL list of "field=value"
// entries) within its `size` bytes into the record. Every field is filled
// afresh: a value that is missing or does not fit its field leaves it
// empty. The password is scrambled and Base64-encoded when asked.
void ReadAccountingAnswer(const char* answer, size_t size, bool scramblePassword, UserDetailsRecord& record);

// Runs the component's dialog into request.record. True when the user
// completed it; `cancelled` tells a cancelled dialog. Ends COM before it
// returns, on every path, when request.uninitialiseCom is set.
bool ShowAccountingComDialog(AccountingDialogRequest& request, HWND owner, bool& cancelled);

}  // namespace Qvpf
