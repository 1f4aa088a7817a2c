// The escape records one watermark block is sent in: 65,548 bytes each, a
// 12-byte header (continuation, text area size, injection point, page
// index) and up to 65,535 text bytes followed by NUL bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

inline constexpr uint32_t kWatermarkRecordText = 65535;

// Fills `record` (65,548 bytes) for each chunk of `block` and hands it to
// `send`. An empty block is one record without text; a block of a multiple
// of 65,535 bytes gets no extra empty record.
void CutWatermarkBlock(BYTE* record, WORD injectionPoint, const std::string& block, WORD pageIndex,
                       const std::function<void(const BYTE* record)>& send);

}  // namespace Qvpf
