// Module entry of the plug-in. The plug-in's objects and entry points are
// added beside it as they are built.
#include "platform/win32.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
