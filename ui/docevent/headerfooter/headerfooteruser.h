// Who a header or footer names: the login user of the job (the job's own
// user when the process runs as SYSTEM) and the user ID of a printer without
// the accounting capability, the login name and the computer name.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

// The login user name into `out`. A process running as SYSTEM names the
// job's user (`jobUserName`, null when the job cannot be read). An empty or
// blank name (U+0020 and U+3000 only) becomes "UnknownUser". Answers whether
// a name was found.
bool GetHeaderFooterLoginName(const WString* jobUserName, WString& out);

// The login name, a backslash and the computer name, or "UnkownHost" when
// the computer name cannot be read.
WString HeaderFooterUserIdWithHost(const WString& loginName);
// The same with the computer name given: null when it could not be read.
WString HeaderFooterUserId(const WString& loginName, const WCHAR* computer);

}  // namespace Qvpf
