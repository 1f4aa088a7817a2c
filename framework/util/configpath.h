// The full path of the driver's configuration file (the printer driver's
// dependent file ending ".cfg"), kept process-wide. It is empty when the
// plug-in is loaded; the first devmode handler of the process sets it from
// its printer's driver, and the debug log reads its switches from the file
// it names.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

// The remembered path; empty while none is known.
WString GetConfigurationFilePath();

// Replaces the remembered path (an empty path forgets it).
void SetConfigurationFilePath(const WString& path);

// Sets the path only while none is remembered; true when this call set it.
// Later callers leave the first path in place.
bool SetConfigurationFilePathOnce(const WString& path);

}  // namespace Qvpf
