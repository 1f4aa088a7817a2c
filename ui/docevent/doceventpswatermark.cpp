// The watermark job of each page of a PostScript job: the page described,
// its three blocks made and sent to the renderer in fixed-size escape
// records.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/rules/settingsqueries.h"
#include "platform/prcomoem.h"
#include "ps/common/privateescapes.h"
#include "ui/docevent/doceventps.h"
#include "ui/watermark/watermarkpageinfo.h"

namespace Qvpf {

namespace {

// One byte less than the room behind the header, so a full record still ends in a zero.
constexpr uint32_t kWatermarkChunkText = kWatermarkChunkSize - kWatermarkTextOffset - 1;  // 65,535

}  // namespace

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
  // The first and fourth items change places: items 10, 20, 30, 40 become the box 40, 20, 30, 10.
  box[0] = std::atoi(items[3].c_str());
  box[1] = std::atoi(items[1].c_str());
  box[2] = std::atoi(items[2].c_str());
  box[3] = std::atoi(items[0].c_str());
  return true;
}

// Cuts the block into records of equal size, all built in one buffer that is allocated on first
// use and then kept.
void CDocEventPS::SendWatermarkBlock(WORD injectionPoint, const std::string& block, WORD pageIndex) {
  if (!watermarkBuffer_) watermarkBuffer_ = std::make_unique<BYTE[]>(kWatermarkChunkSize);
  BYTE* record = watermarkBuffer_.get();
  const uint32_t length = static_cast<uint32_t>(block.size());
  const uint32_t full = length / kWatermarkChunkText;
  const uint32_t rest = length % kWatermarkChunkText;
  auto send = [&](uint32_t continuation, uint32_t offset, uint32_t count) {
    // Clearing the whole record removes the previous chunk's text, which a shorter chunk would not
    // cover.
    std::memset(record, 0, kWatermarkChunkSize);
    const uint32_t area = kWatermarkTextArea;
    std::memcpy(record, &continuation, 4);
    std::memcpy(record + 4, &area, 4);
    std::memcpy(record + 8, &injectionPoint, 2);
    std::memcpy(record + 10, &pageIndex, 2);
    if (count > 0) std::memcpy(record + kWatermarkTextOffset, block.data() + offset, count);
    Escape(kWatermarkPostScriptEscape, kWatermarkChunkSize, record, 0, nullptr);
  };
  // Only the first record has continuation 0. A block of 70,000 bytes goes out as 65,535 bytes
  // with 0, then 4,465 with 1.
  for (uint32_t i = 0; i < full; ++i) send(i == 0 ? 0 : 1, i * kWatermarkChunkText, kWatermarkChunkText);
  // An empty block still sends one record without text; an exact multiple of the chunk size needs
  // no tail.
  if (length == 0 || rest != 0) send(full > 0 ? 1 : 0, full * kWatermarkChunkText, rest);
}

// Returns false before anything is sent when there is no devmode, watermark name or imageable
// area.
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
  // The procedure is sent once per document, with page 0, and later pages rely on it.
  // OnStartDocPre sets the page index back to 0 for that reason.
  if (pageIndex == 0) {
    block.clear();
    page.MakeProcedureBlock(block);
    SendWatermarkBlock(PSINJECT_ENDSETUP, block, pageIndex);
  }
  block.clear();
  page.MakeShowPageBlock(block);
  SendWatermarkBlock(PSINJECT_SHOWPAGE, block, pageIndex);
  return true;
}

}  // namespace Qvpf
