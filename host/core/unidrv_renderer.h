// The entry points the Unidrv core looks for in the printer's rendering
// plug-in (the driver file, DRIVER_INFO_3W pDriverPath): plain exported
// functions over one renderer object per device context. The core opens it
// when the device context's first PDEV is enabled, tells it of each
// document's spool job and each page it starts, hands it every ExtEscape
// the core does not answer itself, and closes it when the device context
// goes. A driver file without QvUniRenderEscape is no rendering plug-in:
// the escapes are then answered 0.
#pragma once

#include "platform/wintypes.h"

extern "C" {

// A renderer for one device context of `printerName`; null when none can
// be made.
using QvUniRenderOpenFn = void* (*)(const char16_t* printerName);
using QvUniRenderCloseFn = void (*)(void* renderer);
// The spool job of a document, at the core's StartDoc.
using QvUniRenderStartDocFn = void (*)(void* renderer, DWORD jobId);
// A page started (the application's, or one the plug-in adds).
using QvUniRenderStartPageFn = void (*)(void* renderer);
// The printable area of the page about to start, in device units, turned
// as the page is (device (0, 0) is its top left corner). Told before each
// StartPage, so a renderer reports the page overlays' frames of the page's
// own paper, orientation and resolution. Optional.
using QvUniRenderPageFrameFn = void (*)(void* renderer, LONG width, LONG height);
// DrvEscape: 1 or more for success, 0 or below for failure or an unknown
// code. `in` holds `inSize` bytes, `out` room for `outSize`.
using QvUniRenderEscapeFn = int (*)(void* renderer, ULONG code, ULONG inSize, const void* in, ULONG outSize,
                                    void* out);

}  // extern "C"

namespace prnhost::core {

inline constexpr char kUniRenderOpen[] = "QvUniRenderOpen";
inline constexpr char kUniRenderClose[] = "QvUniRenderClose";
inline constexpr char kUniRenderStartDoc[] = "QvUniRenderStartDoc";
inline constexpr char kUniRenderStartPage[] = "QvUniRenderStartPage";
inline constexpr char kUniRenderPageFrame[] = "QvUniRenderPageFrame";
inline constexpr char kUniRenderEscape[] = "QvUniRenderEscape";

}  // namespace prnhost::core
