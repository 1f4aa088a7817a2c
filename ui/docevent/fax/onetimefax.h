// The one-time fax file: fax destinations that another program left for
// the next job. The path comes from a setting, so only a regular file (not
// a link) inside the user's temporary folder or the model's fax data folder
// is read and deleted.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

// Whether `path` (a full path) lies inside `folder` (a full path, with or
// without its closing backslash): compared without case, after making both
// full, and never through a ".." component.
bool IsPathInsideFolder(const WString& path, const WString& folder);

}  // namespace Qvpf
