// The optional printer DLL of the user-interface plug-in: a module in the
// plug-in's folder named by the plug-in's string resource 2 with the
// extension ".mbw", exporting "VelqFunction". Once found it stays loaded
// until the process ends.
#pragma once

#include <string>

namespace Qvps {

// The module folder, the name and ".mbw".
std::u16string BuildPrinterDllPath(const std::u16string& name);

// True when the printer DLL and its entry are available, loading it when
// needed. A DLL that loads without the entry is freed and tried again at
// the next call.
bool LoadPrinterPluginDll();

}  // namespace Qvps
