/*
 * Receives the document events of a printer handle and passes them to the object registered for
 * that handle. The filter query is answered directly, without an object. CREATEDCPRE creates and
 * registers the object, later events look it up, and DELETEDC destroys it after its own dispatch.
 * The registry is one locked map that owns the objects. Each object also tries to hold a reference
 * on this module, which is given back after the object is destroyed.
 */
#include "ui/docevent/core/docevent.h"

#include <map>
#include <memory>

#include "framework/util/critsec.h"
#include "platform/winerror.h"
#include "platform/wingdi.h"
#include "platform/winmodule.h"
#include "platform/winsync.h"
#include "ui/docevent/core/doceventpclqdn.h"
#include "ui/docevent/core/doceventps.h"
#include "ui/system/modulehandle.h"

namespace Qvpf {

namespace {

// Owns the objects by printer handle; the map is read and changed under `lock`.
struct DocEventRegistry {
  CCriticalSection2 lock;
  std::map<HANDLE, std::unique_ptr<CDocEvent>> map;
  // At unloading the objects still registered are left alone: each holds a
  // module reference, so this only happens at process exit.
  ~DocEventRegistry() {
    for (auto& entry : map) (void)entry.second.release();
  }
};

DocEventRegistry& Registry() {
  static DocEventRegistry registry;
  return registry;
}

// Whether the event is in the kind's filter.
bool IsRequested(int event, int kind) {
  // Abort and end-of-document-post events fall to the default and are not requested, although
  // CDocEvent::Dispatch has cases for them.
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
    case DOCUMENTEVENT_STARTDOC:
    case DOCUMENTEVENT_STARTPAGE:
    case DOCUMENTEVENT_DELETEDC:
    case DOCUMENTEVENT_STARTDOCPOST:
    case DOCUMENTEVENT_QUERYFILTER:
      return true;
    case DOCUMENTEVENT_RESETDCPRE:
    case DOCUMENTEVENT_ENDPAGE:
    case DOCUMENTEVENT_ENDDOCPRE:
      return kind == kDocEventDriverUnidrv;
    case DOCUMENTEVENT_ESCAPE: {
      // Creating the mutex is the test for its existence: when another process already has it, the
      // call still succeeds and the last error says so. The error must be read before CloseHandle,
      // which may overwrite it.
      HANDLE mutex = CreateMutexA(nullptr, TRUE, kind == kDocEventDriverPostScript ? kDdmMutexPostScript : kDdmMutexUnidrv);
      if (mutex == nullptr) return false;
      const bool exists = GetLastError() == ERROR_ALREADY_EXISTS;
      CloseHandle(mutex);
      return exists;
    }
    default:
      return false;
  }
}

}  // namespace

int AnswerDocEventFilter(int kind, ULONG outSize, PVOID out) {
  constexpr ULONG kHeader = offsetof(DOCEVENT_FILTER, aDocEventCall);
  // A missing or too small buffer is still answered with 1, and nothing is written. The check also
  // keeps the subtraction below from wrapping.
  if (out == nullptr || outSize < kHeader) return 1;
  auto* filter = static_cast<DOCEVENT_FILTER*>(out);
  // Never more entries than were allocated, nor than the buffer holds.
  UINT room = filter->cElementsAllocated;
  // With room for 20 bytes after the header, at most 5 entries are written even if the caller
  // claims 12.
  const ULONG fits = (outSize - kHeader) / sizeof(DWORD);
  if (room > fits) room = fits;
  filter->cElementsReturned = 0;
  UINT needed = 0;
  for (int event = DOCUMENTEVENT_CREATEDCPRE; event <= DOCUMENTEVENT_QUERYFILTER; ++event) {
    if (!IsRequested(event, kind)) continue;
    if (needed < room) {
      filter->aDocEventCall[needed] = static_cast<DWORD>(event);
      ++filter->cElementsReturned;
    }
    // Counted past the room as well, so that the caller can learn the full size. Unidrv without
    // the settings mutex needs 11 entries: with room for 5, cElementsReturned is 5 and
    // cElementsNeeded is 11.
    ++needed;
  }
  filter->cElementsNeeded = needed;
  return 1;
}

CDocEvent* CreateDocEvent(HANDLE printer, int kind) {
  std::unique_ptr<CDocEvent> object;
  if (kind == kDocEventDriverPostScript)
    object.reset(new (std::nothrow) CDocEventPS(printer));
  else if (kind == kDocEventDriverUnidrv)
    object.reset(new (std::nothrow) CDocEventPCLQDN(printer));
  // An unknown kind and a failed allocation both end here, before an object already registered for
  // the handle is touched.
  if (object == nullptr) return nullptr;
  CDocEvent* raw = object.get();
  {
    DocEventRegistry& registry = Registry();
    CCriticalSection2Guard guard(registry.lock);
    // This takes registry.lock again on the same thread, so the lock has to stay re-entrant.
    // Overwriting the map entry instead would destroy the old object without giving back its
    // module reference.
    RemoveDocEvent(printer);
    registry.map[printer] = std::move(object);
  }
  // The module stays loaded while the object exists.
  WCHAR path[MAX_PATH + 1] = {};
  HINSTANCE self = prnui::ModuleHandle();
  // Loading the module by its own path raises its reference count. The flag is set only on
  // success, so RemoveDocEvent frees no reference that was not taken.
  if (self != nullptr && GetModuleFileNameW(self, path, MAX_PATH) > 0 && LoadLibraryW(path) != nullptr)
    raw->moduleReferenced = true;
  return raw;
}

bool RemoveDocEvent(HANDLE printer) {
  DocEventRegistry& registry = Registry();
  CCriticalSection2Guard guard(registry.lock);
  auto it = registry.map.find(printer);
  if (it == registry.map.end() || it->second == nullptr) return false;
  std::unique_ptr<CDocEvent> object = std::move(it->second);
  registry.map.erase(it);
  // Read before the object is destroyed. The library is freed after that, because the destructor's
  // code may lie in the module being released.
  const bool referenced = object->moduleReferenced;
  object.reset();
  if (referenced && prnui::ModuleHandle() != nullptr) FreeLibrary(prnui::ModuleHandle());
  return true;
}

// The registry keeps ownership: the pointer is valid until the handle's object is removed or
// replaced.
CDocEvent* FindDocEvent(HANDLE printer) {
  DocEventRegistry& registry = Registry();
  CCriticalSection2Guard guard(registry.lock);
  if (registry.map.empty()) return nullptr;
  auto it = registry.map.find(printer);
  return it != registry.map.end() ? it->second.get() : nullptr;
}

size_t DocEventCount() {
  DocEventRegistry& registry = Registry();
  CCriticalSection2Guard guard(registry.lock);
  return registry.map.size();
}

}  // namespace Qvpf

int DispatchDocumentEvent(HANDLE printer, HDC hdc, int escape, ULONG inputSize, PVOID input, ULONG outputSize,
                          PVOID output, IPrintCoreHelper* coreHelper, int driverKind) {
  if (driverKind != kDocEventDriverPostScript && driverKind != kDocEventDriverUnidrv) return 0;
  if (escape == DOCUMENTEVENT_QUERYFILTER) return Qvpf::AnswerDocEventFilter(driverKind, outputSize, output);
  Qvpf::CDocEvent* object = nullptr;
  if (escape == DOCUMENTEVENT_CREATEDCPRE) {
    if (input == nullptr || inputSize < sizeof(DOCEVENT_CREATEDCPRE)) return 0;
    // An information context gets no object. Later events of the handle are then answered 0,
    // unless an object was already registered for it.
    if (static_cast<const DOCEVENT_CREATEDCPRE*>(input)->bIC) return 1;
    object = Qvpf::CreateDocEvent(printer, driverKind);
  } else {
    object = Qvpf::FindDocEvent(printer);
  }
  if (object == nullptr) return 0;
  int result = 0;
  try {
    result = object->Dispatch(escape, hdc, inputSize, input, outputSize, output, coreHelper);
  } catch (const std::exception&) {
    // Nothing of a failure inside the plug-in leaves it: the event is
    // answered as not handled.
    result = 0;
  }
  // The object goes even when its dispatch failed, and a 0 is turned into 1 so that the deletion
  // counts as handled.
  if (escape == DOCUMENTEVENT_DELETEDC) {
    Qvpf::RemoveDocEvent(printer);
    return result == 0 ? 1 : result;
  }
  return result;
}
