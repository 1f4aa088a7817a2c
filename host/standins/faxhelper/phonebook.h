// The fax helper's phone book: the recipients' names and fax numbers, kept
// as the file phonebook.txt in the data folder that the driver names as the
// default value of the user's key, listed, added and deleted in a modal
// dialog over the driver's window; OK saves them, Cancel leaves the file as
// it was.
#pragma once

#include "platform/wintypes.h"

namespace faxhelper {

// Shows the phone book over `owner`: 1 when it was saved with OK, 0 when
// it was cancelled or there is no data folder under the key.
int ShowPhoneBook(HWND owner, const char16_t* keyPath);

}  // namespace faxhelper
