// What the watermark tabs run when they become active: the check of the
// current watermark against the predefined and user lists (a name the lists
// do not know is added or dropped, a changed user watermark is stored or
// reloaded, as the user answers), and the preview's settings. The check's
// messages and the editor it stands on are not built yet: until they are,
// both leave the settings as they are.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

void CheckCurrentWatermark(IDataMgr* dataMgr, HWND owner);
void InitWatermarkPreviewSettings(IDataMgr* dataMgr);

}  // namespace Qvpf
