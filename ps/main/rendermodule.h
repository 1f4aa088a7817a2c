// The rendering plug-in's module-wide state beside the PostScript-side
// module context (handle, folder, file name, trace level): the private heap
// that holds the held output and the memory blocks, the module lock that
// guards the heap's destruction, and the count of live COM objects and
// server locks that DllCanUnloadNow answers from.
#pragma once

#include "platform/win32.h"

namespace Qvps {

// The heap's first size; its maximum comes from "MaxHeapSize".
inline constexpr SIZE_T kRenderHeapInitialSize = 0x10000;

// Process attach: keeps the handle, splits the module path, creates the
// private heap (maximum "MaxHeapSize", 0 growable), sets the character-type
// locale to the user's default and reads the trace level ("DebugLevel", 1 to
// 5, anything else 0). FALSE when the path or the heap cannot be had.
BOOL AttachRenderingModule(HINSTANCE module);
// Process detach: puts back the character-type locale that the attach
// replaced and destroys the private heap (never the process heap) under the
// module lock.
void DetachRenderingModule();

// A REG_DWORD value of the key that the module's string resource 1 names
// under HKEY_LOCAL_MACHINE; 0 when the string, the key or the value is
// missing or the value has another type.
DWORD ReadModuleRegistryDword(const WCHAR* name);

// The private heap, null before the attach and after the detach.
HANDLE RenderHeap();
// Whether the private heap was created with a maximum ("MaxHeapSize").
bool RenderHeapHasMaximum();
// For tests that link the PostScript side without the module: creates a
// growable private heap when there is none.
void EnsureRenderHeapForTests();

// Interlocked counts of live COM objects plus outstanding server locks.
void RenderObjectCreated();
void RenderObjectDestroyed();
LONG RenderObjectCount();

}  // namespace Qvps
