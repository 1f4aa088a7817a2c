/*
 * Answers each document event as unsupported, whatever its arguments.
 */
#include "ui/docevent/docevent.h"

int DispatchDocumentEvent(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID, IPrintCoreHelper*, int) {
  return kDocumentEventUnsupported;
}
