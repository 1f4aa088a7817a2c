// The four drawing-driver functions the plug-in hooks in the PostScript
// core, and the way from a surface to the core's DEVOBJ.
#pragma once

#include "platform/prcomoem.h"

#ifndef INDEX_DrvEscape
#define INDEX_DrvEscape 24
#endif
#ifndef INDEX_DrvSendPage
#define INDEX_DrvSendPage 32
#endif
#ifndef INDEX_DrvEndDoc
#define INDEX_DrvEndDoc 34
#endif
#ifndef INDEX_DrvStartDoc
#define INDEX_DrvStartDoc 35
#endif

namespace Qvps {

// The drawing-driver entry points as the core keeps them.
using PfnDrvSendPage = BOOL (*)(SURFOBJ* surface);
using PfnDrvEscape = ULONG (*)(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize,
                               PVOID output);
using PfnDrvStartDoc = BOOL (*)(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
using PfnDrvEndDoc = BOOL (*)(SURFOBJ* surface, FLONG flags);

// Drawing-driver entries travel as PFN; the generic function type between
// keeps the casts clear of the function-type warning.
template <typename Fn>
PFN ToPfn(Fn fn) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}
template <typename Fn>
Fn FromPfn(PFN fn) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(fn));
}

// The core's DEVOBJ of a surface: the surface's driver PDEV, which begins
// with it; null for a null surface or one without PDEV.
PDEVOBJ DevObjOfSurface(SURFOBJ* surface);

BOOL HookDrvSendPage(SURFOBJ* surface);
ULONG HookDrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);
BOOL HookDrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL HookDrvEndDoc(SURFOBJ* surface, FLONG flags);

}  // namespace Qvps
