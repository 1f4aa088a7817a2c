/*
 * Cuts one watermark block into fixed-size records, all built in turn in the caller's single
 * buffer, so `send` must be done with a record's bytes when it returns. The clearing before each
 * record gives the short last one its NUL tail.
 */
#include "ui/watermark/watermarkrecords.h"

#include <cstring>

#include "framework/plugin/privateescapes.h"

namespace Qvpf {

static_assert(kWatermarkRecordText == kWatermarkChunkSize - kWatermarkTextOffset - 1,
              "the record's last byte stays NUL");

void CutWatermarkBlock(BYTE* record, WORD injectionPoint, const std::string& block, WORD pageIndex,
                       const std::function<void(const BYTE* record)>& send) {
  const uint32_t length = static_cast<uint32_t>(block.size());
  const uint32_t full = length / kWatermarkRecordText;
  const uint32_t rest = length % kWatermarkRecordText;
  auto one = [&](uint32_t continuation, uint32_t offset, uint32_t count) {
    std::memset(record, 0, kWatermarkChunkSize);
    const uint32_t area = kWatermarkTextArea;
    std::memcpy(record, &continuation, 4);
    std::memcpy(record + 4, &area, 4);
    std::memcpy(record + 8, &injectionPoint, 2);
    std::memcpy(record + 10, &pageIndex, 2);
    if (count > 0) std::memcpy(record + kWatermarkTextOffset, block.data() + offset, count);
    send(record);
  };
  for (uint32_t i = 0; i < full; ++i) one(i == 0 ? 0 : 1, i * kWatermarkRecordText, kWatermarkRecordText);
  // A block of 65,536 bytes sends one full record with continuation 0, then its last byte here
  // with continuation 1.
  if (length == 0 || rest != 0) one(full > 0 ? 1 : 0, full * kWatermarkRecordText, rest);
}

}  // namespace Qvpf
