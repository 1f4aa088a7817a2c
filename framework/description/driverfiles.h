// What the loader needs to know of a printer's driver from the spooler: the
// dependent files (DRIVER_INFO_3W) and the driver name (DRIVER_INFO_1W). A
// small local reader until the driver-information helpers of the utilities
// take this over.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

// The dependent files of the printer's driver, in the spooler's order (full
// paths). False when the driver information cannot be read; the list is
// then empty.
bool ReadDriverDependentFiles(HANDLE printer, std::vector<std::u16string>& files);

// The driver name of the printer; empty when it cannot be read.
std::u16string ReadDriverName(HANDLE printer);

// True when the text from the last '.' of the path to its end equals the
// extension (with its dot), A-Z and a-z compared alike.
bool PathHasExtension(const std::u16string& path, const std::u16string& extension);

// The first path of the list with the extension; empty when none has it.
std::u16string FirstPathWithExtension(const std::vector<std::u16string>& paths, const std::u16string& extension);

}  // namespace Qvpf
