// The document-event dispatcher of the user-interface plug-in: the entry that
// IOemUI::DocumentEvent hands every application document event to.
#pragma once

#include "platform/prcomoem.h"
#include "platform/win32.h"

// The driver kinds the dispatcher is told.
inline constexpr int kDocEventDriverPostScript = 1;
inline constexpr int kDocEventDriverUnidrv = 3;
// The answer for an event the driver does not handle.
inline constexpr int kDocumentEventUnsupported = -1;

// The document event's result. Until the document events are built every
// event is answered as not handled.
int DispatchDocumentEvent(HANDLE printer, HDC hdc, int escape, ULONG inputSize, PVOID input, ULONG outputSize,
                          PVOID output, IPrintCoreHelper* coreHelper, int driverKind);
