// The drawing-driver functions the PostScript core offers and a rendering
// plug-in hooks: their indexes in a DRVENABLEDATA table and their types.
#pragma once

#include "platform/prcomoem.h"
#include "platform/wingdi.h"

namespace prnhost::core {

inline constexpr ULONG kPsIndexDrvEscape = 24;
inline constexpr ULONG kPsIndexDrvSendPage = 32;
inline constexpr ULONG kPsIndexDrvEndDoc = 34;
inline constexpr ULONG kPsIndexDrvStartDoc = 35;

// DrvEndDoc's flag for a document that was aborted.
inline constexpr FLONG kPsEndDocAbort = ED_ABORTDOC;

using PsDrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PsDrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PsDrvSendPage = BOOL (*)(SURFOBJ* pso);
using PsDrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

}  // namespace prnhost::core
