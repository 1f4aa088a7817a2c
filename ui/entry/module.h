// The module-wide state of the user-interface plug-in: its module handle,
// the counts of live COM objects and of server locks that decide when the
// library may be unloaded, and the entry points' bodies (the module's three
// exports forward to them, so that tests reach them without the module).
#pragma once

#include "platform/wincom.h"
#include "platform/win32.h"

namespace prnui {

// The handle kept at process attach (null before).
HINSTANCE ModuleHandle();
void SetModuleHandle(HINSTANCE module);

// Live class factories and plug-in objects.
void ObjectCreated();
void ObjectDestroyed();
LONG ObjectCount();
// LockServer's count.
void ServerLocked();
void ServerUnlocked();
LONG LockCount();

// DllMain's work for a reason (its low 16 bits are read).
BOOL ProcessEntry(HINSTANCE module, DWORD reason);
// DllGetClassObject: the class factory of CLSID_OEMUI.
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
// DllCanUnloadNow.
HRESULT CanUnloadNow();

}  // namespace prnui
