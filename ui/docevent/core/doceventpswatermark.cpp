// The watermark job of each page of a PostScript job: the page described,
// its three blocks made and sent to the renderer in fixed-size escape
// records.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/rules/settingsqueries.h"
#include "platform/prcomoem.h"
#include "framework/plugin/privateescapes.h"
#include "ui/docevent/core/doceventps.h"
#include "ui/watermark/watermarkpageinfo.h"
#include "ui/watermark/watermarkrecords.h"

namespace Qvpf {

// Fills the box only on success. The attribute's items are reordered: 10, 20, 30, 40 become 40,
// 20, 30, 10. Fewer than four items count as failure, and an item that does not start with a
// number reads as 0.
bool CDocEventPS::GetPaperImageableArea(int32_t box[4]) {
  if (devmodeCopy_.empty()) return false;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
  const char* paper = nullptr;
  if (Model().GetOptionFromDevmode(dm, static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra, "PaperSize", &paper) !=
          S_OK ||
      paper == nullptr) {
    return false;
  }
  std::vector<std::string> items;
  if (Model().GetOptionAttributeList("PaperSize", paper, "ImageableArea", items) != S_OK || items.size() < 4) {
    return false;
  }
  box[0] = std::atoi(items[3].c_str());
  box[1] = std::atoi(items[1].c_str());
  box[2] = std::atoi(items[2].c_str());
  box[3] = std::atoi(items[0].c_str());
  return true;
}

void CDocEventPS::SendWatermarkBlock(WORD injectionPoint, const std::string& block, WORD pageIndex) {
  // The buffer is made at the first block and reused for later blocks and pages. Each escape
  // passes the full chunk size, however short the text.
  if (!watermarkBuffer_) watermarkBuffer_ = std::make_unique<BYTE[]>(kWatermarkChunkSize);
  CutWatermarkBlock(watermarkBuffer_.get(), injectionPoint, block, pageIndex, [this](const BYTE* record) {
    Escape(kWatermarkPostScriptEscape, kWatermarkChunkSize, record, 0, nullptr);
  });
}

// The checks come before the first block, so false means the renderer received nothing.
bool CDocEventPS::SendWatermarkJob(WORD pageIndex) {
  if (devmodeCopy_.empty() || !HasWatermarkName(&Model())) return false;
  int32_t box[4] = {0, 0, 0, 0};
  if (!GetPaperImageableArea(box)) return false;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
  WatermarkPageInfo page;
  page.generator = std::make_unique<CWMJobGenerator<CDeviceModelMgr>>();
  page.Init(&Model(), dm, WatermarkBox{box[0], box[1], box[2], box[3]}, Printer(), pageIndex);

  std::string block;
  page.MakePageSetupBlock(block);
  SendWatermarkBlock(PSINJECT_ENDPAGESETUP, block, pageIndex);
  // The procedure block goes out with index 0 only, as later pages call what it defines. The index
  // has 16 bits, so after 65535 it is 0 again and the block is repeated.
  if (pageIndex == 0) {
    block.clear();
    page.MakeProcedureBlock(block);
    SendWatermarkBlock(PSINJECT_ENDSETUP, block, pageIndex);
  }
  // The string is reused, so it is emptied to keep the previous block's text out of this injection
  // point.
  block.clear();
  page.MakeShowPageBlock(block);
  SendWatermarkBlock(PSINJECT_SHOWPAGE, block, pageIndex);
  return true;
}

}  // namespace Qvpf
