// The plug-in module's own handle, for the code below the module's entry
// that names the module to the window system or reads its resources (the
// displays' activation context, tool tips, the hosting sheet's caller
// instance). The module's entry sets it at process attach and defines it
// (ui/entry/module.h declares it with the module's other state); this
// declaration lets the code below the entry name it without including it.
#pragma once

#include "platform/win32.h"

namespace prnui {

HINSTANCE ModuleHandle();

}  // namespace prnui
