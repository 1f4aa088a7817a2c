// The dependent files of a printer's driver as a list, over the
// driver-information helpers of the utilities (DRIVER_INFO_3W).
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

// The dependent files of the printer's driver, in the spooler's order (full
// paths). False when the driver information cannot be read; the list is
// then empty.
bool ReadDriverDependentFiles(HANDLE printer, std::vector<WString>& files);

// The first path of the list with the extension (HasFileExtension); empty
// when none has it.
WString FirstPathWithExtension(const std::vector<WString>& paths, const WString& extension);

}  // namespace Qvpf
