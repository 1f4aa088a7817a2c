#include "ui/watermark/watermarkcheck.h"

namespace Qvpf {

void CheckCurrentWatermark(IDataMgr*, HWND) {}

void InitWatermarkPreviewSettings(IDataMgr*) {}

}  // namespace Qvpf
