// The document-event dispatcher of the user-interface plug-in: the entry
// that IOemUI::DocumentEvent hands every application document event to. It
// answers the event-filter query itself, creates one document-event object
// per printer handle at CREATEDCPRE, routes every later event of the handle
// to it and destroys it at DELETEDC.
#pragma once

#include <cstddef>

#include "platform/prcomoem.h"
#include "platform/win32.h"

// The driver kinds the dispatcher is told.
inline constexpr int kDocEventDriverPostScript = 1;
inline constexpr int kDocEventDriverUnidrv = 3;

// The named mutexes of the applications that use the settings interface;
// while the kind's one exists the escape event is requested too.
inline constexpr char kDdmMutexPostScript[] = "Local\\Mutex for DDM IF";
inline constexpr char kDdmMutexUnidrv[] = "Local\\Mutex for UniDrv DDM IF";

// The document event's result (1 go on, 0 not supported, -1 fail).
int DispatchDocumentEvent(HANDLE printer, HDC hdc, int escape, ULONG inputSize, PVOID input, ULONG outputSize,
                          PVOID output, IPrintCoreHelper* coreHelper, int driverKind);

namespace Qvpf {

class CDocEvent;

// Creates and registers the object of the kind (replacing one already
// registered for the handle); null for another kind.
CDocEvent* CreateDocEvent(HANDLE printer, int kind);
// Fills the platform's DOCEVENT_FILTER with the kind's events; 1.
int AnswerDocEventFilter(int kind, ULONG outSize, PVOID out);
// Unregisters and destroys the handle's object; false when there is none.
bool RemoveDocEvent(HANDLE printer);
// The registered object of a handle, and how many there are (tests).
CDocEvent* FindDocEvent(HANDLE printer);
size_t DocEventCount();

}  // namespace Qvpf
