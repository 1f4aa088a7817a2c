/*
 * Owns what the plug-in shares across its module: a private heap, the lock held while that heap is
 * destroyed, and a count of live objects. The attach stores the module handle first, because the
 * registry reads that follow take their key path from a string resource of that module. It then
 * creates the heap, switches the locale and sets the trace level. The detach undoes the locale and
 * the heap, while the object count runs apart from both, through interlocked operations.
 */
#include "ps/main/rendermodule.h"

#include "platform/winreg.h"
#include "platform/winmodule.h"
#include "framework/plugin/modulelocale.h"
#include "framework/plugin/psmodulecontext.h"
#include "ps/main/qvpsbuffer.h"

namespace Qvps {
namespace {

HANDLE g_renderHeap = nullptr;
bool g_renderHeapHasMaximum = false;
LONG volatile g_renderObjects = 0;
// Initialised at the attach (the platform has no structured exceptions to
// guard that with) and deleted at the detach.
CRITICAL_SECTION g_renderModuleLock;
bool g_renderModuleLockReady = false;

}  // namespace

DWORD ReadModuleRegistryDword(const WCHAR* name) {
  WCHAR keyPath[MAX_PATH + 1] = {};
  const HINSTANCE module = GetPsModuleContext().module;
  if (module == nullptr || LoadStringW(module, 1, keyPath, MAX_PATH) <= 0) return 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  // The query also succeeds for other types that fit in four bytes, such as a short REG_BINARY, so
  // type and size are checked before the bytes count as a number.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return 0;
  return value;
}

BOOL AttachRenderingModule(HINSTANCE module) {
  if (!g_renderModuleLockReady) {
    InitializeCriticalSection(&g_renderModuleLock);
    g_renderModuleLockReady = true;
  }
  if (!InitPsModuleContext(module)) return FALSE;
  const DWORD maximum = ReadModuleRegistryDword(WSTR("MaxHeapSize"));
  g_renderHeap = HeapCreate(0, kRenderHeapInitialSize, maximum);
  if (g_renderHeap == nullptr) return FALSE;
  g_renderHeapHasMaximum = maximum != 0;
  UseUserCtypeLocale();
  const DWORD level = ReadModuleRegistryDword(WSTR("DebugLevel"));
  GetPsModuleContext().traceLevel = level >= 1 && level <= 5 ? static_cast<int>(level) : kTraceNone;
  return TRUE;
}

void DetachRenderingModule() {
  RestoreCtypeLocale();
  if (!g_renderModuleLockReady) return;
  EnterCriticalSection(&g_renderModuleLock);
  FreeSpareHeldBlock();
  if (g_renderHeap != nullptr && g_renderHeap != GetProcessHeap()) HeapDestroy(g_renderHeap);
  g_renderHeap = nullptr;
  LeaveCriticalSection(&g_renderModuleLock);
  // The lock is left before it is deleted, since deleting an owned critical section is undefined.
  // Clearing the flag lets a later attach initialise it anew.
  DeleteCriticalSection(&g_renderModuleLock);
  g_renderModuleLockReady = false;
}

HANDLE RenderHeap() { return g_renderHeap; }
bool RenderHeapHasMaximum() { return g_renderHeapHasMaximum; }

void EnsureRenderHeapForTests() {
  // The maximum flag needs no change here: without an attach it is still false, which fits a
  // maximum of 0.
  if (g_renderHeap == nullptr) g_renderHeap = HeapCreate(0, kRenderHeapInitialSize, 0);
}

void RenderObjectCreated() { InterlockedIncrement(&g_renderObjects); }
void RenderObjectDestroyed() { InterlockedDecrement(&g_renderObjects); }
LONG RenderObjectCount() { return g_renderObjects; }

}  // namespace Qvps
