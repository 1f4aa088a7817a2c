// What the watermark tabs and the editor run around the current watermark:
// the check of it against the predefined and user lists when a tab becomes
// active (a name the lists do not know is added, or dropped when the user
// list is full; a changed user watermark is stored or reloaded, as the
// user answers), and the preview's paper, orientation and colour mode taken
// from the document's settings.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

void CheckCurrentWatermark(IDataMgr* dataMgr, HWND owner);
void InitWatermarkPreviewSettings(IDataMgr* dataMgr);
// The document's "PaperSize" and "Orientation" into the preview's, each
// when it can be read.
void CopyPaperToWatermarkPreview(IDataMgr* dataMgr);

// The "String" resource module of the watermark messages; empty when the
// description names none.
WString WatermarkMessageModule(IDataMgr* dataMgr);

}  // namespace Qvpf
