// The optional printer DLL of the user-interface plug-in: a module in the
// plug-in's folder named by the plug-in's string resource 2 with the
// extension ".mbw", exporting "VelqFunction". Once found it stays loaded
// until the process ends.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvps {

// The module folder, the name and ".mbw".
WString BuildPrinterDllPath(const WString& name);

// True when the printer DLL and its entry are available, loading it when
// needed. A DLL that loads without the entry is freed and tried again at
// the next call.
bool LoadPrinterPluginDll();

}  // namespace Qvps
